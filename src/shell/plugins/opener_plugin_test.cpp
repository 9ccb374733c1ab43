/*
 * Runs the opening commands of both link plug-ins through call() against an App whose opener only
 * writes down its targets, so no desktop program starts. The tests compare the answer the page
 * gets with what reached that recorder, since a refusal must stop the target as well as report an
 * error. The last test installs a page asker on the same App, after which the commands go to the
 * scripted page and the recorder must stay empty.
 */
#include "shell/plugins/opener_plugin.h"

#include <gtest/gtest.h>

#include <mutex>

#include "shell/plugins/plugin_test_support.h"
#include "shell/plugins/shell_plugin.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

using testing::Answer;
using testing::call;

// An app whose default handler records what it was asked to open.
struct RecordingOpener {
  // `app` is already built when this body runs, because member initialisers come first. The
  // callback keeps `this`, so the recorder has to stay at one address; the mutex member already
  // rules out copying and moving it.
  RecordingOpener() {
    app->set_opener([this](const std::string& target) -> Status {
      std::lock_guard lock(mu);
      opened.push_back(target);
      if (target.find("refuse") != std::string::npos) return Error{"no handler for " + target};
      return {};
    });
  }
  // Returns a copy made under the lock, so a comparison never reads the list while the opener
  // appends to it.
  std::vector<std::string> taken() {
    std::lock_guard lock(mu);
    return opened;
  }
  AppHandle app = std::make_shared<App>();
  std::mutex mu;
  std::vector<std::string> opened;
};

TEST(ShellOpen, OpensOnlyWebMailAndTelephoneAddresses) {
  struct Case {
    std::string path;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"https://firm.example/card/#Jane%20Doe", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/A", true},
      {"mailto:office@example.com", true},
      {"tel:5551234567", true},
      {"/etc/passwd", false},
      {"file:///home/u/run.sh", false},
      {"ftp://files.example/x", false},
      {"cubicasa://scan", false},
      {"javascript:alert(1)", false},
      {"smb://server/share", false},
      {"http:/one-slash", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A new recorder for each row, so a target opened by an earlier row cannot satisfy a later
    // one.
    RecordingOpener opener;
    ShellPlugin shell;
    // dump() adds the quotes and escapes the text, so any path in the table stays a valid JSON
    // string.
    Answer a = call(shell, "open", "{\"path\":" + Json(c.path).dump() + "}", opener.app);
    EXPECT_EQ(a.ok, c.opens) << a.error;
    // The target must arrive exactly as sent: "%20" is not decoded and an upper-case scheme is not
    // lowered.
    EXPECT_EQ(opener.taken(), c.opens ? std::vector<std::string>{c.path} : std::vector<std::string>{});
    if (!c.opens) {
      EXPECT_EQ(a.error, "Not allowed to open " + c.path + ": the shell opens only http, https, mailto and tel addresses");
    }
  }
}

TEST(ShellOpen, RefusesAChosenProgramAndPassesOnTheDesktopsError) {
  RecordingOpener opener;
  ShellPlugin shell;
  // The address alone would be allowed; the presence of `with` is what gets the call refused.
  EXPECT_EQ(call(shell, "open", R"({"path":"https://a.example","with":"xterm"})", opener.app).error,
            "Opening with a chosen program is not allowed");
  // This address passes the scheme check, so the error can only come from the opener and must
  // reach the page unchanged.
  EXPECT_EQ(call(shell, "open", R"({"path":"https://refuse.example"})", opener.app).error,
            "no handler for https://refuse.example");
  EXPECT_EQ(call(shell, "execute", R"({})", opener.app).error, "plugin shell has no command execute");
}

TEST(OpenerOpen, UrlsAndPathsWithinTheScopes) {
  quell::testing::TempDir dir;
  struct Case {
    std::string command;
    std::string key;
    std::string target;
    std::string opened;  // empty: refused
  };
  // The path rows show that the text is cleaned before opening and that nothing has to exist:
  // "/a/../b" under the temporary folder becomes "/b", though neither name was created there. A
  // relative path is refused outright.
  const std::vector<Case> cases = {
      {"open_url", "url", "cubicasa://scan?id=7", "cubicasa://scan?id=7"},
      {"open_url", "url", "zillow3dhome://capture", "zillow3dhome://capture"},
      {"open_url", "url", "https://maps.example/?q=1+Main+St", "https://maps.example/?q=1+Main+St"},
      {"open_url", "url", "mailto:a@example.com", "mailto:a@example.com"},
      {"open_url", "url", "tel:5551234", "tel:5551234"},
      {"open_url", "url", "ftp://files.example/x", ""},
      {"open_url", "url", "file:///etc/passwd", ""},
      {"open_path", "path", dir.path(), dir.path()},
      {"open_path", "path", dir.path() + "/a/../b", dir.path() + "/b"},
      {"open_path", "path", "Documents/MOBILE_SANDBOX", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.target);
    RecordingOpener opener;
    OpenerPlugin plugin;
    Answer a = call(plugin, c.command, "{\"" + c.key + "\":" + Json(c.target).dump() + "}", opener.app);
    if (c.opened.empty()) {
      EXPECT_EQ(a.error, std::string(c.command == "open_url" ? "Not allowed to open url " : "Not allowed to open path ") +
                             c.target);
      EXPECT_TRUE(opener.taken().empty());
    } else {
      EXPECT_TRUE(a.ok) << a.error;
      EXPECT_EQ(opener.taken(), std::vector<std::string>{c.opened});
    }
  }
}

TEST(OpenerOpen, RevealOpensTheFolderHoldingEachItem) {
  quell::testing::TempDir dir;
  std::string file = dir.write("shoot/IMG_1.jpg", "x");
  RecordingOpener opener;
  OpenerPlugin plugin;
  ASSERT_TRUE(call(plugin, "reveal_item_in_dir", "{\"paths\":[" + Json(file).dump() + "]}", opener.app).ok);
  EXPECT_EQ(opener.taken(), std::vector<std::string>{dir.path() + "/shoot"});
  // Unlike open_path, revealing needs the item to exist, and the system's own error text becomes
  // part of the answer.
  Answer missing = call(plugin, "reveal_item_in_dir", "{\"paths\":[" + Json(dir / "gone").dump() + "]}", opener.app);
  EXPECT_EQ(missing.error, "Failed to reveal " + dir / "gone" + ": No such file or directory (os error 2)");
}

TEST(ServeModeLinks, ThePageOpensThemAndTheDesktopHandlerIsNeverStarted) {
  quell::testing::TempDir dir;
  std::string file = dir.write("shoot/IMG_1.jpg", "x");
  RecordingOpener opener;
  auto pages = std::make_shared<testing::ScriptedPages>();
  // From here on the App has a page to ask, which is what turns the commands away from the desktop
  // opener.
  opener.app->set_page_asker(pages);
  OpenerPlugin plugin;
  ShellPlugin shell;
  // One null answer for each of the four calls that should succeed. The later ftp refusal uses
  // none, so the final call finds the queue empty and fails as an unreachable page.
  for (int i = 0; i < 4; ++i) pages->push(json(nullptr));
  EXPECT_TRUE(call(plugin, "open_url", R"({"url":"https://maps.example/?q=1"})", opener.app, "main", "p").ok);
  EXPECT_TRUE(call(shell, "open", R"({"path":"mailto:a@example.com"})", opener.app, "main", "p").ok);
  // The page gets the cleaned path: "/shoot/../shoot" is sent as "/shoot".
  EXPECT_TRUE(call(plugin, "open_path", "{\"path\":" + Json(dir.path() + "/shoot/../shoot").dump() + "}", opener.app, "main", "p").ok);
  EXPECT_TRUE(call(plugin, "reveal_item_in_dir", "{\"paths\":[" + Json(file).dump() + "]}", opener.app, "main", "p").ok);
  // The scheme rules still hold before anything reaches the page.
  EXPECT_EQ(call(plugin, "open_url", R"({"url":"ftp://files.example/x"})", opener.app, "main", "p").error,
            "Not allowed to open url ftp://files.example/x");
  // A page that cannot be asked: the call says so.
  EXPECT_EQ(call(shell, "open", R"({"path":"https://example.com/"})", opener.app, "main", "p").error,
            "Cannot open https://example.com/: the page that asked is not connected");

  EXPECT_TRUE(opener.taken().empty());
  // Six calls but five questions: the ftp address was refused before asking, while the final call
  // was recorded even though it got no answer.
  ASSERT_EQ(pages->asked.size(), 5u);
  EXPECT_EQ(pages->asked[0].first, "p");
  EXPECT_EQ(pages->asked[0].second, Json::parse(R"({"type":"link","url":"https://maps.example/?q=1"})"));
  EXPECT_EQ(pages->asked[1].second["url"], "mailto:a@example.com");
  EXPECT_EQ(pages->asked[2].second, Json({{"type", "path"}, {"paths", Json::array({dir.path() + "/shoot"})}, {"reveal", false}}));
  // The page is sent the item itself with `reveal` set, whereas the desktop opener is handed the
  // folder that holds it.
  EXPECT_EQ(pages->asked[3].second, Json({{"type", "path"}, {"paths", Json::array({file})}, {"reveal", true}}));
}

}  // namespace
}  // namespace quell::shell::plugins
