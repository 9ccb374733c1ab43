/*
 * Turns doubles into plain decimal text, with display_float building on display_number.
 */
#include "common/number_text.h"

#include <charconv>
#include <cmath>

namespace quell {

std::string display_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation writes out every place: 5e-324 alone takes 326 characters.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text(buf, res.ptr);
  if (text == "-0") return "-0";
  return text;
}

std::string display_float(double value) {
  std::string text = display_number(value);
  // The isfinite test keeps "inf" from becoming "inf.0".
  if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace quell
