/*
 * Checks the record text byte for byte, then writes through log_frontend_error into temporary
 * folders to check order, folder mode and silence on failure.
 */
#include "settings/crash_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace quell::settings {
namespace {

// An empty text makes the folder lookup fail, which is the first early return in
// log_frontend_error.
class ConfigPaths : public shell::PathService {
 public:
  explicit ConfigPaths(std::string dir) : dir_(std::move(dir)) {}
  Outcome<std::string> app_config_dir() const override {
    if (dir_.empty()) return Error{"no config folder"};
    return dir_;
  }

 private:
  std::string dir_;
};

TEST(CrashLog, RecordIsExactBytes) {
  EXPECT_EQ(crash_record(1700000000, "boom", "at a\nat b"),
            "[Timestamp: 1700000000] FRONTEND CRASH\nMessage: boom\nStack: at a\nat b\n"
            "-----------------------------------\n");
  EXPECT_EQ(crash_record(0, "", ""), "[Timestamp: 0] FRONTEND CRASH\nMessage: \nStack: \n-----------------------------------\n");
}

TEST(CrashLog, AppendsRecordsInCallOrderAndCreatesAPrivateFolder) {
  testing::TempDir root;
  // None of these nested folders exists yet, so the first call must create the whole chain.
  std::string dir = root / "a/b/com.quell.stone";
  ConfigPaths paths(dir);
  log_frontend_error(paths, "first", "s1");
  log_frontend_error(paths, "", "");
  std::string log = testing::read_file(dir + "/frontend_crashes.log");
  auto first = log.find("Message: first\nStack: s1\n");
  auto second = log.find("Message: \nStack: \n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // The file must begin with a record, with nothing written ahead of it.
  EXPECT_EQ(log.rfind("[Timestamp: ", 0), 0u);
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CrashLog, FailuresAreSilent) {
  testing::TempDir root;
  root.write("file", "x");
  log_frontend_error(ConfigPaths(""), "m", "s");
  // A regular file stands where a parent folder is needed, so the folder cannot be created and the
  // log cannot be opened.
  log_frontend_error(ConfigPaths(root / "file/sub"), "m", "s");  // ENOTDIR
  SUCCEED();
}

}  // namespace
}  // namespace quell::settings
