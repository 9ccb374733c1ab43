#pragma once
// Small pictures written in each preview format for the renderer tests and
// benchmark: libvips writes the formats it has savers for; BMP, ICO, TGA,
// PAM, PNM and EXR are written byte by byte here, QOI with libqoi. The
// picture is four quadrants of known colours, so a decoder that flips rows,
// mirrors columns or swaps channels shows it at the quadrant centres.
#include <vips/vips.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <qoi.h>

namespace quell::testing {

using Bytes = std::vector<uint8_t>;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Rows top to bottom.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<Rgba> px;
  const Rgba& at(uint32_t x, uint32_t y) const { return px[size_t(y) * width + x]; }
};

inline constexpr Rgba kTopLeft{255, 0, 0}, kTopRight{0, 255, 0}, kBottomLeft{0, 0, 255}, kBottomRight{255, 255, 255};

inline Picture quadrants(uint32_t width, uint32_t height) {
  Picture p{width, height, {}};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      bool right = x >= width / 2, bottom = y >= height / 2;
      p.px.push_back(bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft));
    }
  return p;
}

inline void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline void le16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
inline void le32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// ---- through libvips --------------------------------------------------------

inline VipsImage* vips_picture(const Picture& p, int bands) {
  Bytes raw;
  for (const Rgba& c : p.px) {
    raw.insert(raw.end(), {c.r, c.g, c.b});
    if (bands == 4) raw.push_back(c.a);
  }
  VipsImage* memory = vips_image_new_from_memory_copy(raw.data(), raw.size(), int(p.width), int(p.height), bands,
                                                      VIPS_FORMAT_UCHAR);
  VipsImage* tagged = nullptr;
  vips_copy(memory, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
  g_object_unref(memory);
  return tagged;
}

// Writes `p` with the libvips saver that `path`'s suffix names.
inline void vips_write(const Picture& p, const std::string& path, int bands = 3) {
  VipsImage* image = vips_picture(p, bands);
  int failed = vips_image_write_to_file(image, path.c_str(), nullptr);
  g_object_unref(image);
  if (failed) throw std::runtime_error("vips cannot write " + path + ": " + vips_error_buffer());
}

// A 16-bit RGB PNG (each 8-bit value v stored as v·257).
inline void write_png16(const Picture& p, const std::string& path) {
  VipsImage* image = vips_picture(p, 3);
  VipsImage *wide = nullptr, *cast = nullptr, *tagged = nullptr;
  vips_linear1(image, &wide, 257.0, 0.0, nullptr);
  vips_cast_ushort(wide, &cast, nullptr);
  vips_copy(cast, &tagged, "interpretation", VIPS_INTERPRETATION_RGB16, nullptr);
  int failed = vips_pngsave(tagged, path.c_str(), "bitdepth", 16, nullptr);
  for (VipsImage* i : {image, wide, cast, tagged}) g_object_unref(i);
  if (failed) throw std::runtime_error("vips cannot write " + path);
}

inline Bytes vips_encode(const Picture& p, const char* suffix, int bands = 3) {
  VipsImage* image = vips_picture(p, bands);
  void* buffer = nullptr;
  size_t length = 0;
  int failed = vips_image_write_to_buffer(image, suffix, &buffer, &length, nullptr);
  g_object_unref(image);
  if (failed) throw std::runtime_error(std::string("vips cannot encode ") + suffix);
  Bytes out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  g_free(buffer);
  return out;
}

// ---- byte by byte -----------------------------------------------------------

// The 14-byte file header and a 40-byte info header of a BMP whose pixels
// start at `pixels` and take `size` bytes.
inline Bytes bmp_head(uint32_t pixels, uint32_t size, uint32_t width, int32_t height, uint16_t bits,
                      uint32_t compression, uint32_t colours = 0) {
  Bytes out = {'B', 'M'};
  le32(out, pixels + size);
  le32(out, 0);
  le32(out, pixels);
  le32(out, 40);
  le32(out, width);
  le32(out, uint32_t(height));
  le16(out, 1);
  le16(out, bits);
  le32(out, compression);
  le32(out, size);
  le32(out, 0);
  le32(out, 0);
  le32(out, colours);
  le32(out, 0);
  return out;
}

// BMP with a 40-byte header, 24-bit rows bottom-up (top-down when asked).
inline Bytes bmp24(const Picture& p, bool top_down = false) {
  const uint32_t stride = (p.width * 3 + 3) / 4 * 4;
  Bytes out = bmp_head(54, stride * p.height, p.width, top_down ? -int32_t(p.height) : int32_t(p.height), 24, 0);
  for (uint32_t row = 0; row < p.height; ++row) {
    uint32_t y = top_down ? row : p.height - 1 - row;
    for (uint32_t x = 0; x < p.width; ++x) out.insert(out.end(), {p.at(x, y).b, p.at(x, y).g, p.at(x, y).r});
    out.resize(out.size() + (stride - p.width * 3), 0);
  }
  return out;
}

// The picture's colours as a palette, each pixel its index.
inline std::vector<Rgba> palette_of(const Picture& p, std::vector<uint8_t>& indices) {
  std::vector<Rgba> palette;
  for (const Rgba& c : p.px) {
    size_t i = 0;
    while (i < palette.size() && !(palette[i] == c)) ++i;
    if (i == palette.size()) palette.push_back(c);
    indices.push_back(uint8_t(i));
  }
  return palette;
}

// 8-bit palette BMP, plain or run-length coded (RLE8).
inline Bytes bmp8(const Picture& p, bool rle) {
  std::vector<uint8_t> idx;
  std::vector<Rgba> palette = palette_of(p, idx);
  Bytes pixels;
  const uint32_t stride = (p.width + 3) / 4 * 4;
  for (uint32_t row = 0; row < p.height; ++row) {
    uint32_t y = p.height - 1 - row;
    if (!rle) {
      for (uint32_t x = 0; x < p.width; ++x) pixels.push_back(idx[y * p.width + x]);
      pixels.resize(pixels.size() + (stride - p.width), 0);
      continue;
    }
    for (uint32_t x = 0; x < p.width;) {
      uint32_t run = 1;
      while (x + run < p.width && run < 255 && idx[y * p.width + x + run] == idx[y * p.width + x]) ++run;
      pixels.insert(pixels.end(), {uint8_t(run), idx[y * p.width + x]});
      x += run;
    }
    pixels.insert(pixels.end(), {0, 0});
  }
  if (rle) pixels.insert(pixels.end(), {0, 1});
  const uint32_t offset = 54 + 4 * uint32_t(palette.size());
  Bytes out = bmp_head(offset, uint32_t(pixels.size()), p.width, int32_t(p.height), 8, rle ? 1 : 0,
                       uint32_t(palette.size()));
  for (const Rgba& c : palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// 32-bit BMP with a 124-byte header and bit fields, alpha in the top byte.
inline Bytes bmp32_alpha(const Picture& p) {
  Bytes out = {'B', 'M'};
  le32(out, 14 + 124 + p.width * p.height * 4);
  le32(out, 0);
  le32(out, 14 + 124);
  Bytes header;
  le32(header, 124);
  le32(header, p.width);
  le32(header, p.height);
  le16(header, 1);
  le16(header, 32);
  le32(header, 3);  // bit fields
  le32(header, p.width * p.height * 4);
  for (int i = 0; i < 4; ++i) le32(header, 0);
  for (uint32_t m : {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u}) le32(header, m);  // RGBA order
  header.resize(124, 0);
  out.insert(out.end(), header.begin(), header.end());
  for (uint32_t row = 0; row < p.height; ++row)
    for (uint32_t x = 0; x < p.width; ++x) {
      const Rgba& c = p.at(x, p.height - 1 - row);
      out.insert(out.end(), {c.r, c.g, c.b, c.a});
    }
  return out;
}

// 16-bit 5-6-5 BMP (40-byte header followed by its three masks).
inline Bytes bmp16_565(const Picture& p) {
  const uint32_t stride = (p.width * 2 + 3) / 4 * 4;
  Bytes out = bmp_head(66, stride * p.height, p.width, int32_t(p.height), 16, 3);
  for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) le32(out, m);
  for (uint32_t row = 0; row < p.height; ++row) {
    for (uint32_t x = 0; x < p.width; ++x) {
      const Rgba& c = p.at(x, p.height - 1 - row);
      le16(out, uint32_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)));
    }
    out.resize(out.size() + (stride - p.width * 2), 0);
  }
  return out;
}

// TGA: 24-bit uncompressed bottom-up, or 32-bit run-length coded top-down
// with 8 alpha bits.
inline Bytes tga(const Picture& p, bool rle) {
  Bytes out = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  le16(out, p.width);
  le16(out, p.height);
  out.push_back(rle ? 32 : 24);
  out.push_back(rle ? 0x28 : 0x00);
  const int bytes = rle ? 4 : 3;
  auto put = [&](const Rgba& c) {
    out.insert(out.end(), {c.b, c.g, c.r});
    if (bytes == 4) out.push_back(c.a);
  };
  if (!rle) {
    for (uint32_t row = 0; row < p.height; ++row)
      for (uint32_t x = 0; x < p.width; ++x) put(p.at(x, p.height - 1 - row));
    return out;
  }
  // Runs may cross rows; raw packets for single pixels.
  for (size_t i = 0; i < p.px.size();) {
    size_t run = 1;
    while (i + run < p.px.size() && run < 128 && p.px[i + run] == p.px[i]) ++run;
    if (run > 1) {
      out.push_back(uint8_t(0x80 | (run - 1)));
      put(p.px[i]);
    } else {
      out.push_back(0);
      put(p.px[i]);
    }
    i += run;
  }
  return out;
}

// Colour-mapped TGA (8-bit indices, 24-bit map), bottom-up.
inline Bytes tga_mapped(const Picture& p) {
  std::vector<uint8_t> idx;
  std::vector<Rgba> palette = palette_of(p, idx);
  Bytes out = {0, 1, 1, 0, 0};
  le16(out, uint32_t(palette.size()));
  out.push_back(24);
  le32(out, 0);
  le16(out, p.width);
  le16(out, p.height);
  out.insert(out.end(), {8, 0});
  for (const Rgba& c : palette) out.insert(out.end(), {c.b, c.g, c.r});
  for (uint32_t row = 0; row < p.height; ++row)
    for (uint32_t x = 0; x < p.width; ++x) out.push_back(idx[(p.height - 1 - row) * p.width + x]);
  return out;
}

// PAM: RGB_ALPHA at 8 bits, or RGB at 16 bits (maxval 65535).
inline Bytes pam(const Picture& p, bool sixteen_bits) {
  std::string head = "P7\nWIDTH " + std::to_string(p.width) + "\nHEIGHT " + std::to_string(p.height) +
                     (sixteen_bits ? "\nDEPTH 3\nMAXVAL 65535\nTUPLTYPE RGB\n" : "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n") +
                     "# written by the test\nENDHDR\n";
  Bytes out(head.begin(), head.end());
  for (const Rgba& c : p.px) {
    for (uint8_t v : {c.r, c.g, c.b}) {
      if (sixteen_bits) out.insert(out.end(), {v, v});
      else out.push_back(v);
    }
    if (!sixteen_bits) out.push_back(c.a);
  }
  return out;
}

// Binary PPM (P6).
inline Bytes ppm(const Picture& p) {
  std::string head = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  Bytes out(head.begin(), head.end());
  for (const Rgba& c : p.px) out.insert(out.end(), {c.r, c.g, c.b});
  return out;
}

// Plain PBM (P1): 1 is black.
inline Bytes pbm_plain(const Picture& p) {
  std::string text = "P1\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) text += (p.at(x, y).r + p.at(x, y).g + p.at(x, y).b > 384) ? "0 " : "1 ";
    text += "\n";
  }
  return Bytes(text.begin(), text.end());
}

// ICO with one entry: a 32-bit bitmap (BGRA rows bottom-up, then an AND
// mask), or the PNG given.
inline Bytes ico(const Picture& p, const Bytes* png = nullptr) {
  Bytes image;
  if (png) {
    image = *png;
  } else {
    le32(image, 40);
    le32(image, p.width);
    le32(image, p.height * 2);
    le16(image, 1);
    le16(image, 32);
    for (int i = 0; i < 6; ++i) le32(image, 0);
    for (uint32_t row = 0; row < p.height; ++row)
      for (uint32_t x = 0; x < p.width; ++x) {
        const Rgba& c = p.at(x, p.height - 1 - row);
        image.insert(image.end(), {c.b, c.g, c.r, c.a});
      }
    image.resize(image.size() + (p.width + 31) / 32 * 4 * p.height, 0);
  }
  Bytes out = {0, 0, 1, 0, 1, 0};
  out.insert(out.end(), {uint8_t(p.width), uint8_t(p.height), 0, 0, 1, 0, 32, 0});
  le32(out, uint32_t(image.size()));
  le32(out, 22);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

// OpenEXR: one part, scanlines without compression, FLOAT channels B, G, R
// holding linear light (the picture's 0 and 255 become 0.0 and 1.0).
inline Bytes exr(const Picture& p) {
  Bytes out = {0x76, 0x2f, 0x31, 0x01, 2, 0, 0, 0};
  auto attribute = [&](const std::string& name, const std::string& type, const Bytes& value) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.insert(out.end(), type.begin(), type.end());
    out.push_back(0);
    le32(out, uint32_t(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  };
  auto f32 = [](Bytes& b, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    le32(b, bits);
  };
  Bytes channels;
  for (char c : {'B', 'G', 'R'}) {
    channels.insert(channels.end(), {uint8_t(c), 0});
    le32(channels, 2);  // FLOAT
    channels.insert(channels.end(), {0, 0, 0, 0});
    le32(channels, 1);
    le32(channels, 1);
  }
  channels.push_back(0);
  Bytes box;
  for (uint32_t v : {0u, 0u, p.width - 1, p.height - 1}) le32(box, v);
  Bytes one, centre;
  f32(one, 1.0f);
  f32(centre, 0.0f);
  f32(centre, 0.0f);
  attribute("channels", "chlist", channels);
  attribute("compression", "compression", {0});
  attribute("dataWindow", "box2i", box);
  attribute("displayWindow", "box2i", box);
  attribute("lineOrder", "lineOrder", {0});
  attribute("pixelAspectRatio", "float", one);
  attribute("screenWindowCenter", "v2f", centre);
  attribute("screenWindowWidth", "float", one);
  out.push_back(0);
  const size_t table = out.size();
  const size_t line_bytes = 8 + size_t(p.width) * 3 * 4;
  for (uint32_t y = 0; y < p.height; ++y) {
    uint64_t at = table + size_t(p.height) * 8 + y * line_bytes;
    le32(out, uint32_t(at));
    le32(out, uint32_t(at >> 32));
  }
  for (uint32_t y = 0; y < p.height; ++y) {
    le32(out, y);
    le32(out, p.width * 3 * 4);
    for (int channel : {2, 1, 0})  // B, G, R
      for (uint32_t x = 0; x < p.width; ++x) {
        const Rgba& c = p.at(x, y);
        const uint8_t v = channel == 0 ? c.r : channel == 1 ? c.g : c.b;
        f32(out, v / 255.0f);
      }
  }
  return out;
}

inline Bytes qoi(const Picture& p) {
  Bytes raw;
  for (const Rgba& c : p.px) raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
  qoi_desc desc{p.width, p.height, 4, QOI_SRGB};
  int length = 0;
  void* encoded = qoi_encode(raw.data(), &desc, &length);
  Bytes out(static_cast<uint8_t*>(encoded), static_cast<uint8_t*>(encoded) + length);
  std::free(encoded);
  return out;
}

// ---- reading answers back -----------------------------------------------------

// A decoded JPEG answer: its size and the colour at a point.
class DecodedJpeg {
 public:
  explicit DecodedJpeg(const Bytes& jpeg) : bytes_(jpeg) {
    VipsImage* loaded = nullptr;
    if (vips_jpegload_buffer(bytes_.data(), bytes_.size(), &loaded, nullptr) == 0) {
      image_ = vips_image_copy_memory(loaded);
      g_object_unref(loaded);
    }
    vips_error_clear();
  }
  ~DecodedJpeg() {
    if (image_) g_object_unref(image_);
  }
  DecodedJpeg(const DecodedJpeg&) = delete;
  DecodedJpeg& operator=(const DecodedJpeg&) = delete;

  bool ok() const { return image_ != nullptr; }
  int width() const { return image_ ? image_->Xsize : 0; }
  int height() const { return image_ ? image_->Ysize : 0; }
  int bands() const { return image_ ? image_->Bands : 0; }
  Rgba at(int x, int y) const {
    double* values = nullptr;
    int n = 0;
    Rgba c;
    if (image_ && vips_getpoint(image_, &values, &n, x, y, nullptr) == 0 && n >= 3) {
      c = {uint8_t(values[0] + 0.5), uint8_t(values[1] + 0.5), uint8_t(values[2] + 0.5), 255};
      g_free(values);
    }
    return c;
  }

 private:
  Bytes bytes_;
  VipsImage* image_ = nullptr;
};

// True when every channel is within `tolerance` (JPEG is lossy).
inline bool near(const Rgba& a, const Rgba& b, int tolerance = 24) {
  auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// A baseline JPEG of a quadrant picture, made by libvips.
inline Bytes jpeg_picture(uint32_t width, uint32_t height) { return vips_encode(quadrants(width, height), ".jpg"); }

}  // namespace quell::testing
