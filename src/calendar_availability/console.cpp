/*
 * Sends console text to standard output with one write and a flush, escaped before its newline is
 * added.
 */
#include "calendar_availability/console.h"

#include <cstdio>

#include "common/console_text.h"

namespace quell::calendar {

void console_line(const std::string& text) {
  std::string line = console_escape(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace quell::calendar
