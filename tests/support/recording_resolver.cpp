/*
 * Keeps the answer to a call, which may arrive on another thread, so a test can wait for it and
 * then inspect it. record() stores it under mu_ and raises an atomic count that wait() polls.
 */
#include "tests/support/recording_resolver.h"

#include <chrono>

#include "common/json.h"

namespace quell::testing {

void RecordingResolver::record(bool ok, std::string text) {
  std::lock_guard lock(mu_);
  ok_ = ok;
  text_ = std::move(text);
  thread_ = std::this_thread::get_id();
  // Raised last, so whoever sees answered() finds the fields already set; a second answer
  // overwrites the first but still counts.
  answers_.fetch_add(1);
}

bool RecordingResolver::wait(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!answered()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool RecordingResolver::ok() const {
  std::lock_guard lock(mu_);
  return ok_;
}

std::string RecordingResolver::text() const {
  std::lock_guard lock(mu_);
  return text_;
}

std::string RecordingResolver::error() const {
  auto v = parse_json(text());
  // An answer that is not a JSON string comes back as its raw text.
  return v && v->is_string() ? v->get<std::string>() : text();
}

std::thread::id RecordingResolver::thread() const {
  std::lock_guard lock(mu_);
  return thread_;
}

shell::CommandRequest make_request(const std::string& name, const std::string& args,
                                   std::shared_ptr<RecordingResolver> resolver, shell::AppHandle app) {
  shell::CommandRequest request;
  request.name = name;
  if (!args.empty()) {
    // Text that does not parse leaves args and repeated_keys at their defaults.
    if (auto parsed = parse_arguments(args)) {
      request.args = std::move(parsed->value);
      request.repeated_keys = std::move(parsed->repeated);
    }
  }
  request.app = app ? app : std::make_shared<shell::App>();
  request.resolver = std::move(resolver);
  return request;
}

}  // namespace quell::testing
