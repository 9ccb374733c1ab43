#include "common/json_reading.h"

namespace quell {

std::string json_error_text(const std::exception& error) {
  std::string text = error.what();
  // "[json.exception.parse_error.101] " names the library, not the fault.
  if (text.rfind("[json.exception.", 0) == 0) {
    if (auto close = text.find("] "); close != std::string::npos) text.erase(0, close + 2);
  }
  // "; last read: '…'" quotes the input; the input may be secret.
  if (auto at = text.find("; last read: '"); at != std::string::npos) {
    auto expected = text.rfind("'; expected ");
    text.erase(at, expected == std::string::npos || expected < at ? std::string::npos : expected + 1 - at);
  }
  return text;
}

std::string too_deep_text() { return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

Outcome<json> parse_json_located(std::string_view text) {
  if (nested_too_deep(text)) return fail(too_deep_text());
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    return fail(json_error_text(e));
  }
}

}  // namespace quell
