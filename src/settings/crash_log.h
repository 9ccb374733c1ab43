#pragma once
#include <cstdint>
#include <string>

#include "shell/paths.h"

namespace quell::settings {

// One crash record as it is appended to "frontend_crashes.log".
std::string crash_record(uint64_t unix_seconds, const std::string& message, const std::string& stack);

// Appends the record to "frontend_crashes.log" in the configuration folder
// (created 0700 when missing). Failures are silent: the page's crash report
// must never fail.
void log_frontend_error(const shell::PathService& paths, const std::string& message, const std::string& stack);

}  // namespace quell::settings
