#pragma once
// The 47 application commands: name, where each runs, and its handler.
#include <array>
#include <string_view>

#include "lib/command_call.h"

namespace quell::lib {

enum class ExecutionMode {
  kMainThread,  // runs to completion inside the scheme callback
  kRuntime,     // a task on the asynchronous runtime
};

struct CommandEntry {
  std::string_view name;
  ExecutionMode mode;
  bool blocking_pool;  // its operation runs as a job on the blocking pool
  void (*handler)(CommandCall&);
};

extern const std::array<CommandEntry, 47> kCommandTable;

// The entry whose name equals `name` exactly, or null. Allocates nothing.
const CommandEntry* find_command(std::string_view name);

}  // namespace quell::lib
