#pragma once
// A resolver that records the answer of one call and the thread it came from.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/command_request.h"

namespace quell::testing {

class RecordingResolver : public shell::Resolver {
 public:
  void resolve(std::string json_text) override { record(true, std::move(json_text)); }
  void reject(std::string json_text) override { record(false, std::move(json_text)); }

  // Waits up to `timeout_ms` for the answer; false when none came.
  bool wait(int timeout_ms = 5000);
  bool answered() const { return answers_.load() > 0; }
  int answers() const { return answers_.load(); }
  bool ok() const;
  // The answer's JSON text.
  std::string text() const;
  // The error value decoded from its JSON string (for rejections).
  std::string error() const;
  std::thread::id thread() const;

 private:
  void record(bool ok, std::string text);
  mutable std::mutex mu_;
  std::atomic<int> answers_{0};
  bool ok_ = false;
  std::string text_;
  std::thread::id thread_;
};

// A request for `name` with `args` (a JSON text; empty for raw bytes).
shell::CommandRequest make_request(const std::string& name, const std::string& args,
                                   std::shared_ptr<RecordingResolver> resolver,
                                   shell::AppHandle app = nullptr);

}  // namespace quell::testing
