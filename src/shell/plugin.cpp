/*
 * Rejects every command of a plug-in that keeps the default handle, with a JSON string naming
 * plug-in and command.
 */
#include "shell/plugin.h"

namespace quell::shell {

void Plugin::handle(std::string_view command, CommandRequest&& request) {
  request.resolver->reject(encode_lossy(Json(std::string("plugin ") + std::string(id()) + " has no command " +
                                             std::string(command))));
}

}  // namespace quell::shell
