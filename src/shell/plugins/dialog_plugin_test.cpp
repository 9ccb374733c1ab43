/*
 * Drives `DialogPlugin` with backends and pages that answer from prepared queues, so no window
 * opens. The first tests use the scripted backend, in memory and then with a file, and compare
 * both the answers and the record of shown dialogs. The page tests give the application a page
 * asker and check that the page is asked in place of the backend, except when the backend answers
 * for the person.
 */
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

// The plug-in owns the backend; `scripted` is a plain pointer into it, valid as long as `plugin`
// lives, through which a test queues answers and reads the record.
struct Dialogs {
  Dialogs() {
    auto backend = std::make_unique<ScriptedDialogs>();
    // Taken before the move, which leaves `backend` empty.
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
  // Four answers for the seven dialogs below: the message takes none, ask and three opens use them
  // up, and the last two dialogs find the queue empty.
  dialogs.scripted->push(true);
  dialogs.scripted->push("/h/u/Shoots");
  dialogs.scripted->push(Json::array({"/a.jpg", "/b.jpg"}));
  dialogs.scripted->push(nullptr);

  // Asked while `true` is at the front of the queue. If a message consumed an answer, the ask
  // after it would receive "/h/u/Shoots" and fail.
  Answer message = dialogs("message", R"({"message":"Saved","title":"Done","kind":"info","okButtonLabel":"Great"})");
  EXPECT_EQ(message.text, "\"Great\"");
  EXPECT_EQ(dialogs("ask", R"({"message":"Delete 3 stacks?","title":"Confirm","kind":"warning"})").text, "true");
  EXPECT_EQ(dialogs("open", R"({"options":{"directory":true,"defaultPath":"/h/u"}})").text, "\"/h/u/Shoots\"");
  EXPECT_EQ(dialogs("open", R"({"options":{"multiple":true}})").value(), Json::parse(R"(["/a.jpg","/b.jpg"])"));
  // This null is the fourth queued answer, not the effect of an empty queue, though both read the
  // same to the page.
  EXPECT_EQ(dialogs("open", R"({"options":{}})").text, "null");
  // The queue is empty: dialogs answer as dismissed.
  EXPECT_EQ(dialogs("confirm", R"({"message":"Sure?"})").text, "false");
  EXPECT_EQ(dialogs("save", R"({"options":{}})").text, "null");

  auto shown = dialogs.scripted->shown();
  // The message is recorded too, although it took no answer.
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0].title, "Done");
  EXPECT_EQ(shown[1].kind, "warning");
  // No labels were sent, so these are the defaults for ask; confirm, at index 5, gets "Ok"
  // instead.
  EXPECT_EQ(shown[1].accept_label, "Yes");
  EXPECT_EQ(shown[1].reject_label, "No");
  EXPECT_TRUE(shown[2].directory);
  EXPECT_EQ(shown[2].default_path, "/h/u");
  EXPECT_EQ(shown[5].title, "Quellstone");
  EXPECT_EQ(shown[5].accept_label, "Ok");
}

TEST(ScriptedDialogQueue, AnAnswerThatDoesNotFitIsAnError) {
  Dialogs dialogs;
  // An unfit answer is still consumed: after "yes" fails the ask, the open dialog receives the
  // array and fails on that.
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
  // The filter has a name but no extensions, so the whole list is refused with a text of its own.
  EXPECT_EQ(dialogs("open", R"({"options":{"filters":[{"name":"Images"}]}})").error,
            "invalid args `options.filters` for command `open`: expected a list of {name, extensions}");
  // Arguments are checked before any backend is called, so none of the rejected calls left a
  // record.
  EXPECT_TRUE(dialogs.scripted->shown().empty());
}

TEST(ScriptedDialogFile, TakesAnswersFromTheFileAndRecordsEveryDialog) {
  TempDir dir;
  std::string file = dir.write("answers.json", R"([true, "/picked"])");
  DialogPlugin plugin(std::make_unique<ScriptedDialogs>(file));
  AppHandle app = std::make_shared<App>();
  // The message leaves the file untouched, so the ask below still finds `true` first.
  EXPECT_EQ(call(plugin, "message", R"({"message":"Hello"})", app).text, "\"Ok\"");
  EXPECT_EQ(call(plugin, "ask", R"({"message":"Go?"})", app).text, "true");
  // Taking `true` rewrites the file with what is left, one path.
  EXPECT_EQ(Json::parse(read_file(file)), Json::parse(R"(["/picked"])"));
  // The test may add answers while the application runs.
  std::ofstream(file) << R"(["/other"])";
  // The rewritten file replaced "/picked", so getting "/other" shows that the queue is read from
  // disk each time and not cached.
  EXPECT_EQ(call(plugin, "open", R"({"options":{}})", app).text, "\"/other\"");
  // The file now holds an empty array, which counts as dismissed.
  EXPECT_EQ(call(plugin, "open", R"({"options":{}})", app).text, "null");

  std::ifstream shown(file + ".shown");
  std::vector<Json> lines;
  for (std::string line; std::getline(shown, line);) lines.push_back(Json::parse(line));
  // One line per dialog in call order, including the message and the open that found nothing
  // queued.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], Json::parse(R"({"dialog":"message","args":{"message":"Hello"}})"));
  EXPECT_EQ(lines[1]["dialog"], "ask");
  EXPECT_EQ(lines[3]["dialog"], "open");

  std::ofstream(file) << "not json";
  // Broken content is reported as an error; a fallback to the dismissed answer would hide the
  // mistake from the test.
  EXPECT_EQ(call(plugin, "ask", R"({"message":"Go?"})", app).error,
            "the dialog answers file " + file + " is not a JSON array");
}

// A window's dialogs must not be reached in serve mode.
class NoNativeDialogs : public DialogBackend {
 public:
  // Records the failure and still calls `done`, so a call that wrongly lands here ends with an
  // error instead of staying unanswered.
  void show(const DialogRequest&, std::function<void(Outcome<Json>)> done) override {
    ADD_FAILURE() << "a native dialog was shown in serve mode";
    done(Error{"native"});
  }
};

TEST(PageDialogs, ThePageThatAskedAnswersAsTheNativeDialogWould) {
  auto pages = std::make_shared<testing::ScriptedPages>();
  AppHandle app = std::make_shared<App>();
  app->set_page_asker(pages);
  DialogPlugin plugin(std::make_unique<NoNativeDialogs>());
  struct Case {
    const char* command;
    const char* args;
    std::optional<json> answer;  // nullopt: dismissed
    const char* expected;        // the JSON answer, or the rejection
    bool ok;
  };
  // The cases cover dismissal by nullopt and by null, a message that ignores what the page sent,
  // accepted paths, and three rejections: a relative path, a list without `multiple`, and a string
  // for a yes-or-no question.
  const Case cases[] = {
      {"confirm", R"({"message":"Delete <b>slot</b>?"})", json(true), "true", true},
      {"confirm", R"({"message":"Sure?"})", std::nullopt, "false", true},
      {"ask", R"({"message":"Go?"})", json(false), "false", true},
      {"ask", R"({"message":"Go?"})", json(nullptr), "false", true},
      {"message", R"({"message":"Saved","okButtonLabel":"Great"})", std::nullopt, "\"Great\"", true},
      {"message", R"({"message":"Saved"})", json("whatever"), "\"Ok\"", true},
      {"open", R"({"options":{"directory":true}})", json("/home/u/Shoots"), "\"/home/u/Shoots\"", true},
      {"open", R"({"options":{"multiple":true}})", json::parse(R"(["/a.jpg","/b.jpg"])"), R"(["/a.jpg","/b.jpg"])", true},
      {"open", R"({"options":{}})", std::nullopt, "null", true},
      {"save", R"({"options":{"defaultPath":"/tmp/x.txt"}})", json("/tmp/y.txt"), "\"/tmp/y.txt\"", true},
      {"open", R"({"options":{}})", json("relative/path"), "the page answered a path that is not absolute: \"relative/path\"", false},
      {"open", R"({"options":{}})", json::parse(R"(["/a"])"), "the page's answer [\"/a\"] does not fit a open dialog", false},
      {"ask", R"({"message":"Go?"})", json("yes"), "the page's answer \"yes\" does not fit a ask dialog", false},
  };
  // Each round queues one page answer and makes one call, so answers and cases stay in step.
  for (const auto& c : cases) {
    pages->push(c.answer);
    Answer answer = call(plugin, c.command, c.args, app, "main", "page-1");
    EXPECT_EQ(answer.ok, c.ok) << c.command << " " << c.args;
    EXPECT_EQ(c.ok ? answer.text : answer.error, c.expected) << c.command << " " << c.args;
  }
  // Every case asked the page exactly once, so `asked` can be indexed like `cases`.
  ASSERT_EQ(pages->asked.size(), std::size(cases));
  EXPECT_EQ(pages->asked[0].first, "page-1");
  // The text travels as data; the page shows it as plain text.
  EXPECT_EQ(pages->asked[0].second["message"], "Delete <b>slot</b>?");
  EXPECT_EQ(pages->asked[0].second["type"], "dialog");
  EXPECT_EQ(pages->asked[0].second["acceptLabel"], "Ok");
  EXPECT_EQ(pages->asked[0].second["rejectLabel"], "Cancel");
  // Index 9 is the save case, the only one that sends a default path.
  EXPECT_EQ(pages->asked[9].second["defaultPath"], "/tmp/x.txt");
}

TEST(PageDialogs, TheScriptedQueueAnswersBeforeThePage) {
  auto pages = std::make_shared<testing::ScriptedPages>();
  AppHandle app = std::make_shared<App>();
  app->set_page_asker(pages);
  auto backend = std::make_unique<ScriptedDialogs>();
  // The page has no answer queued; this one must come from the backend.
  backend->push(true);
  DialogPlugin plugin(std::move(backend));
  EXPECT_EQ(call(plugin, "ask", R"({"message":"Go?"})", app, "main", "page-1").text, "true");
  // The page asker is set, yet it is passed over because the scripted backend answers for the
  // person.
  EXPECT_TRUE(pages->asked.empty());
}

}  // namespace
}  // namespace quell::shell::plugins
