#pragma once
// What the upload and download tests share: a connected session with its
// two states, the events the transfers emitted, and settings whose 5 second
// waits are recorded and shortened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "tests/ftp/ftp_servers.h"
#include "tests/ftp/session_helpers.h"
#include "upload/ftp_session.h"
#include "upload/session_commands.h"
#include "upload/transfer_job.h"
#include "upload/transfer_state.h"

namespace quell::testing::ftp {

struct LogLine {
  std::string message;
  std::string type;
  bool operator==(const LogLine&) const = default;
};

inline void PrintTo(const LogLine& line, std::ostream* os) { *os << "{" << line.message << ", " << line.type << "}"; }

// Bytes whose every position differs from its neighbours, so a shifted or
// doubled part of a file shows.
inline std::string numbered_bytes(size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Writes `bytes` to the absolute `path`, creating its folders, owned like
// `owner_of` (a vsftpd session runs as the test user and must be able to
// resume or replace what a test put there).
inline void write_at(const std::string& path, const std::string& bytes, const std::string& owner_of = "") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  if (owner_of.empty()) return;
  struct stat owner;
  if (::stat(owner_of.c_str(), &owner) != 0) return;
  for (auto p = std::filesystem::path(path); p.string().size() > owner_of.size(); p = p.parent_path()) {
    if (::lchown(p.c_str(), owner.st_uid, owner.st_gid) != 0) break;
  }
}

// The commands `server` received after its first `from` ones.
inline std::vector<std::string> commands_since(const ScriptedServer& server, size_t from) {
  auto all = server.commands();
  return std::vector<std::string>(all.begin() + std::min(from, all.size()), all.end());
}

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app->events().add_sink(sink);
    options.ftp = test_options();
    options.wait = [this](std::chrono::milliseconds d) {
      size_t waited;
      {
        std::lock_guard lock(waits_mu);
        waits.push_back(d);
        waited = waits.size();
      }
      if (on_wait) on_wait();
      // A worker that retries without end fails the test instead of hanging it.
      if (waited >= 20) upload_state->cancel_flag->store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
  }
  void TearDown() override { (void)upload::disconnect_ftp(*state); }

  void connect(const TestFtpServer& server, const std::string& mode = "plain") {
    auto answer = upload::connect_ftp(app, *state, request_for(server, mode), options.ftp);
    ASSERT_TRUE(answer) << answer.error();
  }
  std::shared_ptr<upload::FtpSession> handle() {
    auto guard = state->session->lock.lock();
    return state->session->handle;
  }

  std::vector<Json> payloads(const std::string& event) const {
    std::vector<Json> found;
    for (const std::string& e : sink->events()) {
      if (e.rfind(event + " ", 0) == 0) found.push_back(Json::parse(e.substr(event.size() + 1)));
    }
    return found;
  }
  std::vector<LogLine> logs() const {
    std::vector<LogLine> lines;
    for (const Json& p : payloads("upload-log")) lines.push_back({p["message"], p["log_type"]});
    return lines;
  }
  std::vector<Json> progress() const { return payloads("upload-progress"); }
  std::vector<std::chrono::milliseconds> recorded_waits() {
    std::lock_guard lock(waits_mu);
    return waits;
  }

  shell::AppHandle app = std::make_shared<shell::App>();
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  std::shared_ptr<upload::FtpState> state = upload::FtpState::create();
  std::shared_ptr<upload::UploadState> upload_state = upload::UploadState::create();
  upload::TransferOptions options;
  // Runs inside every wait of the upload worker (a test may cancel there).
  std::function<void()> on_wait;
  std::mutex waits_mu;
  std::vector<std::chrono::milliseconds> waits;
  TempDir local;
};

}  // namespace quell::testing::ftp
