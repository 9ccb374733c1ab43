#pragma once
#include <string>

namespace quell::calendar {

// Writes one "[Core]" console line to standard output as a whole line, its
// control characters escaped.
void console_line(const std::string& text);

}  // namespace quell::calendar
