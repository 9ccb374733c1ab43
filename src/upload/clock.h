#pragma once
// The wall clock of the FTP commands, in whole UNIX seconds, injectable so
// that the idle watchdog and the listing's coarse times can be tested.
#include <cstdint>
#include <functional>

#include "upload/transfer_state.h"

namespace quell::upload {

using Clock = std::function<uint64_t()>;

inline Clock system_clock() {
  return [] { return unix_now(); };
}

}  // namespace quell::upload
