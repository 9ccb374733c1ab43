#include "sorter/exif_reader.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/unicode_text.h"
#include "common/utf8.h"
#include "sorter/isobmff.h"

namespace quell::sorter {
namespace {

// Markers before the first scan are few; a crafted file of empty segments
// must not cost a read of the whole file.
constexpr int kMaxJpegSegments = 256;

// The two boxes of a CR3 file's metadata uuid box that hold IFD0 and the
// Exif IFD, each as a TIFF structure of its own.
constexpr BoxUuid kCr3MetadataUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                      0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

// The TIFF block of a JPEG: the first APP1 segment with the "Exif\0\0" header.
std::optional<BoxSpan> jpeg_exif_block(const ByteSource& source) {
  uint64_t pos = 2;
  for (int n = 0; n < kMaxJpegSegments; ++n) {
    std::array<uint8_t, 4> head{};
    if (!source.read_at(pos, head) || head[0] != 0xFF) return std::nullopt;
    uint8_t marker = head[1];
    if (marker == 0xFF) {  // fill byte
      pos += 1;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image, start of scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    uint64_t length = (uint64_t(head[2]) << 8) | head[3];
    if (length < 2) return std::nullopt;
    if (marker == 0xE1 && length >= 8) {
      std::array<uint8_t, 6> id{};
      if (source.read_at(pos + 4, id) && std::memcmp(id.data(), "Exif\0\0", 6) == 0)
        return BoxSpan{pos + 10, length - 8};
    }
    pos += 2 + length;
  }
  return std::nullopt;
}

bool is_tiff(const ByteSource& source) {
  std::array<uint8_t, 4> head{};
  if (source.size() < 8 || !source.read_at(0, head)) return false;
  return (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
         (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42);
}

bool is_jpeg(const ByteSource& source) {
  std::array<uint8_t, 2> head{};
  return source.size() >= 4 && source.read_at(0, head) && head[0] == 0xFF && head[1] == 0xD8;
}

// One IFD with the reader of the TIFF block it lies in.
struct BlockIfd {
  TiffReader reader;
  TiffIfd ifd;
};

std::optional<BlockIfd> first_ifd_of(const ByteSource& block) {
  auto reader = TiffReader::open(block);
  if (!reader) return std::nullopt;
  auto ifd = reader->read_ifd(reader->first_ifd_offset());
  if (!ifd) return std::nullopt;
  return BlockIfd{*reader, std::move(*ifd)};
}

// The primary image's fields: the Exif IFD is searched before IFD0.
struct PrimaryFields {
  std::optional<BlockIfd> ifd0, exif;

  const TiffEntry* find(uint16_t tag, const TiffReader** owner) const {
    for (const std::optional<BlockIfd>* part : {&exif, &ifd0}) {
      if (!*part) continue;
      if (const TiffEntry* e = (*part)->ifd.find(tag)) {
        *owner = &(*part)->reader;
        return e;
      }
    }
    return nullptr;
  }
};

// IFD0 of a TIFF block and the Exif IFD it points at (0x8769); IFD1, the
// thumbnail's, is never read.
PrimaryFields tiff_primary(const ByteSource& block) {
  PrimaryFields fields;
  fields.ifd0 = first_ifd_of(block);
  if (fields.ifd0) {
    auto subs = fields.ifd0->reader.read_sub_ifds(fields.ifd0->ifd, tiff_tag::kExifIfd);
    if (!subs.empty()) fields.exif = BlockIfd{fields.ifd0->reader, std::move(subs.front())};
  }
  return fields;
}

ExposureInfo exposure_from(const PrimaryFields& fields) {
  ExposureInfo info;
  const TiffReader* owner = nullptr;
  if (const TiffEntry* e = fields.find(tiff_tag::kExposureTime, &owner)) {
    if (e->type == tiff_type::kRational && e->count >= 1) {
      auto values = owner->rationals(*e);
      if (values && !values->empty() && values->front().denominator != 0)
        info.exposure_time = double(values->front().numerator) / double(values->front().denominator);
    }
  }
  if (const TiffEntry* e = fields.find(tiff_tag::kDateTimeOriginal, &owner)) {
    if (e->type == tiff_type::kAscii && e->count >= 1) {
      if (auto text = owner->ascii(*e)) info.capture_seconds = capture_seconds_of(utf8_lossy(*text));
    }
  }
  return info;
}

// An unsigned decimal with an optional leading "+"; 0 when it is not one
// or does not fit 64 bits.
uint64_t number_or_zero(std::string_view piece) {
  if (!piece.empty() && piece[0] == '+') piece.remove_prefix(1);
  if (piece.empty()) return 0;
  uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
    uint64_t digit = uint64_t(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

Status BufferedSource::read_at(uint64_t offset, std::span<uint8_t> out) const {
  if (offset >= window_offset_ && out.size() <= window_size_ && offset - window_offset_ <= window_size_ - out.size()) {
    if (!out.empty()) std::memcpy(out.data(), window_.data() + (offset - window_offset_), out.size());
    return {};
  }
  if (out.size() > kWindow) return inner_.read_at(offset, out);
  uint64_t size = inner_.size();
  if (offset > size || out.size() > size - offset) return inner_.read_at(offset, out);  // its error text
  size_t fill = size_t(std::min<uint64_t>(kWindow, size - offset));
  window_size_ = 0;
  if (Status s = inner_.read_at(offset, std::span(window_.data(), fill)); !s) return s;
  window_offset_ = offset;
  window_size_ = fill;
  if (!out.empty()) std::memcpy(out.data(), window_.data(), out.size());
  return {};
}

uint64_t capture_seconds_of(std::string_view date_time) {
  std::string_view text = trim_unicode_space(date_time);
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ':' || text[i] == ' ') {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (pieces.size() < 6) return 0;
  return number_or_zero(pieces[3]) * 3600 + number_or_zero(pieces[4]) * 60 + number_or_zero(pieces[5]);
}

ExposureInfo read_exposure_info(const ByteSource& raw) {
  BufferedSource source(raw);
  if (is_jpeg(source)) {
    auto block = jpeg_exif_block(source);
    if (!block) return {};
    SourceWindow tiff(source, block->offset, block->size);
    return exposure_from(tiff_primary(tiff));
  }
  if (is_tiff(source)) return exposure_from(tiff_primary(source));
  if (is_isobmff(source)) {
    auto moov = find_box(source, whole_source(source), "moov");
    if (!moov) return {};
    auto meta = find_box(source, *moov, "uuid", &kCr3MetadataUuid);
    if (!meta) return {};
    PrimaryFields fields;
    std::optional<SourceWindow> ifd0_block, exif_block;
    if (auto cmt1 = find_box(source, *meta, "CMT1"))
      fields.ifd0 = first_ifd_of(ifd0_block.emplace(source, cmt1->offset, cmt1->size));
    if (auto cmt2 = find_box(source, *meta, "CMT2"))
      fields.exif = first_ifd_of(exif_block.emplace(source, cmt2->offset, cmt2->size));
    return exposure_from(fields);
  }
  return {};
}

ExposureInfo read_exposure_info(const std::string& path) {
  auto file = FileSource::open(path);
  if (!file) return {};
  return read_exposure_info(**file);
}

}  // namespace quell::sorter
