#pragma once
// The two capture facts the bracket grouping needs, read from a photo's EXIF
// data: JPEG (APP1), TIFF-structured RAW files (ARW, CR2, NEF, DNG) and CR3,
// recognised from the content, not the extension. Only the primary image is
// read (IFD0 and its Exif IFD, never IFD1), through an 8 KiB buffer, so a
// RAW file costs a few kilobytes of reading.
#include <cstdint>
#include <string>
#include <string_view>

#include "sorter/tiff_structure.h"

namespace quell::sorter {

struct ExposureInfo {
  double exposure_time = 0.0;    // ExposureTime (0x829A, RATIONAL) in seconds
  uint64_t capture_seconds = 0;  // time of day of DateTimeOriginal (0x9003, ASCII)
};

// Never fails: a file that cannot be opened, holds no EXIF data or whose
// fields are missing, of another type or zero-denominator gives zeros.
ExposureInfo read_exposure_info(const std::string& path);
ExposureInfo read_exposure_info(const ByteSource& source);

// Seconds after midnight of an EXIF date-time text ("2024:03:05 10:00:01"):
// pieces 3, 4 and 5 of the text split at ":" and " "; 0 with fewer than six
// pieces; a piece that is not a number counts 0.
uint64_t capture_seconds_of(std::string_view date_time);

// A ByteSource that reads another through one 8192-byte window.
class BufferedSource final : public ByteSource {
 public:
  static constexpr size_t kWindow = 8192;
  // Borrowing: `inner` must stay live while this source is in use.
  explicit BufferedSource(const ByteSource& inner) : inner_(inner) {}
  uint64_t size() const override { return inner_.size(); }
  Status read_at(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  const ByteSource& inner_;
  mutable std::array<uint8_t, kWindow> window_{};
  mutable uint64_t window_offset_ = 0;
  mutable size_t window_size_ = 0;
};

}  // namespace quell::sorter
