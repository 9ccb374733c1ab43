/*
 * Decodes TIFF structures from byte sources that refuse ranges outside their own size. The bytes
 * come from a file, a memory buffer or a window over another source, and all three share one range
 * test. TiffReader::open settles the byte order on which later integer decoding depends; read_ifd
 * then turns an entry table into TiffEntry records without fetching out-of-line data. Values are
 * fetched on demand, once a typed read has checked the entry's type. Failures come back as Outcome
 * or Status errors, though read_chain and read_sub_ifds drop some of them to keep what was
 * readable.
 */
#include "sorter/tiff_structure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "common/os_error.h"

namespace quell::sorter {

namespace {

constexpr const char* kOutOfRange = "Read past the end of the file";

// Compares by subtraction because offset + length can wrap. With size 10, offset 2^64-2 and length
// 3, the sum would wrap to 1 and pass, whereas here offset <= size already fails. That first test
// also keeps size - offset from underflowing, so the order matters. An empty range at offset ==
// size counts as inside.
bool range_inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

Outcome<std::unique_ptr<FileSource>> FileSource::open(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO with no writer returns at once; the
  // type check below then refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(os_error_text(errno));
  struct stat st {};
  // Examines the descriptor, not the path, so type and size belong to the file actually opened
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so the cause is saved before it.
    int err = errno;
    ::close(fd);
    return fail(os_error_text(err));
  }
  // Opening a folder read-only succeeds, so its error has to be produced here.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(os_error_text(EISDIR));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("Not a regular file");
  }
  // The size is taken once, so bytes appended later stay out of reach. The constructor is private,
  // which rules out make_unique.
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<std::uint64_t>(st.st_size)));
}

FileSource::~FileSource() { ::close(fd_); }

Status FileSource::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!range_inside(offset, out.size(), size_)) return fail(kOutOfRange);
  std::size_t done = 0;
  // pread may deliver fewer bytes than asked, so the loop goes on from `done` until `out` is full.
  // It leaves the descriptor's file position alone, so reads do not depend on one another. After
  // an error `out` may be partly filled.
  while (done < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (n < 0) {
      // A signal interrupted the call before it read anything; the same range is tried again.
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // The file shrank under us.
    if (n == 0) return fail(kOutOfRange);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Status MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!range_inside(offset, out.size(), bytes_.size())) return fail(kOutOfRange);
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return {};
}

SourceWindow::SourceWindow(const ByteSource& inner, std::uint64_t base, std::uint64_t length)
    : inner_(inner), base_(base), length_(0) {
  std::uint64_t inner_size = inner.size();
  // A base beyond the end leaves length_ at 0, and the test keeps the subtraction from wrapping.
  // Base 4 and length 100 over 10 bytes give a window of 6.
  if (base <= inner_size) length_ = std::min(length, inner_size - base);
}

Status SourceWindow::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!range_inside(offset, out.size(), length_)) return fail(kOutOfRange);
  // The sum cannot wrap: offset is at most length_, which was clipped to what inner holds after
  // base_.
  return inner_.read_at(base_ + offset, out);
}

std::size_t tiff_type_size(std::uint16_t type) {
  switch (type) {
    case tiff_type::kByte:
    case tiff_type::kAscii:
    case tiff_type::kSByte:
    case tiff_type::kUndefined:
      return 1;
    case tiff_type::kShort:
    case tiff_type::kSShort:
      return 2;
    case tiff_type::kLong:
    case tiff_type::kSLong:
    case tiff_type::kFloat:
    case tiff_type::kIfd:
      return 4;
    case tiff_type::kRational:
    case tiff_type::kSRational:
    case tiff_type::kDouble:
      return 8;
    // A size of 0 gives the entry a data_size of 0, and stored_bytes takes it as the sign to
    // refuse the read.
    default:
      return 0;
  }
}

// The pointer leads into `entries`, so it is valid only while this TiffIfd lives and the vector is
// unchanged.
const TiffEntry* TiffIfd::find(std::uint16_t tag) const {
  for (const TiffEntry& e : entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

std::uint16_t TiffReader::u16(const std::uint8_t* p) const {
  if (order_ == ByteOrder::kLittle) return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t TiffReader::u32(const std::uint8_t* p) const {
  // Each byte is widened before shifting: as a plain int, a top byte of 0x80 or more shifted by 24
  // would not fit.
  if (order_ == ByteOrder::kLittle)
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
         (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

Outcome<TiffReader> TiffReader::open(const ByteSource& source) {
  std::array<std::uint8_t, 8> header{};
  if (source.size() < header.size()) return fail("Not a TIFF structure: file too short");
  if (Status s = source.read_at(0, header); !s) return fail(s.error());
  ByteOrder order;
  if (header[0] == 'I' && header[1] == 'I') {
    order = ByteOrder::kLittle;
  } else if (header[0] == 'M' && header[1] == 'M') {
    order = ByteOrder::kBig;
  } else {
    return fail("Not a TIFF structure: unknown byte order");
  }
  // Built before the header is fully checked because u16 and u32 need its byte order; the IFD0
  // offset is filled in below.
  TiffReader reader(source, order, 0);
  // The magic number is decoded in the declared order, so "II" followed by 0, 42 reads as 0x2A00
  // and is refused.
  if (reader.u16(&header[2]) != 42) return fail("Not a TIFF structure: bad magic number");
  reader.first_ifd_ = reader.u32(&header[4]);
  return reader;
}

Outcome<TiffIfd> TiffReader::read_ifd(std::uint64_t offset) const {
  const std::uint64_t size = source_->size();
  std::array<std::uint8_t, 2> count_bytes{};
  if (!range_inside(offset, 2, size)) return fail(kOutOfRange);
  if (Status s = source_->read_at(offset, count_bytes); !s) return fail(s.error());
  const std::uint16_t count = u16(count_bytes.data());
  const std::uint64_t table = offset + 2;
  const std::uint64_t table_size = std::uint64_t(count) * 12;
  // A 16-bit count limits the table to 65535 * 12 = 786420 bytes, and this test comes before the
  // buffer is allocated, so a false count costs no memory.
  if (!range_inside(table, table_size, size)) return fail(kOutOfRange);

  // The next-IFD offset may be missing at the very end of a truncated file;
  // the entries are still usable then.
  const bool has_next = range_inside(table + table_size, 4, size);
  // The table and the next-IFD offset are fetched in one read, with the four extra bytes last.
  std::vector<std::uint8_t> bytes(table_size + (has_next ? 4 : 0));
  if (Status s = source_->read_at(table, bytes); !s) return fail(s.error());

  TiffIfd ifd;
  ifd.offset = offset;
  ifd.entries.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + std::size_t(i) * 12;
    TiffEntry e;
    e.tag = u16(p);
    e.type = u16(p + 2);
    e.count = u32(p + 4);
    std::memcpy(e.field.data(), p + 8, 4);
    // Widened to 64 bits first, since a 32-bit count times 8 can exceed 32 bits. The result is not
    // checked against the source here; that is left to the read of the value.
    e.data_size = std::uint64_t(e.count) * tiff_type_size(e.type);
    // Up to 4 bytes of data sit in the entry itself. For an IFD at offset 8 the table starts at
    // 10, so entry 1 has its inline value at 10 + 12 + 8 = 30. Larger data is found through the
    // offset stored in the field.
    e.data_offset = e.data_size <= 4 ? table + std::uint64_t(i) * 12 + 8 : u32(p + 8);
    ifd.entries.push_back(e);
  }
  ifd.next_offset = has_next ? u32(bytes.data() + table_size) : 0;
  return ifd;
}

Outcome<std::vector<TiffIfd>> TiffReader::read_chain() const {
  std::vector<TiffIfd> chain;
  std::set<std::uint64_t> seen;
  std::uint64_t offset = first_ifd_;
  // The insert comes last and fails for an offset already visited, which ends a loop. With IFDs A,
  // B, C and C pointing back to B, the second B stops the walk after three.
  while (offset != 0 && chain.size() < kMaxChain && seen.insert(offset).second) {
    Outcome<TiffIfd> ifd = read_ifd(offset);
    if (!ifd) {
      // Only a failure on the first IFD is an error; a later one just ends the chain.
      if (chain.empty()) return fail(ifd.error());
      break;
    }
    offset = ifd->next_offset;
    chain.push_back(std::move(*ifd));
  }
  if (chain.empty()) return fail("Not a TIFF structure: no IFD0");
  return chain;
}

Outcome<std::vector<std::uint8_t>> TiffReader::value_bytes(const TiffEntry& entry) const {
  // Tested before stored_bytes allocates, so a typed read buffers at most 65536 * 8 bytes, or 512
  // KiB.
  if (entry.count > kMaxValues) return fail("TIFF field holds too many values");
  return stored_bytes(entry);
}

// Allocates data_size bytes before reading, so callers must bound the size first: value_bytes does
// it by count, raw_bytes by byte length.
Outcome<std::vector<std::uint8_t>> TiffReader::stored_bytes(const TiffEntry& entry) const {
  if (tiff_type_size(entry.type) == 0) return fail("Unknown TIFF field type " + std::to_string(entry.type));
  std::vector<std::uint8_t> bytes(entry.data_size);
  if (entry.data_size <= 4) {
    // copy_n, not memcpy: a field of no values has no buffer to copy into.
    std::copy_n(entry.field.begin(), bytes.size(), bytes.begin());
    return bytes;
  }
  if (Status s = source_->read_at(entry.data_offset, bytes); !s) return fail(s.error());
  return bytes;
}

namespace {

// The IFD type is included so that sub-IFD pointers stored as type 13 are read like LONGs.
// UNDEFINED is not, although its values are single bytes.
bool is_unsigned_type(std::uint16_t type) {
  return type == tiff_type::kByte || type == tiff_type::kShort || type == tiff_type::kLong ||
         type == tiff_type::kIfd;
}

}  // namespace

Outcome<std::vector<std::uint32_t>> TiffReader::unsigned_values(const TiffEntry& entry) const {
  if (!is_unsigned_type(entry.type)) return fail("TIFF field is not an unsigned integer");
  Outcome<std::vector<std::uint8_t>> bytes = value_bytes(entry);
  if (!bytes) return fail(bytes.error());
  const std::size_t unit = tiff_type_size(entry.type);
  std::vector<std::uint32_t> values;
  values.reserve(entry.count);
  for (std::size_t i = 0; i < entry.count; ++i) {
    const std::uint8_t* p = bytes->data() + i * unit;
    // The accepted types are 1, 2 or 4 bytes wide, so whatever is neither 1 nor 2 is a 32-bit
    // value.
    values.push_back(unit == 1 ? *p : unit == 2 ? u16(p) : u32(p));
  }
  return values;
}

// Does not go through value_bytes, so kMaxValues does not apply and a field whose later values lie
// outside the source can still give its first.
Outcome<std::uint32_t> TiffReader::unsigned_value(const TiffEntry& entry) const {
  if (!is_unsigned_type(entry.type)) return fail("TIFF field is not an unsigned integer");
  if (entry.count == 0) return fail("TIFF field holds no value");
  // Only the first value is read, however many the field holds.
  const std::size_t unit = tiff_type_size(entry.type);
  std::array<std::uint8_t, 4> bytes{};
  if (entry.data_size <= 4) {
    // Inline values start at the first byte of the field in both byte orders: a SHORT of 6000
    // (0x1770) is 17 70 in an "MM" file and 70 17 in an "II" file. Copying `unit` bytes from the
    // front therefore suits both.
    std::memcpy(bytes.data(), entry.field.data(), unit);
  } else if (Status s = source_->read_at(entry.data_offset, std::span(bytes.data(), unit)); !s) {
    return fail(s.error());
  }
  return unit == 1 ? bytes[0] : unit == 2 ? u16(bytes.data()) : u32(bytes.data());
}

Outcome<std::vector<std::int32_t>> TiffReader::signed_values(const TiffEntry& entry) const {
  if (entry.type != tiff_type::kSByte && entry.type != tiff_type::kSShort &&
      entry.type != tiff_type::kSLong)
    return fail("TIFF field is not a signed integer");
  Outcome<std::vector<std::uint8_t>> bytes = value_bytes(entry);
  if (!bytes) return fail(bytes.error());
  const std::size_t unit = tiff_type_size(entry.type);
  std::vector<std::int32_t> values;
  values.reserve(entry.count);
  for (std::size_t i = 0; i < entry.count; ++i) {
    const std::uint8_t* p = bytes->data() + i * unit;
    // Narrowing to the signed type of the stored width restores the sign: an SSHORT of 0xFFFB
    // decodes as 65531 and becomes -5.
    if (unit == 1) values.push_back(static_cast<std::int8_t>(*p));
    else if (unit == 2) values.push_back(static_cast<std::int16_t>(u16(p)));
    else values.push_back(static_cast<std::int32_t>(u32(p)));
  }
  return values;
}

Outcome<std::vector<TiffRational>> TiffReader::rationals(const TiffEntry& entry) const {
  if (entry.type != tiff_type::kRational) return fail("TIFF field is not a RATIONAL");
  Outcome<std::vector<std::uint8_t>> bytes = value_bytes(entry);
  if (!bytes) return fail(bytes.error());
  std::vector<TiffRational> values;
  values.reserve(entry.count);
  for (std::size_t i = 0; i < entry.count; ++i) {
    const std::uint8_t* p = bytes->data() + i * 8;
    // Stored as numerator then denominator. A zero denominator is passed on, so callers must check
    // before dividing.
    values.push_back({u32(p), u32(p + 4)});
  }
  return values;
}

Outcome<std::vector<TiffSignedRational>> TiffReader::signed_rationals(
    const TiffEntry& entry) const {
  if (entry.type != tiff_type::kSRational) return fail("TIFF field is not an SRATIONAL");
  Outcome<std::vector<std::uint8_t>> bytes = value_bytes(entry);
  if (!bytes) return fail(bytes.error());
  std::vector<TiffSignedRational> values;
  values.reserve(entry.count);
  for (std::size_t i = 0; i < entry.count; ++i) {
    const std::uint8_t* p = bytes->data() + i * 8;
    values.push_back({static_cast<std::int32_t>(u32(p)), static_cast<std::int32_t>(u32(p + 4))});
  }
  return values;
}

Outcome<std::string> TiffReader::ascii(const TiffEntry& entry) const {
  if (entry.type != tiff_type::kAscii && entry.type != tiff_type::kUndefined &&
      entry.type != tiff_type::kByte)
    return fail("TIFF field is not text");
  Outcome<std::vector<std::uint8_t>> bytes = value_bytes(entry);
  if (!bytes) return fail(bytes.error());
  std::string text(bytes->begin(), bytes->end());
  // Text without a NUL is kept whole, and whatever follows the first NUL is dropped.
  if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

Outcome<std::vector<std::uint8_t>> TiffReader::raw_bytes(const TiffEntry& entry,
                                                         std::size_t max_bytes) const {
  // Limits bytes instead of values, so a long field can be read whole if the caller allows for it.
  if (entry.data_size > max_bytes) return fail("TIFF field is too long");
  return stored_bytes(entry);
}

Outcome<std::vector<std::uint64_t>> TiffReader::sub_ifd_offsets(const TiffIfd& ifd,
                                                                 std::uint16_t tag) const {
  const TiffEntry* entry = ifd.find(tag);
  if (entry == nullptr) return std::vector<std::uint64_t>{};
  Outcome<std::vector<std::uint32_t>> values = unsigned_values(*entry);
  if (!values) return fail(values.error());
  std::vector<std::uint64_t> offsets;
  for (std::uint32_t v : *values)
    if (v != 0) offsets.push_back(v);
  return offsets;
}

std::vector<TiffIfd> TiffReader::read_sub_ifds(const TiffIfd& ifd, std::uint16_t tag) const {
  std::vector<TiffIfd> found;
  Outcome<std::vector<std::uint64_t>> offsets = sub_ifd_offsets(ifd, tag);
  if (!offsets) return found;
  for (std::uint64_t offset : *offsets) {
    // Catches only a direct self-reference; longer cycles matter to a caller that descends
    // further, as this method goes down one level.
    if (offset == ifd.offset) continue;  // an IFD that points at itself
    Outcome<TiffIfd> sub = read_ifd(offset);
    if (sub) found.push_back(std::move(*sub));
  }
  return found;
}

}  // namespace quell::sorter
