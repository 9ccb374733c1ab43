#pragma once
// The single-file service behind "/stream".
#include <string>

#include "video_server/reply.h"
#include "video_server/stream_query.h"

namespace quell::video_server {

// The answer for the file `query.path` to a GET or HEAD `request`: the whole
// file (200), one byte range (206), 416 for a range it cannot serve, 304 and
// 412 for the conditional headers, 404 when the file is missing, unreadable
// or refused, 500 on any other failure to open it. The body is left open on
// the reply's file for the caller to stream.
Reply stream_file(const StreamQuery& query, const Request& request, const std::string& protected_dir);

}  // namespace quell::video_server
