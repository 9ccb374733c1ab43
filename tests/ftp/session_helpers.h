#pragma once
// What the transfer tests share on top of the servers: settings that trust
// the test CA with short time-outs, a connect request for a server, a
// clock the test moves, and a recorder of emitted events.
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/poison_mutex.h"
#include "shell/events.h"
#include "tests/ftp/ftp_servers.h"
#include "upload/ftp_connection.h"
#include "upload/ftp_session.h"
#include "upload/session_commands.h"

namespace quell::testing::ftp {

inline upload::FtpOptions test_options() {
  upload::FtpOptions options;
  options.extra_ca_file = test_certificates().ca_file;
  options.timeouts.connect = std::chrono::milliseconds(3000);
  // A refused login on vsftpd takes PAM's two-second delay.
  options.timeouts.reply = std::chrono::milliseconds(10000);
  options.timeouts.data = std::chrono::milliseconds(3000);
  options.timeouts.final_reply = std::chrono::milliseconds(3000);
  return options;
}

inline upload::ConnectRequest request_for(const TestFtpServer& server, const std::string& tls_mode) {
  return {"127.0.0.1", server.port(), server.user(), server.password(), tls_mode};
}

// A wall clock that stands still until the test sets it.
class TestClock {
 public:
  explicit TestClock(uint64_t start) : now_(std::make_shared<std::atomic<uint64_t>>(start)) {}
  void set(uint64_t t) { now_->store(t); }
  upload::Clock clock() const {
    return [now = now_] { return now->load(); };
  }

 private:
  std::shared_ptr<std::atomic<uint64_t>> now_;
};

// Leaves `lock` unusable, as a holder that failed by an exception does.
template <class Lockable>
void poison(Lockable& lock) {
  try {
    auto held = lock.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

class RecordingSink : public shell::EventSink {
 public:
  void deliver(const std::string& event, const std::string& payload_json) override {
    std::lock_guard lock(mu_);
    events_.push_back(event + " " + payload_json);
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> events_;
};

}  // namespace quell::testing::ftp
