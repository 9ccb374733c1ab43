/*
 * Writes JSON leniently or strictly, and reads it behind a depth scan that refuses deep text
 * before the library builds anything from it. parse_arguments also watches the parse through a
 * callback and records repeated keys beside the value, under the address of each object's storage.
 */
#include "common/json.h"

#include "common/json_reading.h"

namespace quell {

std::string encode_lossy(const Json& value) {
  // -1 writes everything on one line, and false leaves non-ASCII characters unescaped.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> encode_strict(const Json& value) {
  try {
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    return std::nullopt;
  }
}

bool nested_too_deep(std::string_view text) {
  size_t depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Guarded by depth > 0 because the text may be malformed: a stray closing bracket would wrap
      // the unsigned counter around.
      --depth;
    }
  }
  return false;
}

std::optional<json> parse_json(std::string_view text) {
  if (nested_too_deep(text)) return std::nullopt;
  // With exceptions off, bad text gives a discarded value instead of a throw.
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

void RepeatedKeys::mark(const json& object, std::string key) {
  // Does nothing for a value that is not an object, since get_ptr then gives null.
  if (auto* storage = object.get_ptr<const json::object_t*>()) repeated_.emplace(storage, std::move(key));
}

std::optional<std::string> RepeatedKeys::of(const json& object) const {
  auto* storage = object.get_ptr<const json::object_t*>();
  if (!storage) return std::nullopt;
  auto it = repeated_.find(storage);
  if (it == repeated_.end()) return std::nullopt;
  return it->second;
}

Outcome<Arguments> parse_arguments(std::string_view text) {
  if (nested_too_deep(text)) return Error{too_deep_text()};
  Arguments parsed;
  // One entry per open object: its keys so far and its first repeated key.
  struct Open {
    std::set<std::string> keys;
    std::optional<std::string> repeated;
  };
  std::vector<Open> open;
  json::parser_callback_t note = [&](int, json::parse_event_t event, json& value) {
    switch (event) {
      case json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case json::parse_event_t::key:
        // insert() reports false for a key already seen. Only the first such key is kept: x, x, y,
        // y records "x".
        if (!open.empty() && !open.back().keys.insert(value.get<std::string>()).second && !open.back().repeated)
          open.back().repeated = value.get<std::string>();
        break;
      case json::parse_event_t::object_end:
        // `value` sits where it stays: in its parent, or the root.
        if (!open.empty()) {
          if (open.back().repeated) parsed.repeated.mark(value, std::move(*open.back().repeated));
          open.pop_back();
        }
        break;
      default:
        break;
    }
    // Returning false would drop the element from the result.
    return true;
  };
  try {
    parsed.value = json::parse(text, note);
  } catch (const json::exception& e) {
    return Error{json_error_text(e)};
  }
  // Moving the value hands over the same object storage, so the recorded addresses still match.
  return parsed;
}

}  // namespace quell
