/*
 * Finds the JPEGs embedded in a RAW file and hands out the smallest as stored. find_raw_candidates
 * gathers declared offsets and lengths from TIFF directories and CR3 boxes without looking at the
 * JPEG data; order_candidates then sorts them and drops those whose bytes fail a check, and
 * read_embedded_jpeg loads the one chosen. Declared values may be wrong, so lengths are bounded
 * when a candidate is made and its place in the file is tested before its bytes are loaded.
 */
#include "sorter/raw_preview.h"

#include <algorithm>
#include <array>
#include <optional>

#include "sorter/exif_reader.h"
#include "sorter/isobmff.h"

namespace quell::sorter {

namespace {

// The first IFDs of the main chain that cameras put previews in.
constexpr std::size_t kPreviewIfds = 4;

// The strips stand in when either JPEG tag is absent, not when a tag is present with an unusable
// value; that IFD then gives nothing.
std::optional<EmbeddedJpeg> candidate_of(const TiffReader& reader, const TiffIfd& ifd) {
  const TiffEntry* offset = ifd.find(tiff_tag::kJpegInterchangeFormat);
  const TiffEntry* length = ifd.find(tiff_tag::kJpegInterchangeFormatLength);
  if (!offset || !length) {
    offset = ifd.find(tiff_tag::kStripOffsets);
    length = ifd.find(tiff_tag::kStripByteCounts);
    if (!offset || !length) return std::nullopt;
  }
  Outcome<std::uint32_t> at = reader.unsigned_value(*offset);
  Outcome<std::uint32_t> size = reader.unsigned_value(*length);
  // The upper limit also bounds the buffer read_embedded_jpeg allocates later.
  if (!at || !size || *size < 1 || *size > kMaxEmbeddedJpegLength) return std::nullopt;
  return EmbeddedJpeg{*at, *size};
}

// Widening before the shift keeps a first byte of 0x80 or more out of an int's sign bit; 00 00 12
// 34 gives 4660.
std::uint32_t be32(const std::array<std::uint8_t, 4>& b) {
  return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// A CR3 preview box: its JPEG follows 16 bytes of fields, one of which
// (at `size_field`) is the JPEG's length.
std::optional<EmbeddedJpeg> box_jpeg(const ByteSource& file, const BoxSpan& box, std::uint64_t size_field) {
  constexpr std::uint64_t kJpegStart = 16;
  // Keeps the subtraction below from wrapping, and the four length bytes at 8 or 12 inside the
  // box.
  if (box.size < kJpegStart) return std::nullopt;
  std::array<std::uint8_t, 4> bytes{};
  if (!file.read_at(box.offset + size_field, bytes)) return std::nullopt;
  const std::uint64_t length = be32(bytes);
  if (length < 1 || length > kMaxEmbeddedJpegLength || length > box.size - kJpegStart) return std::nullopt;
  return EmbeddedJpeg{box.offset + kJpegStart, length};
}

const BoxUuid kCanonMetadataUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                    0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
const BoxUuid kCanonPreviewUuid = {0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88,
                                   0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};

}  // namespace

std::vector<EmbeddedJpeg> main_chain_candidates(const TiffReader& reader, const std::vector<TiffIfd>& chain) {
  std::vector<EmbeddedJpeg> found;
  for (std::size_t i = 0; i < chain.size() && i < kPreviewIfds; ++i)
    if (std::optional<EmbeddedJpeg> c = candidate_of(reader, chain[i])) found.push_back(*c);
  return found;
}

std::vector<EmbeddedJpeg> sub_ifd_candidates(const TiffReader& reader, const std::vector<TiffIfd>& chain) {
  std::vector<EmbeddedJpeg> found;
  for (std::size_t i = 0; i < chain.size() && i < kPreviewIfds; ++i)
    for (const TiffIfd& sub : reader.read_sub_ifds(chain[i], tiff_tag::kSubIfds))
      if (std::optional<EmbeddedJpeg> c = candidate_of(reader, sub)) found.push_back(*c);
  return found;
}

std::vector<EmbeddedJpeg> cr3_preview_candidates(const ByteSource& file) {
  std::vector<EmbeddedJpeg> found;
  if (!is_isobmff(file)) return found;
  const BoxSpan whole = whole_source(file);
  // A missing level ends just this search; PRVW is still looked for. THMB holds its length at byte
  // 8, PRVW at byte 12.
  if (std::optional<BoxSpan> moov = find_box(file, whole, "moov"))
    if (std::optional<BoxSpan> meta = find_box(file, *moov, "uuid", &kCanonMetadataUuid))
      if (std::optional<BoxSpan> thumb = find_box(file, *meta, "THMB"))
        if (std::optional<EmbeddedJpeg> c = box_jpeg(file, *thumb, 8)) found.push_back(*c);
  // The preview box follows 8 bytes of its own at the start of its uuid box.
  if (std::optional<BoxSpan> holder = find_box(file, whole, "uuid", &kCanonPreviewUuid); holder && holder->size > 8)
    if (std::optional<BoxSpan> preview = find_box(file, {holder->offset + 8, holder->size - 8}, "PRVW"))
      if (std::optional<EmbeddedJpeg> c = box_jpeg(file, *preview, 12)) found.push_back(*c);
  return found;
}

bool starts_as_jpeg(const ByteSource& file, const EmbeddedJpeg& c) {
  // Subtracting instead of adding avoids overflow with huge declared values, and the offset test
  // before it keeps the difference from wrapping: at offset 90 of 100 bytes, length 10 passes and
  // 11 does not.
  if (c.length < 2 || c.offset > file.size() || c.length > file.size() - c.offset) return false;
  std::array<std::uint8_t, 2> head{};
  return file.read_at(c.offset, head) && head[0] == 0xFF && head[1] == 0xD8;
}

bool is_displayable_jpeg(const ByteSource& file, const EmbeddedJpeg& c) {
  if (!starts_as_jpeg(file, c)) return false;
  const std::uint64_t end = c.offset + c.length;
  // pos stays at or below end whenever the loop condition runs, so end - pos cannot wrap: the
  // short steps need four bytes left, and a segment's step is checked after it is taken.
  std::uint64_t pos = c.offset + 2;
  // Previews carry a handful of segments before their frame header.
  for (int n = 0; n < 1024 && end - pos >= 4; ++n) {
    std::array<std::uint8_t, 4> head{};
    if (!file.read_at(pos, head) || head[0] != 0xFF) return false;
    const std::uint8_t marker = head[1];
    if (marker == 0xFF) {  // fill byte
      pos += 1;
      continue;
    }
    // C4, C8 and CC lie in the range without being frame headers. The first real one decides, so
    // C3 gives false at once.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return marker <= 0xC2;
    // These markers carry no length field.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;  // no frame before the scan
    // The length counts its own two bytes but not the marker, so FF E1 00 06 advances by 8.
    const std::uint64_t length = (std::uint64_t(head[2]) << 8) | head[3];
    if (length < 2) return false;
    pos += 2 + length;
    if (pos > end) return false;
  }
  return false;
}

// Neither a failed TIFF open nor a broken chain is an error; the lists just stay empty, and the
// CR3 search runs in either case.
RawCandidates find_raw_candidates(const ByteSource& file) {
  RawCandidates found;
  if (Outcome<TiffReader> reader = TiffReader::open(file)) {
    if (Outcome<std::vector<TiffIfd>> chain = reader->read_chain()) {
      found.main = main_chain_candidates(*reader, *chain);
      found.fallback = sub_ifd_candidates(*reader, *chain);
    }
  }
  std::vector<EmbeddedJpeg> boxes = cr3_preview_candidates(file);
  found.fallback.insert(found.fallback.end(), boxes.begin(), boxes.end());
  return found;
}

std::vector<EmbeddedJpeg> order_candidates(std::vector<EmbeddedJpeg> candidates, bool largest_first,
                                           bool (*check)(const ByteSource&, const EmbeddedJpeg&),
                                           const ByteSource& file) {
  std::stable_sort(candidates.begin(), candidates.end(), [largest_first](const EmbeddedJpeg& a, const EmbeddedJpeg& b) {
    return largest_first ? a.length > b.length : a.length < b.length;
  });
  std::erase_if(candidates, [&](const EmbeddedJpeg& c) { return !check(file, c); });
  return candidates;
}

Outcome<std::vector<std::uint8_t>> read_embedded_jpeg(const ByteSource& file, const EmbeddedJpeg& c) {
  std::vector<std::uint8_t> bytes(c.length);
  if (Status s = file.read_at(c.offset, bytes); !s) return fail(s.error());
  return bytes;
}

Outcome<std::vector<std::uint8_t>> extract_embedded_jpeg(const std::string& path) {
  Outcome<std::unique_ptr<FileSource>> file = FileSource::open(path);
  if (!file) return fail(file.error());
  // Directories and start markers through one 8 KiB window; the chosen JPEG
  // straight from the file.
  BufferedSource structure(**file);
  RawCandidates candidates = find_raw_candidates(structure);
  // A read can still fail after the checks; the next candidate then gets its turn, and the
  // fallback list follows when the whole main list fails.
  auto first_readable = [&](const std::vector<EmbeddedJpeg>& list) -> std::optional<std::vector<std::uint8_t>> {
    for (const EmbeddedJpeg& c : list)
      if (Outcome<std::vector<std::uint8_t>> bytes = read_embedded_jpeg(**file, c)) return std::move(*bytes);
    return std::nullopt;
  };
  if (auto bytes = first_readable(order_candidates(candidates.main, false, starts_as_jpeg, structure)))
    return std::move(*bytes);
  // SubIFDs may hold sensor data that also starts FF D8, hence the stricter check here.
  if (auto bytes = first_readable(order_candidates(candidates.fallback, false, is_displayable_jpeg, structure)))
    return std::move(*bytes);
  // Success without bytes means the file opened but had no usable JPEG.
  return std::vector<std::uint8_t>{};
}

}  // namespace quell::sorter
