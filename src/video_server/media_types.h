#pragma once
// The Content-Type of a served file, chosen by its extension.
#include <string_view>

namespace quell::video_server {

// The media type for `path`'s extension (any case); "application/octet-stream"
// for an extension without an entry, or none. Types a browser would run as a
// page (HTML, SVG, XML, scripts) have no entry, so they are never rendered
// under the server's origin.
std::string_view media_type_for(std::string_view path);

}  // namespace quell::video_server
