#pragma once
#include "shell/command_request.h"

namespace quell::lib {

// Routes one request to its command. True when the name is a command of
// the table: a main-thread command has answered already, a runtime command
// answers later from a worker. False (nothing run, nothing answered) for
// any other name; the shell then answers "Command <name> not found".
bool dispatch_command(shell::CommandRequest&& request);

}  // namespace quell::lib
