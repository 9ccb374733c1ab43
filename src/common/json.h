#pragma once
// JSON types of the native core. Results and event payloads keep the key
// order their records give (ordered_json); arguments arrive as plain json.
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>
#include <string>

namespace quell {

using json = nlohmann::json;
using Json = nlohmann::ordered_json;

// Encodes a result for the page: invalid UTF-8 in strings becomes U+FFFD,
// so encoding never fails.
std::string encode_lossy(const Json& value);

// Encodes an event payload strictly: nullopt when a string is not valid UTF-8.
std::optional<std::string> encode_strict(const Json& value);

// Parses text as JSON; nullopt when it is not JSON.
std::optional<json> parse_json(std::string_view text);

// The member that parse_arguments adds to an object whose text named a key
// twice (the later value is kept); its value is the first repeated key.
inline constexpr const char* kDuplicateKeyMember = "\u0000duplicate";

// Parses a command's arguments like parse_json, marking every object that
// names a key twice with kDuplicateKeyMember, so record readers can refuse it.
std::optional<json> parse_arguments(std::string_view text);

// The first repeated key of an object parsed by parse_arguments, if any.
std::optional<std::string> duplicate_key_of(const json& object);

}  // namespace quell
