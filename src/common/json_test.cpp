/*
 * Checks the notes on repeated keys, the failure texts, the depth limit and the two encoders. The
 * expected texts are exact wherever the limit or the encoding decides them.
 */
#include "common/json.h"

#include "common/json_reading.h"

#include <gtest/gtest.h>

namespace quell {
namespace {

// The input repeats "a" in the root and both "x" and "y" in a nested object, so it covers several
// levels and shows that the first repeated key wins.
TEST(ParseArguments, NotesEachObjectThatRepeatsAKeyOutsideTheValue) {
  auto parsed = parse_arguments(R"({"a":1,"list":[{"x":1,"x":2,"y":3,"y":4}],"b":{"c":1},"a":5})");
  ASSERT_TRUE(parsed);
  Arguments args = std::move(*parsed);  // moving keeps the notes
  const json& v = args.value;
  EXPECT_EQ(v, json::parse(R"({"a":5,"list":[{"x":2,"y":4}],"b":{"c":1}})"));  // later values kept, nothing added
  EXPECT_EQ(args.repeated.of(v), "a");
  EXPECT_EQ(args.repeated.of(v["list"][0]), "x");
  EXPECT_EQ(args.repeated.of(v["b"]), std::nullopt);
  // A number has no object storage and so can carry no note.
  EXPECT_EQ(args.repeated.of(v["a"]), std::nullopt);
  // The empty key is a key like any other.
  auto empty_key = parse_arguments(R"({"":1,"k":2})");
  ASSERT_TRUE(empty_key);
  EXPECT_EQ(empty_key->repeated.of(empty_key->value), std::nullopt);
  EXPECT_EQ(empty_key->value.dump(), R"({"":1,"k":2})");
}

TEST(ParseArguments, RefusesTextThatIsNotJsonWithoutQuotingIt) {
  // In order: an object cut off early, a bare word, an invalid UTF-8 byte inside a string, and a
  // second value after a complete one.
  for (std::string text : {"{\"a\":", "not json", "{\"a\":\"\xc3\"}", "{} {}"}) {
    auto parsed = parse_arguments(text);
    ASSERT_FALSE(parsed) << text;
    // Also proves that the library's own tag in front of the message is gone.
    EXPECT_TRUE(parsed.error().starts_with("parse error at line 1, column ")) << parsed.error();
    EXPECT_EQ(parsed.error().find("last read"), std::string::npos) << parsed.error();
  }
}

TEST(JsonDepth, TextDeeperThanTheLimitIsRefusedWhereverItIsRead) {
  // Builds `depth` opening brackets followed by as many closing ones.
  auto nest = [](size_t depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); };
  // Exactly 512 levels pass and 513 are refused, in the scan and in the readers that use it.
  std::string at_limit = nest(kMaxJsonDepth, '[', ']');
  std::string over = nest(kMaxJsonDepth + 1, '[', ']');
  EXPECT_FALSE(nested_too_deep(at_limit));
  EXPECT_TRUE(nested_too_deep(over));
  EXPECT_TRUE(parse_json(at_limit).has_value());
  EXPECT_FALSE(parse_json(over).has_value());
  EXPECT_TRUE(parse_arguments(at_limit));
  EXPECT_EQ(parse_arguments(over).error(), "JSON nested deeper than 512 levels");
  // Without the scan beforehand, a value this deep would be built in full.
  EXPECT_EQ(parse_json_located(nest(100000, '[', ']')).error(), "JSON nested deeper than 512 levels");
  // Objects count as well; brackets inside strings (escaped quotes too) do not.
  std::string objects;
  // The <= makes this 513 objects, one more than the limit.
  for (size_t i = 0; i <= kMaxJsonDepth; ++i) objects += "{\"k\":";
  EXPECT_TRUE(nested_too_deep(objects + "1" + std::string(kMaxJsonDepth + 1, '}')));
  // The string begins with an escaped quote. If the scan took that quote for the end of the
  // string, the 100000 brackets after it would count.
  std::string in_string = "[\"\\\"" + std::string(100000, '[') + "\"]";
  EXPECT_FALSE(nested_too_deep(in_string));
  EXPECT_TRUE(parse_json(in_string).has_value());
}

TEST(Encoding, ResultsReplaceInvalidTextEventsRefuseIt) {
  // 0xff cannot occur in valid UTF-8; the lenient encoder writes the three bytes of U+FFFD in its
  // place.
  Json bad = {{"name", std::string("a\xff")}};
  EXPECT_EQ(encode_lossy(bad), "{\"name\":\"a\xEF\xBF\xBD\"}");
  EXPECT_FALSE(encode_strict(bad).has_value());
}

}  // namespace
}  // namespace quell
