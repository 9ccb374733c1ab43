// The listing parsers and the passive-reply readers over any server text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "upload/ftp_connection.h"
#include "upload/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quell::upload;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto lines = split_list_text(text);
  for (const auto& entry : parse_list_lines(lines, 1700000000000ull)) (void)file_entry_json(entry);
  std::string reply(text);
  (void)passive_port(reply, false);
  (void)passive_port(reply, true);
  return 0;
}
