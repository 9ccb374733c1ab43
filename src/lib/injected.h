#pragma once
// The injected parameters: managed states looked up in the registry.
#include <memory>
#include <string_view>

#include "lib/command_call.h"
#include "upload/transfer_state.h"

namespace quell::lib {

struct VideoServerPort {
  uint16_t value;
};

// The managed state of type T for `field` of the call's command; rejects the
// call and gives null when it is not managed.
template <class T>
std::shared_ptr<T> injected(CommandCall& call, std::string_view field) {
  auto value = call.app()->state().try_get<T>();
  if (!value) {
    call.reject("state not managed for field `" + std::string(field) + "` on command `" +
                std::string(call.name()) + "`");
  }
  return value;
}

// Answers "Command <name> is not built yet" for a command whose owning
// area has not been written.
void reject_not_built(CommandCall& call);

}  // namespace quell::lib
