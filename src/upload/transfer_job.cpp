/*
 * Takes a session's connection lock and throws when the lock is poisoned, so callers never receive
 * such a hold.
 */
#include "upload/transfer_job.h"

#include <stdexcept>

namespace quell::upload {

FtpSession::Held hold_connection(FtpSession& session) {
  auto held = session.lock();
  if (held.poisoned()) {
    throw std::runtime_error("the FTP connection lock is unusable: an earlier operation failed while holding it");
  }
  return held;
}

}  // namespace quell::upload
