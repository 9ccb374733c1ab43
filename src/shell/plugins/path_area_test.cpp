/*
 * Runs the path commands from tables of JSON arguments and expected answers. The lexical cases use
 * made-up paths and need nothing on disk, while the folder cases take their expectations from the
 * environment of the test run.
 */
#include "shell/plugins/path_area.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/plugins/plugin_test_support.h"

namespace quell::shell::plugins {
namespace {

using testing::call;

TEST(PathArea, LexicalOperations) {
  struct Case {
    std::string command;
    std::string args;
    std::string answer;  // JSON text, or the rejection
    // Decides which side of the answer is compared: the JSON text when true, the error when false.
    // Rows that expect a rejection must set it.
    bool ok = true;
  };
  // The edge rows fix what is easy to break: a trailing slash does not count as a name, an
  // absolute part discards what came before, a leading dot gives no extension, and ".." cannot
  // climb above the root.
  const std::vector<Case> cases = {
      {"join", R"({"paths":["/h/u/Shoots","3-5-25"]})", "\"/h/u/Shoots/3-5-25\""},
      {"join", R"({"paths":["MOBILE_SANDBOX","3-5-25","1_900am_12OakSt_Smith"]})",
       "\"MOBILE_SANDBOX/3-5-25/1_900am_12OakSt_Smith\""},
      {"join", R"({"paths":["/a/","b"]})", "\"/a/b\""},
      {"join", R"({"paths":["/a","","b"]})", "\"/a/b\""},
      {"join", R"({"paths":["/a","/b"]})", "\"/b\""},
      {"join", R"({"paths":[]})", "\"\""},
      {"dirname", R"({"path":"/h/u/Shoots/3-5-25"})", "\"/h/u/Shoots\""},
      {"dirname", R"({"path":"/h/u/Shoots/"})", "\"/h/u\""},
      {"dirname", R"({"path":"/Volumes"})", "\"/\""},
      {"dirname", R"({"path":"a/b"})", "\"a\""},
      {"dirname", R"({"path":"/"})", "path has no parent: /", false},
      {"dirname", R"({"path":"name"})", "path has no parent: name", false},
      {"basename", R"({"path":"/d/IMG_0001.CR3"})", "\"IMG_0001.CR3\""},
      {"basename", R"({"path":"/d/IMG_0001.CR3","ext":".CR3"})", "\"IMG_0001\""},
      {"basename", R"({"path":"/d/sub/"})", "\"sub\""},
      {"extname", R"({"path":"/d/clip.final.MOV"})", "\"MOV\""},
      {"extname", R"({"path":"/d/.settings"})", "\"\""},
      {"is_absolute", R"({"path":"/d"})", "true"},
      {"is_absolute", R"({"path":"d"})", "false"},
      {"normalize", R"({"path":"/a/./b/../c//d/"})", "\"/a/c/d\""},
      {"normalize", R"({"path":"../a/../../b"})", "\"../../b\""},
      {"normalize", R"({"path":"/.."})", "\"/\""},
      {"join", R"({"paths":"/a"})", "invalid args `paths` for command `join`: expected a list of strings, found string",
       false},
  };
  // One object serves all rows, since PathArea keeps nothing between calls.
  PathArea area;
  AppHandle app = std::make_shared<App>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    auto a = call(area, c.command, c.args, app);
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(c.ok ? a.text : a.error, c.answer);
  }
}

TEST(PathArea, TheUsersFolders) {
  PathArea area;
  AppHandle app = std::make_shared<App>();
  // Both variables must be set for this test, because a std::string cannot be built from the null
  // that getenv gives for a missing one.
  std::string home = std::getenv("HOME");
  std::string data = std::getenv("XDG_DATA_HOME");
  // The expected paths are the default folder names below the home folder. The appData row adds
  // the app's identifier to the data folder, and the last row shows `path` joined on.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"directory":"home"})", home},
      {R"({"directory":"document"})", home + "/Documents"},
      {R"({"directory":"desktop"})", home + "/Desktop"},
      {R"({"directory":"download"})", home + "/Downloads"},
      {R"({"directory":"appData"})", data + "/com.quell.stone"},
      {R"({"directory":"document","path":"MOBILE_SANDBOX"})", home + "/Documents/MOBILE_SANDBOX"},
  };
  for (const auto& [args, path] : cases) EXPECT_EQ(call(area, "resolve_directory", args, app).value(), path) << args;
  // An unknown name is rejected with the name repeated, and no fallback folder is given.
  EXPECT_EQ(call(area, "resolve_directory", R"({"directory":"music"})", app).error, "unknown directory: music");
}

}  // namespace
}  // namespace quell::shell::plugins
