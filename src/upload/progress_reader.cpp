/*
 * Wraps a byte source so that a transfer can be stopped, slowed down and reported while it is
 * read. Each `read` checks for a stop, fetches bytes, sleeps when the current window is ahead of
 * the limit, and reports when due. Limit, stop flags and activity time come through shared cells,
 * so they can change in mid-transfer.
 */
#include "upload/progress_reader.h"

#include <cstdio>
#include <thread>

#include "upload/transfer_control.h"

namespace quell::upload {

using std::chrono::duration;
using std::chrono::nanoseconds;

Pacer Pacer::real() {
  return {[] { return std::chrono::steady_clock::now(); }, [](nanoseconds d) { std::this_thread::sleep_for(d); }};
}

void emit_progress(const shell::AppHandle& app, double percentage, const std::string& speed,
                   const std::string& filename) {
  Json progress = Json::object();
  progress["percentage"] = percentage;
  progress["speed"] = speed;
  progress["filename"] = filename;
  (void)app->emit("upload-progress", progress);
}

std::string speed_text(double bytes_per_second) {
  char text[64];
  // Exactly 1048576 bytes per second still reads "1024.00 KB/s".
  if (bytes_per_second > 1048576.0) {
    std::snprintf(text, sizeof text, "%.2f MB/s", bytes_per_second / 1048576.0);
  } else {
    std::snprintf(text, sizeof text, "%.2f KB/s", bytes_per_second / 1024.0);
  }
  return text;
}

ProgressReader::ProgressReader(ByteSource source, shell::AppHandle app, std::string filename, uint64_t total_size,
                               uint64_t start_offset, TransferCells cells, Pacer pacer, Clock wall)
    : source_(std::move(source)),
      app_(std::move(app)),
      filename_(std::move(filename)),
      total_size_(total_size),
      transferred_(start_offset),
      cells_(std::move(cells)),
      pacer_(std::move(pacer)),
      wall_(std::move(wall)),
      window_limit_(cells_.initial_limit) {
  started_at_ = last_emit_at_ = window_start_ = pacer_.now();
}

std::optional<std::string> stop_text(const TransferCells& cells, std::string_view cancelled_text) {
  switch (stop_reason(*cells.cancel_flag, *cells.session_counter, cells.captured_session)) {
    case StopReason::Cancelled:
      return std::string(cancelled_text);
    case StopReason::Superseded:
      return std::string(kSessionSupersededText);
    case StopReason::None:
      break;
  }
  return std::nullopt;
}

Outcome<size_t> ProgressReader::read(char* buf, size_t n) {
  // Checked before the source is touched; a stop that comes during a sleep takes effect on the
  // next read.
  if (auto stop = stop_text(cells_, kTransferCancelledText)) return fail(std::move(*stop));
  uint64_t limit = cells_.limit->load(std::memory_order_relaxed);
  if (limit != window_limit_) {
    // A new limit starts a new window, so a raised limit is not spent on
    // an earlier deficit.
    window_limit_ = limit;
    window_bytes_ = 0;
    window_start_ = pacer_.now();
  }

  auto got = source_(buf, n);
  // A failed read changes no counter and sends no report.
  if (!got) return got;
  transferred_ += *got;
  window_bytes_ += *got;

  auto now = pacer_.now();
  // 0 means no limit and must not reach the division. With a limit of 1000000, 500000 bytes are
  // due after 0.5 s; if 0.2 s have passed, the read sleeps 0.3 s.
  if (limit != 0) {
    // The average over the whole window, not per read.
    auto target = std::chrono::duration_cast<nanoseconds>(duration<double>(double(window_bytes_) / double(limit)));
    auto spent = now - window_start_;
    if (spent < target) {
      pacer_.sleep(target - spent);
      now = pacer_.now();
    }
  }
  // Reports at most every 100 ms, but reaching the total reports at once, so the end is not held
  // back.
  if (now - last_emit_at_ >= std::chrono::milliseconds(100) || (total_size_ > 0 && transferred_ >= total_size_)) {
    report(now);
  }
  return got;
}

void ProgressReader::report(Pacer::TimePoint now) {
  // Stored even without an app, so a long transfer counts as activity.
  cells_.last_activity->store(wall_(), std::memory_order_relaxed);
  double seconds = duration<double>(now - started_at_).count();
  double rate = seconds > 0 ? double(transferred_) / seconds : 0.0;
  // An unknown or zero total shows as 100 percent and avoids a division by zero.
  double percentage = total_size_ > 0 ? double(transferred_) / double(total_size_) * 100.0 : 100.0;
  if (app_) emit_progress(app_, percentage, speed_text(rate), filename_);
  last_emit_at_ = now;
}

}  // namespace quell::upload
