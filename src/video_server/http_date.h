#pragma once
// HTTP dates (Last-Modified, If-Modified-Since, If-Unmodified-Since, If-Range).
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace quell::video_server {

// "Sun, 06 Nov 1994 08:49:37 GMT" for UNIX seconds `when`.
std::string format_http_date(std::time_t when);

// Reads the preferred form above and the two obsolete ones (RFC 850 and
// asctime); nothing for any other text.
std::optional<std::time_t> parse_http_date(std::string_view text);

}  // namespace quell::video_server
