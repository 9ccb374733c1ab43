#pragma once
// The two transfer-control commands the settings screen and the progress
// card send while a transfer runs.
#include <atomic>
#include <cstdint>
#include <string>

#include "upload/transfer_state.h"

namespace quell::upload {

// Sets the cancel flag, then advances the session counter (release), so
// that a transfer that sees the new counter also sees the flag.
void cancel_upload(UploadState& state);

// Why a running transfer must stop, read the way cancel_upload writes:
// a counter found changed is loaded again with acquire and the flag read
// after it, so a cancel is never taken for a newer transfer.
enum class StopReason { None, Cancelled, Superseded };
StopReason stop_reason(const std::atomic<bool>& cancel_flag, const std::atomic<uint64_t>& session_counter,
                       uint64_t captured_session);

// Megabits per second to bytes per second: Mbps × 125,000 truncated, 0 for
// values not above 0, saturating at the largest 64-bit value.
uint64_t mbps_to_bytes_per_second(double mbps);

// Stores the limit for "upload" or "download"; any other type changes nothing.
void update_live_speed_limit(UploadState& state, const std::string& limit_type, double speed_limit_mbps);

}  // namespace quell::upload
