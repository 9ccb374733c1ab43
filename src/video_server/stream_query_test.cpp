/*
 * Runs tables of query strings through decode_stream_query and compares the decoded path or the
 * exact error text, with the failing query shown in the report.
 */
#include "video_server/stream_query.h"

#include <gtest/gtest.h>

namespace quell::video_server {
namespace {

TEST(VideoServerQuery, DecodesPathAsAForm) {
  // An escape that is cut short or not hexadecimal stays as plain text, and only the first "="
  // separates name from value, so "path=a=b" gives "a=b".
  const std::pair<const char*, const char*> cases[] = {
      {"path=%2Ftmp%2Fclip.mp4", "/tmp/clip.mp4"},
      {"path=/tmp/a+b.mp4", "/tmp/a b.mp4"},
      {"path=/tmp/a%2Bb.mp4", "/tmp/a+b.mp4"},
      {"path=%2Fm%C3%A9dia%2Fclip.mp4", "/m\xC3\xA9" "dia/clip.mp4"},
      {"path=%FF", "\xEF\xBF\xBD"},
      {"path=%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong "/"
      {"path=/a%", "/a%"},
      {"path=100%25", "100%"},
      {"path=%zz%4", "%zz%4"},
      {"path=a=b", "a=b"},
      {"path", ""},
      {"path=", ""},
      {"x=1&path=/p&y", "/p"},
      {"&&path=/p&&", "/p"},
      {"pa%74h=/p", "/p"},
  };
  for (const auto& [query, path] : cases) {
    SCOPED_TRACE(query);
    auto got = decode_stream_query(query);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got->path, path);
  }
}

TEST(VideoServerQuery, MissingOrRepeatedPathFails) {
  // Names are compared after decoding, so "pa%74h" counts as a second "path", even with an equal
  // value.
  const std::pair<const char*, const char*> cases[] = {
      {"", "missing field `path`"},
      {"paths=/p&pat=/q", "missing field `path`"},
      {"path=/a&path=/b", "duplicate field `path`"},
      {"path=/a&pa%74h=/a", "duplicate field `path`"},
  };
  for (const auto& [query, reason] : cases) {
    SCOPED_TRACE(query);
    auto got = decode_stream_query(query);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), reason);
  }
}

}  // namespace
}  // namespace quell::video_server
