// The shell's own commands: version, changelogs, crash log, video port and
// opening other apps.
#include "lib/handlers.h"
#include "lib/injected.h"
#include "platform/url_opener.h"
#include "settings/changelogs.h"
#include "settings/crash_log.h"
#include "settings/version.h"

namespace quell::lib {

// Needs no arguments and no managed state, so it has no way to reject.
void handle_get_app_version(CommandCall& call) { call.resolve(std::string(settings::kBuildText)); }

void handle_get_changelogs(CommandCall& call) {
  // A failure is passed on with its own text and no partial list.
  auto entries = settings::get_changelogs(call.app()->paths());
  if (!entries) return call.reject(entries.error());
  // Starting from an explicit array makes an empty changelog answer [] and not null.
  Json list = Json::array();
  for (const auto& e : *entries) list.push_back(settings::to_json(e));
  call.resolve(list);
}

void handle_log_frontend_error(CommandCall& call) {
  std::string message, stack;
  if (!call.string("message", message) || !call.string("stack", stack)) return call.reject_args();
  // Nothing is returned from the logging, so the page gets null in any case.
  settings::log_frontend_error(call.app()->paths(), message, stack);
  call.resolve(nullptr);
}

void handle_get_video_server_port(CommandCall& call) {
  auto port = injected<VideoServerPort>(call, "port");
  // A bare return is enough, because injected has already rejected the call.
  if (!port) return;
  call.resolve(port->value);
}

void handle_open_app_url(CommandCall& call) {
  std::string url, fallback;
  if (!call.string("url", url) || !call.string("fallbackUrl", fallback)) return call.reject_args();
  // Taken out before the call is moved from below, because the application handle is needed on
  // both paths.
  auto app = call.app();
  // A page asker exists only in serve mode. There url is not opened but is still checked for a nul
  // byte: "ab", nul, "c" is rejected with position 2.
  if (shell::PageAsker* page = app->page_asker()) {
    // Serve mode starts nothing on this machine: the page opens the web page.
    if (size_t nul = url.find('\0'); nul != std::string::npos)
      return call.reject("nul byte found in provided data at position: " + std::to_string(nul));
    // The page answers later, so the call moves to shared ownership and the callback keeps it
    // alive. From here on only shared may be used, as call has been moved from.
    auto shared = std::make_shared<CommandCall>(std::move(call));
    return page->ask(shared->page(), Json{{"type", "link"}, {"url", fallback}}, [shared, fallback](auto answer) {
      if (!answer) return shared->reject("Cannot open " + fallback + ": the page that asked is not connected");
      shared->resolve(nullptr);
    });
  }
  call.answer(platform::open_app_url(url, fallback, [&](const std::string& u) { return app->open_url(u); }));
}

}  // namespace quell::lib
