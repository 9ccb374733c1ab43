// The file steps the media commands share.
#include "sorter/file_ops.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

// The temp folder holds two files with different one-letter contents, so reading a file back shows
// which source its bytes came from.
TEST(FileOps, MovesAndExclusiveCopiesNeverReplace) {
  TempDir dir;
  std::string a = dir.write("a.jpg", "a"), b = dir.write("b.jpg", "b");
  // A plain rename(2) would replace b.jpg here; the refusal must leave its old content, which the
  // next line reads back.
  EXPECT_EQ(move_no_replace(a, b), EEXIST);
  EXPECT_EQ(read_file(b), "b");
  EXPECT_EQ(move_no_replace(a, dir / "c.jpg"), 0);
  EXPECT_EQ(read_file(dir / "c.jpg"), "a");

  CopyOptions exclusive;
  exclusive.exclusive = true;
  // With O_EXCL the create step itself fails on the existing b.jpg, so its content "b" survives.
  auto copied = copy_file_contents(dir / "c.jpg", b, exclusive);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), "File exists (os error 17)");
  EXPECT_EQ(read_file(b), "b");
}

TEST(FileOps, CopiesFilesWhoseSizeTheKernelDoesNotKnow) {
  TempDir dir;
  // Files under /proc report a size of 0, so a copy that trusted the size would leave an empty
  // target.
  auto copied = copy_file_contents("/proc/self/status", dir / "status", {});
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_NE(read_file(dir / "status").find("Name:"), std::string::npos);
}

TEST(FileOps, ChunksOfEightMebibytes) {
  TempDir dir;
  // Five bytes over one chunk force a second, short chunk, so the callback must report 8388608 and
  // then 5.
  std::string big = dir.write("big", std::string(kCopyChunkBytes + 5, 'b'));
  std::vector<uint64_t> chunks;
  CopyOptions options;
  options.chunk_written = [&](uint64_t n) { chunks.push_back(n); };
  ASSERT_TRUE(copy_file_contents(big, dir / "copy", options));
  EXPECT_EQ(chunks, (std::vector<uint64_t>{kCopyChunkBytes, 5}));
  EXPECT_EQ(read_file(dir / "copy"), read_file(big));
}

TEST(FileOps, CreateDirAll) {
  TempDir dir;
  std::string file = dir.write("file", "x");
  // The cases run in order in one folder: the second repeats the first to meet existing folders.
  const std::pair<std::string, int> cases[] = {
      {dir / "a/b/c", 0},
      {dir / "a/b/c", 0},  // already there
      {dir / "a//d/", 0},
      {file, EEXIST},
      {file + "/sub", ENOTDIR},
  };
  for (const auto& [path, err] : cases) EXPECT_EQ(create_dir_all(path), err) << path;
  EXPECT_TRUE(fs::is_directory(dir / "a/d"));
}

}  // namespace
}  // namespace quell::sorter
