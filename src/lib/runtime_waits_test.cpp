// Waiting commands hold no runtime worker: with more of them pending than
// the runtime has workers, previews, scans and the video server still
// answer at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lib/dispatch.h"
#include "shell/runtime.h"
#include "tests/fake_google/calendar_world.h"
#include "tests/ftp/ftp_servers.h"
#include "tests/media/image_fixture.h"
#include "tests/support/recording_resolver.h"
#include "tests/support/test_deployment.h"
#include "upload/transfer_state.h"
#include "video_server/video_server.h"

namespace quell::lib {
namespace {

using testing::RecordingResolver;
using namespace std::chrono_literals;

// Generous: the calls it bounds take milliseconds; a runtime whose workers
// all wait would leave them queued until the waits end (15 s and more).
constexpr int kAnswerMs = 10000;

std::shared_ptr<RecordingResolver> start(const std::string& name, const json& args, const shell::AppHandle& app) {
  auto resolver = std::make_shared<RecordingResolver>();
  EXPECT_TRUE(dispatch_command(testing::make_request(name, args.dump(), resolver, app))) << name;
  return resolver;
}

int loopback_socket(uint16_t port, bool listen_on_it) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc = listen_on_it ? ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)
                        : ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (rc != 0 || (listen_on_it && ::listen(fd, 128) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A calendar server that takes every connection and never answers: each
// HTTPS request to it waits (until the client's connect time-out).
class SilentServer {
 public:
  SilentServer() {
    fd_ = loopback_socket(0, true);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
        held_.push_back(c);
        ++accepted_;
      }
    });
  }
  ~SilentServer() { close(); }
  // Drops every connection: the waiting requests fail at once.
  void close() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
    fd_ = -1;
    for (int c : held_) ::close(c);
  }
  uint16_t port() const { return port_; }
  int accepted() const { return accepted_.load(); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::vector<int> held_;
  std::atomic<int> accepted_{0};
};

// The status line of a range request to the video server, or "" when no
// answer came within the bound.
std::string stream_status(uint16_t port, const std::string& path) {
  int fd = loopback_socket(port, false);
  if (fd < 0) return "";
  timeval bound{kAnswerMs / 1000, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  std::string request = "GET /stream?path=" + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nRange: bytes=0-9\r\n\r\n";
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[4096];
  for (ssize_t n; got.find("\r\n") == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return got.substr(0, got.find("\r\n"));
}

TEST(RuntimeWaits, CommandsAnswerWhileMoreCallsThanWorkersWait) {
  const unsigned workers = shell::Runtime::get().worker_count();
  SilentServer calendar;
  testing::CalendarWorld world;
  testing::TestDeployment deployment({{"google_oauth_client", testing::test_oauth_client()},
                                      {"google_calendar_base_url",
                                       "https://127.0.0.1:" + std::to_string(calendar.port()) + "/calendar/v3"},
                                      {"test_ca_file", world.fake.ca_file()}});
  const shell::AppHandle& app = world.app;
  app->set_opener([](const std::string&) { return Status(); });
  app->state().manage(upload::FtpState::create());
  app->state().manage(upload::UploadState::create());
  std::string token = std::string(R"({"refresh":"r","access":")") + testing::kAccessToken + "\"}";
  ASSERT_TRUE(start("save_google_token", json::parse(token), app)->ok());

  testing::ftp::ScriptedServer ftp;
  auto connected = start("connect_ftp",
                         {{"host", "127.0.0.1"},
                          {"port", ftp.port()},
                          {"username", ftp.user()},
                          {"password", ftp.password()},
                          {"tlsMode", "plain"}},
                         app);
  ASSERT_TRUE(connected->wait(kAnswerMs) && connected->ok()) << connected->error();

  testing::TempDir files;
  std::string clip = files.write("clip.mp4", std::string(100000, 'v'));
  std::string photo = files / "shoot/photo.png";
  std::filesystem::create_directories(files / "shoot");
  testing::vips_write(testing::quadrants(64, 48), photo);
  std::string big = files.write("big.bin", std::string(1 << 20, 'b'));
  uint16_t video_port = video_server::start_video_server({});

  // The waits: one upload throttled to a crawl, one sign-in nobody
  // completes, and more calendar fetches than the runtime has workers.
  auto upload = start("upload_file_ftp",
                      {{"localPath", big},
                       {"remoteTarget", "/"},
                       {"isDirectory", false},
                       {"conflictAction", "overwrite"},
                       {"host", "127.0.0.1"},
                       {"port", ftp.port()},
                       {"username", ftp.user()},
                       {"password", ftp.password()},
                       {"tlsMode", "plain"},
                       {"speedLimitMbps", 0.1}},
                      app);
  ASSERT_TRUE(ftp.wait_for("STOR big.bin"));
  auto sign_in = start("start_oauth_loopback", {{"authUrl", "https://sign.in/page"}}, app);
  std::vector<std::shared_ptr<RecordingResolver>> fetches;
  for (unsigned i = 0; i <= workers; ++i) {
    fetches.push_back(start("fetch_calendar_json", {{"start", "2025-03-01"}, {"end", "2025-03-01"}}, app));
  }
  for (int i = 0; i < 1000 && calendar.accepted() <= int(workers); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(calendar.accepted(), int(workers) + 1) << "every fetch is waiting on the silent server";

  auto scan = start("scan_directory", {{"folderPath", files / "shoot"}}, app);
  ASSERT_TRUE(scan->wait(kAnswerMs)) << "scan_directory waited for a worker";
  EXPECT_TRUE(scan->ok()) << scan->error();
  auto preview = start("get_image_preview", {{"path", photo}, {"highRes", false}}, app);
  ASSERT_TRUE(preview->wait(kAnswerMs)) << "get_image_preview waited for a worker";
  EXPECT_TRUE(preview->ok()) << preview->error();
  EXPECT_EQ(stream_status(video_port, clip), "HTTP/1.1 206 Partial Content");

  // ... and all of that while every wait is still pending.
  EXPECT_FALSE(upload->answered());
  EXPECT_FALSE(sign_in->answered()) << sign_in->error();
  for (const auto& fetch : fetches) EXPECT_FALSE(fetch->answered()) << fetch->error();

  // The waits end before the test does (the upload after its 5 s retry wait).
  ASSERT_TRUE(start("cancel_upload", json::object(), app)->answered());
  calendar.close();
  ::close(loopback_socket(3456, false));
  for (const auto& fetch : fetches) EXPECT_TRUE(fetch->wait(kAnswerMs));
  EXPECT_TRUE(sign_in->wait(kAnswerMs));
  EXPECT_TRUE(upload->wait(2 * kAnswerMs));
  EXPECT_EQ(upload->error(), "Upload cancelled by user");
}

}  // namespace
}  // namespace quell::lib
