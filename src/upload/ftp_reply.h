#pragma once
// The FTP server's replies as text: one reply assembled from its lines, and
// the port of a passive (PASV/EPSV) reply. Pure functions over text, so the
// readers can be tried against any bytes a server might send.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/outcome.h"

namespace quell::upload {

// One server reply: its code and every line of it, joined by "\n".
struct FtpReply {
  int code = 0;
  std::string text;
};

// The longest reply line and reply this client reads.
inline constexpr size_t kMaxReplyLine = 8192;
inline constexpr size_t kMaxReply = 65536;

// One reply from the lines `next_line` gives (without their line ends): a
// single line "NNN text", or a multi-line reply from "NNN-" to the line that
// starts with the same code and a space (or is the bare code). Fails with
// next_line's error, "the server sent a malformed reply: " followed by
// `mask` of the first line, or "the server sent a reply that is too long".
Outcome<FtpReply> assemble_reply(const std::function<Outcome<std::string>()>& next_line,
                                 const std::function<std::string(std::string)>& mask);

// The port of a 227 ("(h1,h2,h3,h4,p1,p2)"; the address is not used) or,
// when `extended`, a 229 reply ("(|||port|)"); nothing when unreadable.
std::optional<uint16_t> passive_port(const std::string& reply_text, bool extended);

}  // namespace quell::upload
