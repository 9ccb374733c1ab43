#pragma once
// The texts argument readers give when a JSON value does not fit: the bridge
// and the record readers of the areas describe values the same way.
#include <string>
#include <string_view>

#include "common/json.h"

namespace quell::reader_text {

// "null", "boolean `true`", "integer `5`", "floating point `2.5`",
// "string \"…\"", "sequence", "map".
std::string describe(const json& value);
// "invalid type: <description>, expected <expected>"
std::string invalid_type(const json& value, std::string_view expected);
// "invalid value: <description>, expected <expected>"
std::string invalid_value(const json& value, std::string_view expected);

}  // namespace quell::reader_text
