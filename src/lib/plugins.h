#pragma once
#include <memory>
#include <vector>

#include "shell/plugin.h"

namespace quell::lib {

// The eight plug-ins in their registration order: "auth-session", "os",
// "shell", "dialog", "opener", "store", "fs", "notification".
std::vector<std::unique_ptr<shell::Plugin>> make_plugins();

}  // namespace quell::lib
