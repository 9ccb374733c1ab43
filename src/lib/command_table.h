#pragma once
// The 47 application commands: name, where each runs, and its handler.
#include <array>
#include <string_view>

#include "lib/command_call.h"

namespace quell::lib {

enum class ExecutionMode {
  kMainThread,  // runs to completion inside the scheme callback
  kRuntime,     // a task on the asynchronous runtime
  // A task that waits on HTTPS, the main thread or a held connection: it
  // runs on the runtime's waiting pool, so that no runtime worker waits.
  kWaiting,
};

struct CommandEntry {
  std::string_view name;
  ExecutionMode mode;
  // Its operation runs as a job on the blocking pool. The whole command
  // then runs there as one job and answers from it, so that no runtime
  // worker waits for the job.
  bool blocking_pool;
  void (*handler)(CommandCall&);
};

extern const std::array<CommandEntry, 47> kCommandTable;

// The entry whose name equals `name` exactly, or null. Allocates nothing.
const CommandEntry* find_command(std::string_view name);

}  // namespace quell::lib
