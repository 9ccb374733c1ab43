#pragma once
// The box structure of ISO base media files (the CR3 RAW container): a box
// is a 32-bit big-endian size, a four-letter type, an optional 64-bit size
// and, for "uuid" boxes, a 16-byte extended type.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sorter/tiff_structure.h"

namespace quell::sorter {

// Where a box's content lies in its source.
struct BoxSpan {
  uint64_t offset = 0;  // first byte after the header (and the uuid extended type)
  uint64_t size = 0;
};

using BoxUuid = std::array<uint8_t, 16>;

// True when the source starts with an "ftyp" box.
bool is_isobmff(const ByteSource& source);

// The first child box of type `type` inside [within.offset, within.offset +
// within.size); for "uuid" boxes only the one whose extended type is `uuid`.
// Stops at a malformed box or after a bounded number of boxes.
std::optional<BoxSpan> find_box(const ByteSource& source, const BoxSpan& within, std::string_view type,
                                const BoxUuid* uuid = nullptr);

// The whole source as a span, for searching its top-level boxes.
BoxSpan whole_source(const ByteSource& source);

}  // namespace quell::sorter
