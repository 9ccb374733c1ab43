// The shell's own commands: version, changelogs, crash log, video port and
// opening other apps.
#include "lib/handlers.h"
#include "lib/injected.h"
#include "platform/url_opener.h"
#include "settings/changelogs.h"
#include "settings/crash_log.h"
#include "settings/version.h"

namespace quell::lib {

void handle_get_app_version(CommandCall& call) { call.resolve(std::string(settings::kBuildText)); }

void handle_get_changelogs(CommandCall& call) {
  auto entries = settings::get_changelogs(call.app()->paths());
  if (!entries) return call.reject(entries.error());
  Json list = Json::array();
  for (const auto& e : *entries) list.push_back(settings::to_json(e));
  call.resolve(list);
}

void handle_log_frontend_error(CommandCall& call) {
  std::string message, stack;
  if (!call.string("message", message) || !call.string("stack", stack)) return call.reject_args();
  settings::log_frontend_error(call.app()->paths(), message, stack);
  call.resolve(nullptr);
}

void handle_get_video_server_port(CommandCall& call) {
  auto port = injected<VideoServerPort>(call, "port");
  if (!port) return;
  call.resolve(port->value);
}

void handle_open_app_url(CommandCall& call) {
  std::string url, fallback;
  if (!call.string("url", url) || !call.string("fallbackUrl", fallback)) return call.reject_args();
  auto app = call.app();
  call.answer(platform::open_app_url(url, fallback, [&](const std::string& u) { return app->open_url(u); }));
}

}  // namespace quell::lib
