/*
 * Runs get_changelogs on temporary folders, with a path service that answers a fixed resource
 * folder, and checks order, skipped files and the difference between an empty list and an error.
 * The last test reads the real notes from the source tree instead.
 */
#include "settings/changelogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace quell::settings {
namespace {

// An empty text stands for a folder that cannot be resolved, which gives the tests a way into the
// error branch.
class ResourcePaths : public shell::PathService {
 public:
  explicit ResourcePaths(std::string dir) : dir_(std::move(dir)) {}
  Outcome<std::string> resource_dir() const override {
    if (dir_.empty()) return Error{"no resource folder"};
    return dir_;
  }

 private:
  std::string dir_;
};

std::vector<std::string> versions(const std::vector<ChangelogEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.version);
  return out;
}

TEST(FileStem, TakesThePartBeforeTheLastDot) {
  struct Case { const char* name; const char* stem; };
  // A leading dot does not start an extension, so ".hidden" stays whole while ".hidden.md" loses
  // its last part. "name." loses just the dot.
  for (auto c : {Case{"4.2.0.md", "4.2.0"}, Case{"notes", "notes"}, Case{"a.b.c", "a.b"},
                 Case{".hidden", ".hidden"}, Case{".hidden.md", ".hidden"}, Case{"name.", "name"}}) {
    EXPECT_EQ(file_stem(c.name), c.stem) << c.name;
  }
}

TEST(Changelogs, SortsByTextDescendingAndKeepsListingOrderForTies) {
  testing::TempDir res;
  res.write("changelogs/4.2.0.md", "four two");
  res.write("changelogs/10.0.0.md", "ten");
  res.write("changelogs/4.1.9.md", "four one nine");
  res.write("changelogs/4.1.md", "prefix");
  auto entries = get_changelogs(ResourcePaths(res.path()));
  ASSERT_TRUE(entries.ok());
  // The order is that of bytes, not of version numbers: "10.0.0" comes last because '1' is below
  // '4', and "4.1.9" precedes its own prefix "4.1".
  EXPECT_EQ(versions(*entries), (std::vector<std::string>{"4.2.0", "4.1.9", "4.1", "10.0.0"}));
  EXPECT_EQ((*entries)[0].content, "four two");
}

// Entries are not merged by stem: two extensions of one version give two entries, whose relative
// order depends on the directory listing and is therefore not checked.
TEST(Changelogs, EqualVersionsBothAppear) {
  testing::TempDir res;
  res.write("changelogs/4.2.0.md", "md");
  res.write("changelogs/4.2.0.txt", "txt");
  auto entries = get_changelogs(ResourcePaths(res.path()));
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].version, "4.2.0");
  EXPECT_EQ((*entries)[1].version, "4.2.0");
}

TEST(Changelogs, LeavesOutFoldersInvalidTextAndBrokenLinks) {
  testing::TempDir res;
  res.write("changelogs/ok.md", "fine");
  res.write("changelogs/bad.md", std::string("\xff\xfe", 2));
  res.write("changelogs/sub/4.0.md", "nested");
  ASSERT_EQ(symlink((res / "changelogs/ok.md").c_str(), (res / "changelogs/link.md").c_str()), 0);
  // A link to a regular file is read under the link's own name, whereas this one fails in stat and
  // is skipped. "ok" then sorts before "link".
  ASSERT_EQ(symlink("/no/such/file", (res / "changelogs/broken.md").c_str()), 0);
  auto entries = get_changelogs(ResourcePaths(res.path()));
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(versions(*entries), (std::vector<std::string>{"ok", "link"}));
}

// Both states succeed with no entries, though they take different paths: opendir fails in the
// first, and the read loop finds nothing to keep in the second.
TEST(Changelogs, MissingOrEmptyFolderAnswersEmpty) {
  testing::TempDir res;
  auto missing = get_changelogs(ResourcePaths(res.path()));
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->empty());
  mkdir((res / "changelogs").c_str(), 0755);
  auto empty = get_changelogs(ResourcePaths(res.path()));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

TEST(Changelogs, UnresolvableResourceFolderRejects) {
  auto entries = get_changelogs(ResourcePaths(""));
  ASSERT_FALSE(entries.ok());
  EXPECT_EQ(entries.error(), "Failed to find resource dir: no resource folder");
}

TEST(Changelogs, EntryKeysKeepTheirOrder) {
  EXPECT_EQ(to_json({"4.2.0", "x"}).dump(), R"({"version":"4.2.0","content":"x"})");
}

TEST(Changelogs, ShippedNotesIncludeTheCurrentVersion) {
  // The test needs this variable to name a folder that contains "changelogs"; without it the
  // assertion fails rather than skipping.
  const char* source = std::getenv("QUELLSTONE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  auto entries = get_changelogs(ResourcePaths(source));
  ASSERT_TRUE(entries.ok());
  auto v = versions(*entries);
  EXPECT_NE(std::find(v.begin(), v.end(), "4.2.0"), v.end());
}

}  // namespace
}  // namespace quell::settings
