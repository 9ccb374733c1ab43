/*
 * Splits the query on "&", compares each decoded name with "path" and keeps the one decoded value,
 * or gives the reason when there is none or a second one.
 */
#include "video_server/stream_query.h"

#include <optional>

#include "common/percent_decoding.h"
#include "common/utf8.h"

namespace quell::video_server {

std::string form_decode(std::string_view text) {
  return utf8_lossy(percent_decode(text, PlusSign::space));
}

Outcome<StreamQuery> decode_stream_query(std::string_view query) {
  std::optional<std::string> path;
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    std::string_view pair = query.substr(start, amp - start);
    // With no "&" left, amp is the size, so start becomes size + 1 and the loop ends.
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
