#include "common/json.h"

#include <gtest/gtest.h>

namespace quell {
namespace {

TEST(ParseArguments, MarksEachObjectThatRepeatsAKey) {
  auto v = parse_arguments(R"({"a":1,"list":[{"x":1,"x":2,"y":3,"y":4}],"b":{"c":1},"a":5})");
  ASSERT_TRUE(v);
  EXPECT_EQ(duplicate_key_of(*v), "a");
  EXPECT_EQ((*v)["a"], 5);  // the later value is kept
  EXPECT_EQ(duplicate_key_of((*v)["list"][0]), "x");
  EXPECT_EQ((*v)["list"][0]["x"], 2);
  EXPECT_EQ(duplicate_key_of((*v)["b"]), std::nullopt);
}

TEST(ParseArguments, PlainObjectsStayAsParsed) {
  auto v = parse_arguments(R"({"path":"/tmp","n":[1,{"k":null}]})");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, json::parse(R"({"path":"/tmp","n":[1,{"k":null}]})"));
  EXPECT_FALSE(parse_arguments("{\"a\":").has_value());
  EXPECT_FALSE(parse_arguments("not json").has_value());
}

TEST(Encoding, ResultsReplaceInvalidTextEventsRefuseIt) {
  Json bad = {{"name", std::string("a\xff")}};
  EXPECT_EQ(encode_lossy(bad), "{\"name\":\"a\xEF\xBF\xBD\"}");
  EXPECT_FALSE(encode_strict(bad).has_value());
}

}  // namespace
}  // namespace quell
