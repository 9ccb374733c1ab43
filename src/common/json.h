#pragma once
// JSON types of the native core. Results and event payloads keep the key
// order their records give (ordered_json); arguments arrive as plain json.
#include <nlohmann/json.hpp>
#include <optional>
#include <map>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace quell {

using json = nlohmann::json;
using Json = nlohmann::ordered_json;

// Encodes a result for the page: invalid UTF-8 in strings becomes U+FFFD,
// so encoding never fails.
std::string encode_lossy(const Json& value);

// Encodes an event payload strictly: nullopt when a string is not valid UTF-8.
std::optional<std::string> encode_strict(const Json& value);

// Arrays and objects nested deeper than this are refused when JSON is
// read: writing, copying and converting a value recurse once per level.
inline constexpr size_t kMaxJsonDepth = 512;

// True when `text` opens more than kMaxJsonDepth arrays and objects inside
// each other (brackets in strings do not count). Reads the text once,
// without parsing it.
bool nested_too_deep(std::string_view text);

// Parses text as JSON; nullopt when it is not JSON or nests too deep.
std::optional<json> parse_json(std::string_view text);

// The objects of a parsed argument text that named a key twice, each with
// its first repeated key (the later value is kept in the object). Objects
// are known by their storage, which stays put while the parsed value is
// moved; a copy of the value is not marked.
class RepeatedKeys {
 public:
  void mark(const json& object, std::string key);
  // The first repeated key of `object`, if its text named one twice.
  std::optional<std::string> of(const json& object) const;

 private:
  std::map<const json::object_t*, std::string> repeated_;
};

struct Arguments {
  json value;
  RepeatedKeys repeated;
};

// Parses a command's arguments, noting every object that names a key
// twice. Fails with the reader's text (which never quotes the input) when
// the text is not JSON or nests deeper than kMaxJsonDepth.
Outcome<Arguments> parse_arguments(std::string_view text);

}  // namespace quell
