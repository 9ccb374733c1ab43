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
  shell::Runtime::get().spawn([entry, request = std::move(request)]() mutable {
    CommandCall call(entry->name, std::move(request));
    entry->handler(call);
  });
  return true;
}

}  // namespace quell::lib
