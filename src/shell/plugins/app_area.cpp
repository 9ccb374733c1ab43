/*
 * Answers the page's questions about the application from the identity given at construction and a
 * built-in shell version, settling each call before `handle` returns.
 */
#include "shell/plugins/app_area.h"

#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {

void AppArea::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  if (command == "version") return call.resolve(identity_.version);
  if (command == "name") return call.resolve(identity_.name);
  if (command == "identifier") return call.resolve(identity_.identifier);
  if (command == "shell_version") return call.resolve(kShellVersion);
  if (command == "bundle_type") return call.resolve(nullptr);
  // Both commands only check that `event` is a string; nothing is stored, so removing an
  // unregistered listener also gives null.
  if (command == "register_listener" || command == "remove_listener") {
    std::string event;
    if (!call.string("event", event)) return call.reject_args();
    return call.resolve(nullptr);
  }
  call.reject_unknown(id());
}

}  // namespace quell::shell::plugins
