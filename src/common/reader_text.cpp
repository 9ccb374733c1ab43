/*
 * Words the mismatch between a JSON value and what a reader expected; both message builders get
 * their middle part from describe().
 */
#include "common/reader_text.h"

#include "common/number_text.h"

namespace quell::reader_text {

std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    // Read as uint64_t because an unsigned value may exceed the int64_t range.
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    // display_float keeps the type visible: 21.0 reads "floating point `21.0`", not like an
    // integer.
    case json::value_t::number_float:
      return "floating point `" + display_float(v.get<double>()) + "`";
    case json::value_t::string:
      // dump() adds the quotes and escapes; with the replace handler ill-formed UTF-8 becomes
      // U+FFFD instead of raising an exception.
      return "string " + v.dump(-1, ' ', false, json::error_handler_t::replace);
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "bytes";
  }
}

std::string invalid_type(const json& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

std::string invalid_value(const json& v, std::string_view expected) {
  return "invalid value: " + describe(v) + ", expected " + std::string(expected);
}

}  // namespace quell::reader_text
