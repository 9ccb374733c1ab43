/*
 * Checks parse_range against a table of headers and file sizes, one row per case. The rows cover
 * clamping at the end of the file, suffixes, stray blanks, letter case, lists, malformed numbers
 * and empty files.
 */
#include "video_server/byte_range.h"

#include <gtest/gtest.h>

namespace quell::video_server {
namespace {

struct RangeCase {
  const char* header;
  uint64_t size;
  RangeKind kind;
  // Left out in rows of other kinds, where the bounds are not compared.
  uint64_t first = 0;
  uint64_t last = 0;
};

TEST(VideoServerRange, ReadsAgainstTheFileSize) {
  // Size 10000 makes 9999 the last valid offset, so "9999-9999" is one byte and "10000-" is
  // already outside. A list counts as multiple even when one of its ranges lies past the end.
  const RangeCase cases[] = {
      {"", 10000, RangeKind::kWhole},
      {"bytes=0-99", 10000, RangeKind::kSingle, 0, 99},
      {"bytes=9990-", 10000, RangeKind::kSingle, 9990, 9999},
      {"bytes=-10", 10000, RangeKind::kSingle, 9990, 9999},
      {"bytes=-20000", 10000, RangeKind::kSingle, 0, 9999},
      {"bytes=9000-20000", 10000, RangeKind::kSingle, 9000, 9999},
      {"bytes=9999-9999", 10000, RangeKind::kSingle, 9999, 9999},
      {" bytes = 5 - 6 ", 10000, RangeKind::kSingle, 5, 6},
      {"BYTES=1-2", 10000, RangeKind::kSingle, 1, 2},
      {"bytes=0-9, ", 10000, RangeKind::kSingle, 0, 9},
      {"bytes=0-9,20-29", 10000, RangeKind::kMultiple},
      {"bytes=20000-30000,0-1", 10000, RangeKind::kMultiple},
      {"bytes=20000-30000", 10000, RangeKind::kUnsatisfiable},
      {"bytes=10000-", 10000, RangeKind::kUnsatisfiable},
      {"bytes=-0", 10000, RangeKind::kUnsatisfiable},
      {"bytes=5-2", 10000, RangeKind::kUnsatisfiable},
      {"bytes=abc", 10000, RangeKind::kUnsatisfiable},
      {"bytes=1-x", 10000, RangeKind::kUnsatisfiable},
      {"bytes=", 10000, RangeKind::kUnsatisfiable},
      {"bytes", 10000, RangeKind::kUnsatisfiable},
      {"bytes=99999999999999999999999-", 10000, RangeKind::kUnsatisfiable},
      {"bytes=0-", 0, RangeKind::kUnsatisfiable},
      {"bytes=-5", 0, RangeKind::kUnsatisfiable},
      {"items=0-5", 10000, RangeKind::kWhole},
  };
  for (const auto& c : cases) {
    // Names the failing row, since all rows share the same expectation lines.
    SCOPED_TRACE(std::string("\"") + c.header + "\" size " + std::to_string(c.size));
    RangeRequest got = parse_range(c.header, c.size);
    EXPECT_EQ(got.kind, c.kind);
    // Bounds carry meaning only for a single range.
    if (c.kind == RangeKind::kSingle) {
      EXPECT_EQ(got.first, c.first);
      EXPECT_EQ(got.last, c.last);
    }
  }
}

}  // namespace
}  // namespace quell::video_server
