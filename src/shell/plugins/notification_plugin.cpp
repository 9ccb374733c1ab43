/*
 * Serves the notification commands from a backend, either the desktop's service over D-Bus or a
 * recorder, or through the page that called. `handle` picks the route first: with a page asker and
 * a backend that does not answer for the person, the page shows the notice and the permission
 * commands get fixed answers. Otherwise the backend decides and its `show` runs on the pool.
 * `page_script` puts a replacement `Notification` in the page, whose constructor calls back into
 * `handle`.
 */
#include "shell/plugins/notification_plugin.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>

#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {
namespace {

constexpr const char* kAppName = "Quellstone";

class DesktopNotifications : public NotificationBackend {
 public:
  std::string permission() override { return "granted"; }
  std::string request_permission() override { return "granted"; }

  Status show(const Notice& notice) override {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) return failure(error);
    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // g_variant_new ends both builders as it reads them, so neither needs clearing. The id 0
    // replaces no earlier notification, -1 leaves the display time to the service, and the call
    // itself gives up after 5000 ms.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "Notify",
        g_variant_new("(susssasa{sv}i)", kAppName, 0u, notice.icon.c_str(), notice.title.c_str(), notice.body.c_str(),
                      &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(bus);
    if (!reply) return failure(error);
    g_variant_unref(reply);
    return {};
  }

 private:
  static Status failure(GError* error) {
    // The message is copied into `text` before g_clear_error frees it. The error is used up here,
    // so callers must not touch it afterwards.
    std::string text = "failed to show the notification: " + std::string(error ? error->message : "unknown error");
    g_clear_error(&error);
    return Error{text};
  }
};

bool read_notice(PluginCall& call, Notice& notice) {
  std::optional<std::string> body, icon;
  // Stops at the first argument that fails and leaves it to the caller to reject the call. An
  // absent body or icon becomes an empty string.
  bool ok = call.string("options.title", notice.title) && call.optional_string("options.body", body) &&
            call.optional_string("options.icon", icon);
  notice.body = body.value_or("");
  notice.icon = icon.value_or("");
  return ok;
}

}  // namespace

std::unique_ptr<NotificationBackend> make_desktop_notifications() { return std::make_unique<DesktopNotifications>(); }

std::string RecordedNotifications::permission() {
  // A command may read the state while a pool job is in `show`, hence the lock. The mutex is not
  // recursive, so the methods that take it must not call each other.
  std::lock_guard lock(mu_);
  return permission_;
}

std::string RecordedNotifications::request_permission() {
  std::lock_guard lock(mu_);
  if (permission_ == "default") permission_ = "granted";
  return permission_;
}

Status RecordedNotifications::show(const Notice& notice) {
  std::lock_guard lock(mu_);
  // Kept before the file is written, so `shown` includes the notice even when the write fails. The
  // icon is kept here but not written to the file.
  shown_.push_back(notice);
  if (file_) {
    std::ofstream out(*file_, std::ios::app);
    out << encode_lossy(Json{{"title", notice.title}, {"body", notice.body}}) << "\n";
    if (!out) return Error{"failed to record the notification in " + *file_};
  }
  return {};
}

std::vector<Notice> RecordedNotifications::shown() const {
  std::lock_guard lock(mu_);
  return shown_;
}

std::unique_ptr<NotificationBackend> make_notification_backend() {
  const char* file = std::getenv("QUELLSTONE_NOTIFICATION_RECORD");
  if (!file || !*file) return make_desktop_notifications();
  const char* state = std::getenv("QUELLSTONE_NOTIFICATION_PERMISSION");
  std::string permission = state && *state ? state : "granted";
  // An unknown word falls back to the default: "maybe" becomes "granted".
  if (permission != "granted" && permission != "denied" && permission != "default") permission = "granted";
  return std::make_unique<RecordedNotifications>(permission, std::string(file));
}

void NotificationPlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  // Null means the backend answers, either because it stands in for the person or because the app
  // has no page asker. The branches below rest on this choice.
  PageAsker* page = backend_->answers_for_person() ? nullptr : call.app()->page_asker();
  if (command == "is_permission_granted") return call.resolve(page ? false : backend_->permission() == "granted");
  if (command == "permission_state") return call.resolve(page ? "default" : backend_->permission());
  if (command == "request_permission") return call.resolve(page ? "default" : backend_->request_permission());
  if (command != "notify" && command != "show") return call.reject_unknown(id());
  Notice notice;
  // Arguments are checked before permission, so a call without a title gets the argument error
  // even when notifications are denied.
  if (!read_notice(call, notice)) return call.reject_args();
  if (page) {
    auto shared = std::make_shared<PluginCall>(std::move(call));
    std::string page_id = shared->page();
    // The backend's permission is not consulted on this route, and the icon is not passed on.
    return page->ask(page_id, Json{{"type", "notify"}, {"title", notice.title}, {"body", notice.body}},
                     [shared](std::optional<json> answer) {
                       if (!answer) return shared->reject("failed to show the notification: the page is not connected");
                       shared->resolve(nullptr);
                     });
  }
  // Being undecided is not enough: "default" is refused just like "denied".
  if (backend_->permission() != "granted") return call.reject("notifications are not permitted");
  // The job holds its own reference, so the backend outlives the plug-in if the job is still
  // running.
  auto backend = backend_;
  answer_from_pool(std::move(call), [backend, notice]() -> Outcome<Json> {
    if (auto st = backend->show(notice); !st) return Error{st.error()};
    return Json(nullptr);
  });
}

// `state` starts as the backend's permission at the moment the script is built and then follows
// the answers to requestPermission. When served, `permission` reads the browser instead: with the
// browser at "default" and no click under way, requestPermission answers "granted" while
// `permission` still reads "default".
std::string NotificationPlugin::page_script() const {
  // Browser is read through `window` because the bare name Notification already means the new
  // function, its declaration being hoisted. A page sets handlers such as onshow after the
  // constructor returns; they still run, because promise callbacks come later.
  return "(function () {\n" + page_invoke_helper() + "  var state = " + js_literal(backend_->permission()) +
         ";\n"
         "  // Serve mode: the browser's own Notification decides, kept before it is replaced.\n"
         "  var init = window.__QUELL_INIT__;\n"
         "  var served = !!(init && init.transport === 'serve') && " +
         std::string(backend_->answers_for_person() ? "false" : "true") +
         ";\n"
         "  var Browser = typeof window.Notification === 'function' ? window.Notification : null;\n"
         "  if (served) Object.defineProperty(window, '__QUELL_BROWSER_NOTIFICATION__', {value: Browser});\n"
         "  function browserState() { return Browser ? String(Browser.permission) : 'default'; }\n"
         "  function clicked() { return !!(navigator.userActivation && navigator.userActivation.isActive); }\n"
         "  function servedRequest() {\n"
         "    var current = browserState();\n"
         "    var asked = Browser && current === 'default' && clicked() ? Promise.resolve(Browser.requestPermission()) : Promise.resolve(current);\n"
         "    // The page's own notice needs no permission: only a refusal says no.\n"
         "    return asked.then(function (answer) { return answer === 'denied' ? 'denied' : 'granted'; });\n"
         "  }\n"
         "  function Notification(title, options) {\n"
         "    if (!(this instanceof Notification)) {\n"
         "      throw new TypeError(\"Failed to construct 'Notification': Please use the 'new' operator.\");\n"
         "    }\n"
         "    options = options || {};\n"
         "    this.title = String(title);\n"
         "    this.body = options.body === undefined ? '' : String(options.body);\n"
         "    this.icon = options.icon === undefined ? '' : String(options.icon);\n"
         "    this.onclick = null;\n"
         "    this.onshow = null;\n"
         "    this.onerror = null;\n"
         "    this.onclose = null;\n"
         "    var self = this;\n"
         "    invoke('plugin:notification|notify', {options: {title: this.title, body: this.body, icon: this.icon}})\n"
         "      .then(function () { if (typeof self.onshow === 'function') self.onshow(); })\n"
         "      .catch(function (e) { console.error(e); if (typeof self.onerror === 'function') self.onerror(e); });\n"
         "  }\n"
         "  Notification.prototype.close = function () {};\n"
         "  Object.defineProperty(Notification, 'permission', {get: function () { return served ? browserState() : state; }, enumerable: true});\n"
         "  Notification.requestPermission = function (callback) {\n"
         "    var asked = served ? servedRequest() : invoke('plugin:notification|request_permission', {});\n"
         "    return asked.then(function (answer) {\n"
         "      state = answer;\n"
         "      if (typeof callback === 'function') callback(answer);\n"
         "      return answer;\n"
         "    });\n"
         "  };\n"
         "  Object.defineProperty(window, 'Notification', {value: Notification, writable: true, configurable: true});\n"
         "})();\n";
}

}  // namespace quell::shell::plugins
