// The folder of a booked shoot and its sub-folder names.
#include "sorter/folder_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "sorter/stack_commit.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Documents under a temporary home; no Documents folder when `home` is empty.
struct FakePaths : shell::PathService {
  std::string home;
  // An empty `home` gives the error branch, which makes generate_folders() keep a relative path as
  // it is.
  Outcome<std::string> document_dir() const override {
    if (home.empty()) return Error{"No Documents folder"};
    return home + "/Documents";
  }
};

std::vector<std::string> children(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ShootSubfolderName, Table) {
  // The rows cover the suffix in both letter cases, too few parts, a first part that is not a
  // number and empty parts. In 1_9am_a__b_Smith the parts from the third up to the last are "a",
  // "" and "b", which join again to a__b.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"1_9am_123_MainSt_JohnSmith", "Extras", "123_MainSt_Extras"},
      {"1_9am_123_NMain_JohnSmith", "Extras", "123_NMain_Extras"},
      {"2_10am_77_Oak_JaneDoe_SDRush", "Aerials", "77_Oak_Aerials"},
      {"2_10am_456_Oak_Ave_Jane_SDRush", "Aerials", "456_Oak_Ave_Aerials"},
      {"2_10am_456_Oak_Jane_sdrush", "Videos", "456_Oak_Videos"},
      {"1_9am_Smith", "Aerials", "Aerials"},
      {"A1_9am_123_Main_Smith", "Aerials", "Aerials"},
      {"_9am_123_Main_Smith", "Extras", "123_Main_Extras"},  // an empty first part passes
      {"1_9am_123_SDRush", "Extras", "Extras"},
      {"1_9am__Smith", "Extras", "Extras"},  // empty street
      {"1_9am_a__b_Smith", "Extras", "a__b_Extras"},
      {"", "Videos", "Videos"},
  };
  for (const auto& [name, base, expected] : cases) EXPECT_EQ(shoot_subfolder_name(name, base), expected) << name;
}

TEST(GenerateFolders, SandboxPathKeepsItsLastTwoNamesUnderDocuments) {
  TempDir root;
  FakePaths paths;
  paths.home = root.path();
  // All three switches are on, but only the aerials marker is in the path, so no videos folder may
  // appear. The marker must also be gone from the shoot folder's own name.
  auto made = generate_folders(paths, "MOBILE_SANDBOX/3-5-25/1_9am_123_MainSt_JohnSmith__AERIAL", true, true, true);
  ASSERT_TRUE(made) << made.error();
  std::string shoot = root / "Documents/3-5-25/1_9am_123_MainSt_JohnSmith";
  EXPECT_EQ(*made, shoot);
  EXPECT_EQ(children(shoot), (std::vector<std::string>{"123_MainSt_Aerials", "123_MainSt_Extras"}));

  // A single name has no date folder before it and lands directly under Documents. Without markers
  // the aerials and videos switches do nothing.
  made = generate_folders(paths, "Shoot", false, true, true);
  EXPECT_EQ(*made, root / "Documents/Shoot");
  EXPECT_TRUE(children(*made).empty());

  // "." and ".." are dropped, not resolved, which leaves MOBILE_SANDBOX, x and the shoot; the last
  // two are kept. Both markers are present, but only the videos switch is on.
  made = generate_folders(paths, "./MOBILE_SANDBOX/../x/./2_10am_77_Oak_JaneDoe__VIDEO__AERIAL", false, false, true);
  EXPECT_EQ(*made, root / "Documents/x/2_10am_77_Oak_JaneDoe");
  EXPECT_EQ(children(*made), (std::vector<std::string>{"77_Oak_Videos"}));

  // Made twice: an existing folder is no error.
  EXPECT_TRUE(generate_folders(paths, "Shoot", true, false, false));
  // "Shoot" has a single part and does not follow the shoot pattern, so the sub-folder is plain
  // "Extras".
  EXPECT_EQ(children(root / "Documents/Shoot"), (std::vector<std::string>{"Extras"}));
}

// A line feed in a booking's folder name cannot forge a console line.
TEST(GenerateFolders, ConsoleLinesEscapeTheFolderName) {
  TempDir root;
  FakePaths paths;
  paths.home = root.path();
  ::testing::internal::CaptureStdout();
  // The name reaches the console twice, in the target line and in the redirect line, so both need
  // escaping.
  auto made = generate_folders(paths, "MOBILE_SANDBOX/3-5-25/Shoot\n📱 [Core] forged", false, false, false);
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(made) << made.error();
  // One line feed ends each of the two messages; unescaped names would add two more.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_NE(out.find("original target: MOBILE_SANDBOX/3-5-25/Shoot\\n📱 [Core] forged\n"), std::string::npos) << out;
}

TEST(GenerateFolders, AChosenAbsoluteFolderStaysWhereItWasChosen) {
  TempDir root, chosen;
  FakePaths paths;
  paths.home = root.path();
  std::string wanted = chosen / "Deliveries/3-5-25/1_9am_123_MainSt_JohnSmith";
  auto made = generate_folders(paths, wanted + "__VIDEO", true, false, true);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, wanted);
  EXPECT_EQ(children(wanted), (std::vector<std::string>{"123_MainSt_Extras", "123_MainSt_Videos"}));
  // Documents is available here, so its absence on disk shows that the absolute path was never
  // redirected.
  EXPECT_FALSE(fs::exists(root / "Documents"));
}

// The sub-folders made here are the ones a later commit finds by suffix.
TEST(GenerateFolders, ACommitFindsTheSubFoldersItMade) {
  TempDir root, work;
  FakePaths paths;
  paths.home = root.path();
  auto shoot = generate_folders(paths, work / "out/3-5-25/1_9am_123_MainSt_JohnSmith__AERIAL__VIDEO", true, true, true);
  ASSERT_TRUE(shoot) << shoot.error();
  // Each file holds its own name as content, and the label decides which sub-folder the commit
  // picks.
  auto item = [&](const char* file, const char* label) {
    std::string path = work.write(file, file);
    return AssetItem{"id", path, {path}, label, 0, AssetType::kBracket, file};
  };
  ASSERT_TRUE(commit_sorted_stacks({item("e.jpg", "Extras"), item("a.jpg", "Aerials"), item("v.jpg", "Videos"),
                                    item("av.jpg", "Aerial Videos")},
                                   *shoot));
  EXPECT_TRUE(fs::exists(*shoot + "/123_MainSt_Extras/e.jpg"));
  EXPECT_TRUE(fs::exists(*shoot + "/123_MainSt_Aerials/a.jpg"));
  EXPECT_TRUE(fs::exists(*shoot + "/123_MainSt_Videos/v.jpg"));
  // Aerial videos go to an Aerials folder inside the videos folder, not to the aerials folder
  // beside it.
  EXPECT_TRUE(fs::exists(*shoot + "/123_MainSt_Videos/Aerials/av.jpg"));
  // Still three folders: the commit used the existing ones and added none of its own at this
  // level.
  EXPECT_EQ(children(*shoot), (std::vector<std::string>{"123_MainSt_Aerials", "123_MainSt_Extras", "123_MainSt_Videos"}));
}

TEST(GenerateFolders, WithoutDocumentsARelativePathStaysRelative) {
  TempDir root;
  FakePaths paths;  // no Documents folder
  // The relative path is created under the process's working directory, so the test moves into the
  // temp folder first. It moves back before the first ASSERT, since a failed ASSERT returns at
  // once and would leave later tests in the wrong folder.
  fs::path previous = fs::current_path();
  fs::current_path(root.path());
  auto made = generate_folders(paths, "MOBILE_SANDBOX/3-5-25/1_9am_1_A_B", true, false, false);
  fs::current_path(previous);
  ASSERT_TRUE(made) << made.error();
  // Without Documents the whole path is kept, not just its last two names.
  EXPECT_EQ(*made, "MOBILE_SANDBOX/3-5-25/1_9am_1_A_B");
  EXPECT_TRUE(fs::is_directory(root / "MOBILE_SANDBOX/3-5-25/1_9am_1_A_B/1_A_Extras"));
}

TEST(GenerateFolders, Failures) {
  TempDir root;
  FakePaths paths;
  paths.home = root.path();
  // The first four inputs have no folder name left once separators, dots and markers are dropped.
  // The last needs its explicit length of 18, because a string built from the bare literal would
  // end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Failed to create folder: path has no folder name"},
      {"/", "Failed to create folder: path has no folder name"},
      {"./..", "Failed to create folder: path has no folder name"},
      {"__AERIAL__VIDEO", "Failed to create folder: path has no folder name"},
      {std::string("MOBILE_SANDBOX/a\0b", 18), "Failed to create folder: path contains a NUL byte"},
  };
  for (const auto& [dir, text] : cases) {
    auto made = generate_folders(paths, dir, true, true, true);
    ASSERT_FALSE(made) << dir;
    EXPECT_EQ(made.error(), text) << dir;
  }
  // A regular file takes the place of the date folder, so creating the shoot below it fails with
  // ENOTDIR, which is 20 on Linux.
  root.write("Documents/3-5-25", "a file where the date folder should be");
  auto made = generate_folders(paths, "MOBILE_SANDBOX/3-5-25/1_9am_1_A_B", true, true, true);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "Failed to create folder: Not a directory (os error 20)");
}

}  // namespace
}  // namespace quell::sorter
