#pragma once
#include <string>

namespace quell {

// The shortest text that reads back as `value`, in positional notation
// (no exponent): 5 → "5", 2.5 → "2.5", 1e21 → "1000000000000000000000".
std::string display_number(double value);

// The same, with ".0" added to whole numbers: 21 → "21.0".
std::string display_float(double value);

}  // namespace quell
