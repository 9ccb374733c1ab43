#pragma once
#include <memory>
#include <vector>

#include "shell/plugin.h"

namespace quell::lib {

// The plug-ins in their registration order: the eight "auth-session",
// "os", "shell", "dialog", "opener", "store", "fs", "notification", then
// "secure-storage" (the FTP password).
std::vector<std::unique_ptr<shell::Plugin>> make_plugins();

// The shell's core areas that answer through the same interface: "app"
// (the configured identity and version), "path" and "resources". They are
// not registered plug-ins; the shell routes "plugin:app|…", "plugin:path|…"
// and "plugin:resources|…" to them.
std::vector<std::unique_ptr<shell::Plugin>> make_core_areas();

}  // namespace quell::lib
