/*
 * Finds boxes by walking the siblings inside a span from header to header, reading only the
 * headers and never the content. A returned span can be passed back in as the parent for the next
 * search, so nested boxes are reached one level at a time, starting from the whole source.
 */
#include "sorter/isobmff.h"

#include <cstring>

namespace quell::sorter {
namespace {

// A crafted file of tiny boxes must not cost thousands of reads.
constexpr int kMaxBoxesPerLevel = 512;

uint64_t be(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

BoxSpan whole_source(const ByteSource& source) { return {0, source.size()}; }

bool is_isobmff(const ByteSource& source) {
  std::array<uint8_t, 8> head{};
  if (source.size() < head.size() || !source.read_at(0, head)) return false;
  return std::memcmp(head.data() + 4, "ftyp", 4) == 0;
}

std::optional<BoxSpan> find_box(const ByteSource& source, const BoxSpan& within, std::string_view type,
                                const BoxUuid* uuid) {
  uint64_t pos = within.offset;
  const uint64_t end = within.offset + within.size;
  // The size check below keeps pos from passing end, so this subtraction cannot wrap. A tail under
  // 8 bytes ends the walk.
  for (int n = 0; n < kMaxBoxesPerLevel && end - pos >= 8; ++n) {
    std::array<uint8_t, 16> head{};
    if (!source.read_at(pos, std::span(head.data(), 8))) return std::nullopt;
    uint64_t size = be(head.data(), 4);
    uint64_t header = 8;
    if (size == 1) {
      if (end - pos < 16 || !source.read_at(pos + 8, std::span(head.data() + 8, 8))) return std::nullopt;
      size = be(head.data() + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = end - pos;  // the last box runs to the end of its parent
    }
    // Comparing with the space left avoids overflow in pos + size, and a size of at least the
    // header guarantees progress.
    if (size < header || size > end - pos) return std::nullopt;
    bool match = std::string_view(reinterpret_cast<const char*>(head.data() + 4), 4) == type;
    if (match && type == "uuid") {
      BoxUuid id{};
      if (size - header < id.size() || !source.read_at(pos + header, id)) return std::nullopt;
      header += id.size();
      match = uuid && id == *uuid;
    }
    if (match) return BoxSpan{pos + header, size - header};
    pos += size;
  }
  return std::nullopt;
}

}  // namespace quell::sorter
