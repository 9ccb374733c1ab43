/*
 * Rejects a call with a text that names its command.
 */
#include "lib/injected.h"

namespace quell::lib {

void reject_not_built(CommandCall& call) {
  call.reject("Command " + std::string(call.name()) + " is not built yet");
}

}  // namespace quell::lib
