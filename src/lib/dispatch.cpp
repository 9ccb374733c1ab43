/*
 * Looks up a request's command by exact name and runs its handler with a CommandCall that owns the
 * request, either on the calling thread or as a runtime task.
 */
#include "lib/dispatch.h"

#include "lib/command_table.h"
#include "shell/runtime.h"

namespace quell::lib {

const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : kCommandTable) {
    if (entry.name.size() == name.size() && entry.name == name) return &entry;
  }
  return nullptr;
}

bool dispatch_command(shell::CommandRequest&& request) {
  const CommandEntry* entry = find_command(request.name);
  if (!entry) return false;
  if (entry->mode == ExecutionMode::kMainThread) {
    CommandCall call(entry->name, std::move(request));
    entry->handler(call);
    return true;
  }
  // CommandCall keeps only a view of the name, so it gets the one from the static table entry,
  // which outlives the task.
  auto task = [entry, request = std::move(request)]() mutable {
    CommandCall call(entry->name, std::move(request));
    entry->handler(call);
  };
  // Tested before the mode, so blocking_pool decides whenever it is set.
  if (entry->blocking_pool) {
    shell::Runtime::get().spawn_blocking(std::move(task));
  } else if (entry->mode == ExecutionMode::kWaiting) {
    shell::Runtime::get().spawn_waiting(std::move(task));
  } else {
    shell::Runtime::get().spawn(std::move(task));
  }
  return true;
}

}  // namespace quell::lib
