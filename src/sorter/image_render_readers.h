#pragma once
// Decoders for the preview formats that no installed image-library loader
// reads by extension: BMP, ICO, TGA, PAM and QOI (through libqoi). Each one
// reads the header first and refuses an image over the preview pixel limit
// before it reads or allocates the pixels, and checks every offset against
// the file, so a crafted file costs an error, not a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "sorter/tiff_structure.h"

namespace quell::sorter {

// Larger images are refused before they are decoded.
inline constexpr std::uint64_t kMaxPreviewPixels = 250'000'000;

// "Image too large: " + width×height when width·height exceeds
// kMaxPreviewPixels; success otherwise.
Status check_pixel_count(std::uint64_t width, std::uint64_t height);

// 8-bit pixels, rows top to bottom, `bands` of 3 (RGB) or 4 (RGBA) per pixel.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bands = 3;
  std::vector<std::uint8_t> pixels;
};

Outcome<DecodedImage> decode_bmp(const ByteSource& file);
Outcome<DecodedImage> decode_tga(const ByteSource& file);
Outcome<DecodedImage> decode_pam(const ByteSource& file);
Outcome<DecodedImage> decode_qoi(const ByteSource& file);

// The image an ICO file holds for its largest entry: either decoded pixels
// (a BMP entry, with its transparency mask applied) or the bytes of a PNG
// entry, which the caller hands to its PNG loader.
struct IcoImage {
  bool is_png = false;
  std::vector<std::uint8_t> png;
  DecodedImage pixels;
};
Outcome<IcoImage> decode_ico(const ByteSource& file);

}  // namespace quell::sorter
