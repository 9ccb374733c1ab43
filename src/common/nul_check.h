#pragma once
#include <string_view>

namespace quell {

inline constexpr std::string_view kNulInPathText = "path contains a NUL byte";

// True when `path` holds a NUL byte and must not reach a system call.
inline bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

}  // namespace quell
