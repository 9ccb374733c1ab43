/*
 * Converts asset records to JSON and back, turning each failed read into a text. The object form
 * and the array form both end in `read_field`, which picks the member and its value reader by a
 * position in `kKeys`. The value readers return an empty optional on success and the failure text
 * otherwise, and the public functions wrap that text in an `Error`. The list reader hands its
 * elements one by one to the single reader and gives up at the first failure.
 */
#include "sorter/asset_item.h"

#include <array>
#include <optional>

#include "common/reader_text.h"

namespace quell::sorter {
namespace {

using reader_text::invalid_type;
using reader_text::invalid_value;

// Positions matter: they are the case numbers in `read_field`, the element order of the array form
// and the order in which missing keys are reported. "timestamp" at 4 must stay matched with case
// 4.
constexpr std::array<const char*, 7> kKeys = {"id",        "primary_path", "all_exposures", "room_label",
                                              "timestamp", "asset_type",   "name"};
// `read_type` accepts only what is listed here, so a new type needs an entry here, a name in
// `asset_type_name` and a place in the "unknown variant" text.
constexpr std::array<AssetType, 3> kTypes = {AssetType::kBracket, AssetType::kVideo, AssetType::kFolder};

std::optional<std::string> read_text(const json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return std::nullopt;
}

// A bad element leaves the ones before it in `out`; the callers drop the whole item on failure, so
// the partial list is not seen.
std::optional<std::string> read_texts(const json& v, std::vector<std::string>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  out.clear();
  for (const auto& e : v) {
    if (!e.is_string()) return invalid_type(e, "a string");
    out.push_back(e.get<std::string>());
  }
  return std::nullopt;
}

// The unsigned check comes first because `is_number_integer` is also true for unsigned values, and
// 18446744073709551615 would not fit the int64 read below. The signed branch serves numbers built
// in code, where `json(5)` is stored as signed. A float is a type error even when it is whole.
std::optional<std::string> read_u64(const json& v, uint64_t& out) {
  if (v.is_number_unsigned()) {
    out = v.get<uint64_t>();
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    if (v.get<int64_t>() < 0) return invalid_value(v, "u64");
    out = static_cast<uint64_t>(v.get<int64_t>());
    return std::nullopt;
  }
  return invalid_type(v, "u64");
}

std::optional<std::string> read_type(const json& v, AssetType& out) {
  if (!v.is_string()) return invalid_type(v, "enum AssetType");
  // `get_ref` throws on another type, so the string check above has to come first.
  const auto& text = v.get_ref<const std::string&>();
  for (AssetType t : kTypes) {
    if (text == asset_type_name(t)) {
      out = t;
      return std::nullopt;
    }
  }
  return "unknown variant `" + text + "`, expected one of `Bracket`, `Video`, `Folder`";
}

// Reads the value of key number `index` (record order) into `item`.
std::optional<std::string> read_field(size_t index, const json& v, AssetItem& item) {
  switch (index) {
    case 0: return read_text(v, item.id);
    case 1: return read_text(v, item.primary_path);
    case 2: return read_texts(v, item.all_exposures);
    case 3: return read_text(v, item.room_label);
    case 4: return read_u64(v, item.timestamp);
    case 5: return read_type(v, item.asset_type);
    default: return read_text(v, item.name);
  }
}

Outcome<AssetItem> read_from_object(const json& object, const RepeatedKeys& repeated_keys) {
  // Checked before any value is read, so a repeated key is reported even when a value is bad or a
  // key is missing too.
  if (auto repeated = repeated_keys.of(object)) return Error{"duplicate field `" + *repeated + "`"};
  AssetItem item;
  std::array<bool, kKeys.size()> seen{};
  // Values are read in the object's key order and the first bad one is
  // reported; missing keys are reported afterwards in record order. A key
  // given twice was marked by the argument parser and is refused above.
  for (auto it = object.begin(); it != object.end(); ++it) {
    for (size_t i = 0; i < kKeys.size(); ++i) {
      if (it.key() != kKeys[i]) continue;
      seen[i] = true;
      if (auto failure = read_field(i, it.value(), item)) return Error{*failure};
    }
  }
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (!seen[i]) return Error{std::string("missing field `") + kKeys[i] + "`"};
  return item;
}

Outcome<AssetItem> read_from_array(const json& array) {
  AssetItem item;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    // The length is tested per position, so a bad early value wins over a short array:
    // `["i",2,["/f"]]` reports the 2, not length 3.
    if (i >= array.size())
      return Error{"invalid length " + std::to_string(i) + ", expected struct AssetItem with 7 elements"};
    if (auto failure = read_field(i, array[i], item)) return Error{*failure};
  }
  if (array.size() > kKeys.size())
    return Error{"invalid length " + std::to_string(array.size()) + ", expected fewer elements in array"};
  return item;
}

}  // namespace

const char* asset_type_name(AssetType type) {
  switch (type) {
    case AssetType::kVideo: return "Video";
    case AssetType::kFolder: return "Folder";
    default: return "Bracket";
  }
}

Json write_asset_item(const AssetItem& item) {
  Json out = Json::object();
  out["id"] = item.id;
  out["primary_path"] = item.primary_path;
  out["all_exposures"] = item.all_exposures;
  out["room_label"] = item.room_label;
  out["timestamp"] = item.timestamp;
  // Written as the name, the same spelling `read_type` matches exactly, case included.
  out["asset_type"] = asset_type_name(item.asset_type);
  out["name"] = item.name;
  return out;
}

Json write_asset_items(const std::vector<AssetItem>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(write_asset_item(item));
  return out;
}

Outcome<AssetItem> read_asset_item(const json& value, const RepeatedKeys& repeated) {
  if (value.is_object()) return read_from_object(value, repeated);
  if (value.is_array()) return read_from_array(value);
  return Error{invalid_type(value, "struct AssetItem")};
}

// `repeated` covers the whole parsed text, so it goes unchanged to each element. An empty array
// gives an empty list.
Outcome<std::vector<AssetItem>> read_asset_items(const json& value, const RepeatedKeys& repeated) {
  if (!value.is_array()) return Error{invalid_type(value, "a sequence")};
  std::vector<AssetItem> items;
  for (const auto& element : value) {
    auto item = read_asset_item(element, repeated);
    if (!item) return Error{item.error()};
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace quell::sorter
