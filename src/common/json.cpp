#include "common/json.h"

namespace quell {

std::string encode_lossy(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> encode_strict(const Json& value) {
  try {
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::type_error&) {
    return std::nullopt;
  }
}

std::optional<json> parse_json(std::string_view text) {
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<json> parse_arguments(std::string_view text) {
  // One entry per open object: its keys so far and its first repeated key.
  struct Open {
    std::set<std::string> keys;
    std::optional<std::string> repeated;
  };
  std::vector<Open> open;
  json::parser_callback_t mark = [&open](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case json::parse_event_t::key:
        if (!open.empty() && !open.back().keys.insert(parsed.get<std::string>()).second && !open.back().repeated)
          open.back().repeated = parsed.get<std::string>();
        break;
      case json::parse_event_t::object_end:
        if (!open.empty()) {
          if (open.back().repeated && parsed.is_object()) parsed[kDuplicateKeyMember] = *open.back().repeated;
          open.pop_back();
        }
        break;
      default:
        break;
    }
    return true;
  };
  json value = json::parse(text, mark, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::string> duplicate_key_of(const json& object) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(kDuplicateKeyMember);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace quell
