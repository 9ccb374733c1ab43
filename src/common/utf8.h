#pragma once
#include <string>
#include <string_view>

namespace quell {

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// `bytes` with every ill-formed sequence replaced by U+FFFD, one per
// maximal invalid subpart (the usual lossy decoding).
std::string utf8_lossy(std::string_view bytes);

}  // namespace quell
