#pragma once
// TIFF-structured RAW files assembled piece by piece for the preview tests
// and benchmark: blobs (embedded JPEGs, sensor data) and IFDs are appended
// in the order they are added, so every offset is known as soon as the
// piece is written; the main chain and sub-IFD pointers are linked after.
// Also a CR3 with its two preview boxes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quell::testing {

using Bytes = std::vector<uint8_t>;

class TiffWriter {
 public:
  struct Field {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    Bytes value;  // in the file's byte order
    uint32_t out_of_line_at = 0;  // set by pointing(): the value field is an offset given as is
  };

  explicit TiffWriter(bool big_endian = false) : big_(big_endian) {
    out_ = {uint8_t(big_ ? 'M' : 'I'), uint8_t(big_ ? 'M' : 'I')};
    put16(out_, 42);
    put32(out_, 0);  // IFD0, set by chain()
  }

  void put16(Bytes& b, uint16_t v) const {
    if (big_) b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void put32(Bytes& b, uint32_t v) const {
    if (big_) b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }

  Field longs(uint16_t tag, const std::vector<uint32_t>& values, uint16_t type = 4) const {
    Field f{tag, type, uint32_t(values.size()), {}};
    for (uint32_t v : values) put32(f.value, v);
    return f;
  }
  Field shorts(uint16_t tag, const std::vector<uint16_t>& values, uint16_t type = 3) const {
    Field f{tag, type, uint32_t(values.size()), {}};
    for (uint16_t v : values) put16(f.value, v);
    return f;
  }
  // A field of `type` holding `value` (its count follows from the type's size).
  Field bytes(uint16_t tag, uint16_t type, const Bytes& value) const {
    const uint32_t unit = (type == 3 || type == 8) ? 2 : (type == 4 || type == 9 || type == 11 || type == 13) ? 4
                          : (type == 5 || type == 10 || type == 12)                           ? 8
                                                                                               : 1;
    return Field{tag, type, uint32_t(value.size() / unit), value};
  }
  // A field whose value field holds `raw` as is (an offset anywhere).
  Field pointing(uint16_t tag, uint16_t type, uint32_t count, uint32_t offset) const {
    Field f{tag, type, count, {}};
    put32(f.value, offset);
    f.out_of_line_at = offset;
    return f;
  }

  // JPEGInterchangeFormat and its length.
  std::vector<Field> jpeg_pointer(uint32_t offset, uint32_t length) const {
    return {longs(0x0201, {offset}), longs(0x0202, {length})};
  }
  // One strip: StripOffsets and StripByteCounts.
  std::vector<Field> strip(uint32_t offset, uint32_t length) const {
    return {longs(0x0111, {offset}), longs(0x0117, {length})};
  }

  // Appends bytes (at an even offset) and answers where they start.
  uint32_t blob(const Bytes& data) {
    align();
    uint32_t at = uint32_t(out_.size());
    out_.insert(out_.end(), data.begin(), data.end());
    return at;
  }

  // Appends an IFD with its out-of-line values after it; its next-IFD
  // offset is 0 until chain() or link() sets it.
  uint32_t ifd(const std::vector<Field>& fields) {
    align();
    const uint32_t at = uint32_t(out_.size());
    const size_t data = at + 2 + fields.size() * 12 + 4;
    Bytes values;
    put16(out_, uint16_t(fields.size()));
    for (const Field& f : fields) {
      put16(out_, f.tag);
      put16(out_, f.type);
      put32(out_, f.count);
      if (f.value.size() <= 4 || f.out_of_line_at) {
        Bytes inline_value = f.value;
        inline_value.resize(4, 0);
        out_.insert(out_.end(), inline_value.begin(), inline_value.end());
      } else {
        put32(out_, uint32_t(data + values.size()));
        values.insert(values.end(), f.value.begin(), f.value.end());
        if (values.size() % 2) values.push_back(0);
      }
    }
    next_at_[at] = out_.size();
    put32(out_, 0);
    out_.insert(out_.end(), values.begin(), values.end());
    return at;
  }

  // The header points at ifds[0], each IFD at the next.
  void chain(const std::vector<uint32_t>& ifds) {
    if (ifds.empty()) return;
    patch32(4, ifds[0]);
    for (size_t i = 0; i + 1 < ifds.size(); ++i) link(ifds[i], ifds[i + 1]);
  }
  void link(uint32_t ifd, uint32_t next) { patch32(next_at_.at(ifd), next); }

  const Bytes& bytes() const { return out_; }

 private:
  void align() {
    if (out_.size() % 2) out_.push_back(0);
  }
  void patch32(size_t at, uint32_t v) {
    Bytes tmp;
    put32(tmp, v);
    for (int i = 0; i < 4; ++i) out_[at + i] = tmp[i];
  }

  bool big_;
  Bytes out_;
  std::map<uint32_t, size_t> next_at_;
};

inline Bytes iso_box_of(const std::string& type, const Bytes& content) {
  const uint32_t size = uint32_t(content.size() + 8);
  Bytes out(8 + content.size());
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(size >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(type.at(i));
  std::copy(content.begin(), content.end(), out.begin() + 8);
  return out;
}

inline void append_be32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A CR3: ftyp; moov holding the metadata uuid box with a THMB box; the
// preview uuid box with a PRVW box; an mdat standing in for the sensor data.
inline Bytes cr3_with_previews(const Bytes& thumbnail, const Bytes& preview) {
  Bytes ftyp = {'c', 'r', 'x', ' ', 0, 0, 0, 1, 'c', 'r', 'x', ' ', 'i', 's', 'o', 'm'};
  // THMB: version and flags, width, height, JPEG length, two fields, JPEG.
  Bytes thmb = {0, 0, 0, 0, 0, 160, 0, 120};
  append_be32(thmb, uint32_t(thumbnail.size()));
  thmb.insert(thmb.end(), {0, 1, 0, 0});
  thmb.insert(thmb.end(), thumbnail.begin(), thumbnail.end());
  Bytes meta = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0, 0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
  Bytes cmt1 = iso_box_of("CMT1", Bytes(16, 0));
  meta.insert(meta.end(), cmt1.begin(), cmt1.end());
  Bytes thmb_box = iso_box_of("THMB", thmb);
  meta.insert(meta.end(), thmb_box.begin(), thmb_box.end());
  Bytes moov = iso_box_of("mvhd", Bytes(100, 0));
  Bytes uuid = iso_box_of("uuid", meta);
  moov.insert(moov.end(), uuid.begin(), uuid.end());

  // PRVW: a field, a field, width, height, a field, JPEG length, JPEG.
  Bytes prvw = {0, 0, 0, 0, 0, 1, 0x06, 0x54, 0x04, 0x38, 0, 1};
  append_be32(prvw, uint32_t(preview.size()));
  prvw.insert(prvw.end(), preview.begin(), preview.end());
  Bytes holder = {0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88, 0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};
  holder.insert(holder.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  Bytes prvw_box = iso_box_of("PRVW", prvw);
  holder.insert(holder.end(), prvw_box.begin(), prvw_box.end());

  Bytes out = iso_box_of("ftyp", ftyp);
  for (const Bytes& box : {iso_box_of("moov", moov), iso_box_of("uuid", holder), iso_box_of("mdat", Bytes(64, 0x55))})
    out.insert(out.end(), box.begin(), box.end());
  return out;
}

}  // namespace quell::testing
