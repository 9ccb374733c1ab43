#pragma once
// One stack of the sorter workspace and its JSON form, exchanged between the
// scan, the sorter screen and the commit, rename and delete commands.
#include <cstdint>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"

namespace quell::sorter {

enum class AssetType { kBracket, kVideo, kFolder };

struct AssetItem {
  std::string id;
  std::string primary_path;
  std::vector<std::string> all_exposures;
  std::string room_label;
  uint64_t timestamp = 0;
  AssetType asset_type = AssetType::kBracket;
  std::string name;
};

// "Bracket", "Video" or "Folder".
const char* asset_type_name(AssetType type);

// The stack as a JSON object with its keys in record order.
Json write_asset_item(const AssetItem& item);
Json write_asset_items(const std::vector<AssetItem>& items);

// Reads a stack from an object (all seven keys required, others ignored) or
// from an array of the seven values; a failure gives the reader text the
// bridge puts after "invalid args `<key>` for command `<name>`: ".
// An object that `repeated` names (its text gave a key twice) is refused.
Outcome<AssetItem> read_asset_item(const json& value, const RepeatedKeys& repeated = {});
// An array of stacks; the first stack that fails gives the text.
Outcome<std::vector<AssetItem>> read_asset_items(const json& value, const RepeatedKeys& repeated = {});

}  // namespace quell::sorter
