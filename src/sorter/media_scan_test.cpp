// Scanning shoot folders made on disk.
#include "sorter/media_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>

#include "tests/media/exif_fixture.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

using testing::TempDir;

// Sets a path's own modification time (links not followed).
void set_mtime(const std::string& path, int64_t seconds, long nanos = 0) {
  struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  // AT_SYMLINK_NOFOLLOW changes the link and not its target. A failed ASSERT leaves only this
  // helper; the calling test runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Builds a JPEG whose EXIF holds an exposure of 1/den seconds and the capture time. The string is
// made from iterators because the bytes may contain NULs.
std::string photo(uint32_t den, const std::string& taken) {
  testing::TiffBlock t(false);
  t.exif = {t.exposure(1, den), t.taken(taken)};
  auto bytes = testing::jpeg_with(t.build());
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> names(const std::vector<AssetItem>& stacks) {
  std::vector<std::string> out;
  for (const auto& s : stacks) out.push_back(s.name);
  return out;
}

TEST(ScanMediaFolder, RejectsWhatIsNotAFolder) {
  TempDir dir;
  std::string file = dir.write("a.jpg", "x");
  // A regular file, a missing path and an empty path all get the same text, so callers cannot tell
  // them apart by the error.
  for (const std::string& path : {file, dir / "missing", std::string()}) {
    auto result = scan_media_folder(path);
    ASSERT_FALSE(result) << path;
    EXPECT_EQ(result.error(), "Path is not a valid directory") << path;
  }
  // The length 6 keeps the NUL inside the string. Cut at the NUL, the path would be "/tmp",
  // usually a real folder that would be scanned.
  EXPECT_EQ(scan_media_folder(std::string("/tmp\0x", 6)).error(), "path contains a NUL byte");
}

TEST(ScanMediaFolder, EmptyFolderGivesNoStacks) {
  TempDir dir;
  auto result = scan_media_folder(dir.path());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->empty());
}

// Covers what is left out: unlisted extensions, names starting with a dot, a broken link and a
// FIFO. The FIFO is called pipe.jpg, so its extension alone would make it a still image.
TEST(ScanMediaFolder, KindsHiddenEntriesAndFolders) {
  TempDir dir;
  for (const char* name : {"IMG_0001.JPG", "clip.MOV", "shot.Cr3", "photo.tif", "photo.png", "photo.heic", "README",
                           ".DS_Store", ".hidden.jpg", "Sub/inner.jpg", ".thumbs/t.jpg"})
    dir.write(name, "not exif");
  std::filesystem::create_symlink(dir / "gone.jpg", dir / "broken.jpg");
  ::mkfifo((dir / "pipe.jpg").c_str(), 0600);
  int64_t t = 1'700'000'000;  // 10 s apart: the two stills do not join one bracket
  // Runs after all files are written, because creating Sub/inner.jpg changes the time of Sub. The
  // steps give ...010, ...020, ...030 and ...040, which also fixes the expected order.
  for (const char* name : {"IMG_0001.JPG", "clip.MOV", "shot.Cr3", "Sub"}) set_mtime(dir / name, t += 10);

  auto result = scan_media_folder(dir.path());
  ASSERT_TRUE(result);
  // Sub appears as one folder stack, and inner.jpg does not appear since sub-folders are not
  // scanned.
  ASSERT_EQ(names(*result), (std::vector<std::string>{"IMG_0001.JPG", "clip.MOV", "shot.Cr3", "Sub"}));
  const AssetItem& video = (*result)[1];
  EXPECT_EQ(video.asset_type, AssetType::kVideo);
  EXPECT_EQ(video.primary_path, dir / "clip.MOV");
  EXPECT_EQ(video.all_exposures, std::vector<std::string>{dir / "clip.MOV"});
  EXPECT_EQ(video.timestamp, 1'700'000'020u);
  EXPECT_EQ((*result)[0].asset_type, AssetType::kBracket);
  EXPECT_EQ((*result)[3].asset_type, AssetType::kFolder);
  EXPECT_EQ((*result)[3].primary_path, dir / "Sub");
  std::set<std::string> ids;
  for (const auto& s : *result) {
    EXPECT_EQ(s.room_label, "Unsorted");
    ids.insert(s.id);
  }
  EXPECT_EQ(ids.size(), 4u);
}

TEST(ScanMediaFolder, BracketsByExifWithMedianPrimaryNameAndLastTimestamp) {
  TempDir dir;
  // Name order A, B, C with 1/4, 1/1000 and 1/60 s: C is the median. D has
  // the same exposure as C a second later: a new bracket.
  dir.write("A.jpg", photo(4, "2024:03:05 10:00:00"));
  dir.write("B.jpg", photo(1000, "2024:03:05 10:00:01"));
  dir.write("C.jpg", photo(60, "2024:03:05 10:00:02"));
  dir.write("D.jpg", photo(60, "2024:03:05 10:00:03"));
  // The times do not follow the names: B is the newest with 3000, yet the stack must take the time
  // of C, the last by name.
  set_mtime(dir / "A.jpg", 1000);
  set_mtime(dir / "B.jpg", 3000);
  set_mtime(dir / "C.jpg", 2000, 999'000'000);
  set_mtime(dir / "D.jpg", 5000);

  auto result = scan_media_folder(dir.path());
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 2u);
  const AssetItem& first = (*result)[0];
  EXPECT_EQ(first.name, "A.jpg");
  EXPECT_EQ(first.all_exposures, (std::vector<std::string>{dir / "A.jpg", dir / "B.jpg", dir / "C.jpg"}));
  // The exposures are 0.25, 0.001 and about 0.0167 s. The middle value belongs to C, although B is
  // the middle one by name.
  EXPECT_EQ(first.primary_path, dir / "C.jpg");
  // 2000.999 s is cut to 2000, not rounded up to 2001.
  EXPECT_EQ(first.timestamp, 2000u);  // the last by name, whole seconds
  EXPECT_EQ((*result)[1].name, "D.jpg");
}

TEST(ScanMediaFolder, AnnotatedCopiesStandAloneAndTiesKeepTheirOrder) {
  TempDir dir;
  // All four images share one exposure and capture time, so neither value gives a reason to join
  // them into a bracket.
  std::string same = photo(100, "2024:03:05 10:00:00");
  for (const char* name : {"Kitchen.jpg", "Kitchen_ANNOTATED.jpg", "annotated.jpg", "b_annotated.jpg"})
    dir.write(name, same);
  dir.write("zz.mp4", "v");
  std::filesystem::create_directory(dir / "Folder");
  // With one time for all six entries the final sort cannot tell them apart, and the order in
  // which the scan adds its stacks becomes visible.
  for (const char* name : {"Kitchen.jpg", "Kitchen_ANNOTATED.jpg", "annotated.jpg", "b_annotated.jpg", "zz.mp4",
                           "Folder"})
    set_mtime(dir / name, 4000);

  auto result = scan_media_folder(dir.path());
  ASSERT_TRUE(result);
  auto got = names(*result);
  ASSERT_EQ(got.size(), 6u);
  // Folders and videos first (listing order), then annotated copies
  // (listing order), then brackets by file name; ratio 1 splits the two
  // plain photos.
  std::set<std::string> heads(got.begin(), got.begin() + 2);
  EXPECT_EQ(heads, (std::set<std::string>{"Folder", "zz.mp4"}));
  std::set<std::string> annotated(got.begin() + 2, got.begin() + 4);
  EXPECT_EQ(annotated, (std::set<std::string>{"Kitchen_ANNOTATED.jpg", "b_annotated.jpg"}));
  EXPECT_EQ(std::vector<std::string>(got.begin() + 4, got.end()),
            (std::vector<std::string>{"Kitchen.jpg", "annotated.jpg"}));
}

TEST(ScanMediaFolder, WithoutExifGroupsByModificationTimeAndSortsByName) {
  TempDir dir;
  // Byte order of names: "IMG_10" < "IMG_9" < "img_1".
  for (const char* name : {"img_1.dng", "IMG_9.dng", "IMG_10.dng"}) dir.write(name, "raw without exif");
  // Without EXIF the gaps between modification times decide: 100 to 102 joins the first two, 102
  // to 105 starts a new bracket.
  set_mtime(dir / "IMG_10.dng", 100);
  set_mtime(dir / "IMG_9.dng", 102);
  set_mtime(dir / "img_1.dng", 105);  // 3 s after: rule 2 splits

  auto result = scan_media_folder(dir.path());
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 2u);
  EXPECT_EQ((*result)[0].all_exposures, (std::vector<std::string>{dir / "IMG_10.dng", dir / "IMG_9.dng"}));
  // The time of IMG_9, which is last in the group because "1" sorts before "9".
  EXPECT_EQ((*result)[0].timestamp, 102u);
  EXPECT_EQ((*result)[1].name, "img_1.dng");
}

TEST(ScanMediaFolder, TimestampIsTheEntrysOwnTimeAndKindFollowsLinks) {
  TempDir outside;
  outside.write("clip.mov", "v");
  outside.write("old.mov", "v");
  // The target has 50 and the link 70, so the expected 70 can only come from the link itself.
  set_mtime(outside / "clip.mov", 50);
  TempDir dir;
  std::filesystem::create_symlink(outside / "clip.mov", dir / "linked.mov");
  std::filesystem::create_symlink(outside / "old.mov", dir / "old.mov");
  set_mtime(dir / "linked.mov", 70);
  // Counting as 0 also puts old.mov first in the result, ahead of linked.mov with 70.
  set_mtime(dir / "old.mov", -5);  // before the epoch counts 0
  auto result = scan_media_folder(dir.path());
  ASSERT_TRUE(result);
  ASSERT_EQ(names(*result), (std::vector<std::string>{"old.mov", "linked.mov"}));
  EXPECT_EQ((*result)[0].asset_type, AssetType::kVideo);
  EXPECT_EQ((*result)[0].timestamp, 0u);
  EXPECT_EQ((*result)[1].timestamp, 70u);
}

TEST(NewStackId, VersionFourInLowerCaseAndFreshEachTime) {
  // The fixed 4 is the version digit, and [89ab] follows from the two variant bits set in the
  // ninth byte.
  std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    std::string id = new_stack_id();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 64u);

  TempDir dir;
  dir.write("a.mov", "v");
  // Scanning the same file twice gives two ids, so an id cannot be used to find a stack again
  // after a new scan.
  EXPECT_NE((*scan_media_folder(dir.path()))[0].id, (*scan_media_folder(dir.path()))[0].id);
}

}  // namespace
}  // namespace quell::sorter
