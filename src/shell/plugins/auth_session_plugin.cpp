/*
 * Checks that `start` carries both of its string arguments and then rejects it all the same, so a
 * malformed call gets the argument error instead.
 */
#include "shell/plugins/auth_session_plugin.h"

#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {

void AuthSessionPlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  if (command != "start") return call.reject_unknown(id());
  std::string auth_url, scheme;
  if (!call.string("authUrl", auth_url) || !call.string("callbackUrlScheme", scheme)) return call.reject_args();
  call.reject(kAuthSessionUnavailable);
}

}  // namespace quell::shell::plugins
