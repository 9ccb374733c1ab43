/*
 * Runs plug-in commands through the `call` helper and checks both the answers and what reached the
 * recorder, its file or the scripted page. The first cases use a recording backend and set no page
 * asker. The serve-mode case sets one and pairs it with a backend that fails the test when shown,
 * then repeats a call with the recorder to prove that it takes precedence over the page.
 */
#include "shell/plugins/notification_plugin.h"

#include <gtest/gtest.h>

#include "shell/plugins/plugin_test_support.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

using testing::call;

struct Notifications {
  explicit Notifications(std::string permission, std::optional<std::string> file = std::nullopt) {
    auto backend = std::make_unique<RecordedNotifications>(std::move(permission), std::move(file));
    // The pointer is taken before ownership moves on; it stays valid because the plug-in keeps the
    // same object alive for as long as this struct holds the plug-in.
    recorded = backend.get();
    plugin = std::make_unique<NotificationPlugin>(std::move(backend));
  }
  testing::Answer operator()(const std::string& command, const std::string& args = "{}") {
    return call(*plugin, command, args, app);
  }
  RecordedNotifications* recorded;
  std::unique_ptr<NotificationPlugin> plugin;
  AppHandle app = std::make_shared<App>();
};

TEST(Notifications, PermissionStates) {
  struct Case {
    std::string state;
    std::string granted;
    std::string after_request;
  };
  // The expected answers are JSON text, so states carry quotes and booleans do not. In the
  // "default" row the request turns the state into "granted", and the last check shows that this
  // lasts.
  for (const auto& c : std::vector<Case>{{"granted", "true", "\"granted\""},
                                         {"denied", "false", "\"denied\""},
                                         {"default", "false", "\"granted\""}}) {
    SCOPED_TRACE(c.state);
    Notifications n(c.state);
    EXPECT_EQ(n("is_permission_granted").text, c.granted);
    EXPECT_EQ(n("permission_state").text, Json(c.state).dump());
    EXPECT_EQ(n("request_permission").text, c.after_request);
    EXPECT_EQ(n("permission_state").text, c.after_request);
  }
}

TEST(Notifications, ShownOnlyWhenPermittedAndRecorded) {
  quell::testing::TempDir dir;
  Notifications n("granted", dir / "shown.jsonl");
  ASSERT_TRUE(n("notify", R"({"options":{"title":"New booking","body":"12 Oak St at 9:00"}})").ok);
  ASSERT_TRUE(n("show", R"({"options":{"title":"Reminder"}})").ok);
  auto shown = n.recorded->shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "New booking");
  EXPECT_EQ(shown[0].body, "12 Oak St at 9:00");
  EXPECT_EQ(shown[1].body, "");
  EXPECT_EQ(quell::testing::read_file(dir / "shown.jsonl"),
            "{\"title\":\"New booking\",\"body\":\"12 Oak St at 9:00\"}\n{\"title\":\"Reminder\",\"body\":\"\"}\n");

  Notifications denied("denied");
  EXPECT_EQ(denied("notify", R"({"options":{"title":"x"}})").error, "notifications are not permitted");
  // The refusal comes before `show` is called, so the recorder must have nothing.
  EXPECT_TRUE(denied.recorded->shown().empty());
  // Uses the permitted plug-in, so that the missing title is the only reason to refuse.
  EXPECT_EQ(n("notify", R"({"options":{}})").error,
            "invalid args `options.title` for command `notify`: missing required key options.title");
}

TEST(Notifications, ThePageScriptStartsFromTheCurrentState) {
  // Matches the script's text exactly, spaces and semicolon included, so rewording that line in
  // page_script breaks this test.
  EXPECT_NE(Notifications("denied").plugin->page_script().find("var state = \"denied\";"), std::string::npos);
  EXPECT_NE(Notifications("granted").plugin->page_script().find("var state = \"granted\";"), std::string::npos);
}

// The desktop's service must not be reached in serve mode.
class NoDesktopNotifications : public NotificationBackend {
 public:
  std::string permission() override { return "granted"; }
  std::string request_permission() override { return "granted"; }
  Status show(const Notice&) override {
    ADD_FAILURE() << "a desktop notification was shown in serve mode";
    return {};
  }
};

TEST(ServeModeNotifications, ThePageThatAskedShowsThemAndTheRecorderStillComesFirst) {
  auto pages = std::make_shared<testing::ScriptedPages>();
  AppHandle app = std::make_shared<App>();
  app->set_page_asker(pages);
  NotificationPlugin plugin(std::make_unique<NoDesktopNotifications>());
  // One answer is queued for two notify calls. JSON null counts as an answer and resolves the
  // first; the second gets none and fails as not connected.
  pages->push(json(nullptr));
  EXPECT_TRUE(call(plugin, "notify", R"({"options":{"title":"Shoot moved","body":"12 Elm St at 9:30"}})", app, "main", "p").ok);
  // The browser decides the permission there; the native side cannot say yes for it.
  EXPECT_EQ(call(plugin, "is_permission_granted", "{}", app).text, "false");
  EXPECT_EQ(call(plugin, "permission_state", "{}", app).text, "\"default\"");
  EXPECT_EQ(call(plugin, "notify", R"({"options":{"title":"Lost"}})", app, "main", "p").error,
            "failed to show the notification: the page is not connected");
  // Only the two notify calls asked the page; the permission commands are answered without it.
  ASSERT_EQ(pages->asked.size(), 2u);
  EXPECT_EQ(pages->asked[0].first, "p");
  EXPECT_EQ(pages->asked[0].second, Json::parse(R"({"type":"notify","title":"Shoot moved","body":"12 Elm St at 9:30"})"));
  EXPECT_NE(plugin.page_script().find("__QUELL_BROWSER_NOTIFICATION__"), std::string::npos);

  Notifications recorded("granted");
  recorded.app->set_page_asker(pages);
  EXPECT_TRUE(recorded("notify", R"({"options":{"title":"Recorded"}})").ok);
  EXPECT_EQ(recorded.recorded->shown().size(), 1u);
  // Still 2: the recorder answers for the person, so `handle` does not turn to the page although
  // an asker is set.
  EXPECT_EQ(pages->asked.size(), 2u);
}

}  // namespace
}  // namespace quell::shell::plugins
