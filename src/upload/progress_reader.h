#pragma once
// ProgressReader: the byte source of every upload and download. Each read
// checks for a cancel or a newer transfer, follows the live speed limit,
// counts the bytes and reports "upload-progress" at most every 100 ms (and
// when the whole file has been counted).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.h"
#include "shell/app.h"
#include "upload/clock.h"

namespace quell::upload {

inline constexpr std::string_view kTransferCancelledText = "Transfer cancelled by user";
inline constexpr std::string_view kSessionSupersededText = "Session superseded";

// The shared cells a transfer reads while it runs, and what it captured
// when it started.
struct TransferCells {
  std::shared_ptr<std::atomic<bool>> cancel_flag;
  std::shared_ptr<std::atomic<uint64_t>> session_counter;
  std::shared_ptr<std::atomic<uint64_t>> limit;  // upload_limit or download_limit
  std::shared_ptr<std::atomic<uint64_t>> last_activity;
  uint64_t captured_session = 0;
  uint64_t initial_limit = 0;  // bytes per second, 0 = unlimited
};

// The failure text when the transfer must stop: `cancelled_text` after a
// cancel, "Session superseded" after a newer transfer started; else nothing.
std::optional<std::string> stop_text(const TransferCells& cells, std::string_view cancelled_text);

// The monotonic clock and the sleep of the throttle, injectable so that
// the throttle and the 100 ms rule can be checked without waiting.
struct Pacer {
  using TimePoint = std::chrono::steady_clock::time_point;
  std::function<TimePoint()> now;
  std::function<void(std::chrono::nanoseconds)> sleep;
  static Pacer real();
};

// Reads up to `n` bytes into `buf`: the count, 0 at the end, or an error.
using ByteSource = std::function<Outcome<size_t>(char* buf, size_t n)>;

// Emits "upload-progress" {percentage, speed, filename}; a failed emission
// is ignored.
void emit_progress(const shell::AppHandle& app, double percentage, const std::string& speed,
                   const std::string& filename);

// "12.34 MB/s" above 1,048,576 bytes per second, else "12.34 KB/s".
std::string speed_text(double bytes_per_second);

class ProgressReader {
 public:
  // `start_offset` is where the counting starts (a resumed upload's
  // offset); `total_size` 0 means the size is unknown. `app` may be null
  // (nothing is emitted).
  ProgressReader(ByteSource source, shell::AppHandle app, std::string filename, uint64_t total_size,
                 uint64_t start_offset, TransferCells cells, Pacer pacer = Pacer::real(), Clock wall = system_clock());

  // One read: "Transfer cancelled by user" or "Session superseded" before
  // anything is read, else the source's count or its failure unchanged.
  Outcome<size_t> read(char* buf, size_t n);

  uint64_t transferred() const { return transferred_; }
  // Whether the last read followed a speed limit.
  bool limited() const { return window_limit_ != 0; }

 private:
  void report(Pacer::TimePoint now);

  ByteSource source_;
  shell::AppHandle app_;
  std::string filename_;
  uint64_t total_size_;
  uint64_t transferred_;
  TransferCells cells_;
  Pacer pacer_;
  Clock wall_;
  Pacer::TimePoint started_at_;
  Pacer::TimePoint last_emit_at_;
  Pacer::TimePoint window_start_;
  uint64_t window_bytes_ = 0;
  uint64_t window_limit_;
};

}  // namespace quell::upload
