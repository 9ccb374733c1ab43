#include "shell/plugins/dialog_plugin.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/plugins/plugin_test_support.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

using testing::Answer;
using testing::call;
using quell::testing::read_file;
using quell::testing::TempDir;

struct Dialogs {
  Dialogs() {
    auto backend = std::make_unique<ScriptedDialogs>();
    scripted = backend.get();
    plugin = std::make_unique<DialogPlugin>(std::move(backend));
  }
  Answer operator()(const std::string& command, const std::string& args) { return call(*plugin, command, args, app); }
  ScriptedDialogs* scripted;
  std::unique_ptr<DialogPlugin> plugin;
  AppHandle app = std::make_shared<App>();
};

TEST(ScriptedDialogQueue, AnswersInOrderAndMessagesTakeNone) {
  Dialogs dialogs;
  dialogs.scripted->push(true);
  dialogs.scripted->push("/h/u/Shoots");
  dialogs.scripted->push(Json::array({"/a.jpg", "/b.jpg"}));
  dialogs.scripted->push(nullptr);

  Answer message = dialogs("message", R"({"message":"Saved","title":"Done","kind":"info","okButtonLabel":"Great"})");
  EXPECT_EQ(message.text, "\"Great\"");
  EXPECT_EQ(dialogs("ask", R"({"message":"Delete 3 stacks?","title":"Confirm","kind":"warning"})").text, "true");
  EXPECT_EQ(dialogs("open", R"({"options":{"directory":true,"defaultPath":"/h/u"}})").text, "\"/h/u/Shoots\"");
  EXPECT_EQ(dialogs("open", R"({"options":{"multiple":true}})").value(), Json::parse(R"(["/a.jpg","/b.jpg"])"));
  EXPECT_EQ(dialogs("open", R"({"options":{}})").text, "null");
  // The queue is empty: dialogs answer as dismissed.
  EXPECT_EQ(dialogs("confirm", R"({"message":"Sure?"})").text, "false");
  EXPECT_EQ(dialogs("save", R"({"options":{}})").text, "null");

  auto shown = dialogs.scripted->shown();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0].title, "Done");
  EXPECT_EQ(shown[1].kind, "warning");
  EXPECT_EQ(shown[1].accept_label, "Yes");
  EXPECT_EQ(shown[1].reject_label, "No");
  EXPECT_TRUE(shown[2].directory);
  EXPECT_EQ(shown[2].default_path, "/h/u");
  EXPECT_EQ(shown[5].title, "Quellstone");
  EXPECT_EQ(shown[5].accept_label, "Ok");
}

TEST(ScriptedDialogQueue, AnAnswerThatDoesNotFitIsAnError) {
  Dialogs dialogs;
  dialogs.scripted->push("yes");
  dialogs.scripted->push(Json::array({"/a", "/b"}));
  EXPECT_EQ(dialogs("ask", R"({"message":"?"})").error, "the scripted answer \"yes\" does not fit a ask dialog");
  EXPECT_EQ(dialogs("open", R"({"options":{"multiple":false}})").error,
            "the scripted answer [\"/a\",\"/b\"] does not fit a open dialog");
}

TEST(ScriptedDialogQueue, ArgumentsAreChecked) {
  Dialogs dialogs;
  EXPECT_EQ(dialogs("message", R"({"title":"x"})").error, "invalid args `message` for command `message`: missing required key message");
  EXPECT_EQ(dialogs("ask", R"({"message":"?","yesButtonLabel":3})").error,
            "invalid args `yesButtonLabel` for command `ask`: expected a string, found number");
  EXPECT_EQ(dialogs("open", R"({"options":{"directory":"yes"}})").error,
            "invalid args `options.directory` for command `open`: expected a boolean, found string");
  EXPECT_EQ(dialogs("open", R"({"options":{"filters":[{"name":"Images"}]}})").error,
            "invalid args `options.filters` for command `open`: expected a list of {name, extensions}");
  EXPECT_TRUE(dialogs.scripted->shown().empty());
}

TEST(ScriptedDialogFile, TakesAnswersFromTheFileAndRecordsEveryDialog) {
  TempDir dir;
  std::string file = dir.write("answers.json", R"([true, "/picked"])");
  DialogPlugin plugin(std::make_unique<ScriptedDialogs>(file));
  AppHandle app = std::make_shared<App>();
  EXPECT_EQ(call(plugin, "message", R"({"message":"Hello"})", app).text, "\"Ok\"");
  EXPECT_EQ(call(plugin, "ask", R"({"message":"Go?"})", app).text, "true");
  EXPECT_EQ(Json::parse(read_file(file)), Json::parse(R"(["/picked"])"));
  // The test may add answers while the application runs.
  std::ofstream(file) << R"(["/other"])";
  EXPECT_EQ(call(plugin, "open", R"({"options":{}})", app).text, "\"/other\"");
  EXPECT_EQ(call(plugin, "open", R"({"options":{}})", app).text, "null");

  std::ifstream shown(file + ".shown");
  std::vector<Json> lines;
  for (std::string line; std::getline(shown, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], Json::parse(R"({"dialog":"message","args":{"message":"Hello"}})"));
  EXPECT_EQ(lines[1]["dialog"], "ask");
  EXPECT_EQ(lines[3]["dialog"], "open");

  std::ofstream(file) << "not json";
  EXPECT_EQ(call(plugin, "ask", R"({"message":"Go?"})", app).error,
            "the dialog answers file " + file + " is not a JSON array");
}

}  // namespace
}  // namespace quell::shell::plugins
