#include "video_server/stream_query.h"

#include <optional>

#include "common/utf8.h"

namespace quell::video_server {

namespace {

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::string form_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '+') {
      bytes += ' ';
    } else if (ch == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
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
