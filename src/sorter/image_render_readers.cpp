/*
 * Decodes BMP, ICO, TGA, PAM and QOI data from a ByteSource into 8-bit RGB or RGBA buffers, rows
 * top to bottom. Each decoder reads a small header through read_range, checks the dimensions with
 * check_pixel_count, and only then reads the pixel data and allocates the image, so a forged
 * header cannot trigger a huge allocation. BMP files and the bitmap entries of icons share
 * decode_dib, which sees a source that starts at the DIB header. An icon entry holding a PNG is
 * handed back as raw PNG bytes instead of pixels. Errors come back as text prefixed with the
 * format name, apart from the shared size limit message.
 */
#include "sorter/image_render_readers.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#define QOI_IMPLEMENTATION
#include <qoi.h>


namespace quell::sorter {

namespace {

// Built from single bytes, so neither the alignment of the pointer nor the byte order of the
// machine matters. The caller must have two readable bytes.
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
// QOI stores its dimensions with the high byte first, unlike the other binary headers here.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

// `length` bytes at `offset`, or "<format>: file is truncated".
Outcome<std::vector<std::uint8_t>> read_range(const ByteSource& src, std::uint64_t offset,
                                              std::uint64_t length, std::string_view format) {
  // The offset is tested first so that the subtraction cannot wrap. With a 100-byte source, offset
  // 90 and length 20 fail because 20 > 10. Writing offset + length > size instead could overflow
  // on values taken from a file.
  if (offset > src.size() || length > src.size() - offset)
    return fail(std::string(format) + ": file is truncated");
  // Allocated after the range check, so the buffer is never larger than the source itself.
  std::vector<std::uint8_t> bytes(length);
  if (Status s = src.read_at(offset, bytes); !s) return fail(std::string(format) + ": " + s.error());
  return bytes;
}

// Starts as opaque black, which is what remains wherever a decoder writes nothing, such as pixels
// skipped by BMP run-length data. Callers check the pixel count first, since the allocation is
// width × height × bands.
DecodedImage blank_image(std::uint32_t width, std::uint32_t height, int bands) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.bands = bands;
  // The widening to size_t comes first, so the product is not computed in 32 bits.
  image.pixels.assign(std::size_t(width) * height * bands, 0);
  if (bands == 4)
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

// No bounds check: x must be below the width and y below the height, with y = 0 as the top row.
std::uint8_t* pixel_at(DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  return image.pixels.data() + (std::size_t(y) * image.width + x) * image.bands;
}

void put_rgba(DecodedImage& image, std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g,
              std::uint8_t b, std::uint8_t a = 255) {
  std::uint8_t* p = pixel_at(image, x, y);
  p[0] = r;
  p[1] = g;
  p[2] = b;
  // In a three-band image the alpha is dropped, so callers can pass it regardless of the band
  // count.
  if (image.bands == 4) p[3] = a;
}

// A channel of a BMP bit-field pixel, widened to 8 bits.
struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  // A mask of 0 means the channel is absent; returning early keeps shift and max at 0, and value()
  // then yields 0 instead of dividing by zero. For 0x07E0 the shift is 5 and max is 63.
  explicit ChannelMask(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = (m >> shift);
  }
  std::uint8_t value(std::uint32_t pixel) const {
    if (max == 0) return 0;
    // Scales 0..max to 0..255 with rounding; adding max / 2 rounds to nearest. With a 5-bit mask,
    // max is 31 and a raw 16 gives (16 × 255 + 15) / 31 = 132, while 31 gives 255. The 64-bit
    // product is needed because a mask may cover up to 32 bits.
    return std::uint8_t((std::uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
};

// ---- BMP (also the bitmap entries of ICO files) ----------------------------

struct DibHeader {
  // Also the number of bytes the header takes, which selects the layout that is parsed.
  std::uint32_t header_size = 0;
  std::uint32_t width = 0;
  // Positive once parsed; the sign in the file moves to top_down. For icons it is the height of
  // the colour bitmap alone.
  std::uint32_t height = 0;
  bool top_down = false;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
  // Zero stands for the full palette of the bit depth, for instance 16 entries at 4 bits.
  std::uint32_t colours_used = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  std::uint64_t after_header = 0;        // first byte after header and masks
  bool core = false;                     // 12-byte header: 3-byte palette entries
};

// 16 MiB, the ceiling on what is read into memory for one PNG entry, whose size comes from the
// icon directory.
constexpr std::uint64_t kMaxIcoPngBytes = 16 << 20;

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Reads the 4-byte size first, then the whole header of that size. The result has a positive width
// and height, a supported pairing of bit depth and compression, and a pixel count within the
// limit; the later steps rely on all three.
Outcome<DibHeader> read_dib_header(const ByteSource& src, bool in_ico) {
  Outcome<std::vector<std::uint8_t>> size_bytes = read_range(src, 0, 4, "BMP");
  if (!size_bytes) return fail(size_bytes.error());
  DibHeader h;
  h.header_size = le32(size_bytes->data());
  const std::uint32_t hs = h.header_size;
  // Besides rejecting unknown layouts, this list guarantees that the fixed offsets read below lie
  // inside the header: the 16-byte form just reaches the bit count at offset 14, and the 56-byte
  // form just reaches the alpha mask at 52.
  if (hs != 12 && hs != 16 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124)
    return fail("BMP: unsupported header size " + std::to_string(hs));
  Outcome<std::vector<std::uint8_t>> bytes = read_range(src, 0, hs, "BMP");
  if (!bytes) return fail(bytes.error());
  const std::uint8_t* p = bytes->data();
  // 64-bit, so that negating the lowest 32-bit height does not overflow.
  std::int64_t width, height;
  if (hs == 12) {
    h.core = true;
    width = le16(p + 4);
    height = std::int16_t(le16(p + 6));
    h.bits = le16(p + 10);
  } else {
    width = std::int32_t(le32(p + 4));
    height = std::int32_t(le32(p + 8));
    h.bits = le16(p + 14);
    // Shorter headers carry no compression field and keep the default 0, meaning plain rows.
    if (hs >= 40) {
      h.compression = le32(p + 16);
      h.colours_used = le32(p + 32);
    }
  }
  // A 32×32 icon bitmap states a height of 64. Halving has to come before the sign and size checks
  // so that they judge the real image.
  if (in_ico) height /= 2;  // the colour bitmap, then the transparency mask
  h.top_down = height < 0;
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0) return fail("BMP: invalid image size");
  h.width = std::uint32_t(width);
  h.height = std::uint32_t(height);

  switch (h.bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return fail("BMP: unsupported bit count " + std::to_string(h.bits));
  }
  const std::uint32_t c = h.compression;
  const bool bitfields = c == kBiBitfields || c == kBiAlphaBitfields;
  // Run-length coding is tied to its own depth, and bit fields to 16 or 32 bits, so the row
  // decoder meets only layouts it knows.
  if (!(c == kBiRgb || (c == kBiRle8 && h.bits == 8) || (c == kBiRle4 && h.bits == 4) ||
        (bitfields && (h.bits == 16 || h.bits == 32))))
    return fail("BMP: unsupported compression " + std::to_string(c));
  if ((c == kBiRle8 || c == kBiRle4) && h.top_down) return fail("BMP: top-down RLE bitmap");

  h.after_header = hs;
  if (bitfields) {
    // From 52 bytes on the masks are part of the header, so after_header stays at its end; the
    // alpha mask needs at least 56 bytes.
    if (hs >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = le32(p + 40 + 4 * i);
      if (hs >= 56) h.masks[3] = le32(p + 52);
    } else {
      // A 40-byte header is followed by the masks.
      const std::uint64_t n = c == kBiAlphaBitfields ? 4 : 3;
      Outcome<std::vector<std::uint8_t>> m = read_range(src, hs, 4 * n, "BMP");
      if (!m) return fail(m.error());
      for (std::uint64_t i = 0; i < n; ++i) h.masks[i] = le32(m->data() + 4 * i);
      h.after_header += 4 * n;
    }
  } else if (h.bits == 16) {
    // The default 16-bit layout is 5-5-5: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4,
    // with the top bit ignored.
    h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (h.bits == 32) {
    // Alpha of a plain 32-bit bitmap is unused padding, except in icons.
    h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, in_ico ? 0xFF000000u : 0u};
  }
  // Runs here because decode_dib allocates the image straight after the header and palette are
  // read.
  if (Status s = check_pixel_count(h.width, h.height); !s) return fail(s.error());
  return h;
}

using Palette = std::vector<std::array<std::uint8_t, 3>>;

// Returns the colours in RGB order, or an empty palette above 8 bits, where pixels carry their own
// colour. The size of the result matters beyond lookup: decode_dib uses it to find the pixels of
// an icon.
Outcome<Palette> read_palette(const ByteSource& src, const DibHeader& h) {
  Palette palette;
  if (h.bits > 8) return palette;
  std::uint64_t count = h.colours_used ? h.colours_used : (1u << h.bits);
  // An index has at most 8 bits, so more than 256 entries is treated as a damaged header.
  if (count > 256) return fail("BMP: palette is too large");
  // Palette entries are blue, green, red, followed by an unused byte except under the 12-byte
  // header.
  const std::uint64_t entry = h.core ? 3 : 4;
  Outcome<std::vector<std::uint8_t>> bytes = read_range(src, h.after_header, count * entry, "BMP");
  if (!bytes) return fail(bytes.error());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* e = bytes->data() + i * entry;
    palette.push_back({e[2], e[1], e[0]});
  }
  return palette;
}

void put_index(DecodedImage& image, const Palette& palette, std::uint32_t x, std::uint32_t y,
               std::uint32_t index) {
  // An index past the palette shows black, as it would with a zero-filled one.
  if (index < palette.size()) put_rgba(image, x, y, palette[index][0], palette[index][1], palette[index][2]);
  else put_rgba(image, x, y, 0, 0, 0);
}

// Bytes per row, padded to a multiple of four. Five pixels at 24 bits are 120 bits: (120 + 31) /
// 32 = 4 words, so 16 bytes for 15 bytes of colour.
std::uint64_t bmp_stride(std::uint32_t width, std::uint32_t bits) {
  return ((std::uint64_t(width) * bits + 31) / 32) * 4;
}

// The caller must supply stride × height bytes, because nothing here checks the end of the data.
void decode_bmp_rows(const DibHeader& h, const Palette& palette, const std::uint8_t* data,
                     DecodedImage& image) {
  const std::uint64_t stride = bmp_stride(h.width, h.bits);
  const ChannelMask red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
  for (std::uint32_t row = 0; row < h.height; ++row) {
    const std::uint8_t* src = data + row * stride;
    // Rows are normally stored bottom first, so file row 0 lands on the last image row unless the
    // bitmap is top-down.
    const std::uint32_t y = h.top_down ? row : h.height - 1 - row;
    for (std::uint32_t x = 0; x < h.width; ++x) {
      switch (h.bits) {
        case 1: case 2: case 4: case 8: {
          const std::uint64_t bit = std::uint64_t(x) * h.bits;
          // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts at bit
          // 12, so it is in byte 1 with shift 8 - 4 - 4 = 0, the low half.
          const std::uint32_t shift = 8 - h.bits - (bit % 8);
          put_index(image, palette, x, y, (src[bit / 8] >> shift) & ((1u << h.bits) - 1));
          break;
        }
        case 24:
          put_rgba(image, x, y, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        case 16:
        case 32: {
          const std::uint32_t v = h.bits == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
          // Without an alpha mask the pixel must be set opaque, as value() of an empty mask gives
          // 0.
          put_rgba(image, x, y, red.value(v), green.value(v), blue.value(v),
                   h.masks[3] ? alpha.value(v) : 255);
          break;
        }
      }
    }
  }
}

// Run-length coded 8- and 4-bit bitmaps (always bottom-up). Pixels the
// stream skips stay black.
Status decode_bmp_rle(const DibHeader& h, const Palette& palette, const std::vector<std::uint8_t>& data,
                      DecodedImage& image) {
  const bool four = h.bits == 4;
  // 64-bit counters, because move codes add to x and row without any limit at the image edge.
  std::uint64_t x = 0, row = 0, i = 0;
  // The padding after a literal run can step past the end: never let the
  // count of bytes left wrap around.
  auto left = [&] { return i < data.size() ? data.size() - i : 0; };
  auto put = [&](std::uint32_t index) {
    // Pixels beyond the edges are dropped but x still advances; a run does not wrap into the next
    // row, which starts only at an end-of-line or move code.
    if (x < h.width && row < h.height)
      put_index(image, palette, std::uint32_t(x), std::uint32_t(h.height - 1 - row), index);
    ++x;
  };
  // Stops when the rows are full or at the end-of-bitmap code; running out of data before either
  // is an error.
  while (row < h.height) {
    if (left() < 2) return fail("BMP: RLE data is truncated");
    const std::uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // A run repeats one value. At 4 bits the two halves alternate: count 5 with value 0x12 gives
      // 1, 2, 1, 2, 1.
      for (std::uint32_t k = 0; k < count; ++k)
        put(four ? ((k % 2 == 0) ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move right and up
      if (left() < 2) return fail("BMP: RLE data is truncated");
      x += data[i];
      row += data[i + 1];
      i += 2;
    } else {  // `value` pixels given one by one, padded to 16 bits
      // Two 4-bit pixels share a byte, rounded up: 5 pixels take 3 bytes, and the padding below
      // then moves i on by 4.
      const std::uint64_t bytes = four ? (value + 1) / 2 : value;
      if (left() < bytes) return fail("BMP: RLE data is truncated");
      for (std::uint32_t k = 0; k < value; ++k)
        put(four ? ((k % 2 == 0) ? data[i + k / 2] >> 4 : data[i + k / 2] & 0x0F) : data[i + k]);
      i += bytes + (bytes % 2);
    }
  }
  return {};
}

// The bitmap of a DIB inside `src`; its pixels start at `pixel_offset`, or
// right after the palette when not given (icons).
Outcome<DecodedImage> decode_dib(const ByteSource& src, std::optional<std::uint64_t> pixel_offset,
                                 bool in_ico) {
  // Offsets are relative to the start of the DIB header, so a BMP file has to subtract its 14-byte
  // file header from the stored pixel offset first.
  Outcome<DibHeader> header = read_dib_header(src, in_ico);
  if (!header) return fail(header.error());
  const DibHeader& h = *header;
  Outcome<Palette> palette = read_palette(src, h);
  if (!palette) return fail(palette.error());
  const std::uint64_t palette_bytes = palette->size() * (h.core ? 3 : 4);
  const std::uint64_t offset = pixel_offset ? *pixel_offset : h.after_header + palette_bytes;

  // Icons below 32 bits have no alpha of their own, but they get a fourth band to hold the
  // transparency of the 1-bit mask.
  const bool has_alpha = h.masks[3] != 0 || (in_ico && h.bits < 32);
  DecodedImage image = blank_image(h.width, h.height, has_alpha ? 4 : 3);
  const std::uint64_t colour_bytes = bmp_stride(h.width, h.bits) * h.height;
  if (h.compression == kBiRle8 || h.compression == kBiRle4) {
    // Checked before the subtraction below, which would otherwise wrap for an offset past the end.
    if (offset > src.size()) return fail("BMP: file is truncated");
    // Coded data is at most a run (2 bytes) per pixel and a line end per row;
    // anything past that is never reached.
    const std::uint64_t most = 2 * std::uint64_t(h.width) * h.height + 4 * std::uint64_t(h.height) + 2;
    Outcome<std::vector<std::uint8_t>> data =
        read_range(src, offset, std::min(src.size() - offset, most), "BMP");
    if (!data) return fail(data.error());
    if (Status s = decode_bmp_rle(h, *palette, *data, image); !s) return fail(s.error());
    return image;
  }
  Outcome<std::vector<std::uint8_t>> data = read_range(src, offset, colour_bytes, "BMP");
  if (!data) return fail(data.error());
  decode_bmp_rows(h, *palette, data->data(), image);
  if (!in_ico) return image;

  // An icon's 1-bit mask follows its colours: 1 marks a transparent pixel.
  // A 32-bit icon whose alpha is all zero relies on the mask as well.
  bool alpha_unused = h.bits == 32;
  for (std::size_t i = 3; alpha_unused && i < image.pixels.size(); i += 4)
    if (image.pixels[i] != 0) alpha_unused = false;
  if (h.bits == 32 && !alpha_unused) return image;
  // The mask is a 1-bit bitmap with its own row padding: 48 pixels need 6 bytes but take 8.
  const std::uint64_t mask_stride = bmp_stride(h.width, 1);
  // A failed read is deliberately not returned: the colours are already decoded, and the loop
  // treats a missing mask as fully opaque.
  Outcome<std::vector<std::uint8_t>> mask = read_range(src, offset + colour_bytes, mask_stride * h.height, "BMP");
  for (std::uint32_t row = 0; row < h.height; ++row) {
    // The mask uses the same row order as the colours, so it needs the same flip.
    const std::uint32_t y = h.top_down ? row : h.height - 1 - row;
    for (std::uint32_t x = 0; x < h.width; ++x) {
      // Without its mask an icon is shown opaque.
      bool transparent = mask && ((*mask)[row * mask_stride + x / 8] >> (7 - x % 8)) & 1;
      pixel_at(image, x, y)[3] = transparent ? 0 : 255;
    }
  }
  return image;
}

// ---- TGA ------------------------------------------------------------------

struct TgaPixelFormat {
  // Whole bytes per pixel, rounded up: a 15-bit pixel takes 2.
  int bytes = 0;
  int bits = 0;
  bool grey = false;
  int alpha_bits = 0;
};

// One TGA pixel (or colour-map entry) as RGBA.
std::array<std::uint8_t, 4> tga_colour(const std::uint8_t* p, const TgaPixelFormat& f) {
  // A two-byte grey pixel is grey followed by alpha; a one-byte pixel is opaque.
  if (f.grey) {
    std::uint8_t a = f.bytes == 2 ? p[1] : 255;
    return {p[0], p[0], p[0], a};
  }
  switch (f.bits) {
    case 15:
    case 16: {
      const std::uint16_t v = le16(p);
      // Widens 5 bits to 8 with rounding: 16 becomes (16 × 255 + 15) / 31 = 132.
      auto five = [](int c) { return std::uint8_t((c * 255 + 15) / 31); };
      return {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31), 255};
    }
    case 24:
      return {p[2], p[1], p[0], 255};
    default:
      // The fourth byte counts as alpha only if the format declares alpha bits; otherwise it is
      // padding and the pixel is opaque.
      return {p[2], p[1], p[0], std::uint8_t(f.alpha_bits ? p[3] : 255)};
  }
}

}  // namespace

// The side checks run before the product, so two values within 32 bits are multiplied and cannot
// overflow 64. They matter for PAM, whose header allows ten-digit sides.
Status check_pixel_count(std::uint64_t width, std::uint64_t height) {
  // Both sides fit 32 bits for every format read here, so the product fits.
  if (width > std::numeric_limits<std::uint32_t>::max() || height > std::numeric_limits<std::uint32_t>::max() ||
      width * height > kMaxPreviewPixels)
    return fail("Image too large: " + std::to_string(width) + "\u00D7" + std::to_string(height));
  return {};
}

Outcome<DecodedImage> decode_bmp(const ByteSource& file) {
  Outcome<std::vector<std::uint8_t>> head = read_range(file, 0, 14, "BMP");
  if (!head) return fail(head.error());
  if ((*head)[0] != 'B' || (*head)[1] != 'M') return fail("BMP: not a BMP file");
  const std::uint64_t pixels = le32(head->data() + 10);
  // The offset counts from the start of the file; anything below 14 would point into the file
  // header and make the subtraction below wrap.
  if (pixels < 14) return fail("BMP: invalid pixel data offset");
  // The 14-byte read above has already proved that the file is long enough for this subtraction.
  SourceWindow dib(file, 14, file.size() - 14);
  return decode_dib(dib, pixels - 14, false);
}

// Picks one directory entry and decodes only that. The caller has to look at is_png: if set, png
// holds the still encoded bytes and pixels is left unfilled.
Outcome<IcoImage> decode_ico(const ByteSource& file) {
  Outcome<std::vector<std::uint8_t>> head = read_range(file, 0, 6, "ICO");
  if (!head) return fail(head.error());
  const std::uint16_t type = le16(head->data() + 2);
  const std::uint16_t count = le16(head->data() + 4);
  // Type 1 is an icon and type 2 a cursor; both share this directory layout.
  if (le16(head->data()) != 0 || (type != 1 && type != 2)) return fail("ICO: not an ICO file");
  if (count == 0) return fail("ICO: no images");
  Outcome<std::vector<std::uint8_t>> dir = read_range(file, 6, std::uint64_t(count) * 16, "ICO");
  if (!dir) return fail(dir.error());

  // The largest entry, the deeper one among equals.
  std::size_t best = 0;
  std::uint64_t best_area = 0, best_bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = dir->data() + i * 16;
    // A side is stored in one byte, so 0 stands for 256.
    const std::uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = le16(e + 6);
    // Strict comparisons keep the first entry on a full tie. A 48×48 entry wins over 32×32
    // whatever their depths; depth decides only between equal areas.
    if (i == 0 || w * h > best_area || (w * h == best_area && bits > best_bits)) {
      best = i;
      best_area = w * h;
      best_bits = bits;
    }
  }
  const std::uint8_t* e = dir->data() + best * 16;
  const std::uint64_t size = le32(e + 8), offset = le32(e + 12);
  // The minimum of 8 bytes leaves room for the signature compared below.
  if (offset > file.size() || size > file.size() - offset || size < 8) return fail("ICO: file is truncated");
  SourceWindow entry(file, offset, size);
  Outcome<std::vector<std::uint8_t>> magic = read_range(entry, 0, 8, "ICO");
  if (!magic) return fail(magic.error());
  IcoImage image;
  if (std::memcmp(magic->data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    // An icon entry is at most 256 pixels a side; its PNG is far smaller.
    if (size > kMaxIcoPngBytes) return fail("ICO: image entry is too large");
    Outcome<std::vector<std::uint8_t>> png = read_range(entry, 0, size, "ICO");
    if (!png) return fail(png.error());
    image.is_png = true;
    image.png = std::move(*png);
    return image;
  }
  // No pixel offset is given, since an icon entry has no file header to state one; the pixels
  // follow the palette directly.
  Outcome<DecodedImage> pixels = decode_dib(entry, std::nullopt, true);
  if (!pixels) return fail(pixels.error());
  image.pixels = std::move(*pixels);
  return image;
}

Outcome<DecodedImage> decode_tga(const ByteSource& file) {
  Outcome<std::vector<std::uint8_t>> head = read_range(file, 0, 18, "TGA");
  if (!head) return fail(head.error());
  const std::uint8_t* h = head->data();
  const std::uint8_t id_length = h[0], map_type = h[1], image_type = h[2];
  const std::uint16_t map_first = le16(h + 3), map_length = le16(h + 5);
  const std::uint8_t map_bits = h[7];
  const std::uint32_t width = le16(h + 12), height = le16(h + 14);
  const std::uint8_t depth = h[16], descriptor = h[17];
  const bool rle = image_type >= 9;
  // Run-length types are the plain ones plus 8, so type 10 is true colour, kind 2. Type 8 is not
  // counted as run-length and fails as kind 8.
  const int kind = rle ? image_type - 8 : image_type;  // 1 mapped, 2 true colour, 3 grey
  if (kind < 1 || kind > 3 || (rle && image_type > 11)) return fail("TGA: unsupported image type " + std::to_string(image_type));
  if (width == 0 || height == 0) return fail("TGA: invalid image size");
  if (Status s = check_pixel_count(width, height); !s) return fail(s.error());

  TgaPixelFormat pixel{(depth + 7) / 8, depth, kind == 3, descriptor & 0x0F};
  const bool depth_ok = kind == 1 ? (depth == 8 || depth == 16)
                        : kind == 2 ? (depth == 15 || depth == 16 || depth == 24 || depth == 32)
                                    : (depth == 8 || depth == 16);
  if (!depth_ok) return fail("TGA: unsupported pixel depth " + std::to_string(depth));

  std::uint64_t pos = 18 + std::uint64_t(id_length);
  std::vector<std::array<std::uint8_t, 4>> palette;
  // A colour map is read, and its bytes passed over, even when the image is not mapped, because
  // the pixels start after it.
  if (map_type == 1) {
    TgaPixelFormat entry{(map_bits + 7) / 8, map_bits, false, map_bits == 32 ? 8 : 0};
    if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)
      return fail("TGA: unsupported colour map depth " + std::to_string(map_bits));
    Outcome<std::vector<std::uint8_t>> map = read_range(file, pos, std::uint64_t(map_length) * entry.bytes, "TGA");
    if (!map) return fail(map.error());
    // Pixel values index from 0 although the file stores only entries from map_first on. With
    // map_first 16 and length 240, the palette has 256 slots and the first 16 stay zero.
    palette.resize(std::size_t(map_first) + map_length);
    for (std::size_t i = 0; i < map_length; ++i) palette[map_first + i] = tga_colour(map->data() + i * entry.bytes, entry);
    pos += std::uint64_t(map_length) * entry.bytes;
  } else if (kind == 1) {
    return fail("TGA: colour-mapped image without a colour map");
  }

  // A fourth band is allocated only where the pixels can carry alpha; the top bit of 15- and
  // 16-bit colours is not used as such.
  const bool alpha = (kind == 2 && depth == 32 && pixel.alpha_bits) || (kind == 3 && depth == 16) ||
                     (kind == 1 && map_bits == 32);
  DecodedImage image = blank_image(width, height, alpha ? 4 : 3);
  const std::uint64_t count = std::uint64_t(width) * height;
  // If the map or identifier runs past the end, this is 0 and read_range then rejects the offset.
  const std::uint64_t rest = pos <= file.size() ? file.size() - pos : 0;
  // Uncompressed data is exactly one value per pixel; run-length data is at
  // most one packet byte more per pixel.
  const std::uint64_t wanted = rle ? std::min<std::uint64_t>(rest, count * (pixel.bytes + 1)) : count * pixel.bytes;
  Outcome<std::vector<std::uint8_t>> data = read_range(file, pos, wanted, "TGA");
  if (!data) return fail(data.error());

  const bool top_down = descriptor & 0x20, right_to_left = descriptor & 0x10;
  // Places the n-th pixel in file order, turning n into a column and row and flipping each as the
  // descriptor asks. Working from n lets a packet run across the end of a row.
  auto store = [&](std::uint64_t n, const std::uint8_t* p) {
    std::uint32_t x = std::uint32_t(n % width), row = std::uint32_t(n / width);
    if (right_to_left) x = width - 1 - x;
    const std::uint32_t y = top_down ? row : height - 1 - row;
    std::array<std::uint8_t, 4> c{0, 0, 0, 255};
    if (kind == 1) {
      const std::uint32_t index = pixel.bytes == 2 ? le16(p) : p[0];
      // An index past the map leaves the opaque black set above.
      if (index < palette.size()) c = palette[index];
    } else {
      c = tga_colour(p, pixel);
    }
    put_rgba(image, x, y, c[0], c[1], c[2], c[3]);
  };
  const std::vector<std::uint8_t>& d = *data;
  if (!rle) {
    for (std::uint64_t n = 0; n < count; ++n) store(n, d.data() + n * pixel.bytes);
    return image;
  }
  std::uint64_t n = 0, i = 0;
  while (n < count) {
    if (i >= d.size()) return fail("TGA: RLE data is truncated");
    const std::uint8_t packet = d[i++];
    // The low seven bits hold the length minus one, so 0x83 repeats one pixel 4 times and 0x03
    // introduces 4 separate pixels. The length is clipped to the pixels still due, so a last
    // packet that is too long cannot write outside the image.
    const std::uint64_t length = std::min<std::uint64_t>((packet & 0x7F) + 1, count - n);
    if (packet & 0x80) {
      if (d.size() - i < std::uint64_t(pixel.bytes)) return fail("TGA: RLE data is truncated");
      for (std::uint64_t k = 0; k < length; ++k) store(n++, d.data() + i);
      // A repeated pixel is stored once, so the position advances by one pixel whatever the run
      // length.
      i += pixel.bytes;
    } else {
      if (d.size() - i < length * pixel.bytes) return fail("TGA: RLE data is truncated");
      for (std::uint64_t k = 0; k < length; ++k, i += pixel.bytes) store(n++, d.data() + i);
    }
  }
  return image;
}

// Parses the text header line by line, then scales the samples to 8 bits. Fields may come in any
// order, and one that is missing keeps its 0 and fails the checks after the loop.
Outcome<DecodedImage> decode_pam(const ByteSource& file) {
  // The header is a few short lines; 4 KiB is far more than any writer uses.
  const std::uint64_t head_size = std::min<std::uint64_t>(file.size(), 4096);
  Outcome<std::vector<std::uint8_t>> head = read_range(file, 0, head_size, "PAM");
  if (!head) return fail(head.error());
  std::string_view text(reinterpret_cast<const char*>(head->data()), head->size());
  if (text.substr(0, 3) != "P7\n") return fail("PAM: not a PAM file");

  std::uint64_t width = 0, height = 0, depth = 0, maxval = 0;
  std::size_t pos = 3;
  bool ended = false;
  while (!ended) {
    const std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) return fail("PAM: header has no ENDHDR");
    std::string_view line = text.substr(pos, eol - pos);
    // Moved on before the line is examined, so that after ENDHDR it points at the first sample
    // byte.
    pos = eol + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t space = line.find_first_of(" \t");
    std::string_view key = line.substr(0, space);
    std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.remove_suffix(1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    auto number = [&](std::uint64_t& out) -> bool {
      // Ten digits stay far below the 64-bit limit, so the sum cannot overflow; range checks
      // follow after the header.
      if (value.empty() || value.size() > 10) return false;
      out = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + std::uint64_t(c - '0');
      }
      return true;
    };
    if (key == "ENDHDR") ended = true;
    else if (key == "WIDTH") { if (!number(width)) return fail("PAM: invalid WIDTH"); }
    else if (key == "HEIGHT") { if (!number(height)) return fail("PAM: invalid HEIGHT"); }
    else if (key == "DEPTH") { if (!number(depth)) return fail("PAM: invalid DEPTH"); }
    else if (key == "MAXVAL") { if (!number(maxval)) return fail("PAM: invalid MAXVAL"); }
    else if (key != "TUPLTYPE") return fail("PAM: unknown header line");
  }
  if (width == 0 || height == 0) return fail("PAM: invalid image size");
  if (depth < 1 || depth > 4) return fail("PAM: unsupported DEPTH " + std::to_string(depth));
  if (maxval < 1 || maxval > 65535) return fail("PAM: invalid MAXVAL");
  if (Status s = check_pixel_count(width, height); !s) return fail(s.error());

  const std::uint64_t sample_bytes = maxval > 255 ? 2 : 1;
  const std::uint64_t count = width * height;
  // The pixel limit checked above keeps this product well within 64 bits.
  Outcome<std::vector<std::uint8_t>> data = read_range(file, pos, count * depth * sample_bytes, "PAM");
  if (!data) return fail(data.error());
  // The channels follow from DEPTH alone, as TUPLTYPE is accepted but not used: 1 is grey, 2 grey
  // and alpha, 3 RGB, 4 RGB and alpha.
  const bool alpha = depth == 2 || depth == 4;
  DecodedImage image = blank_image(std::uint32_t(width), std::uint32_t(height), alpha ? 4 : 3);
  const std::uint8_t* p = data->data();
  // Each call consumes one sample, so the calls below must stay in channel order. Two-byte samples
  // have the high byte first. Values above MAXVAL are clamped, as the scaled result would not fit
  // 8 bits; with MAXVAL 15, a 7 gives (1785 + 7) / 15 = 119.
  auto sample = [&]() -> std::uint8_t {
    std::uint64_t v = sample_bytes == 2 ? (std::uint64_t(p[0]) << 8) | p[1] : p[0];
    p += sample_bytes;
    if (v > maxval) v = maxval;
    return std::uint8_t((v * 255 + maxval / 2) / maxval);
  };
  for (std::uint64_t n = 0; n < count; ++n) {
    std::uint8_t* out = image.pixels.data() + n * image.bands;
    if (depth <= 2) {
      out[0] = out[1] = out[2] = sample();
    } else {
      out[0] = sample();
      out[1] = sample();
      out[2] = sample();
    }
    if (alpha) out[3] = sample();
  }
  return image;
}

Outcome<DecodedImage> decode_qoi(const ByteSource& file) {
  Outcome<std::vector<std::uint8_t>> head = read_range(file, 0, 14, "QOI");
  if (!head) return fail(head.error());
  if (std::memcmp(head->data(), "qoif", 4) != 0) return fail("QOI: not a QOI file");
  const std::uint32_t width = be32(head->data() + 4), height = be32(head->data() + 8);
  if (width == 0 || height == 0) return fail("QOI: invalid image size");
  if (Status s = check_pixel_count(width, height); !s) return fail(s.error());
  // One byte codes at most a run of 62 pixels: a file too short to hold the
  // image is refused before the decoder allocates and walks all of it.
  const std::uint64_t stream = file.size() > 14 + 8 ? file.size() - 14 - 8 : 0;
  if (std::uint64_t(width) * height > 62 * stream) return fail("QOI: truncated image data");
  // At most 5 bytes code a pixel; what follows the end marker is not read.
  const std::uint64_t most = std::min<std::uint64_t>(file.size(), 14 + 5 * std::uint64_t(width) * height + 8);
  // qoi_decode takes the length as an int, so a larger value would not survive the cast below.
  if (most > std::uint64_t(std::numeric_limits<int>::max())) return fail("QOI: file is too large");
  Outcome<std::vector<std::uint8_t>> data = read_range(file, 0, most, "QOI");
  if (!data) return fail(data.error());
  qoi_desc desc{};
  // The last argument 0 keeps the channel count stated in the file, which desc then reports.
  void* decoded = qoi_decode(data->data(), int(data->size()), &desc, 0);
  if (decoded == nullptr) return fail("QOI: could not decode image");
  DecodedImage image;
  image.width = desc.width;
  image.height = desc.height;
  image.bands = desc.channels == 4 ? 4 : 3;
  const auto* bytes = static_cast<const std::uint8_t*>(decoded);
  image.pixels.assign(bytes, bytes + std::size_t(desc.width) * desc.height * image.bands);
  // The library allocates the pixels with malloc, so they are copied into the image and released
  // with free.
  std::free(decoded);
  return image;
}

}  // namespace quell::sorter
