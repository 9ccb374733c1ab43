#pragma once
// Photo files with EXIF data for the reader tests and the scan benchmark:
// a TIFF block (either byte order) with IFD0, an Exif IFD and an optional
// IFD1, wrapped as JPEG APP1, as a bare TIFF-structured RAW or in the
// metadata boxes of a CR3. Built on the TIFF writer of raw_fixture.h.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/media/raw_fixture.h"

namespace quell::testing {

using TiffField = TiffWriter::Field;

class TiffBlock {
 public:
  explicit TiffBlock(bool big_endian) : big_(big_endian), encode_(big_endian) {}

  TiffField rational(uint16_t tag, uint32_t num, uint32_t den, uint16_t type = 5) const {
    TiffField f{tag, type, 1, {}};
    encode_.put32(f.value, num);
    encode_.put32(f.value, den);
    return f;
  }
  TiffField ascii(uint16_t tag, const std::string& text, uint16_t type = 2) const {
    TiffField f{tag, type, uint32_t(text.size() + 1), Bytes(text.begin(), text.end())};
    f.value.push_back(0);
    return f;
  }
  TiffField short_value(uint16_t tag, uint16_t v) const { return encode_.shorts(tag, {v}); }
  // ExposureTime 0x829A as RATIONAL and DateTimeOriginal 0x9003 as ASCII.
  TiffField exposure(uint32_t num, uint32_t den) const { return rational(0x829A, num, den); }
  TiffField taken(const std::string& date_time) const { return ascii(0x9003, date_time); }

  std::vector<TiffField> ifd0, exif, ifd1;
  // Bytes of padding before the IFDs (to place them far into the file).
  uint32_t exif_padding = 0;
  // Write the Exif IFD as the block's first IFD (the CR3 CMT2 form).
  bool exif_first = false;

  Bytes build() const {
    TiffWriter w(big_);
    if (exif_padding) w.blob(Bytes(exif_padding, 0));
    if (exif_first) {
      w.chain({w.ifd(exif)});
      return w.bytes();
    }
    std::vector<TiffField> first = ifd0;
    if (!exif.empty()) first.push_back(w.pointing(0x8769, 4, 1, w.ifd(exif)));
    std::vector<uint32_t> chain = {w.ifd(first)};
    if (!ifd1.empty()) chain.push_back(w.ifd(ifd1));
    w.chain(chain);
    return w.bytes();
  }

 private:
  bool big_;
  TiffWriter encode_;  // for its byte-order helpers
};

// A JPEG: SOI, a JFIF APP0, the APP1 Exif segment, a scan and EOI.
inline Bytes jpeg_with(const Bytes& tiff) {
  Bytes out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  size_t length = tiff.size() + 8;
  out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0});
  out.insert(out.end(), tiff.begin(), tiff.end());
  out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9});
  return out;
}

// A CR3: ftyp, then moov holding the metadata uuid box with CMT1 (IFD0) and
// CMT2 (the Exif IFD as a TIFF block of its own).
inline Bytes cr3_with(const Bytes& cmt1, const Bytes& cmt2) {
  Bytes ftyp = {'c', 'r', 'x', ' ', 0, 0, 0, 1, 'c', 'r', 'x', ' ', 'i', 's', 'o', 'm'};
  Bytes meta = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0, 0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
  for (const Bytes& box : {iso_box_of("CMT1", cmt1), iso_box_of("CMT2", cmt2)})
    meta.insert(meta.end(), box.begin(), box.end());
  Bytes moov = iso_box_of("mvhd", Bytes(100, 0));
  Bytes uuid = iso_box_of("uuid", meta);
  moov.insert(moov.end(), uuid.begin(), uuid.end());
  Bytes out = iso_box_of("ftyp", ftyp);
  Bytes box = iso_box_of("moov", moov);
  out.insert(out.end(), box.begin(), box.end());
  return out;
}

}  // namespace quell::testing
