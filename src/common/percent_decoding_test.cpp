/*
 * Runs percent_decode over a table of inputs, each decoded under both readings of "+", and
 * compares the exact bytes.
 */
#include "common/percent_decoding.h"

#include <gtest/gtest.h>

namespace quell {
namespace {

using namespace std::string_literals;

TEST(PercentDecoding, DecodesEscapesAndKeepsBadOnes) {
  struct Case {
    std::string text, literal_plus, plus_as_space;
  };
  // Expected texts with a NUL need the s suffix, since a plain literal converted to std::string
  // would end at the NUL. In "%%41" the first "%" has no digit after it and stays, then "%41"
  // decodes to "A".
  const Case cases[] = {
      {"plugin%3Aevent%7Clisten", "plugin:event|listen", "plugin:event|listen"},
      {"%2fa%2Fb", "/a/b", "/a/b"},
      {"a+b%2B", "a+b+", "a b+"},
      {"+", "+", " "},
      {"%20+", " +", "  "},
      {"%00", "\0"s, "\0"s},
      {"a%00b", "a\0b"s, "a\0b"s},
      {"%zz%41", "%zzA", "%zzA"},
      {"%4g%g4", "%4g%g4", "%4g%g4"},
      {"%%41", "%A", "%A"},
      {"%2", "%2", "%2"},
      {"a%", "a%", "a%"},
      {"%", "%", "%"},
      {"100%25", "100%", "100%"},
      {"%2+", "%2+", "%2 "},
      // Bytes come out as they were sent, well-formed or not.
      {"%E2%80%A8", "\xE2\x80\xA8", "\xE2\x80\xA8"},
      {"%C0%AF", "\xC0\xAF", "\xC0\xAF"},
      {"%FF", "\xFF", "\xFF"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percent_decode(c.text), c.literal_plus);
    // An encoded plus stays a plus even here: "a+b%2B" gives "a b+".
    EXPECT_EQ(percent_decode(c.text, PlusSign::space), c.plus_as_space);
  }
}

}  // namespace
}  // namespace quell
