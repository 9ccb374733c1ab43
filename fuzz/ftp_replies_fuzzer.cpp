// Any text an FTP server might send: assembled into replies line by line as
// the control connection reads them, read as a passive reply, and parsed as
// a LIST answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "upload/ftp_reply.h"
#include "upload/list_parsing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quell::upload;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Lines as the control connection splits them: at line feeds, one CR
  // removed, none longer than the reader accepts.
  size_t at = 0;
  auto next_line = [&]() -> quell::Outcome<std::string> {
    if (at >= text.size()) return quell::fail("the server closed the connection");
    size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) lf = text.size();
    std::string line(text.substr(at, lf - at));
    at = lf + 1;
    if (line.size() > kMaxReplyLine) return quell::fail("the server sent a reply line that is too long");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  };
  while (at < text.size()) {
    auto reply = assemble_reply(next_line, [](std::string s) { return s; });
    if (!reply) break;
    if (reply->code < 0 || reply->code > 999 || reply->text.size() > kMaxReply + kMaxReplyLine) __builtin_trap();
    (void)passive_port(reply->text, false);
    (void)passive_port(reply->text, true);
  }

  const std::string whole(text);
  (void)passive_port(whole, false);
  (void)passive_port(whole, true);
  for (const auto& entry : parse_list_lines(split_list_text(text), 1700000000000ull)) (void)file_entry_json(entry);
  return 0;
}
