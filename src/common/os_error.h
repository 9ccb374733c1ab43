#pragma once
#include <string>
#include <system_error>

namespace quell {

// The system's description of errno value `err`, then " (os error N)".
std::string os_error_text(int err);

// The same for a std::error_code of the system category; other categories
// give their message alone.
std::string os_error_text(const std::error_code& ec);

}  // namespace quell
