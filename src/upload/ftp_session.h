#pragma once
// The held FTP session: one `FtpConnection` behind its connection lock.
// Every FTP operation holds that lock for its whole run, a transfer for its
// whole batch; the session lock of `FtpState` only chooses the handle.
#include <memory>
#include <optional>

#include "common/outcome.h"
#include "common/poison_mutex.h"
#include "upload/ftp_connection.h"
#include "upload/transfer_state.h"

namespace quell::upload {

class FtpSession {
 public:
  explicit FtpSession(std::unique_ptr<FtpConnection> connection) : connection_(std::move(connection)) {}
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // The connection lock, held: the connection is used only through it.
  class Held {
   public:
    FtpConnection& connection() { return *session_->connection_; }
    // Puts a new connection in place of the held one (the upload worker's
    // reconnect inside its batch); the old one closes without QUIT.
    void replace(std::unique_ptr<FtpConnection> connection) { session_->connection_ = std::move(connection); }
    // True when an earlier holder left by an exception: the connection may
    // be half-way through an exchange.
    bool poisoned() const { return guard_.poisoned(); }

   private:
    friend class FtpSession;
    Held(PoisonMutex::Guard guard, FtpSession* session) : guard_(std::move(guard)), session_(session) {}
    PoisonMutex::Guard guard_;
    FtpSession* session_;
  };

  // Waits for the connection lock.
  Held lock() { return Held(mutex_.lock(), this); }
  // The lock when it is free right now, else nothing.
  std::optional<Held> try_lock() {
    auto guard = mutex_.try_lock();
    if (!guard) return std::nullopt;
    return Held(std::move(*guard), this);
  }

 private:
  PoisonMutex mutex_;
  std::unique_ptr<FtpConnection> connection_;
};

// The borrowing prologue of the FTP commands: under the session lock,
// "Failed to lock App state" when it is unusable, "Not connected" without
// a session, else a copy of the handle (the lock is released on return).
Outcome<std::shared_ptr<FtpSession>> borrow_session(const FtpState& state);

}  // namespace quell::upload
