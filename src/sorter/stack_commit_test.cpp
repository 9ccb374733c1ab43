// Commit, rename and delete on temporary trees.
#include "sorter/stack_commit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

// Builds a stack whose primary path is its first file. An empty `name` falls back to that file's
// name, so a test that needs an empty name must set it afterwards.
AssetItem stack(AssetType type, std::vector<std::string> files, std::string label = "Main", std::string name = "") {
  AssetItem s;
  s.id = "id";
  s.primary_path = files.empty() ? "" : files.front();
  s.all_exposures = std::move(files);
  s.room_label = std::move(label);
  s.asset_type = type;
  s.name = name.empty() && !s.primary_path.empty() ? fs::path(s.primary_path).filename().string() : name;
  return s;
}

AssetItem bracket(std::vector<std::string> files, std::string label = "Main") {
  return stack(AssetType::kBracket, std::move(files), std::move(label));
}

// Looks at the entry itself, so a link counts as existing even when its target is gone.
bool exists(const std::string& p) { return fs::exists(fs::symlink_status(p)); }

// Two room folders exist under suffixed names and the others don't, so one commit covers both the
// lookup and the defaults.
TEST(CommitSortedStacks, RoomGroupsFindSuffixFoldersOrUseDefaults) {
  TempDir work, out;
  fs::create_directories(out / "123_MainSt_Extras");
  fs::create_directories(out / "123_MainSt_Videos");
  // Each file holds its own name as content, so reading a target shows which source arrived there.
  auto w = [&](const char* name) { return work.write(name, name); };
  std::vector<AssetItem> stacks = {
      bracket({w("main.jpg")}, "Main"),
      bracket({w("unsorted.jpg")}, "Unsorted"),
      bracket({w("kitchen.jpg")}, "Kitchen"),
      bracket({w("lower.jpg")}, "extras"),
      bracket({w("e1.jpg"), w("e2.jpg")}, "Extras"),
      bracket({w("air.jpg")}, "Aerials"),
      stack(AssetType::kVideo, {w("clip_0012.MOV")}, "Videos", "Tour.mp4"),
      stack(AssetType::kVideo, {w("drone.MOV")}, "Aerial Videos", "Drone.mov"),
      bracket({w("sun.jpg")}, "Sun Cover"),
      bracket({w("ref.jpg")}, "Reference"),
  };
  ASSERT_TRUE(commit_sorted_stacks(stacks, out.path()));

  // "Unsorted", "Kitchen" and lowercase "extras" match no room group, so these files land beside
  // "Main" in the root.
  for (const char* f : {"main.jpg", "unsorted.jpg", "kitchen.jpg", "lower.jpg"}) EXPECT_TRUE(exists(out / f)) << f;
  EXPECT_EQ(read_file(out / "123_MainSt_Extras/e1.jpg"), "e1.jpg");
  EXPECT_TRUE(exists(out / "123_MainSt_Extras/e2.jpg"));
  EXPECT_TRUE(exists(out / "Aerials/air.jpg"));
  EXPECT_EQ(read_file(out / "123_MainSt_Videos/Tour.mp4"), "clip_0012.MOV");
  // Aerial videos go below the videos folder that was found, while aerial pictures use the default
  // Aerials folder in the root.
  EXPECT_TRUE(exists(out / "123_MainSt_Videos/Aerials/Drone.mov"));
  EXPECT_TRUE(exists(out / "sunCover/sun.jpg"));
  EXPECT_TRUE(exists(out / "reference/ref.jpg"));
  // Where a suffixed folder was found, no default one may appear next to it.
  EXPECT_FALSE(exists(out / "Extras"));
  EXPECT_FALSE(exists(out / "Videos"));
  // An empty work folder shows the files were moved, not merely copied.
  EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST(CommitSortedStacks, CreatesTheShootFolderAndOnlyTheFoldersNeeded) {
  TempDir work, root;
  std::string out = root / "new/shoot";
  ASSERT_TRUE(commit_sorted_stacks({stack(AssetType::kVideo, {work.write("c.mov", "v")}, "Videos", "c.mov")}, out));
  EXPECT_TRUE(exists(out + "/Videos/c.mov"));
  // Exactly one entry, Videos, so no folder was made for the room groups without a stack.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);

  // A folder stack moves by the rename of its folder.
  work.write("Drone/inner/x.jpg", "x");
  ASSERT_TRUE(commit_sorted_stacks({stack(AssetType::kFolder, {work / "Drone"}, "Aerials")}, out));
  EXPECT_EQ(read_file(out + "/Aerials/Drone/inner/x.jpg"), "x");
  EXPECT_FALSE(exists(work / "Drone"));
}

TEST(CommitSortedStacks, FirstSuffixFolderInListingOrderWins) {
  TempDir out;
  fs::create_directories(out / "a_Extras");
  fs::create_directories(out / "b_Extras");
  // This name ends with the suffix too, but a file must never be chosen.
  out.write("c_Extras", "a file, not a folder");
  std::string first;
  // Listing order is up to the file system, so the expected winner is read from a listing instead
  // of assuming that a_Extras comes before b_Extras.
  for (const auto& e : fs::directory_iterator(out.path()))
    if (e.is_directory() && first.empty()) first = e.path().string();
  EXPECT_EQ(find_dir_with_suffix(out.path(), "_Extras"), first);
  EXPECT_EQ(find_dir_with_suffix(out.path(), "_Aerials"), std::nullopt);
  EXPECT_EQ(find_dir_with_suffix(out / "missing", "_Extras"), std::nullopt);
  // A name that is nothing but the suffix still matches.
  fs::create_directories(out / "_Videos");
  EXPECT_EQ(find_dir_with_suffix(out.path(), "_Videos"), out / "_Videos");
}

TEST(CommitSortedStacks, RefusesVideoNamesThatLeadElsewhere) {
  TempDir work, out;
  std::string clip = work.write("clip.mov", "v");
  for (std::string name : {"", ".", "..", "../escape.mov", "/tmp/abs.mov", "a/b.mov"}) {
    AssetItem video = stack(AssetType::kVideo, {clip}, "Videos");
    // Set after the helper has run, because the helper would replace the empty name with clip.mov.
    video.name = name;
    // The valid bracket comes first on purpose: if names were checked while moving, early.jpg
    // would already be in the output folder.
    auto status = commit_sorted_stacks({bracket({work.write("early.jpg", "e")}), video}, out.path());
    ASSERT_FALSE(status) << name;
    EXPECT_EQ(status.error(), "Invalid video name: " + name);
    EXPECT_TRUE(exists(clip)) << name;
    EXPECT_FALSE(exists(out / "early.jpg")) << "refused before anything moves";
  }
  AssetItem video = stack(AssetType::kVideo, {clip}, "Videos");
  // The explicit length of 9 keeps the bytes after the NUL; a plain literal would end at "Tour".
  video.name = std::string("Tour\0.mov", 9);
  // The NUL check runs before the video name check, hence the different message.
  EXPECT_EQ(commit_sorted_stacks({video}, out.path()).error(), "path contains a NUL byte");
  EXPECT_FALSE(exists(out / "Videos"));
}

TEST(CommitSortedStacks, RefusesBeforeAnyMoveWhenTargetsCollide) {
  TempDir work, out;
  std::string a = work.write("a/IMG_1.jpg", "first"), b = work.write("b/IMG_1.jpg", "second");
  std::string v1 = work.write("v1.mov", "v1"), v2 = work.write("v2.mov", "v2");
  std::string early = work.write("early.jpg", "early");
  out.write("taken.jpg", "already delivered");
  std::string taken = work.write("c/taken.jpg", "new");

  // Three kinds of conflict: two sources with the same file name, two videos given the same name,
  // and a target already on disk. In the first two nothing exists at the target yet, so only the
  // comparison within the plan can find them. Each case starts with a movable file to show that
  // the refusal comes before the first move.
  const std::pair<std::vector<AssetItem>, std::string> cases[] = {
      {{bracket({early}), bracket({a}), bracket({b})}, out / "IMG_1.jpg"},
      {{bracket({early}), stack(AssetType::kVideo, {v1}, "Videos", "Tour.mov"),
        stack(AssetType::kVideo, {v2}, "Videos", "Tour.mov")},
       out / "Videos/Tour.mov"},
      {{bracket({early}), bracket({taken})}, out / "taken.jpg"},
  };
  for (const auto& [stacks, target] : cases) {
    auto status = commit_sorted_stacks(stacks, out.path());
    ASSERT_FALSE(status) << target;
    EXPECT_EQ(status.error(), "Target already exists: " + target);
    EXPECT_TRUE(exists(early)) << "nothing moves before the refusal";
  }
  // Neither the delivered file nor the sources may have changed after the three refusals.
  EXPECT_EQ(read_file(out / "taken.jpg"), "already delivered");
  EXPECT_EQ(read_file(a), "first");
  EXPECT_EQ(read_file(v2), "v2");
}

TEST(CommitSortedStacks, AFileAlreadyInPlaceIsLeftAlone) {
  TempDir out;
  std::string here = out.write("IMG_1.jpg", "here");
  // The second spelling, with "//./", leads to the same file, so it must be recognised by what is
  // on disk and not by its text.
  for (const std::string& path : {here, out.path() + "//./IMG_1.jpg"}) {
    ASSERT_TRUE(commit_sorted_stacks({bracket({path})}, out.path())) << path;
    EXPECT_EQ(read_file(here), "here");
  }
}

TEST(CommitSortedStacks, StopsAtTheFirstFailureAndKeepsWhatMoved) {
  TempDir work, out;
  std::string first = work.write("first.jpg", "1"), second = work.write("second.jpg", "2");
  std::string third = work.write("third.jpg", "3");
  // The lookup finds something at Extras, so no folder is created and the conflict check passes;
  // the error first shows when second.jpg is moved.
  out.write("Extras", "a file where the extras folder should be");
  auto status = commit_sorted_stacks({bracket({first}), bracket({second}, "Extras"), bracket({third})}, out.path());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Copy failed: Not a directory (os error 20)");
  // The first file stays delivered, the failing one stays at its source, and the third is never
  // tried.
  EXPECT_TRUE(exists(out / "first.jpg"));
  EXPECT_TRUE(exists(second));
  EXPECT_TRUE(exists(third));

  // A file where the shoot folder's parent should be: ENOTDIR.
  std::string blocker = work.write("blocker", "x");
  // Creating the shoot folder fails before any move is planned, so the error has no "Copy failed"
  // prefix.
  status = commit_sorted_stacks({bracket({third})}, blocker + "/shoot");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Not a directory (os error 20)");
  // A missing source passes the conflict check, which judges by the target, and fails in the copy
  // that follows the failed rename.
  status = commit_sorted_stacks({bracket({work / "gone.jpg"})}, out.path());
  EXPECT_EQ(status.error(), "Copy failed: No such file or directory (os error 2)");
}

// /dev/shm and /tmp are separate file systems here, so the move falls back
// to copy and delete.
TEST(CommitSortedStacks, MovesAcrossFileSystemsByCopying) {
  TempDir out;
  // The process id keeps test runs at the same time out of each other's folder.
  std::string shm = "/dev/shm/quell-commit-" + std::to_string(::getpid());
  fs::create_directories(shm + "/Drone");
  struct stat a, b;
  ASSERT_EQ(::stat(shm.c_str(), &a), 0);
  ASSERT_EQ(::stat(out.path().c_str(), &b), 0);
  // On a shared file system the rename would succeed and the copy path would not run, so there
  // would be nothing to test.
  if (a.st_dev == b.st_dev) {
    fs::remove_all(shm);
    GTEST_SKIP() << "/dev/shm and the temporary folder share one file system";
  }
  std::string photo = shm + "/IMG_1.ARW";
  { std::ofstream(photo) << std::string(3 * 1024 * 1024, 'r'); }
  ::chmod(photo.c_str(), 0640);
  // A time well in the past, so that a copy stamped with the current time would be noticed.
  struct timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
  ::utimensat(AT_FDCWD, photo.c_str(), times, 0);

  ASSERT_TRUE(commit_sorted_stacks({bracket({photo}, "Extras")}, out.path()));
  std::string moved = out / "Extras/IMG_1.ARW";
  EXPECT_EQ(read_file(moved), std::string(3 * 1024 * 1024, 'r'));
  EXPECT_FALSE(exists(photo));
  struct stat st;
  ASSERT_EQ(::stat(moved.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000);
  // The mode was set to 0640 above, and the copy has to carry it over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A folder can be moved by rename but not by the file copy, so across file systems it is refused
  // and stays where it was.
  auto folder = commit_sorted_stacks({stack(AssetType::kFolder, {shm + "/Drone"}, "Aerials")}, out.path());
  EXPECT_EQ(folder.error(), "Copy failed: Is a directory (os error 21)");
  EXPECT_TRUE(exists(shm + "/Drone"));
  fs::remove_all(shm);
}

TEST(CommitSortedStacks, ASourceThatCannotBeRemovedAfterTheCopy) {
  TempDir out;
  // This file can be read but not unlinked, and it lies on another file system than the output:
  // the rename fails, the copy works and the removal fails.
  auto status = commit_sorted_stacks({bracket({"/proc/self/status"})}, out.path());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Delete failed: Operation not permitted (os error 1)");
  EXPECT_NE(read_file(out / "status").find("Name:"), std::string::npos) << "the copy stays";
}

TEST(RenameAsset, BracketNamesTakeTheOldExtensionWhenTheyHaveNone) {
  TempDir dir;
  std::string a = dir.write("A.ARW", "a"), b = dir.write("B.ARW", "b");
  // Neither name has an extension, so each takes .ARW from the file it replaces.
  ASSERT_TRUE(rename_asset(bracket({a, b}), {"Kitchen 1", "Kitchen 2"}));
  EXPECT_EQ(read_file(dir / "Kitchen 1.ARW"), "a");
  EXPECT_EQ(read_file(dir / "Kitchen 2.ARW"), "b");

  // The "sub/" part is dropped and the file stays in its folder; a given extension wins over the
  // old one.
  ASSERT_TRUE(rename_asset(bracket({dir / "Kitchen 1.ARW", dir / "Kitchen 2.ARW"}), {"sub/Kitchen 1.jpg", "K2.jpg"}));
  EXPECT_EQ(read_file(dir / "Kitchen 1.jpg"), "a");
  EXPECT_EQ(read_file(dir / "K2.jpg"), "b");

  std::string plain = dir.write("noext", "n");
  ASSERT_TRUE(rename_asset(bracket({plain}), {"named"}));
  EXPECT_TRUE(exists(dir / "named.")) << "a bracket's new name always has its dot";
}

TEST(RenameAsset, VideoAndFolderStacks) {
  TempDir dir;
  std::string clip = dir.write("clip.mov", "v");
  // A video takes the first name, and further names are neither used nor refused.
  ASSERT_TRUE(rename_asset(stack(AssetType::kVideo, {clip}), {"Tour", "ignored"}));
  EXPECT_TRUE(exists(dir / "Tour.mov"));
  ASSERT_TRUE(rename_asset(stack(AssetType::kVideo, {dir / "Tour.mov"}), {"Tour.mp4"}));
  EXPECT_TRUE(exists(dir / "Tour.mp4"));
  fs::create_directories(dir / "Shoot A");
  // No extension on either side: unlike a bracket, a folder gets no trailing dot.
  ASSERT_TRUE(rename_asset(stack(AssetType::kFolder, {dir / "Shoot A"}), {"Shoot B"}));
  EXPECT_TRUE(fs::is_directory(dir / "Shoot B"));
}

TEST(RenameAsset, Refusals) {
  TempDir dir;
  std::string a = dir.write("A.ARW", "a"), b = dir.write("B.ARW", "b"), c = dir.write("C.ARW", "c");
  dir.write("Taken.ARW", "keep");
  std::string clip = dir.write("clip.mov", "v");
  // The root and an empty path both have no parent. Swapping A and B is refused, and so is the
  // chain A to B, B to Next: B.ARW still exists when the plan is checked, though a later move
  // would have freed it. With "Fresh" and "Taken" the first rename would be possible but must not
  // happen either. The length of 7 keeps the bytes after the NUL in the last name.
  const std::tuple<AssetItem, std::vector<std::string>, std::string> cases[] = {
      {bracket({a, b, c}), {"K1", "K2"}, "Number of new names does not match number of exposures."},
      {stack(AssetType::kVideo, {clip}), {}, "No new name provided"},
      {stack(AssetType::kFolder, {"/"}), {"x"}, "No parent directory"},
      {stack(AssetType::kVideo, {""}), {"x"}, "No parent directory"},
      {bracket({a, b}), {"B", "A"}, "Target already exists: " + dir / "B.ARW"},
      {bracket({a, b}), {"Same", "Same"}, "Target already exists: " + dir / "Same.ARW"},
      {bracket({a, b}), {"Fresh", "Taken"}, "Target already exists: " + dir / "Taken.ARW"},
      {bracket({a, b}), {"B", "Next"}, "Target already exists: " + dir / "B.ARW"},
      {bracket({a}), {std::string("K\0/../x", 7)}, "path contains a NUL byte"},
  };
  for (const auto& [s, names, text] : cases) {
    auto status = rename_asset(s, names);
    ASSERT_FALSE(status) << text;
    EXPECT_EQ(status.error(), text);
  }
  // After all the refusals each source still has its old name.
  for (const char* f : {"A.ARW", "B.ARW", "C.ARW", "clip.mov"}) EXPECT_TRUE(exists(dir / f)) << f;
  EXPECT_EQ(read_file(dir / "Taken.ARW"), "keep");
}

TEST(RenameAsset, OwnNameIsANoOpAndFailuresGiveTheSystemText) {
  TempDir dir;
  std::string a = dir.write("A.ARW", "a"), b = dir.write("B.ARW", "b");
  // "A" becomes A.ARW, the file's own name, so that move is skipped while the second one still
  // runs.
  ASSERT_TRUE(rename_asset(bracket({a, b}), {"A", "Kitchen"}));
  EXPECT_EQ(read_file(a), "a");
  EXPECT_EQ(read_file(dir / "Kitchen.ARW"), "b");

  // X.ARW is free, so the plan passes and the missing source shows up only at the rename. The
  // error is the bare system text, as rename has no copy step.
  auto status = rename_asset(bracket({dir / "gone.ARW", a}), {"X", "Y"});
  EXPECT_EQ(status.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(exists(a)) << "the first failure stops the rename";
}

TEST(DeleteAsset, FolderStacksNeverFollowLinks) {
  TempDir dir, outside;
  outside.write("keep.jpg", "keep");
  fs::create_directories(dir / "Shoot/inner");
  dir.write("Shoot/inner/a.jpg", "a");
  // One link inside the folder and one that is the stack's folder itself: both lead to `outside`,
  // and deleting must remove the links alone.
  fs::create_directory_symlink(outside.path(), dir / "Shoot/link");
  fs::create_directory_symlink(outside.path(), dir / "LinkedShoot");

  ASSERT_TRUE(delete_asset(stack(AssetType::kFolder, {dir / "Shoot"})));
  EXPECT_FALSE(exists(dir / "Shoot"));
  ASSERT_TRUE(delete_asset(stack(AssetType::kFolder, {dir / "LinkedShoot"})));
  EXPECT_FALSE(exists(dir / "LinkedShoot"));
  EXPECT_EQ(read_file(outside / "keep.jpg"), "keep");

  // The folder is already gone, and deleting it again still succeeds.
  EXPECT_TRUE(delete_asset(stack(AssetType::kFolder, {dir / "Shoot"})));
  std::string file = dir.write("file.jpg", "f");
  EXPECT_TRUE(delete_asset(stack(AssetType::kFolder, {file})));
  EXPECT_TRUE(exists(file)) << "a folder stack leaves a file alone";

  // A folder the system won't let anyone empty; the message carries the stack's name, not its
  // path.
  auto status = delete_asset(stack(AssetType::kFolder, {"/proc/self/fdinfo"}, "Main", "fdinfo"));
  EXPECT_EQ(status.error(), "Failed to delete directory 'fdinfo': Operation not permitted (os error 1)");
}

TEST(DeleteAsset, FilesReportEveryFailure) {
  TempDir dir;
  std::string a = dir.write("a.jpg", "a"), c = dir.write("c.jpg", "c");
  fs::create_directories(dir / "folder.jpg");
  // The missing file and the folder named like a picture are passed over, and c.jpg after them is
  // still deleted.
  ASSERT_TRUE(delete_asset(bracket({a, dir / "gone.jpg", dir / "folder.jpg", c})));
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(c));
  EXPECT_TRUE(exists(dir / "folder.jpg"));

  std::string d = dir.write("d.jpg", "d");
  // The deletable file stands between two that can't be removed, so it shows that the loop goes on
  // after a failure and that both failures are joined.
  auto status = delete_asset(bracket({"/proc/self/status", d, "/proc/self/cmdline"}));
  EXPECT_EQ(status.error(),
            "Failed to delete '/proc/self/status': Operation not permitted (os error 1) | "
            "Failed to delete '/proc/self/cmdline': Operation not permitted (os error 1)");
  EXPECT_FALSE(exists(d)) << "every path is attempted";

  // With no files the helper leaves the primary path empty, so it is set by hand; this leads to
  // deletion by primary path.
  AssetItem by_primary = stack(AssetType::kVideo, {}, "Main", "Tour.mov");
  by_primary.primary_path = "/proc/self/status";
  EXPECT_EQ(delete_asset(by_primary).error(), "Failed to delete 'Tour.mov': Operation not permitted (os error 1)");
  // The length of 8 keeps the NUL and the "b" after it. The message again gives the stack's name,
  // so the NUL doesn't end up in the error text.
  by_primary.primary_path = std::string("/tmp/a\0b", 8);
  EXPECT_EQ(delete_asset(by_primary).error(), "Failed to delete 'Tour.mov': path contains a NUL byte");
}

}  // namespace
}  // namespace quell::sorter
