#pragma once
// The query string of a "/stream" request.
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace quell::video_server {

struct StreamQuery {
  // The file to serve, as the page sent it (not yet checked).
  std::string path;
};

// One application/x-www-form-urlencoded name or value: "+" is a space,
// "%XX" a byte, the bytes read as UTF-8 (ill-formed ones become U+FFFD).
std::string form_decode(std::string_view text);

// Reads `query` (the text after "?", possibly empty). Fails with the reason
// when `path` is missing or given more than once; other keys are ignored.
Outcome<StreamQuery> decode_stream_query(std::string_view query);

}  // namespace quell::video_server
