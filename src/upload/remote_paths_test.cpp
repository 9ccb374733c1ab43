/*
 * Tables of literal inputs check the path, listing-name and failure-text rules, with no server or
 * connection involved. The loops add the input to each failure message, so a broken row identifies
 * itself. The rules are tested apart because they answer the same input differently, above all for
 * empty paths and trailing slashes.
 */
#include "upload/remote_paths.h"

#include <gtest/gtest.h>

namespace quell::upload {
namespace {

TEST(RemotePaths, ParentNameSplit) {
  struct Case {
    const char* path;
    const char* parent;
    const char* name;
  };
  // The split cuts at the last "/" and nowhere else, so "/Listings/New/" gives parent
  // "/Listings/New" and an empty name. The parent becomes "/" when nothing precedes that slash or
  // there is no slash.
  for (auto c : {Case{"NewFolder", "/", "NewFolder"}, Case{"/a.jpg", "/", "a.jpg"},
                 Case{"/Listings/a.jpg", "/Listings", "a.jpg"}, Case{"/Listings/New/", "/Listings/New", ""},
                 Case{"x/y", "x", "y"}, Case{"/", "/", ""}, Case{"", "/", ""}}) {
    RemoteSplit split = split_remote_path(c.path);
    EXPECT_EQ(split.parent, c.parent) << c.path;
    EXPECT_EQ(split.name, c.name) << c.path;
  }
}

TEST(RemotePaths, ChildPathNeverDoublesTheSlash) {
  EXPECT_EQ(child_path("/Listings/123 Main St/", "a.jpg"), "/Listings/123 Main St/a.jpg");
  EXPECT_EQ(child_path("/Listings", "a.jpg"), "/Listings/a.jpg");
  // An empty folder is where the two joins differ: the remote one yields "/a.jpg", the local one
  // plain "a.jpg".
  EXPECT_EQ(child_path("", "a.jpg"), "/a.jpg");
  EXPECT_EQ(child_path("/", "a.jpg"), "/a.jpg");
  // Local folders join the same way; an empty one leaves the name alone.
  EXPECT_EQ(join_local("/home/p/Downloads/", "a.jpg"), "/home/p/Downloads/a.jpg");
  EXPECT_EQ(join_local("/home/p/Downloads", "a.jpg"), "/home/p/Downloads/a.jpg");
  EXPECT_EQ(join_local("", "a.jpg"), "a.jpg");
}

TEST(RemotePaths, FinalNameComponent) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
  };
  // Here trailing "/" and "." parts are skipped: "/x/./" still names "x". A final ".." is not
  // resolved to a parent; it gives no name.
  for (const auto& c : {Case{"/Listings/123 Main St/", "123 Main St"}, Case{"/Listings/a.jpg", "a.jpg"},
                        Case{"a.jpg", "a.jpg"}, Case{"/x/./", "x"}, Case{"/x//y//", "y"}, Case{"", std::nullopt},
                        Case{"/", std::nullopt}, Case{"///", std::nullopt}, Case{".", std::nullopt},
                        Case{"/a/..", std::nullopt}, Case{"/a/../", std::nullopt}}) {
    EXPECT_EQ(final_name_component(c.path), c.name) << c.path;
  }
}

// Links are walked by their own name; the listing keeps showing the arrow.
TEST(RemotePaths, WalkedEntriesNameLinksByTheirOwnName) {
  struct Case {
    const char* line;
    std::optional<std::string> name;
    bool is_dir;
  };
  // Only an "l" line is cut, and at its first arrow: "my link -> ../a -> b" becomes "my link",
  // while the "-" line keeps its arrow. A link named ".." yields no entry, like the "total" line.
  for (const auto& c : {
           Case{"lrwxrwxrwx 1 owner group 7 Jan 10 10:30 latest -> photos", "latest", false},
           Case{"lrwxrwxrwx 1 owner group 7 Jan 10 10:30 my link -> ../a -> b", "my link", false},
           Case{"-rw-r--r-- 1 owner group 7 Jan 10 10:30 not -> a link", "not -> a link", false},
           Case{"drwxr-xr-x 2 owner group 4096 Jan 10 10:30 Photos", "Photos", true},
           Case{"01-15-24 02:30PM <DIR> Photos", "Photos", true},
           Case{"lrwxrwxrwx 1 owner group 7 Jan 10 10:30 .. -> /", std::nullopt, false},
           Case{"total 12", std::nullopt, false},
       }) {
    auto entry = walked_entry(c.line);
    // Must stop the test on a mismatch, since the checks below dereference both optionals.
    ASSERT_EQ(entry.has_value(), c.name.has_value()) << c.line;
    if (!entry) continue;
    EXPECT_EQ(entry->name, *c.name) << c.line;
    EXPECT_EQ(entry->is_dir, c.is_dir) << c.line;
  }
  EXPECT_EQ(parse_list_line("lrwxrwxrwx 1 owner group 7 Jan 10 10:30 latest -> photos")->name, "latest -> photos");
}

TEST(RemotePaths, DescribesFailuresOfTheConnectionLayer) {
  EXPECT_EQ(describe_ftp_failure("550 No such file."), "Invalid response: 550 No such file.");
  // A reply of several lines is kept whole behind one prefix.
  EXPECT_EQ(describe_ftp_failure("550-First\n550 Last"), "Invalid response: 550-First\n550 Last");
  EXPECT_EQ(describe_ftp_failure("Transfer cancelled by user"), "Connection error: Transfer cancelled by user");
  EXPECT_EQ(describe_ftp_failure("Broken pipe (os error 32)"), "Connection error: Broken pipe (os error 32)");
  EXPECT_EQ(describe_ftp_failure("Invalid file name: a\nb"), "Invalid file name: a\nb");
}

}  // namespace
}  // namespace quell::upload
