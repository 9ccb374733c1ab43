// The parts of a "/stream" request the video server reads: the query, the
// Range header against a file size, and the conditional dates.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "video_server/byte_range.h"
#include "video_server/http_date.h"
#include "video_server/stream_query.h"

using namespace quell::video_server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t file_size = 0;
  if (size >= 8) {
    std::memcpy(&file_size, data, 8);
    file_size %= (uint64_t(1) << 40);
    data += 8;
    size -= 8;
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)decode_stream_query(text);
  (void)form_decode(text);
  const RangeRequest range = parse_range(text, file_size);
  if (range.kind == RangeKind::kSingle && (range.first > range.last || range.last >= file_size)) __builtin_trap();
  if (auto when = parse_http_date(text)) (void)format_http_date(*when);
  return 0;
}
