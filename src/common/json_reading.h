#pragma once
// JSON reading whose failure texts say where the text went wrong without
// quoting it: the texts read here may hold tokens or client secrets.
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/outcome.h"

namespace quell {

// The parsed value, or "parse error at line L, column C: <what was wrong>".
Outcome<json> parse_json_located(std::string_view text);

// The same message for an exception of the JSON library, without the
// library's tag and without the input it quotes.
std::string json_error_text(const std::exception& error);

// "JSON nested deeper than 512 levels"
std::string too_deep_text();

}  // namespace quell
