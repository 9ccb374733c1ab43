#pragma once
// Test helpers for the plug-ins: run one command and wait for its answer,
// and record the events an application emits.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/app.h"
#include "shell/events.h"
#include "shell/plugin.h"
#include "tests/support/recording_resolver.h"

namespace quell::shell::plugins::testing {

struct Answer {
  bool ok = false;
  std::string text;   // the JSON text of the answer
  std::string error;  // the rejection text
  Json value() const { return Json::parse(text, nullptr, false); }
};

// Sends "<command>" with `args` (a JSON text) to `plugin` and waits for
// the answer (at most five seconds).
inline Answer call(Plugin& plugin, const std::string& command, const std::string& args, AppHandle app,
                   const std::string& window = "main", const std::string& page = "") {
  auto resolver = std::make_shared<quell::testing::RecordingResolver>();
  auto request = quell::testing::make_request(command, args, resolver, app);
  request.window = window;
  request.page = page;
  plugin.handle(command, std::move(request));
  if (!resolver->wait()) return Answer{false, "", "no answer"};
  return Answer{resolver->ok(), resolver->text(), resolver->ok() ? "" : resolver->error()};
}

// Serve mode's pages as a test sees them: records each request with the
// page it went to, and answers from a queue (nullopt: dismissed).
class ScriptedPages : public PageAsker {
 public:
  void push(std::optional<json> answer) { answers_.push_back(std::move(answer)); }
  void ask(std::string_view page, Json request, Done done) override {
    asked.emplace_back(std::string(page), std::move(request));
    std::optional<json> answer;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.erase(answers_.begin());
    }
    done(answer);
  }
  std::vector<std::pair<std::string, Json>> asked;

 private:
  std::vector<std::optional<json>> answers_;
};

class RecordingSink : public EventSink {
 public:
  void deliver(const std::string& event, const std::string& payload_json) override {
    std::lock_guard lock(mu_);
    events_.emplace_back(event, payload_json);
  }
  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  // Waits until at least `n` events arrived; false after `timeout`.
  bool wait_for(size_t n, std::chrono::milliseconds timeout) const {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (events().size() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace quell::shell::plugins::testing
