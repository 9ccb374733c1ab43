// Copying media with progress events and cancellation.
#include "sorter/media_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sorter/file_ops.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

// Matches the chunk limit copy_media works with: a 20 MiB file is copied as 8 + 8 + 4 MiB and so
// gives three events.
constexpr uint64_t kChunk = 8 * 1024 * 1024;

// Records every "import_progress" payload; may act on the first one.
struct ProgressSink : shell::EventSink {
  std::vector<json> events;
  // Runs inside deliver once the first payload is stored, so it acts in the middle of a copy
  // rather than after it.
  std::function<void()> on_first;
  void deliver(const std::string& event, const std::string& payload) override {
    EXPECT_EQ(event, "import_progress");
    events.push_back(json::parse(payload));
    if (events.size() == 1 && on_first) on_first();
  }
};

// The sink is registered in SetUp, before the test body, so no event of the first import can be
// missed.
struct ImportTest : ::testing::Test {
  shell::App app;
  std::shared_ptr<ProgressSink> sink = std::make_shared<ProgressSink>();
  TempDir src, dst;
  void SetUp() override { app.events().add_sink(sink); }

  // `name` may hold sub-folders, which are created first. The content is `bytes` times the letter
  // m, so a short file can be compared as text ("mmm" for 3).
  std::string sized(const std::string& name, uint64_t bytes) {
    std::string path = src / name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'm');
    return path;
  }
};

TEST_F(ImportTest, OneEventPerChunkWithTotalsAcrossSources) {
  std::string big = sized("card/DCIM/big.mp4", 20 * 1024 * 1024);
  std::string small = sized("small.jpg", 1000);
  // A hidden file inside the folder must be copied too, and its 24 bytes count in the totals.
  sized("card/DCIM/.hidden", 24);
  uint64_t folder_bytes = 20 * 1024 * 1024 + 24;

  // Neither "new" nor "new/import" exists yet. A folder source keeps its own name below the
  // destination ("card/..."), while a file source lands directly in it.
  ASSERT_TRUE(copy_media(app, {src / "card", small}, dst / "new/import"));
  EXPECT_EQ(read_file(dst / "new/import/card/DCIM/big.mp4").size(), 20u * 1024 * 1024);
  EXPECT_EQ(read_file(dst / "new/import/card/DCIM/.hidden").size(), 24u);
  EXPECT_EQ(read_file(dst / "new/import/small.jpg").size(), 1000u);

  // The hidden file comes in listing order; check the big file's three
  // chunks, then the small file's one, by their running totals.
  std::vector<std::pair<std::string, uint64_t>> seen;
  for (const auto& e : sink->events) {
    // Each event carries the full total of 20971520 + 24 + 1000 = 20972544 bytes, so the sizes of
    // both sources must be known before the first chunk is reported.
    EXPECT_EQ(e["total_bytes"], folder_bytes + 1000);
    EXPECT_TRUE(e["bytes_per_second"].is_number_float());
    // The payload has exactly four keys, the ones read in this loop. A key added to the event has
    // to be counted here.
    EXPECT_EQ(e.size(), 4u);
    seen.emplace_back(e["current_file"], e["bytes_copied"]);
  }
  // Three chunks of big.mp4, one for .hidden and one for small.jpg.
  ASSERT_EQ(seen.size(), 5u);
  // bytes_copied runs on over the whole import, so the big file's figures are 24 higher when
  // .hidden was listed before it.
  uint64_t hidden_first = seen[0].first == ".hidden" ? 24 : 0;
  std::vector<std::pair<std::string, uint64_t>> big_events;
  for (const auto& s : seen)
    if (s.first == "big.mp4") big_events.push_back(s);
  // With .hidden first the values are 8388632, 16777240 and 20971544; otherwise each is 24 lower.
  // The last chunk is short and ends at the file size, not at a multiple of kChunk.
  EXPECT_EQ(big_events, (std::vector<std::pair<std::string, uint64_t>>{{"big.mp4", hidden_first + kChunk},
                                                                        {"big.mp4", hidden_first + 2 * kChunk},
                                                                        {"big.mp4", hidden_first + 20 * 1024 * 1024}}));
  EXPECT_EQ(seen.back(), (std::pair<std::string, uint64_t>{"small.jpg", folder_bytes + 1000}));
}

// An empty source list still creates the destination and succeeds. An empty file is created with
// its modification time kept, but has no chunk and so sends no event; the last check covers both
// imports.
TEST_F(ImportTest, EmptySourcesAndEmptyFiles) {
  ASSERT_TRUE(copy_media(app, {}, dst / "made"));
  EXPECT_TRUE(fs::is_directory(dst / "made"));
  std::string empty = sized("empty.jpg", 0);
  struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, empty.c_str(), times, 0), 0);
  ASSERT_TRUE(copy_media(app, {empty}, dst.path()));
  EXPECT_TRUE(fs::exists(dst / "empty.jpg"));
  struct stat copied {};
  ASSERT_EQ(::stat((dst / "empty.jpg").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1600000000);
  EXPECT_TRUE(sink->events.empty());
}

// The buffer of plain reads: never allocated for empty files, allocated
// once for the files of one import that the kernel cannot copy (those
// that say they are empty but are not, as under /proc).
TEST_F(ImportTest, TheReadBufferIsAllocatedOnlyForBytesAndOnce) {
  // CopyOptions holds only a pointer to the buffer, so the buffer has to outlive each copy that
  // uses these options.
  CopyBuffer buffer;
  CopyOptions options;
  options.buffer = &buffer;
  for (int i = 0; i < 3; ++i) {
    std::string empty = sized("empty" + std::to_string(i), 0);
    ASSERT_TRUE(copy_file_contents(empty, dst / ("empty" + std::to_string(i)), options));
  }
  EXPECT_FALSE(buffer.allocated());
  std::string big_status = "/proc/self/smaps";  // reports size 0, holds more than the first small read
  ASSERT_TRUE(copy_file_contents(big_status, dst / "smaps", options));
  EXPECT_TRUE(buffer.allocated());
  // More than 64 KiB arrived although the source reports size 0, so the copy has to read until the
  // end of the file and not stop at the size from stat.
  EXPECT_GT(fs::file_size(dst / "smaps"), 64u * 1024);
  // The address is kept to show that the second /proc copy uses the same memory; a new allocation
  // could move it.
  char* first = buffer.data();
  ASSERT_TRUE(copy_file_contents("/proc/self/status", dst / "status", options));
  EXPECT_EQ(buffer.data(), first);
  EXPECT_NE(read_file(dst / "status").find("Name:"), std::string::npos);
}

TEST_F(ImportTest, CancelFromTheFirstEventLeavesThePartialFile) {
  std::string big = sized("big.mov", 20 * 1024 * 1024);
  std::string next = sized("next.jpg", 10);
  // The flag is set while the first event is being delivered, so the check before the second chunk
  // is the one that stops the copy.
  sink->on_first = [] { cancel_import(); };
  auto status = copy_media(app, {big, next}, dst.path());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "CANCELLED");
  EXPECT_EQ(sink->events.size(), 1u);
  // Exactly one chunk, 8 of 20 MiB, stays on disk. Callers must expect a shortened file after
  // "CANCELLED".
  EXPECT_EQ(fs::file_size(dst / "big.mov"), kChunk);
  EXPECT_FALSE(fs::exists(dst / "next.jpg"));
}

// copy_media clears the flag on entry, so a cancel sent between two imports has no effect. This
// also keeps the flag left set by the cancelling test from reaching later ones.
TEST_F(ImportTest, ACancelBeforeTheCopyDoesNotStopIt) {
  cancel_import();
  ASSERT_TRUE(copy_media(app, {sized("a.jpg", 5)}, dst.path()));
  EXPECT_EQ(read_file(dst / "a.jpg"), "mmmmm");
}

TEST_F(ImportTest, ReplacesAnExistingTargetAndKeepsTheModificationTime) {
  std::string a = sized("a.jpg", 3);
  struct timespec times[2] = {{1'500'000'000, 0}, {1'500'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
  // The old text has 21 bytes and the new file 3. Without truncation its tail would remain after
  // "mmm".
  dst.write("a.jpg", "an older, longer copy");
  ASSERT_TRUE(copy_media(app, {a}, dst.path()));
  EXPECT_EQ(read_file(dst / "a.jpg"), "mmm");
  struct stat st;
  ASSERT_EQ(::stat((dst / "a.jpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);
}

// The photo's size is checked after each refusal, because opening the target for writing before
// the check would already have cut the source to 0 bytes.
TEST_F(ImportTest, RefusesToCopyOntoOrIntoItself) {
  std::string photo = sized("shoot/a.jpg", 100);
  // The target is the destination plus the source's own name, so the three cases lead to shoot,
  // shoot/shoot and shoot/deep/shoot.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{src / "shoot"}, src.path()},          // target is the folder itself
      {{src / "shoot"}, src / "shoot"},       // into itself
      {{src / "shoot"}, src / "shoot/deep"},  // below itself
  };
  for (const auto& [sources, destination] : cases) {
    auto status = copy_media(app, sources, destination);
    ASSERT_FALSE(status) << destination;
    EXPECT_EQ(status.error(), "Cannot copy a folder into itself: " + src / "shoot");
    EXPECT_EQ(fs::file_size(photo), 100u) << destination;
  }
  auto status = copy_media(app, {photo}, src / "shoot");
  EXPECT_EQ(status.error(), "Source and target are the same file: " + src / "shoot/a.jpg");
  EXPECT_EQ(fs::file_size(photo), 100u);

  // A link in the destination folder that leads back to the file.
  fs::create_directories(dst / "in");
  // The two paths differ as text but reach one file, so comparing path strings is not enough: the
  // copy must look at the file behind the link.
  fs::create_symlink(photo, dst / "in/a.jpg");
  EXPECT_EQ(copy_media(app, {photo}, dst / "in").error(), "Source and target are the same file: " + dst / "in/a.jpg");
  EXPECT_EQ(fs::file_size(photo), 100u);
}

TEST_F(ImportTest, SpecialFilesAreSkippedAndLinksFollowed) {
  fs::create_directories(src / "card");
  // Opening a FIFO for reading normally blocks until a writer appears, so an import that did not
  // skip it would hang here.
  ASSERT_EQ(::mkfifo((src / "card/pipe").c_str(), 0600), 0);
  std::string real = sized("real.jpg", 7);
  fs::create_symlink(real, src / "card/linked.jpg");
  ::testing::internal::CaptureStdout();
  // The pipe is met twice, once inside the folder and once as a source of its own, which gives the
  // two console lines. The call still succeeds because linked.jpg was copied.
  ASSERT_TRUE(copy_media(app, {src / "card", src / "card/pipe"}, dst.path()));
  // Skipped among copied files: one console line each.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "⚠️ [Core] Skipped " + src / "card/pipe" + ": not a regular file\n⚠️ [Core] Skipped " + src / "card/pipe" +
                ": not a regular file\n");
  EXPECT_FALSE(fs::exists(dst / "card/pipe"));
  EXPECT_FALSE(fs::exists(dst / "pipe"));
  EXPECT_EQ(read_file(dst / "card/linked.jpg"), "mmmmmmm");
  EXPECT_FALSE(fs::is_symlink(dst / "card/linked.jpg"));

  fs::create_directories(src / "other/inside");
  fs::create_directory_symlink(src / "other/inside", src / "card/folder_link");
  // A link to a folder inside a source is not descended into. It ends the import with an error,
  // unlike a link to a file, whose content is copied.
  EXPECT_EQ(copy_media(app, {src / "card"}, dst / "second").error(), "Is a directory (os error 21)");
}

// Nothing copied is no success: the first skipped entry is named.
TEST_F(ImportTest, AnImportThatOnlySkippedFails) {
  fs::create_directories(src / "card");
  ASSERT_EQ(::mkfifo((src / "card/pipe").c_str(), 0600), 0);
  fs::create_symlink(src / "card/pipe", src / "card/link_to_pipe");
  struct Case {
    std::vector<std::string> sources;
    std::string first;
  };
  // A skipped link is named by its own path, not by the pipe it leads to. With several sources the
  // error names the earliest one.
  const Case cases[] = {
      {{src / "card/pipe"}, src / "card/pipe"},
      {{src / "card/link_to_pipe", "/dev/null"}, src / "card/link_to_pipe"},
      {{"/dev/null"}, "/dev/null"},
      {{src / "card"}, ""},  // listing order decides which comes first
  };
  for (const auto& c : cases) {
    auto status = copy_media(app, c.sources, dst.path());
    ASSERT_FALSE(status);
    // For the folder case `first` is empty, so the prefix matches whichever of its two entries was
    // listed first.
    EXPECT_TRUE(status.error().starts_with("Nothing was imported: " + c.first)) << status.error();
    EXPECT_TRUE(status.error().ends_with(" is not a regular file")) << status.error();
  }
  EXPECT_TRUE(sink->events.empty());
  // An empty folder is still no failure.
  fs::create_directories(src / "empty");
  // Nothing is copied here either, but nothing was skipped, and only skipped entries turn an
  // import without copies into a failure.
  EXPECT_TRUE(copy_media(app, {src / "empty"}, dst.path()));
}

TEST_F(ImportTest, FailuresGiveTheSystemText) {
  std::string a = sized("a.jpg", 10);
  dst.write("file", "x");
  // "file" is a regular file, so no folder can be created below it.
  EXPECT_EQ(copy_media(app, {a}, dst / "file/sub").error(), "Not a directory (os error 20)");
  EXPECT_EQ(copy_media(app, {src / "missing.jpg"}, dst.path()).error(), "No such file or directory (os error 2)");
  // Writes to /dev/full fail with "no space" on Linux. The link in the destination sends the copy
  // there, which tests a failing write without filling a disk.
  fs::create_symlink("/dev/full", dst / "full.jpg");
  std::string full = sized("full.jpg", 10);
  EXPECT_EQ(copy_media(app, {full}, dst.path()).error(), "No space left on device (os error 28)");
  // The explicit length 8 keeps the NUL and the "b" in the string; built from the literal alone it
  // would end at "/tmp/a".
  EXPECT_EQ(copy_media(app, {std::string("/tmp/a\0b", 8)}, dst.path()).error(), "path contains a NUL byte");
}

TEST_F(ImportTest, DirSizeFollowsLinksAndSurvivesLinkLoops) {
  sized("tree/a", 10);
  sized("tree/sub/.b", 5);
  fs::create_directory_symlink(src / "tree", src / "tree/sub/loop");
  fs::create_symlink(src / "tree/a", src / "tree/link_to_a");
  fs::create_symlink(src / "gone", src / "tree/broken");
  // 10 for a, 5 for .b and 10 again for a through link_to_a. The loop leads to a folder already
  // counted, and the broken link adds nothing.
  EXPECT_EQ(dir_size(src / "tree"), 25u);
  EXPECT_EQ(dir_size(src / "missing"), 0u);
}

}  // namespace
}  // namespace quell::sorter
