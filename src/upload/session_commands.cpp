/*
 * Swaps the shared FTP session in and out of the state and keeps its activity time and connected
 * flag. Two locks are involved: the session lock guards only the handle, the connection's own lock
 * guards traffic. The session lock is released before waiting for a connection or dropping an old
 * session, so a long transfer does not block the other commands.
 */
#include "upload/session_commands.h"

#include <cstdio>
#include <utility>

#include "common/console_text.h"
#include "shell/runtime.h"
#include "upload/ftp_session.h"
#include "upload/idle_watchdog.h"

namespace quell::upload {

Outcome<std::string> connect_ftp(const shell::AppHandle& app, const FtpState& state, const ConnectRequest& request,
                                 const FtpOptions& options) {
  std::printf("📡 [Core] Connecting to %s:%u (Mode: %s)\n", console_escape(request.host).c_str(),
              unsigned(request.port), console_escape(request.tls_mode).c_str());
  std::fflush(stdout);
  auto job = shell::run_blocking([request, options] {
    return connect_ftp_session(request.host, request.port, request.username, request.password, request.tls_mode,
                               options);
  });
  // The outer failure is the job's, the inner one the login's; both return before the state is
  // touched.
  if (!job) return fail("Thread error: " + job.error());
  if (!*job) return fail(job->error());

  auto session = std::make_shared<FtpSession>(std::move(**job));
  std::shared_ptr<FtpSession> previous;  // closes after the session lock is released
  {
    auto guard = state.session->lock.lock();
    if (guard.poisoned()) return fail("Failed to lock App state");
    // Marked before the swap: a watchdog that sees the new session also
    // sees its fresh activity time.
    state.last_activity->store(options.now());
    previous = std::exchange(state.session->handle, std::move(session));
  }
  // Closes the old session only if no running operation still shares it.
  previous.reset();
  state.connected_flag->store(true);
  start_idle_watchdog(app, state, options.now);
  return std::string("Connected successfully");
}

Status disconnect_ftp(const FtpState& state) {
  // Stays cleared even when the lock below turns out poisoned.
  state.connected_flag->store(false);
  std::shared_ptr<FtpSession> handle;
  {
    auto guard = state.session->lock.lock();
    if (guard.poisoned()) return fail("Failed to lock App state");
    handle = std::exchange(state.session->handle, nullptr);
  }
  if (handle) {
    // Waits for a running operation; declared inside `handle`'s scope, so it unlocks before the
    // session can be destroyed.
    auto held = handle->lock();
    // A connection whose last holder failed may be mid-exchange: it is
    // closed without QUIT.
    if (!held.poisoned()) (void)held.connection().quit();
  }
  std::printf("🔌 [Core] Disconnected\n");
  std::fflush(stdout);
  return {};
}

Outcome<bool> is_connected(const FtpState& state) {
  auto guard = state.session->lock.lock();
  if (guard.poisoned()) return fail("Failed to lock App state");
  // Reports a held handle, without asking the server.
  return state.session->handle != nullptr;
}

void keep_alive(const FtpState& state, const Clock& now) { state.last_activity->store(now()); }

}  // namespace quell::upload
