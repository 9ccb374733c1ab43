/*
 * Checks URL opening against real desktop entries whose handlers are small shell scripts. The
 * suite set-up writes the scripts, the entries and the default associations; each fixture test
 * opens a URL while the main loop is pumped, then counts matching lines in a handler's log. The
 * logs are shared by the whole suite, so each test uses a fallback or page address of its own. The
 * two plain tests cover texts refused before any launch.
 */
#include "platform/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "shell/main_thread.h"
#include "tests/support/temp_dir.h"

namespace quell::platform {
namespace {

// Desktop handlers in the test's XDG folders that append their argument to
// a record file: one for the capture app's scheme, one for https.
class DesktopHandlers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both variables must be set, since a std::string cannot be built from the null that getenv
    // returns otherwise.
    std::string data = std::getenv("XDG_DATA_HOME"), config = std::getenv("XDG_CONFIG_HOME");
    dir_ = data + "/handlers";
    for (const char* name : {"capture", "browser"}) {
      std::string script = dir_ + "/" + name + ".sh";
      std::filesystem::create_directories(dir_);
      std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> \"" << dir_ << "/" << name << ".log\"\n";
      // The Exec line names the script itself, so it needs the execute permission.
      chmod(script.c_str(), 0755);
      std::filesystem::create_directories(data + "/applications");
      // These file names must match the ones listed in mimeapps.list below.
      std::ofstream(data + "/applications/quell-test-" + name + ".desktop")
          << "[Desktop Entry]\nType=Application\nName=" << name << "\nNoDisplay=true\nExec=" << script
          << " %u\nMimeType=" << (std::string(name) == "capture" ? "x-scheme-handler/quellcapture;" : "x-scheme-handler/https;")
          << "\n";
    }
    std::filesystem::create_directories(config);
    // Names the defaults outright, so that https goes to the test's browser script and not to
    // another installed browser.
    std::ofstream(config + "/mimeapps.list") << "[Default Applications]\n"
                                                "x-scheme-handler/quellcapture=quell-test-capture.desktop\n"
                                                "x-scheme-handler/https=quell-test-browser.desktop\n";
  }

  // Runs open_app_url on a worker while this (main) thread runs the loop.
  Status open(const std::string& url, const std::string& fallback) {
    // open_app_url blocks until the main thread has handled the launch, so it runs on a worker.
    // The references it captures stay valid because done.get() below waits for it.
    auto done = std::async(std::launch::async, [&] { return open_app_url(url, fallback, open_with_default_handler); });
    shell::pump_main_until([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return done.get();
  }

  // How often a handler recorded `line`, waiting briefly for the launched
  // process to write it.
  static long recorded(const std::string& name, const std::string& line) {
    long count = 0;
    // Up to 300 rounds of 10 ms, about 3 seconds, ending at the first round that finds a match.
    // Expecting 0 therefore costs the full wait, and a later duplicate needs a second call to be
    // seen.
    for (int i = 0; i < 300 && count == 0; ++i) {
      std::ifstream in(dir_ + "/" + name + ".log");
      count = 0;
      // Whole lines are compared, and each match adds one.
      for (std::string l; std::getline(in, l);) count += l == line;
      if (count == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return count;
  }

  static std::string dir_;
};
std::string DesktopHandlers::dir_;

TEST_F(DesktopHandlers, ACaptureAppUrlOpensWithoutTheFallback) {
  ASSERT_TRUE(open("quellcapture://scan?id=7", "https://example.invalid/fallback-a").ok());
  EXPECT_EQ(recorded("capture", "quellcapture://scan?id=7"), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(recorded("browser", "https://example.invalid/fallback-a"), 0);
}

TEST_F(DesktopHandlers, AnUnclaimedUrlOpensTheFallbackOnce) {
  // No desktop entry here handles this scheme, so the launch fails and the fallback is used.
  ASSERT_TRUE(open("nobodyclaims://x", "https://example.invalid/fallback-b").ok());
  ASSERT_EQ(recorded("browser", "https://example.invalid/fallback-b"), 1);
  // Leaves time for a second, unwanted opening to reach the log before it is counted again.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(recorded("browser", "https://example.invalid/fallback-b"), 1);
}

TEST_F(DesktopHandlers, AnHttpsUrlOpensInTheDefaultBrowser) {
  // No app claims web links here: the browser opens it and the answer is 1.
  auto code = std::async(std::launch::async, [] { return open_external_url("https://example.invalid/page-d"); });
  shell::pump_main_until([&] { return code.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
  EXPECT_EQ(code.get(), 1);
  EXPECT_EQ(recorded("browser", "https://example.invalid/page-d"), 1);
}

TEST_F(DesktopHandlers, AnEmptyUrlIsNotAUrlAndFallsBack) {
  // The empty text fails to parse, giving -1, which leads to the fallback just as 0 does.
  ASSERT_TRUE(open("", "https://example.invalid/fallback-c").ok());
  EXPECT_EQ(recorded("browser", "https://example.invalid/fallback-c"), 1);
}

TEST(OpenAppUrl, ANulByteIsRejectedBeforeAnythingOpens) {
  bool fallback_used = false;
  // The length 8 keeps the text after the NUL; without it the string would end at "abcd". The NUL
  // stands at index 4, as in the expected message.
  auto status = open_app_url(std::string("abcd\0efg", 8), "https://example.invalid",
                             [&](const std::string&) -> Status {
                               fallback_used = true;
                               return {};
                             });
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "nul byte found in provided data at position: 4");
  EXPECT_FALSE(fallback_used);
}

TEST(OpenExternalUrl, TextThatIsNotAUrlGivesMinusOne) {
  // Can run on the main thread, because a text that fails to parse returns before anything is
  // posted or waited for.
  EXPECT_EQ(open_external_url(""), -1);
  EXPECT_EQ(open_external_url("not a url"), -1);
}

}  // namespace
}  // namespace quell::platform
