/*
 * Runs five times as many threads as there are slots and records the highest number inside at
 * once, which must equal the bound exactly.
 */
#include "sorter/render_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quell::sorter {
namespace {

TEST(RenderSlot, NoMoreThanTheBoundRenderAtOnce) {
  std::atomic<int> inside{0}, most{0};
  std::vector<std::thread> renders;
  for (int i = 0; i < 5 * kRendersAtOnce; ++i) {
    renders.emplace_back([&] {
      RenderSlot slot;
      int now = inside.fetch_add(1) + 1;
      // Raises the peak to `now` unless a higher one is stored; a failed exchange reloads `seen`,
      // so the test repeats with the fresh value.
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      inside.fetch_sub(1);
    });
  }
  for (auto& r : renders) r.join();
  EXPECT_EQ(most.load(), kRendersAtOnce);
  EXPECT_GE(render_workers(), 1);
}

}  // namespace
}  // namespace quell::sorter
