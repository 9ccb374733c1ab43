/*
 * Supplies the clock reading in whole seconds and the initial FtpState stamped with it.
 */
#include "upload/transfer_state.h"

#include <chrono>

namespace quell::upload {

uint64_t unix_now() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned value.
  return secs < 0 ? 0 : static_cast<uint64_t>(secs);
}

std::shared_ptr<FtpState> FtpState::create() {
  auto state = std::make_shared<FtpState>();
  state->last_activity = std::make_shared<std::atomic<uint64_t>>(unix_now());
  return state;
}

}  // namespace quell::upload
