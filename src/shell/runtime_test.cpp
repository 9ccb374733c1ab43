/*
 * Checks where work runs and what a thrown exception does to it: on the blocking pool, on the
 * runtime workers and on the main thread's queue, with a short test of the state registry. The
 * runtime is process-wide, so these tests share its threads.
 */
#include "shell/runtime.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "shell/main_thread.h"
#include "shell/state_registry.h"

namespace quell::shell {
namespace {

TEST(BlockingPool, ReturnsTheJobsValueFromAnotherThread) {
  auto caller = std::this_thread::get_id();
  auto result = run_blocking([&] { return std::this_thread::get_id() != caller; });
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(*result);
}

TEST(BlockingPool, AThrowingJobIsAJoinFailureNotAProcessStop) {
  // The return type is written out because a lambda that only throws would be deduced as void.
  auto result = run_blocking([]() -> int { throw std::runtime_error("disk on fire"); });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "task panicked with message \"disk on fire\"");
  // A second job shows that the pool still serves work after the failure.
  auto later = run_blocking([] { return 7; });
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(*later, 7);
}

// A command that runs on the pool as a whole asks for its job there: the
// job runs in place, so no pool thread waits for another.
TEST(BlockingPool, AJobAskedForOnThePoolRunsInPlace) {
  std::promise<std::pair<bool, std::string>> seen;
  // Capturing by reference works because the test waits for `seen` before its locals go away.
  Runtime::get().spawn_blocking([&] {
    auto here = std::this_thread::get_id();
    auto same = run_blocking([&] { return std::this_thread::get_id() == here; });
    auto thrown = run_blocking([]() -> int { throw std::runtime_error("disk on fire"); });
    seen.set_value({same.ok() && *same, thrown.ok() ? "" : thrown.error()});
  });
  auto [same, thrown] = seen.get_future().get();
  EXPECT_TRUE(same);
  EXPECT_EQ(thrown, "task panicked with message \"disk on fire\"");
}

TEST(Runtime, AThrowingTaskLeavesTheWorkersRunning) {
  // 64 failures outnumber the workers on a machine with fewer than 64 cores.
  for (int i = 0; i < 64; ++i) Runtime::get().spawn([] { throw std::runtime_error("task failure"); });
  std::atomic<bool> ran{false};
  Runtime::get().spawn([&] { ran = true; });
  // Polls for at least one second in total (500 times 2 ms) before giving up.
  for (int i = 0; i < 500 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(ran);
}

TEST(MainThread, PostedTasksRunInOrderOnTheMainThread) {
  std::vector<int> order;
  std::thread worker([&] {
    // `i` is captured by value, as each task runs after the loop has moved on. `order` needs no
    // lock, since only the main thread touches it until the comparison.
    for (int i = 0; i < 5; ++i) post_to_main([&order, i] {
        EXPECT_TRUE(on_main_thread());
        order.push_back(i);
      });
  });
  worker.join();
  EXPECT_TRUE(pump_main_until([&] { return order.size() == 5; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(StateRegistry, KeepsTheFirstValueOfAType) {
  StateRegistry registry;
  EXPECT_TRUE(registry.manage(std::make_shared<int>(1)));
  // A second value of the same type is refused and does not replace the first, so the lookup below
  // still gives 1.
  EXPECT_FALSE(registry.manage(std::make_shared<int>(2)));
  EXPECT_EQ(*registry.try_get<int>(), 1);
  EXPECT_EQ(registry.try_get<double>(), nullptr);
}

}  // namespace
}  // namespace quell::shell
