#pragma once
// The Range header of a file request, read against the file's size.
#include <cstdint>
#include <string_view>

namespace quell::video_server {

enum class RangeKind {
  kWhole,          // no byte range asked for (absent, or another unit): the whole file
  kSingle,         // one satisfiable range
  kMultiple,       // more than one range: not served
  kUnsatisfiable,  // a byte range outside the file, or one that does not parse
};

struct RangeRequest {
  RangeKind kind = RangeKind::kWhole;
  // Inclusive bounds inside the file, for kSingle.
  uint64_t first = 0;
  uint64_t last = 0;
};

// Reads `header` ("bytes=0-99", "bytes=500-", "bytes=-500", ...) for a file
// of `size` bytes; an empty header is kWhole.
RangeRequest parse_range(std::string_view header, uint64_t size);

}  // namespace quell::video_server
