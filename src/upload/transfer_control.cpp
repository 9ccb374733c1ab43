#include "upload/transfer_control.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/number_text.h"

namespace quell::upload {

void cancel_upload(UploadState& state) {
  std::printf("🛑 [Core] Cancel requested\n");
  std::fflush(stdout);
  state.cancel_flag->store(true, std::memory_order_seq_cst);
  state.session_counter->fetch_add(1, std::memory_order_release);
}

StopReason stop_reason(const std::atomic<bool>& cancel_flag, const std::atomic<uint64_t>& session_counter,
                       uint64_t captured_session) {
  if (cancel_flag.load(std::memory_order_relaxed)) return StopReason::Cancelled;
  // The flag may have been read just before cancel_upload set it; a new
  // counter loaded with acquire (pairing with its release increment) makes
  // the flag read after it current.
  if (session_counter.load(std::memory_order_acquire) == captured_session) return StopReason::None;
  return cancel_flag.load(std::memory_order_relaxed) ? StopReason::Cancelled : StopReason::Superseded;
}

uint64_t mbps_to_bytes_per_second(double mbps) {
  if (!(mbps > 0)) return 0;
  double bytes = mbps * 1000000.0 * 0.125;
  // 2^64 is exactly representable; anything at or above it saturates.
  if (bytes >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(bytes);
}

void update_live_speed_limit(UploadState& state, const std::string& limit_type, double speed_limit_mbps) {
  uint64_t limit = mbps_to_bytes_per_second(speed_limit_mbps);
  std::string shown = display_number(speed_limit_mbps);
  if (limit_type == "upload") {
    state.upload_limit->store(limit);
    std::printf("🔄 [Core] Live Upload limit updated to %s Mbps\n", shown.c_str());
  } else if (limit_type == "download") {
    state.download_limit->store(limit);
    std::printf("🔄 [Core] Live Download limit updated to %s Mbps\n", shown.c_str());
  }
  std::fflush(stdout);
}

}  // namespace quell::upload
