#pragma once
// Console lines carry values from the page and from peers (host names,
// folder names, search words, server replies): a line feed in one must not
// forge or split a line of the log.
#include <string>
#include <string_view>

namespace quell {

// `text` with every control character written as an escape ("\n", "\r",
// "\t", "\x1b", "\x7f"); everything else, UTF-8 included, is kept.
std::string console_escape(std::string_view text);

}  // namespace quell
