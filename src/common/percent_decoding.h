#pragma once
// The one percent-decoder of request paths, query values and command names.
#include <string>
#include <string_view>

namespace quell {

// How a "+" reads: itself in a path or a command name, a space in a form
// (application/x-www-form-urlencoded) name or value.
enum class PlusSign { literal, space };

// `text` with every "%" followed by two hex digits turned into that byte.
// Any other "%" (a bad or cut-off escape) stands for itself. The result is
// raw bytes: "%00" gives a NUL and nothing is checked as UTF-8, so callers
// that need text repair or refuse it themselves.
std::string percent_decode(std::string_view text, PlusSign plus = PlusSign::literal);

}  // namespace quell
