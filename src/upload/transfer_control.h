#pragma once
// The two transfer-control commands the settings screen and the progress
// card send while a transfer runs.
#include <string>

#include "upload/transfer_state.h"

namespace quell::upload {

// Sets the cancel flag, then advances the session counter (release), so
// that a transfer that sees the new counter also sees the flag.
void cancel_upload(UploadState& state);

// Megabits per second to bytes per second: Mbps × 125,000 truncated, 0 for
// values not above 0, saturating at the largest 64-bit value.
uint64_t mbps_to_bytes_per_second(double mbps);

// Stores the limit for "upload" or "download"; any other type changes nothing.
void update_live_speed_limit(UploadState& state, const std::string& limit_type, double speed_limit_mbps);

}  // namespace quell::upload
