/*
 * Holds the formatter and the parser to fixed pairs of text and UNIX seconds, and the parser to
 * texts that must give no date.
 */
#include "video_server/http_date.h"

#include <gtest/gtest.h>

namespace quell::video_server {
namespace {

TEST(VideoServerDate, FormatsThePreferredForm) {
  EXPECT_EQ(format_http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(format_http_date(1700000000), "Tue, 14 Nov 2023 22:13:20 GMT");
  EXPECT_EQ(parse_http_date(format_http_date(1700000000)), 1700000000);
}

TEST(VideoServerDate, ReadsAllThreeFormsAndNothingElse) {
  // The rejected texts include a one-digit day, a trailing word, hour 24 and a day that does not
  // exist. 16 Nov is 10 days after 6 Nov, so its value is 784111777 + 10 * 86400 = 784975777; the
  // weekday read there plays no part in the result.
  const std::pair<const char*, std::optional<std::time_t>> cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Sun Nov 16 08:49:37 1994", 784975777},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT extra", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"Sun Nov 6 08:49:37 1994", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_http_date(text), want);
  }
}

}  // namespace
}  // namespace quell::video_server
