#include "video_server/stream_query.h"

#include <optional>

#include "common/hex_digit.h"
#include "common/utf8.h"

namespace quell::video_server {

std::string form_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '+') {
      bytes += ' ';
    } else if (ch == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 && hex_digit_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      // A "%" without two hex digits stands for itself.
      bytes += ch;
    }
  }
  return utf8_lossy(bytes);
}

Outcome<StreamQuery> decode_stream_query(std::string_view query) {
  std::optional<std::string> path;
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    std::string_view pair = query.substr(start, amp - start);
    start = amp + 1;
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string name = form_decode(pair.substr(0, eq));
    if (name != "path") continue;
    if (path) return Error{"duplicate field `path`"};
    path = eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
  }
  if (!path) return Error{"missing field `path`"};
  return StreamQuery{std::move(*path)};
}

}  // namespace quell::video_server
