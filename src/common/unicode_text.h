#pragma once
// Unicode-aware text rules the calendar tags, the slot markers, the safety
// tier's city match and the sign-in line splitting rely on.
#include <string>
#include <string_view>
#include <vector>

namespace quell {

// Full Unicode upper-casing of UTF-8 text ("ß" becomes "SS", "ﬂ" becomes
// "FL"); ill-formed sequences are replaced by U+FFFD first.
std::string unicode_upper(std::string_view text);

// True for the code points of the Unicode White_Space property.
bool is_unicode_space(char32_t cp);

// `text` (UTF-8) without leading and trailing Unicode white space.
std::string_view trim_unicode_space(std::string_view text);

// The pieces of `text` (UTF-8) between runs of Unicode white space; no
// empty pieces.
std::vector<std::string_view> split_unicode_space(std::string_view text);

}  // namespace quell
