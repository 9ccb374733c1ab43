#pragma once
// The preview renderer: decodes an image with the decoder its extension
// names (never by sniffing the content), fits it into the thumbnail or
// full-screen box and encodes it as a JPEG.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"

namespace quell::sorter {

inline constexpr int kThumbnailBox = 300;
inline constexpr int kFullScreenBox = 1200;
inline constexpr int kPreviewJpegQuality = 75;

// The square box of a preview: 1200 pixels for full-screen views, else 300.
int preview_box(bool high_res);

struct PreviewSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool operator==(const PreviewSize&) const = default;
};

// The size of an image of width×height fitted into a box×box square: each
// side times the smaller of box/width and box/height, rounded, at least 1.
// Small images are enlarged; an image of exactly box×box keeps its size.
PreviewSize fit_into_box(std::uint64_t width, std::uint64_t height, int box);

// The library's text for a file whose extension names no decoder.
std::string unknown_format_text(std::string_view path);

// `path` decoded by the decoder of its extension (lower-cased), converted to
// 8-bit RGB (alpha flattened onto white), fitted into `box` with a linear
// (triangle) filter and encoded as JPEG at quality 75. Fails with the I/O
// error text when the file cannot be opened or is not a regular file, with
// "Image too large: W×H" over 250 megapixels (before decoding), and with the
// decoder's or encoder's error text otherwise.
Outcome<std::vector<std::uint8_t>> render_preview_jpeg_bytes(const std::string& path, int box);

// The same for JPEG bytes held in memory (an embedded RAW preview).
Outcome<std::vector<std::uint8_t>> render_jpeg_buffer(std::span<const std::uint8_t> jpeg, int box);

// render_preview_jpeg_bytes into the box of `high_res`, as a data URL.
Outcome<std::string> render_preview_jpeg(const std::string& path, bool high_res);

// "data:image/jpeg;base64," followed by the standard padded base64 of `jpeg`.
std::string jpeg_data_url(std::span<const std::uint8_t> jpeg);

}  // namespace quell::sorter
