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
  EXPECT_TRUE(denied.recorded->shown().empty());
  EXPECT_EQ(n("notify", R"({"options":{}})").error,
            "invalid args `options.title` for command `notify`: missing required key options.title");
}

TEST(Notifications, ThePageScriptStartsFromTheCurrentState) {
  EXPECT_NE(Notifications("denied").plugin->page_script().find("var state = \"denied\";"), std::string::npos);
  EXPECT_NE(Notifications("granted").plugin->page_script().find("var state = \"granted\";"), std::string::npos);
}

}  // namespace
}  // namespace quell::shell::plugins
