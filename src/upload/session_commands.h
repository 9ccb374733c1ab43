#pragma once
// The session commands: connect_ftp, disconnect_ftp, is_connected and
// keep_alive. The connection work of connect_ftp goes to the blocking pool;
// disconnect_ftp, which waits for the connection, runs on the runtime's
// waiting pool (the command table says where each runs).
#include <cstdint>
#include <string>

#include "common/outcome.h"
#include "shell/app.h"
#include "upload/ftp_connection.h"
#include "upload/transfer_state.h"

namespace quell::upload {

struct ConnectRequest {
  std::string host;
  uint16_t port = 21;
  std::string username;
  std::string password;
  std::string tls_mode;
};

// Opens and logs in a session on the blocking pool, then puts it in place
// of the current one (dropped without QUIT), marks the activity, sets the
// connected flag and starts a watchdog. "Connected successfully", or the
// failure text with `state` left exactly as it was.
Outcome<std::string> connect_ftp(const shell::AppHandle& app, const FtpState& state, const ConnectRequest& request,
                                 const FtpOptions& options = ftp_options());

// Clears the connected flag, takes the session out, waits for whatever runs
// on its connection, sends QUIT (its outcome ignored). Succeeds without a
// session too; fails only with "Failed to lock App state".
Status disconnect_ftp(const FtpState& state);

// Whether a session is held ("Failed to lock App state" when the session
// lock is unusable).
Outcome<bool> is_connected(const FtpState& state);

// Marks activity now; needs no session and sends nothing.
void keep_alive(const FtpState& state, const Clock& now = system_clock());

}  // namespace quell::upload
