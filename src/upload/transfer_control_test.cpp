/*
 * Checks the megabit conversion, the storing of the two live limits and the effect of cancelling,
 * by direct calls on a fresh UploadState, without a server or a second thread.
 */
#include "upload/transfer_control.h"

#include <gtest/gtest.h>

#include <limits>

namespace quell::upload {
namespace {

TEST(SpeedLimit, MegabitsToBytesPerSecond) {
  struct Case { double mbps; uint64_t bytes; };
  // 2.5 × 125,000 is 312,500; 0.000001 × 125,000 is 0.125, which truncates to 0.
  for (auto c : {Case{8, 1000000}, Case{2.5, 312500}, Case{0.5, 62500}, Case{0.000001, 0}, Case{0, 0},
                 Case{-4, 0}, Case{1e300, std::numeric_limits<uint64_t>::max()}}) {
    EXPECT_EQ(mbps_to_bytes_per_second(c.mbps), c.bytes) << c.mbps;
  }
  // NaN compares false with everything, so it has to count as not above 0.
  EXPECT_EQ(mbps_to_bytes_per_second(std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST(SpeedLimit, StoresOnlyTheNamedLimit) {
  auto state = UploadState::create();
  update_live_speed_limit(*state, "upload", 8);
  update_live_speed_limit(*state, "download", 16);
  update_live_speed_limit(*state, "sideways", 99);
  EXPECT_EQ(state->upload_limit->load(), 1000000u);
  EXPECT_EQ(state->download_limit->load(), 2000000u);
  update_live_speed_limit(*state, "upload", 0);
  EXPECT_EQ(state->upload_limit->load(), 0u);
}

TEST(CancelUpload, SetsTheFlagAndAdvancesTheCounter) {
  auto state = UploadState::create();
  // A repeated cancel leaves the flag set but still advances the counter.
  cancel_upload(*state);
  cancel_upload(*state);
  EXPECT_TRUE(state->cancel_flag->load());
  EXPECT_EQ(state->session_counter->load(), 2u);
}

}  // namespace
}  // namespace quell::upload
