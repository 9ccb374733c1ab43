// The path rules of the media commands, from a table.
#include "sorter/path_parts.h"

#include <gtest/gtest.h>

namespace quell::sorter {
namespace {

// Stands for "no answer", which differs from an empty string: "name." has the extension "", while
// "folder" has none.
const std::optional<std::string> kNone;

struct PartsCase {
  std::string path;
  std::optional<std::string> name, parent, stem, ext;
};

TEST(PathParts, FinalComponentParentStemAndExtension) {
  // Each row gives the path, then the expected name, parent, stem and extension. A path without a
  // final name, such as "/shoot/..", has no stem or extension either but still has a parent.
  const PartsCase cases[] = {
      {"/shoot/IMG_0001.ARW", "IMG_0001.ARW", "/shoot", "IMG_0001", "ARW"},
      {"/shoot/archive.tar.gz", "archive.tar.gz", "/shoot", "archive.tar", "gz"},
      {"/shoot/.bashrc", ".bashrc", "/shoot", ".bashrc", kNone},
      {"/shoot/name.", "name.", "/shoot", "name", ""},
      {"/shoot/..x", "..x", "/shoot", ".", "x"},
      {"/shoot/Shoot A", "Shoot A", "/shoot", "Shoot A", kNone},
      {"/shoot/folder/", "folder", "/shoot", "folder", kNone},
      {"/shoot/folder/.", "folder", "/shoot", "folder", kNone},
      {"/shoot//a//b.jpg", "b.jpg", "/shoot//a", "b", "jpg"},
      {"/shoot/./b.jpg", "b.jpg", "/shoot", "b", "jpg"},
      {"/shoot/..", kNone, "/shoot", kNone, kNone},
      {"/a.jpg", "a.jpg", "/", "a", "jpg"},
      {"a.jpg", "a.jpg", "", "a", "jpg"},
      {"./a.jpg", "a.jpg", ".", "a", "jpg"},
      {".", kNone, "", kNone, kNone},
      {"..", kNone, "", kNone, kNone},
      {"/", kNone, kNone, kNone, kNone},
      {"", kNone, kNone, kNone, kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_name(c.path), c.name) << c.path;
    EXPECT_EQ(parent_path(c.path), c.parent) << c.path;
    EXPECT_EQ(file_stem(c.path), c.stem) << c.path;
    EXPECT_EQ(extension(c.path), c.ext) << c.path;
  }
}

TEST(PathParts, JoinAddsOneSeparatorAndAnAbsolutePartReplaces) {
  // Base, part and result. ".." stays in the joined text, and an absolute part drops the base, so
  // callers that must stay inside the base have to check the part first.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"/out", "Extras", "/out/Extras"},
      {"/out/", "Extras", "/out/Extras"},
      {"", "Extras", "Extras"},
      {"/out", "/etc/passwd", "/etc/passwd"},
      {"/out", "../up", "/out/../up"},
      {"/out", "", "/out/"},
  };
  for (const auto& [base, part, joined] : cases) EXPECT_EQ(join_path(base, part), joined) << base << " + " << part;
}

TEST(PathParts, PlainNamesAndLexicalForm) {
  for (const char* name : {"Tour.mp4", "Tour", ".hidden", "a..b"}) EXPECT_TRUE(is_plain_name(name)) << name;
  // "x/" is refused although file_name would answer "x" for it: is_plain_name looks at the whole
  // text and accepts no slash at all.
  for (const char* name : {"", ".", "..", "a/b", "/abs", "../x", "x/"}) EXPECT_FALSE(is_plain_name(name)) << name;

  EXPECT_EQ(lexical_form("/out//Extras/./a.jpg"), "/out/Extras/a.jpg");
  EXPECT_EQ(lexical_form("/out/Extras/"), "/out/Extras");
  // ".." is kept, so two paths to the same file can still have different lexical forms.
  EXPECT_EQ(lexical_form("out/../a"), "out/../a");
  // The root alone keeps its slash, while "/out/Extras/" above loses the one at its end.
  EXPECT_EQ(lexical_form("/"), "/");
}

}  // namespace
}  // namespace quell::sorter
