// Full upper-casing and white-space splitting beyond ASCII.
#include "common/unicode_text.h"

#include <gtest/gtest.h>

namespace quell {
namespace {

// Covers letters that grow when upper-cased, such as "ß" to "SS", and a stray 0xFF byte that comes
// out as U+FFFD.
TEST(UnicodeText, UpperCasingIsFull) {
  const std::pair<const char*, const char*> cases[] = {
      {"Houston", "HOUSTON"},
      {"straße", "STRASSE"},
      {"\xEF\xAC\x82oor plan", "FLOOR PLAN"},  // the "ﬂ" ligature
      {"côte", "CÔTE"},
      {"re\xC3\xB6pened", "RE\xC3\x96PENED"},
      {"bad \xFF byte", "BAD \xEF\xBF\xBD BYTE"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(unicode_upper(in), out) << in;
}

TEST(UnicodeText, SplitsAtRunsOfUnicodeWhiteSpace) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_unicode_space("GET /cb?x=1 HTTP/1.1"), (V{"GET", "/cb?x=1", "HTTP/1.1"}));
  EXPECT_EQ(split_unicode_space("  a\t\tb  "), (V{"a", "b"}));
  // The literals are split because "b", "c" and "d" are hex digits and would otherwise be read as
  // part of the escape before them.
  EXPECT_EQ(split_unicode_space("a\xC2\xA0" "b\xE3\x80\x80" "c\xE2\x80\xA8" "d"), (V{"a", "b", "c", "d"}));
  // U+FFFD in the input is ordinary text, not a separator.
  EXPECT_EQ(split_unicode_space("\xEF\xBF\xBD \xEF\xBF\xBD"), (V{"\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
  EXPECT_TRUE(split_unicode_space(" \t\r\n\xC2\x85").empty());
  // The single spaces inside the address stay; only the ends are trimmed.
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x83 12 Main St \xC2\xA0"), "12 Main St");
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x83 \t"), "");
}

}  // namespace
}  // namespace quell
