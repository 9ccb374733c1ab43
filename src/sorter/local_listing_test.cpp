// Local listing and the visible-file check.
#include "sorter/local_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Names sort by byte value within each group, so "Z.jpg" (0x5A) comes before "a.jpg" (0x61), and
// folders precede files whatever their names.
TEST(ListDirectory, FoldersFirstThenNameBytesWithoutHiddenEntries) {
  TempDir dir;
  for (const char* name : {"b.jpg", "a.jpg", "Z.jpg", ".hidden"}) dir.write(name, "x");
  fs::create_directories(dir / "A");
  fs::create_directories(dir / "z_folder");
  Json listing = list_directory(dir.path());
  std::vector<std::string> names;
  for (const auto& e : listing) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "z_folder", "Z.jpg", "a.jpg", "b.jpg"}));
  EXPECT_EQ(listing[0]["path"], dir / "A");
  EXPECT_EQ(listing[0]["is_dir"], true);
  EXPECT_EQ(listing[2]["is_dir"], false);
  std::vector<std::string> keys;
  for (const auto& [k, v] : listing[0].items()) keys.push_back(k);
  // The comparison includes the order of the keys, so the JSON object has to keep them as they
  // were inserted.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "is_dir", "modified_at"}));
}

TEST(ListDirectory, ModifiedAtIsTheEntrysOwnTimeAndLinksToFoldersAreFolders) {
  TempDir dir, outside;
  fs::create_directories(outside / "target");
  fs::create_directory_symlink(outside / "target", dir / "link");
  // The link gets a time of its own, different from its target's, and AT_SYMLINK_NOFOLLOW sets it
  // on the link itself. The 0.9 seconds must be dropped, not rounded up.
  struct timespec own[2] = {{1'234'567'890, 900'000'000}, {1'234'567'890, 900'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "link").c_str(), own, AT_SYMLINK_NOFOLLOW), 0);
  dir.write("old.jpg", "x");
  // A time 100 seconds before 1970 does not fit the unsigned field, so the listing must give null
  // for it.
  struct timespec before[2] = {{-100, 0}, {-100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "old.jpg").c_str(), before, 0), 0);

  // The trailing slash must not be doubled in the entry paths, which the path check below compares
  // exactly.
  Json listing = list_directory(dir.path() + "/");
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing[0]["name"], "link");
  EXPECT_EQ(listing[0]["path"], dir / "link");
  EXPECT_EQ(listing[0]["is_dir"], true);
  EXPECT_EQ(listing[0]["modified_at"], 1'234'567'890u);
  EXPECT_TRUE(listing[1]["modified_at"].is_null());
}

TEST(ListDirectory, AnythingUnreadableGivesAnEmptyArray) {
  TempDir dir;
  std::string file = dir.write("f.jpg", "x");
  // The explicit length keeps the NUL inside the string. A C call would stop there and list /tmp,
  // so an empty array shows that the path was refused beforehand.
  for (const std::string& path : {dir / "missing", file, std::string("/tmp\0", 5)})
    EXPECT_EQ(list_directory(path), Json::array()) << path;
}

TEST(CheckDirectoryHasFiles, VisibleRegularFilesAnywhereInTheTree) {
  TempDir dir;
  auto case_dir = [&](const std::string& name) {
    fs::create_directories(dir / name);
    return dir / name;
  };
  std::string hidden_only = case_dir("hidden_only");
  dir.write("hidden_only/.DS_Store", "x");
  fs::create_directories(hidden_only + "/empty");
  std::string in_hidden = case_dir("in_hidden");
  dir.write("in_hidden/.cache/deep/photo.jpg", "x");
  // The link leads back to its own parent and there is no file to end the search early, so the
  // test finishes only if visited folders are skipped.
  std::string looped = case_dir("looped");
  fs::create_directory_symlink(looped, looped + "/again");
  std::string fifo_only = case_dir("fifo_only");
  ::mkfifo((fifo_only + "/pipe").c_str(), 0600);
  // A link to a regular file counts as one, even though the link itself is not a regular file.
  std::string linked = case_dir("linked");
  fs::create_symlink(dir / "in_hidden/.cache/deep/photo.jpg", linked + "/photo.jpg");

  EXPECT_FALSE(check_directory_has_files(hidden_only));
  EXPECT_TRUE(check_directory_has_files(in_hidden));
  EXPECT_FALSE(check_directory_has_files(looped));
  EXPECT_FALSE(check_directory_has_files(fifo_only));
  EXPECT_TRUE(check_directory_has_files(linked));
  // The path of a visible file is still false, since the question is asked of folders only.
  EXPECT_FALSE(check_directory_has_files(dir / "in_hidden/.cache/deep/photo.jpg"));
  EXPECT_FALSE(check_directory_has_files(dir / "missing"));
}

}  // namespace
}  // namespace quell::sorter
