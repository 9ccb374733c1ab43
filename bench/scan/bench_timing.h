#pragma once
// Timing helpers of the scan and copy benchmarks: both take turns with
// their peer for a few rounds and report each side's median.
#include <algorithm>
#include <chrono>
#include <vector>

namespace quell::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace quell::bench
