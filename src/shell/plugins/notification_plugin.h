#pragma once
// The "notification" plug-in: desktop notifications and their permission.
//
// Page calls:
//   "plugin:notification|is_permission_granted" → bool
//   "plugin:notification|permission_state" → "granted", "denied" or "default"
//   "plugin:notification|request_permission" → the state after asking
//   "plugin:notification|notify" and "|show" {options: {title, body?, icon?}} → null
//
// In window mode notifications go to the desktop's notification service
// (org.freedesktop.Notifications on the session bus), which needs no
// permission: the state is "granted". When QUELLSTONE_NOTIFICATION_RECORD
// names a file, nothing is shown: each notification is appended to it as
// one JSON line {title, body}, and the state is
// QUELLSTONE_NOTIFICATION_PERMISSION ("granted" when unset); asking turns
// "default" into "granted" and leaves a decided state as it is.
//
// In serve mode (unless recording) the page that made the call shows it: a
// request {type: "notify", title, body}. The browser decides the permission
// there: the page script answers it from the browser's own `Notification`
// (kept before it is replaced), asks the browser only during a click, and
// answers "granted" otherwise unless the browser refused, because the page
// can always show an in-page notice; the native commands answer "default".
//
// Its page script provides the page's `Notification`: `new Notification(
// title, {body, icon})` sends "notify", `Notification.permission` reads the
// state (as of page load, then as last answered), and
// `Notification.requestPermission()` asks through "request_permission".
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "shell/plugin.h"

namespace quell::shell::plugins {

struct Notice {
  std::string title;
  std::string body;
  std::string icon;
};

class NotificationBackend {
 public:
  virtual ~NotificationBackend() = default;
  virtual std::string permission() = 0;
  virtual std::string request_permission() = 0;
  // May block (runs on the blocking pool).
  virtual Status show(const Notice& notice) = 0;
  // Whether it stands in for the person (recording tests): then it is used
  // even where a page could show the notification.
  virtual bool answers_for_person() const { return false; }
};

std::unique_ptr<NotificationBackend> make_desktop_notifications();

// Keeps what would be shown (and appends it to `file` when given).
class RecordedNotifications : public NotificationBackend {
 public:
  explicit RecordedNotifications(std::string permission = "granted", std::optional<std::string> file = std::nullopt)
      : permission_(std::move(permission)), file_(std::move(file)) {}
  std::string permission() override;
  std::string request_permission() override;
  Status show(const Notice& notice) override;
  bool answers_for_person() const override { return true; }
  std::vector<Notice> shown() const;

 private:
  mutable std::mutex mu_;
  std::string permission_;
  std::optional<std::string> file_;
  std::vector<Notice> shown_;
};

// The recording backend when QUELLSTONE_NOTIFICATION_RECORD is set, else
// the desktop's.
std::unique_ptr<NotificationBackend> make_notification_backend();

class NotificationPlugin : public Plugin {
 public:
  explicit NotificationPlugin(std::unique_ptr<NotificationBackend> backend = make_notification_backend())
      : backend_(std::move(backend)) {}
  std::string_view id() const override { return "notification"; }
  void handle(std::string_view command, CommandRequest&& request) override;
  std::string page_script() const override;

 private:
  std::shared_ptr<NotificationBackend> backend_;
};

}  // namespace quell::shell::plugins
