#pragma once
// The idle watchdog: drops a session that has seen no activity for more
// than 300 seconds and tells the web interface with "logged-out".
#include <cstdint>

#include "shell/app.h"
#include "upload/clock.h"
#include "upload/transfer_state.h"

namespace quell::upload {

inline constexpr uint64_t kIdleLimitSeconds = 300;

// Starts one watchdog task on the runtime with its own references to the
// three cells of `state`. It checks once a second and ends when it finds
// `connected_flag` cleared; several may run at once and still drop an idle
// session, and emit "logged-out", only once.
void start_idle_watchdog(shell::AppHandle app, const FtpState& state, Clock now);

}  // namespace quell::upload
