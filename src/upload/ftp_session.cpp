/*
 * Copies the session handle out under the session lock, so the session outlives a watchdog that
 * empties the slot meanwhile.
 */
#include "upload/ftp_session.h"

namespace quell::upload {

Outcome<std::shared_ptr<FtpSession>> borrow_session(const FtpState& state) {
  auto guard = state.session->lock.lock();
  if (guard.poisoned()) return fail("Failed to lock App state");
  if (!state.session->handle) return fail("Not connected");
  return state.session->handle;
}

}  // namespace quell::upload
