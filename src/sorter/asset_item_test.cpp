// The stack record's JSON writer and reader.
#include "sorter/asset_item.h"

#include <gtest/gtest.h>

namespace quell::sorter {
namespace {

// A valid stack that the tests below copy and alter. The primary path is the second exposure while
// the name comes from the first, so a reader that mixed up the two would show.
json good_object() {
  return json::parse(R"({"id":"1b4e28ba-2fa1-41d2-883f-0016d3cca427","primary_path":"/s/B.ARW",
    "all_exposures":["/s/A.ARW","/s/B.ARW"],"room_label":"Kitchen","timestamp":1700000000,
    "asset_type":"Bracket","name":"A.ARW"})");
}

// The timestamp is the largest 64-bit value, which would be changed by a detour through a signed
// integer or a double. Comparing the dumped text checks key order as well as values.
TEST(AssetItem, WriterKeepsTheRecordKeyOrder) {
  AssetItem item{"id-1", "/s/clip.mov", {"/s/clip.mov"}, "Unsorted", 18446744073709551615ull, AssetType::kVideo,
                 "clip.mov"};
  EXPECT_EQ(write_asset_item(item).dump(),
            R"({"id":"id-1","primary_path":"/s/clip.mov","all_exposures":["/s/clip.mov"],"room_label":"Unsorted",)"
            R"("timestamp":18446744073709551615,"asset_type":"Video","name":"clip.mov"})");
}

TEST(AssetItem, ReadsObjectAndArrayFormsAndIgnoresExtraKeys) {
  json object = good_object();
  // A nested object as the extra value shows that unknown keys are skipped without looking at
  // their type.
  object["extra"] = {{"nested", true}};
  auto item = read_asset_item(object);
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->primary_path, "/s/B.ARW");
  EXPECT_EQ(item->all_exposures, (std::vector<std::string>{"/s/A.ARW", "/s/B.ARW"}));
  EXPECT_EQ(item->timestamp, 1700000000u);
  EXPECT_EQ(item->asset_type, AssetType::kBracket);

  // The seven values stand in record order without keys; 0 is an accepted timestamp.
  auto from_array = read_asset_item(json::parse(R"(["i","/f",["/f"],"Main",0,"Folder","f"])"));
  ASSERT_TRUE(from_array) << from_array.error();
  EXPECT_EQ(from_array->asset_type, AssetType::kFolder);
  // Write, read and write again must give the same text. Dumps are compared because `AssetItem`
  // has no equality operator.
  EXPECT_EQ(write_asset_item(*read_asset_item(write_asset_item(*item))).dump(), write_asset_item(*item).dump());
}

TEST(AssetItem, ReaderTexts) {
  // Replaces one value of a valid stack, so the expected text can come only from that key.
  auto with = [](const char* key, json value) {
    json o = good_object();
    o[key] = std::move(value);
    return o;
  };
  // Removes keys from a valid stack. With both "name" and "timestamp" gone the reader names
  // "timestamp", as it stands at position 4 and "name" at 6.
  auto without = [](std::initializer_list<const char*> keys) {
    json o = good_object();
    for (const char* k : keys) o.erase(k);
    return o;
  };
  // Besides the wording, the cases fix which failure wins. Three good array elements fail on
  // length 3, but a wrong second element is reported before the length is reached. An eighth
  // element is noticed only after the first seven have been read.
  const std::pair<json, std::string> cases[] = {
      {json(5), "invalid type: integer `5`, expected struct AssetItem"},
      {json("x"), "invalid type: string \"x\", expected struct AssetItem"},
      {json(nullptr), "invalid type: null, expected struct AssetItem"},
      {without({"id"}), "missing field `id`"},
      {without({"name", "timestamp"}), "missing field `timestamp`"},
      {with("asset_type", "bracket"), "unknown variant `bracket`, expected one of `Bracket`, `Video`, `Folder`"},
      {with("asset_type", 1), "invalid type: integer `1`, expected enum AssetType"},
      {with("timestamp", -1), "invalid value: integer `-1`, expected u64"},
      {with("timestamp", 1.5), "invalid type: floating point `1.5`, expected u64"},
      {with("timestamp", "1"), "invalid type: string \"1\", expected u64"},
      {with("all_exposures", "/s/A.ARW"), "invalid type: string \"/s/A.ARW\", expected a sequence"},
      {with("all_exposures", json::array({"/a", 7})), "invalid type: integer `7`, expected a string"},
      {with("room_label", nullptr), "invalid type: null, expected a string"},
      {json::parse(R"(["i","/f",["/f"]])"), "invalid length 3, expected struct AssetItem with 7 elements"},
      {json::array(), "invalid length 0, expected struct AssetItem with 7 elements"},
      {json::parse(R"(["i","/f",["/f"],"Main",0,"Folder","f",1])"),
       "invalid length 8, expected fewer elements in array"},
      {json::parse(R"(["i",2,["/f"]])"), "invalid type: integer `2`, expected a string"},
  };
  // The dumped input is added to each check, since the loop would otherwise not tell which case
  // failed.
  for (const auto& [value, text] : cases) {
    auto item = read_asset_item(value);
    ASSERT_FALSE(item) << value.dump();
    EXPECT_EQ(item.error(), text) << value.dump();
  }
}

TEST(AssetItem, ListReaderNeedsAnArrayAndReportsTheFirstBadStack) {
  // A valid stack by itself is still refused, because the list reader wants an array around it.
  EXPECT_EQ(read_asset_items(good_object()).error(), "invalid type: map, expected a sequence");
  json list = json::array({good_object(), json(3)});
  // The first element is valid, so the text comes from the second; it is passed on as it is,
  // without the element's position.
  EXPECT_EQ(read_asset_items(list).error(), "invalid type: integer `3`, expected struct AssetItem");
  auto two = read_asset_items(json::array({good_object(), good_object()}));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 2u);
}

}  // namespace
}  // namespace quell::sorter

namespace quell::sorter {
namespace {

// The last "room_label" differs from the first. A parsed JSON object holds one value per key, so
// the repetition can be known only through `parsed->repeated`, which has to be passed along with
// the value.
TEST(AssetItem, AKeyGivenTwiceIsRefused) {
  auto parsed = parse_arguments(
      R"({"id":"a","primary_path":"/p","all_exposures":["/p"],"room_label":"Main","timestamp":1,)"
      R"("asset_type":"Bracket","name":"p","room_label":"Extras"})");
  ASSERT_TRUE(parsed);
  auto item = read_asset_item(parsed->value, parsed->repeated);
  ASSERT_FALSE(item);
  EXPECT_EQ(item.error(), "duplicate field `room_label`");
  // Inside a list, and through a command's reader.
  auto list = parse_arguments("[" + good_object().dump() + "," + R"({"id":"b","id":"c"})" + "]");
  ASSERT_TRUE(list);
  EXPECT_EQ(read_asset_items(list->value, list->repeated).error(), "duplicate field `id`");
}

TEST(AssetItem, AnExtraEmptyKeyIsIgnoredLikeAnyExtraKey) {
  json object = good_object();
  // The extra key's value is the name of a real key; it must not be mistaken for a note that
  // "room_label" was repeated.
  object[""] = "room_label";
  auto parsed = parse_arguments(object.dump());
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(read_asset_item(parsed->value, parsed->repeated));
}

}  // namespace
}  // namespace quell::sorter
