#pragma once
// A bounded reader of TIFF structures (the EXIF block of a JPEG, and the
// TIFF-structured RAW files ARW, CR2, NEF and DNG): the header and byte
// order, the IFD chain, each IFD's entries, their typed values and the
// sub-IFD pointers. Every offset and count is checked against the size of
// the source before anything is read, and only the bytes asked for are read,
// so a broken or hostile file costs a few reads and an error, never a crash
// or a large allocation.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"

namespace quell::sorter {

// Random access to the bytes of a file or a buffer.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Total size in bytes.
  virtual std::uint64_t size() const = 0;
  // Fills `out` with the bytes at `offset`; an error when the range does not
  // lie inside size() ("Read past the end of the file") or the read fails
  // ("<description> (os error N)").
  virtual Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

// Reads with pread on a file descriptor this object owns (closed on
// destruction). Only regular files are accepted, so a FIFO or device never
// blocks a read.
class FileSource final : public ByteSource {
 public:
  // Opens `path` read-only; the I/O error text when it cannot be opened (a
  // folder gives "Is a directory (os error 21)"), "Not a regular file" for a
  // FIFO, socket or device.
  static Outcome<std::unique_ptr<FileSource>> open(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t size() const override { return size_; }
  Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const override;
  // The open descriptor, for libraries that read the same file (they must
  // not close it).
  int descriptor() const { return fd_; }

 private:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

// Reads from bytes in memory. Borrowing: `bytes` must stay live while the
// source is in use.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A window [base, base + length) of another source, addressed from 0 (the
// TIFF block inside a JPEG APP1 segment, for instance). `inner` must stay
// live while the window is in use; the window is clipped to inner's size.
class SourceWindow final : public ByteSource {
 public:
  SourceWindow(const ByteSource& inner, std::uint64_t base, std::uint64_t length);
  std::uint64_t size() const override { return length_; }
  Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  const ByteSource& inner_;
  std::uint64_t base_;
  std::uint64_t length_;
};

enum class ByteOrder { kLittle, kBig };  // "II" and "MM"

// TIFF field types (TIFF 6.0 plus IFD = 13).
namespace tiff_type {
inline constexpr std::uint16_t kByte = 1;
inline constexpr std::uint16_t kAscii = 2;
inline constexpr std::uint16_t kShort = 3;
inline constexpr std::uint16_t kLong = 4;
inline constexpr std::uint16_t kRational = 5;
inline constexpr std::uint16_t kSByte = 6;
inline constexpr std::uint16_t kUndefined = 7;
inline constexpr std::uint16_t kSShort = 8;
inline constexpr std::uint16_t kSLong = 9;
inline constexpr std::uint16_t kSRational = 10;
inline constexpr std::uint16_t kFloat = 11;
inline constexpr std::uint16_t kDouble = 12;
inline constexpr std::uint16_t kIfd = 13;
}  // namespace tiff_type

// Tags this project reads.
namespace tiff_tag {
inline constexpr std::uint16_t kImageWidth = 0x0100;
inline constexpr std::uint16_t kImageLength = 0x0101;
inline constexpr std::uint16_t kCompression = 0x0103;
inline constexpr std::uint16_t kMake = 0x010F;
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kStripOffsets = 0x0111;
inline constexpr std::uint16_t kOrientation = 0x0112;
inline constexpr std::uint16_t kStripByteCounts = 0x0117;
inline constexpr std::uint16_t kDateTime = 0x0132;
inline constexpr std::uint16_t kSubIfds = 0x014A;
inline constexpr std::uint16_t kJpegInterchangeFormat = 0x0201;
inline constexpr std::uint16_t kJpegInterchangeFormatLength = 0x0202;
inline constexpr std::uint16_t kExifIfd = 0x8769;
inline constexpr std::uint16_t kGpsIfd = 0x8825;
inline constexpr std::uint16_t kExposureTime = 0x829A;
inline constexpr std::uint16_t kFNumber = 0x829D;
inline constexpr std::uint16_t kIsoSpeed = 0x8827;
inline constexpr std::uint16_t kDateTimeOriginal = 0x9003;
inline constexpr std::uint16_t kDateTimeDigitized = 0x9004;
inline constexpr std::uint16_t kOffsetTimeOriginal = 0x9011;
inline constexpr std::uint16_t kExposureBiasValue = 0x9204;
inline constexpr std::uint16_t kSubSecTimeOriginal = 0x9291;
}  // namespace tiff_tag

// Size in bytes of one value of `type`; 0 for a type this reader does not
// know (such entries are kept but their values cannot be read).
std::size_t tiff_type_size(std::uint16_t type);

// One 12-byte IFD entry. Offsets are relative to the TIFF header, as in the
// file.
struct TiffEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  // The entry's 4-byte value field in file order: the value itself when
  // data_size <= 4, else the offset of the data.
  std::array<std::uint8_t, 4> field{};
  // Where the value bytes start (inside the entry when they fit in 4 bytes)
  // and how many there are (count times the type size; 0 for unknown types).
  std::uint64_t data_offset = 0;
  std::uint64_t data_size = 0;
};

struct TiffIfd {
  std::uint64_t offset = 0;       // of the entry count
  std::vector<TiffEntry> entries;  // in file order
  std::uint64_t next_offset = 0;  // 0 when this is the last of its chain

  // The first entry with `tag`, or nullptr.
  const TiffEntry* find(std::uint16_t tag) const;
};

struct TiffRational {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 0;
};

struct TiffSignedRational {
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
};

// Reads the structure of one TIFF block. Borrowing: the source must stay
// live while the reader is in use. Copyable (it holds a reference only).
class TiffReader {
 public:
  // Longest IFD chain read_chain follows, and the most values one typed read
  // returns; both bound the work a crafted file can cause.
  static constexpr std::size_t kMaxChain = 16;
  static constexpr std::size_t kMaxValues = 1 << 16;

  // Reads the 8-byte header at offset 0 of `source`: "II" or "MM", the
  // number 42 and the offset of IFD0. An error for anything else.
  static Outcome<TiffReader> open(const ByteSource& source);

  ByteOrder order() const { return order_; }
  std::uint64_t first_ifd_offset() const { return first_ifd_; }
  const ByteSource& source() const { return *source_; }

  // The IFD at `offset`: an error when its entry table does not lie inside
  // the source. Entries whose data lies outside the source are kept (their
  // typed reads fail), so one bad entry does not hide the others.
  Outcome<TiffIfd> read_ifd(std::uint64_t offset) const;

  // IFD0, IFD1, ... following next-IFD offsets until 0, a repeated offset,
  // kMaxChain IFDs or an IFD that cannot be read (the ones read so far are
  // returned). An error only when IFD0 itself cannot be read.
  Outcome<std::vector<TiffIfd>> read_chain() const;

  // Unsigned integer values of a BYTE, SHORT, LONG or IFD entry.
  Outcome<std::vector<std::uint32_t>> unsigned_values(const TiffEntry& entry) const;
  // The first unsigned value, reading only that value (an error when the
  // entry holds none).
  Outcome<std::uint32_t> unsigned_value(const TiffEntry& entry) const;
  // Signed integer values of an SBYTE, SSHORT or SLONG entry.
  Outcome<std::vector<std::int32_t>> signed_values(const TiffEntry& entry) const;
  Outcome<std::vector<TiffRational>> rationals(const TiffEntry& entry) const;
  Outcome<std::vector<TiffSignedRational>> signed_rationals(const TiffEntry& entry) const;
  // ASCII (or UNDEFINED) text up to its first NUL, without the NUL.
  Outcome<std::string> ascii(const TiffEntry& entry) const;
  // The entry's value bytes as stored; an error when longer than `max_bytes`.
  Outcome<std::vector<std::uint8_t>> raw_bytes(const TiffEntry& entry,
                                               std::size_t max_bytes) const;

  // Offsets of the IFDs an entry points at (SubIFDs 0x014A holds several;
  // Exif 0x8769 and GPS 0x8825 one). Empty when the IFD has no such tag.
  Outcome<std::vector<std::uint64_t>> sub_ifd_offsets(const TiffIfd& ifd,
                                                      std::uint16_t tag) const;
  // The IFDs an entry points at, each read with read_ifd; those that cannot
  // be read are left out.
  std::vector<TiffIfd> read_sub_ifds(const TiffIfd& ifd, std::uint16_t tag) const;

  // Integers in the file's byte order.
  std::uint16_t u16(const std::uint8_t* p) const;
  std::uint32_t u32(const std::uint8_t* p) const;

 private:
  TiffReader(const ByteSource& source, ByteOrder order, std::uint64_t first_ifd)
      : source_(&source), order_(order), first_ifd_(first_ifd) {}
  // The value bytes of a typed read (at most kMaxValues values), and as
  // stored whatever their count.
  Outcome<std::vector<std::uint8_t>> value_bytes(const TiffEntry& entry) const;
  Outcome<std::vector<std::uint8_t>> stored_bytes(const TiffEntry& entry) const;

  const ByteSource* source_;
  ByteOrder order_;
  std::uint64_t first_ifd_;
};

}  // namespace quell::sorter
