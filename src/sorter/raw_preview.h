#pragma once
// The JPEG previews a camera embeds in its RAW files (ARW, CR2, CR3, NEF,
// DNG). Sensor data is never decoded: only the file's directories and the
// chosen embedded JPEG are read.
#include <cstdint>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "sorter/tiff_structure.h"

namespace quell::sorter {

inline constexpr std::uint64_t kMaxEmbeddedJpegLength = 29'999'999;
inline constexpr const char* kRawRenderFailedText = "Could not render RAW file";

// Where an embedded JPEG is declared to lie, counted from the start of the
// file.
struct EmbeddedJpeg {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool operator==(const EmbeddedJpeg&) const = default;
};

// Candidates of IFD0–3 of the main chain, at most one per IFD, in IFD order:
// JPEGInterchangeFormat/Length (0x0201/0x0202), else the first strip
// (0x0111/0x0117); both first values unsigned, the length 1…29,999,999.
std::vector<EmbeddedJpeg> main_chain_candidates(const TiffReader& reader, const std::vector<TiffIfd>& chain);

// The same rule over the SubIFDs (0x014A) of IFD0–3, in IFD then SubIFD order.
std::vector<EmbeddedJpeg> sub_ifd_candidates(const TiffReader& reader, const std::vector<TiffIfd>& chain);

// The THMB and PRVW preview boxes of a CR3 file; empty for other files.
std::vector<EmbeddedJpeg> cr3_preview_candidates(const ByteSource& file);

// True when `c` lies inside the file and starts with FF D8.
bool starts_as_jpeg(const ByteSource& file, const EmbeddedJpeg& c);

// True when the first frame marker of the JPEG at `c` is SOF0, SOF1 or SOF2
// (baseline, extended or progressive DCT) — never the lossless sensor data
// that also starts with FF D8.
bool is_displayable_jpeg(const ByteSource& file, const EmbeddedJpeg& c);

// The candidates of a RAW file: those of IFD0–3, and those looked at only
// when none of them survives (SubIFDs, CR3 preview boxes).
struct RawCandidates {
  std::vector<EmbeddedJpeg> main;
  std::vector<EmbeddedJpeg> fallback;
};
RawCandidates find_raw_candidates(const ByteSource& file);

// `candidates` sorted by declared length, smallest first or largest first,
// stable (lower directories first among equals), keeping those that pass
// `check` (starts_as_jpeg or is_displayable_jpeg).
std::vector<EmbeddedJpeg> order_candidates(std::vector<EmbeddedJpeg> candidates, bool largest_first,
                                           bool (*check)(const ByteSource&, const EmbeddedJpeg&),
                                           const ByteSource& file);

// The candidate's bytes as stored.
Outcome<std::vector<std::uint8_t>> read_embedded_jpeg(const ByteSource& file, const EmbeddedJpeg& c);

// The smallest embedded JPEG of the RAW file at `path`, unchanged: the
// candidates of IFD0–3 by declared length (lower IFD first among equals),
// the first that lies inside the file and starts FF D8. When none does, the
// displayable candidates of the SubIFDs and CR3 preview boxes by the same
// order. Empty when there is none; the I/O error text when the file cannot
// be opened.
Outcome<std::vector<std::uint8_t>> extract_embedded_jpeg(const std::string& path);

// A full-screen preview of the RAW file at `path`: the largest displayable
// embedded JPEG (falling back to SubIFDs and CR3 boxes as above), decoded and
// fitted into `box`; on a decode failure the next smaller. The I/O error
// text when the file cannot be opened; "Could not render RAW file" when no
// embedded JPEG can be rendered.
Outcome<std::vector<std::uint8_t>> render_raw_preview(const std::string& path, int box);

}  // namespace quell::sorter
