// The commands that read local files, pointed at what a card or a disk can
// hold besides photos: a FIFO, a device, a socket, a link loop, a dangling
// link, a folder of 50,000 entries, a truncated JPEG and a 1-byte RAW file.
// Each call is answered once, in time, with a result or a text, and no
// source changes by a byte.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

#include "lib/dispatch.h"
#include "tests/media/image_fixture.h"
#include "tests/support/recording_resolver.h"
#include "tests/support/temp_dir.h"

namespace quell::lib {
namespace {

namespace fs = std::filesystem;
using testing::RecordingResolver;
using testing::TempDir;

std::string sha256_of(const std::string& path) {
  std::string bytes = testing::read_file(path);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// The sha256 of every regular file under `root`, links not followed.
std::map<std::string, std::string> fingerprints(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (fs::is_regular_file(e.symlink_status())) out[e.path().string()] = sha256_of(e.path().string());
  return out;
}

struct SpecialFiles : ::testing::Test {
  TempDir card, out;
  int socket_fd = -1;

  void SetUp() override {
    ASSERT_EQ(::mkfifo((card / "pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", card / "device.ARW");
    socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string socket_path = card / "socket.jpg";
    ASSERT_LT(socket_path.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    fs::create_symlink(card / "loop_b.jpg", card / "loop_a.jpg");
    fs::create_symlink(card / "loop_a.jpg", card / "loop_b.jpg");
    fs::create_symlink(card / "gone.jpg", card / "dangling.jpg");
    testing::vips_write(testing::quadrants(64, 48), card / "whole.jpg");
    std::string jpeg = testing::read_file(card / "whole.jpg");
    card.write("truncated.jpg", jpeg.substr(0, jpeg.size() / 2));
    card.write("tiny.ARW", "I");
    fs::create_directories(card / "many");
    for (int i = 0; i < 50000; ++i) {
      int fd = ::open((card / ("many/e" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }

  void TearDown() override {
    if (socket_fd >= 0) ::close(socket_fd);
  }

  // Sends one call and checks it is answered once, with a text, in time.
  void expect_answered(const std::string& name, const json& args, int seconds = 5) {
    SCOPED_TRACE(name + " " + args.dump());
    auto app = std::make_shared<shell::App>();
    auto resolver = std::make_shared<RecordingResolver>();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(dispatch_command(testing::make_request(name, args.dump(), resolver, app)));
    ASSERT_TRUE(resolver->wait(seconds * 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(seconds));
    EXPECT_EQ(resolver->answers(), 1);
    EXPECT_FALSE(resolver->text().empty());
    if (!resolver->ok()) {
      EXPECT_FALSE(resolver->error().empty());
    }
  }
};

TEST_F(SpecialFiles, EachIsAnsweredInTimeAndNoSourceChanges) {
  auto before = fingerprints(card.path());
  const std::vector<std::string> entries = {"pipe.jpg",    "device.ARW",    "socket.jpg", "loop_a.jpg", "dangling.jpg",
                                            "truncated.jpg", "tiny.ARW",     "many",       "whole.jpg"};
  for (const auto& entry : entries) {
    std::string path = card / entry;
    for (bool high_res : {false, true}) expect_answered("get_image_preview", {{"path", path}, {"highRes", high_res}});
    for (const char* command : {"list_directory", "check_directory_has_files"}) expect_answered(command, {{"path", path}});
    expect_answered("scan_directory", {{"folderPath", path}});
    // 50,000 files are copied one by one: the folder gets longer.
    expect_answered("copy_media", {{"sources", {path}}, {"destination", out / entry}}, entry == "many" ? 30 : 5);
  }
  for (const char* command : {"list_directory", "check_directory_has_files"})
    expect_answered(command, {{"path", card.path()}});
  expect_answered("scan_directory", {{"folderPath", card.path()}});
  expect_answered("copy_media", {{"sources", {card.path()}}, {"destination", out / "whole_card"}}, 30);
  EXPECT_EQ(fingerprints(card.path()), before);
  // The card as a whole stops at its first unreadable entry (a link loop or
  // a dangling link); the folder of many entries alone arrives whole.
  EXPECT_EQ(std::distance(fs::directory_iterator(out / "many/many"), fs::directory_iterator()), 50000);
}

}  // namespace
}  // namespace quell::lib
