/*
 * Runs the fs plug-in's commands against real files in a temporary folder and checks both the
 * answers and the effect on disk. FsTest sends JSON argument text through the call helper and
 * mostly compares whole error strings, including Linux error numbers. WatchTest adds a recording
 * sink to the app's events, so tests can wait for deliveries or check that none came. The Base64
 * test calls the decoder directly.
 */
#include "shell/plugins/fs_plugin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/plugins/plugin_test_support.h"
#include "shell/plugins/resources.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

using testing::Answer;
using testing::call;
using quell::testing::read_file;
using quell::testing::TempDir;

// Gives the text as a JSON string with its quotes and escapes, ready to be spliced into an
// argument object.
std::string q(const std::string& text) { return Json(text).dump(); }

// gtest builds a new fixture for each test, so the plug-in, app and folder are not shared between
// tests.
class FsTest : public ::testing::Test {
 protected:
  Answer run(const std::string& command, const std::string& args) { return call(fs_, command, args, app_); }

  FsPlugin fs_;
  AppHandle app_ = std::make_shared<App>();
  TempDir dir_;
};

TEST_F(FsTest, MakesListsRenamesAndRemovesFolders) {
  std::string a = dir_ / "a";
  ASSERT_TRUE(run("mkdir", "{\"path\":" + q(a + "/b/c") + ",\"options\":{\"recursive\":true}}").ok);
  EXPECT_EQ(run("exists", "{\"path\":" + q(a + "/b/c") + "}").text, "true");
  dir_.write("a/file.txt", "12345");
  // The link leads to a folder, so a listing that followed links would show it as a directory.
  symlink((a + "/b").c_str(), (a + "/link").c_str());

  Answer listed = run("read_dir", "{\"path\":" + q(a) + "}");
  ASSERT_TRUE(listed.ok) << listed.error;
  EXPECT_EQ(listed.value(), Json::parse(R"([
    {"name":"b","isDirectory":true,"isFile":false,"isSymlink":false},
    {"name":"file.txt","isDirectory":false,"isFile":true,"isSymlink":false},
    {"name":"link","isDirectory":false,"isFile":false,"isSymlink":true}])"));

  // The same folder without the recursive option: plain mkdir reports that it exists.
  Answer again = run("mkdir", "{\"path\":" + q(a) + "}");
  EXPECT_EQ(again.error, "failed to make folder " + a + ": File exists (os error 17)");

  // The moved file also makes "b" non-empty, which the refused removal below relies on.
  ASSERT_TRUE(run("rename", "{\"oldPath\":" + q(a + "/file.txt") + ",\"newPath\":" + q(a + "/b/moved.txt") + "}").ok);
  EXPECT_EQ(read_file(a + "/b/moved.txt"), "12345");
  EXPECT_EQ(run("exists", "{\"path\":" + q(a + "/file.txt") + "}").text, "false");

  Answer not_empty = run("remove", "{\"path\":" + q(a + "/b") + "}");
  EXPECT_EQ(not_empty.error, "failed to remove " + a + "/b: Directory not empty (os error 39)");
  // A link is removed as a link: the folder it points to stays.
  ASSERT_TRUE(run("remove", "{\"path\":" + q(a + "/link") + "}").ok);
  EXPECT_TRUE(std::filesystem::exists(a + "/b/moved.txt"));
  ASSERT_TRUE(run("remove", "{\"path\":" + q(a) + ",\"options\":{\"recursive\":true}}").ok);
  EXPECT_FALSE(std::filesystem::exists(a));
  // Removing a missing path is an error even with the recursive option.
  EXPECT_EQ(run("remove", "{\"path\":" + q(a) + ",\"options\":{\"recursive\":true}}").error,
            "failed to remove " + a + ": No such file or directory (os error 2)");
}

TEST_F(FsTest, StatGivesSizeAndModificationTime) {
  std::string file = dir_.write("photo.jpg", std::string(1234, 'x'));
  // Access and modification time are both set, with a fraction of 250000000 ns that must come back
  // as the final 250 in the milliseconds.
  struct timespec times[2] = {{1700000000, 250000000}, {1700000000, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  Answer st = run("stat", "{\"path\":" + q(file) + "}");
  ASSERT_TRUE(st.ok) << st.error;
  Json v = st.value();
  EXPECT_EQ(v["size"], 1234);
  EXPECT_EQ(v["mtime"], 1700000000250LL);
  EXPECT_EQ(v["isFile"], true);
  EXPECT_EQ(v["isDirectory"], false);
  EXPECT_EQ(run("stat", "{\"path\":" + q(dir_.path()) + "}").value()["isDirectory"], true);
}

TEST_F(FsTest, WritesRawBytesInEitherForm) {
  std::string file = dir_ / "out.bin";
  // "AAEC" decodes to the bytes 0, 1, 2 and "/w==" to the single byte 255, so the data holds a NUL
  // and a byte outside ASCII.
  ASSERT_TRUE(run("write_file", "{\"path\":" + q(file) + ",\"data\":\"AAEC/w==\"}").ok);
  // The length is given because the text starts with a NUL, where a plain C string would end.
  EXPECT_EQ(read_file(file), std::string("\x00\x01\x02\xff", 4));
  // Two bytes replace four; any left over would show that the old content was not dropped.
  ASSERT_TRUE(run("write_file", "{\"path\":" + q(file) + ",\"data\":[104,105]}").ok);
  EXPECT_EQ(read_file(file), "hi");
  // "IQ==" is "!", added to the "hi" already there.
  ASSERT_TRUE(run("write_file", "{\"path\":" + q(file) + ",\"data\":\"IQ==\",\"options\":{\"append\":true}}").ok);
  EXPECT_EQ(read_file(file), "hi!");
  ASSERT_TRUE(run("write_file", "{\"path\":" + q(file) + ",\"data\":\"\"}").ok);
  EXPECT_EQ(read_file(file), "");
}

TEST_F(FsTest, ReplacingKeepsTheModeAndWritesThroughALink) {
  std::string file = dir_.write("notes.txt", "old");
  // Under the common umask 022 a new file would get 0644, so 0640 shows that the old mode was
  // carried over.
  chmod(file.c_str(), 0640);
  std::string link = dir_ / "notes-link";
  symlink(file.c_str(), link.c_str());
  // The write names the link, and "bmV3" is "new"; the content must arrive in the file behind it.
  ASSERT_TRUE(run("write_file", "{\"path\":" + q(link) + ",\"data\":\"bmV3\"}").ok);
  EXPECT_EQ(read_file(file), "new");
  struct stat st {};
  // lstat looks at the link itself, which a rename over the given path would have turned into a
  // regular file.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

TEST_F(FsTest, FailuresAndRefusals) {
  std::string file = dir_.write("plain.txt", "keep");
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  // "eHl6" is "xyz", valid data, so those writes fail because of their path. /dev/full is a device
  // that refuses writes for lack of space, which exercises the in-place branch of replace_file.
  // The relative paths are refused by the scope check, for rename even when only the new path is
  // outside. The unknown command is refused before its empty arguments matter.
  const std::vector<Case> cases = {
      {"read_dir", "{\"path\":" + q(file) + "}", "failed to read folder " + file + ": Not a directory (os error 20)"},
      {"write_file", "{\"path\":\"/dev/full\",\"data\":\"eHl6\"}",
       "failed to write /dev/full: No space left on device (os error 28)"},
      {"write_file", "{\"path\":" + q(file + "/x") + ",\"data\":\"eHl6\"}",
       "failed to write " + file + "/x: Not a directory (os error 20)"},
      {"write_file", "{\"path\":" + q(dir_.path()) + ",\"data\":\"eHl6\"}",
       "failed to write " + dir_.path() + ": Is a directory (os error 21)"},
      {"stat", "{\"path\":" + q(dir_ / "missing") + "}",
       "failed to get the status of " + dir_ / "missing" + ": No such file or directory (os error 2)"},
      {"mkdir", "{\"path\":" + q(file + "/sub") + ",\"options\":{\"recursive\":true}}",
       "failed to make folder " + file + "/sub: Not a directory (os error 20)"},
      {"rename", "{\"oldPath\":" + q(dir_ / "missing") + ",\"newPath\":" + q(dir_ / "other") + "}",
       "failed to rename " + dir_ / "missing" + " to " + dir_ / "other" + ": No such file or directory (os error 2)"},
      {"read_dir", "{\"path\":\"DCIM/100\"}", "forbidden path: DCIM/100"},
      {"rename", "{\"oldPath\":" + q(file) + ",\"newPath\":\"plain.txt\"}", "forbidden path: plain.txt"},
      {"read_dir", "{\"path\":\"/tmp/a\\u0000b\"}", "read_dir: path contains a NUL byte"},
      {"read_dir", "{}", "invalid args `path` for command `read_dir`: missing required key path"},
      {"read_dir", "{\"path\":5}", "invalid args `path` for command `read_dir`: expected a string, found number"},
      {"write_file", "{\"path\":" + q(file) + ",\"data\":\"abc\"}",
       "invalid args `data` for command `write_file`: expected base64 text or a list of bytes"},
      {"write_file", "{\"path\":" + q(file) + ",\"data\":[1,256]}",
       "invalid args `data` for command `write_file`: expected base64 text or a list of bytes"},
      {"copy_file", "{}", "plugin fs has no command copy_file"},
  };
  for (const auto& c : cases) {
    // Names the failing case, since the checks in the loop share the same lines.
    SCOPED_TRACE(c.command + " " + c.args);
    Answer a = run(c.command, c.args);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, c.error);
  }
  // Several cases above aimed at this file, and none may have changed it.
  EXPECT_EQ(read_file(file), "keep");
  // The parent is a plain file, so the answer is false and not an error.
  EXPECT_EQ(run("exists", "{\"path\":" + q(file + "/x") + "}").text, "false");
}

TEST(Base64, DecodesOnlyWellFormedText) {
  EXPECT_EQ(decode_base64(""), "");
  EXPECT_EQ(decode_base64("TWFu"), "Man");
  EXPECT_EQ(decode_base64("TWE="), "Ma");
  EXPECT_EQ(decode_base64("TQ=="), "M");
  // In order: a length that is not a multiple of four, a pad before a character, three pads,
  // padding inside the text, a line break, and a character from outside the standard alphabet.
  for (const char* bad : {"TWF", "TW=u", "T===", "TQ==TQ==", "TW\nu", "TWE-"}) EXPECT_FALSE(decode_base64(bad)) << bad;
}

// Watches report through the app's events; the sink sees each delivery.
class WatchTest : public FsTest {
 protected:
  // The sink is in place before a test starts its watch, so the first delivery cannot be missed.
  void SetUp() override { app_->events().add_sink(sink_); }

  // Starts a watch on one path and returns its resource id. The check is an EXPECT because gtest's
  // ASSERT macros work only in functions returning void.
  uint32_t watch(const std::string& path, bool recursive, int delay_ms) {
    Answer a = run("watch", "{\"paths\":[" + q(path) + "],\"event\":\"watch-test\",\"options\":{\"recursive\":" +
                                (recursive ? "true" : "false") + ",\"delayMs\":" + std::to_string(delay_ms) + "}}");
    EXPECT_TRUE(a.ok) << a.error;
    return a.value().get<uint32_t>();
  }

  // The paths of delivery `i`.
  std::vector<std::string> paths_of(size_t i) {
    std::vector<std::string> out;
    // Each recorded event is a pair of the event name and its payload as JSON text.
    Json payload = Json::parse(sink_->events().at(i).second);
    for (const auto& e : payload["events"]) out.push_back(e["path"]);
    return out;
  }

  static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::shared_ptr<testing::RecordingSink> sink_ = std::make_shared<testing::RecordingSink>();
};

TEST_F(WatchTest, ABurstOfChangesGivesOneReportPerDelay) {
  uint32_t rid = watch(dir_.path(), true, 300);
  // The twenty files are meant to be written well within the 300 ms delay, so that they fall into
  // a single report.
  for (int i = 0; i < 20; ++i) dir_.write("burst-" + std::to_string(i) + ".jpg", "x");
  ASSERT_TRUE(sink_->wait_for(1, std::chrono::seconds(3)));
  // Twice the delay, enough for a second report to show itself if the burst had been split.
  pause(600);
  ASSERT_EQ(sink_->events().size(), 1u);
  EXPECT_EQ(sink_->events()[0].first, "watch-test");
  EXPECT_EQ(Json::parse(sink_->events()[0].second)["rid"], rid);
  auto paths = paths_of(0);
  // The first and last file stand for the whole burst. They are searched for because the order and
  // number of changes in a report are not what is tested.
  EXPECT_NE(std::find(paths.begin(), paths.end(), dir_ / "burst-0.jpg"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), dir_ / "burst-19.jpg"), paths.end());

  // A change after the first report must start a new one, so the watch is not spent after one
  // delivery.
  dir_.write("later.jpg", "y");
  ASSERT_TRUE(sink_->wait_for(2, std::chrono::seconds(3)));
  EXPECT_EQ(paths_of(1).front(), dir_ / "later.jpg");
}

TEST_F(WatchTest, RecursiveWatchesFollowNewFolders) {
  watch(dir_.path(), true, 50);
  std::filesystem::create_directories(dir_ / "shoot");
  ASSERT_TRUE(sink_->wait_for(1, std::chrono::seconds(3)));
  // Three delays let the reports about the new folder itself settle before they are counted.
  pause(150);
  // The number of deliveries so far is also the index of the next one, which must name the file
  // inside the new folder.
  size_t seen = sink_->events().size();
  dir_.write("shoot/IMG_1.CR3", "raw");
  ASSERT_TRUE(sink_->wait_for(seen + 1, std::chrono::seconds(3)));
  auto paths = paths_of(seen);
  EXPECT_NE(std::find(paths.begin(), paths.end(), dir_ / "shoot/IMG_1.CR3"), paths.end());
}

TEST_F(WatchTest, APlainWatchSeesOnlyItsOwnFolder) {
  // Made before the watch starts, so creating it causes no event.
  std::filesystem::create_directories(dir_ / "inner");
  watch(dir_.path(), false, 50);
  dir_.write("inner/deep.jpg", "x");
  // Eight times the delay: a change in the inner folder would have been reported by now.
  pause(400);
  EXPECT_TRUE(sink_->events().empty());
  // Shows that the watch was running, so the silence above was not that of a dead watch.
  dir_.write("top.jpg", "x");
  ASSERT_TRUE(sink_->wait_for(1, std::chrono::seconds(3)));
}

TEST_F(WatchTest, ClosingTheResourceStopsTheWatch) {
  uint32_t rid = watch(dir_.path(), true, 50);
  // A separate plug-in closes the watch; the two meet only through the app they are both given.
  ResourcesArea resources;
  ASSERT_TRUE(call(resources, "close", "{\"rid\":" + std::to_string(rid) + "}", app_).ok);
  dir_.write("after-close.jpg", "x");
  pause(400);
  EXPECT_TRUE(sink_->events().empty());
  // The id is gone after the first close, so closing again is an error.
  EXPECT_EQ(call(resources, "close", "{\"rid\":" + std::to_string(rid) + "}", app_).error,
            "resource id " + std::to_string(rid) + " is invalid");
}

// The missing path fails only when the watch is started, while the other cases are refused by
// checks made before that.
TEST_F(WatchTest, AMissingPathOrABadDelayIsRefused) {
  Answer missing = run("watch", "{\"paths\":[" + q(dir_ / "gone") + "],\"event\":\"w\"}");
  EXPECT_EQ(missing.error, "failed to watch " + dir_ / "gone" + ": No such file or directory (os error 2)");
  Answer negative = run("watch", "{\"paths\":[" + q(dir_.path()) + "],\"event\":\"w\",\"options\":{\"delayMs\":-1}}");
  EXPECT_EQ(negative.error, "invalid args `options.delayMs` for command `watch`: expected 0 to 86400000");
  EXPECT_EQ(run("watch", "{\"paths\":[],\"event\":\"w\"}").error,
            "invalid args `paths` for command `watch`: expected at least one path");
  Answer relative = run("watch", "{\"paths\":[\"photos\"],\"event\":\"w\"}");
  EXPECT_EQ(relative.error, "forbidden path: photos");
}

}  // namespace
}  // namespace quell::shell::plugins
