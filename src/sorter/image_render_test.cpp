/*
 * Renders small generated pictures to preview JPEGs and checks what comes out: the size, the tones
 * and, on failure, the error text. The format cases write a picture of four coloured quadrants
 * into a temporary folder, render it by path, decode the result and sample the middle of each
 * quadrant, so a flipped or mirrored decode shows up as a wrong colour. The cases sit in tables,
 * so a new format or failure is usually a new row. Tests share no state; those that touch the disk
 * make their own folder.
 */
#include "sorter/image_render.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sorter/image_render_readers.h"
#include "tests/media/image_fixture.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

using testing::Bytes;
using testing::Picture;

// Both sides are scaled by the smaller of box/width and box/height and then rounded, with 1 as the
// floor. 600x301 in 300 scales by 0.5 to 150.5, which rounds up to 151; 7x3 gives 3 x 300/7 =
// 128.57, so 129; 1x10000 would give a width of 0.03 and is lifted to 1. Small pictures are
// enlarged as well: 100x50 fills the box as 300x150.
TEST(ImageRender, FitsIntoTheBoxBySmallerRatioRoundedAtLeastOne) {
  struct Case {
    uint64_t width, height;
    int box;
    PreviewSize expected;
  } cases[] = {
      {4000, 3000, 300, {300, 225}},  {4000, 3000, 1200, {1200, 900}}, {3000, 4000, 300, {225, 300}},
      {100, 50, 300, {300, 150}},     {300, 300, 300, {300, 300}},     {1200, 1200, 1200, {1200, 1200}},
      {299, 300, 300, {299, 300}},    {600, 301, 300, {300, 151}},     {1, 10000, 300, {1, 300}},
      {10000, 1, 1200, {1200, 1}},    {1, 1, 300, {300, 300}},         {6000, 4000, 300, {300, 200}},
      {7, 3, 300, {300, 129}},        {5000, 17, 300, {300, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_into_box(c.width, c.height, c.box), c.expected) << c.width << "x" << c.height << " in " << c.box;
}

// Inputs of one, two and three bytes cover each padding length. FB FF BF splits into the six-bit
// values 62, 63, 62, 63, the two places where the standard alphabet differs from the URL-safe one,
// so the wrong alphabet would not give +/+/.
TEST(ImageRender, DataUrlIsStandardPaddedBase64) {
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {{}, ""},
      {{'f'}, "Zg=="},
      {{'f', 'o'}, "Zm8="},
      {{'f', 'o', 'o'}, "Zm9v"},
      {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
      {{0xFB, 0xFF, 0xBF}, "+/+/"},
      {{0xFF, 0xD8, 0xFF, 0xE0}, "/9j/4A=="},
  };
  for (const auto& [bytes, base64] : cases) EXPECT_EQ(jpeg_data_url(bytes), "data:image/jpeg;base64," + base64);
}

// `bytes` written as dir/name and rendered into the thumbnail box.
Outcome<std::vector<uint8_t>> write_and_render(const testing::TempDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir / name;
  testing::write_bytes(path, bytes);
  return render_preview_jpeg_bytes(path, kThumbnailBox);
}

// The four quadrant colours at the centres of the preview's quadrants.
void expect_quadrants(const testing::DecodedJpeg& d, const std::string& what) {
  // In a 300x150 preview the samples lie at x 75 and 225 and y 37 and 112, well away from the
  // quadrant borders, where resampling and JPEG compression blend the colours. Later tests use
  // these numbers directly.
  const int x1 = d.width() / 4, x2 = d.width() * 3 / 4, y1 = d.height() / 4, y2 = d.height() * 3 / 4;
  EXPECT_TRUE(testing::near(d.at(x1, y1), testing::kTopLeft)) << what << " top left";
  EXPECT_TRUE(testing::near(d.at(x2, y1), testing::kTopRight)) << what << " top right";
  EXPECT_TRUE(testing::near(d.at(x1, y2), testing::kBottomLeft)) << what << " bottom left";
  EXPECT_TRUE(testing::near(d.at(x2, y2), testing::kBottomRight)) << what << " bottom right";
}

// The 40x20 picture scales by 7.5 to 300x150, so every row must give the same size, band count and
// layout. Several rows for one extension reach different decoding cases, such as top-down rows,
// palettes, run lengths, 16-bit samples and alpha.
TEST(ImageRender, DecodesEveryFormatByItsExtension) {
  testing::TempDir dir;
  const Picture p = testing::quadrants(40, 20);
  const Bytes png = testing::vips_encode(p, ".png");

  struct Case {
    std::string name;
    // Takes the full path because some fixtures write the file themselves while others only return
    // bytes.
    std::function<void(const std::string&)> write;
  };
  // The returned function keeps its own copy of the bytes, since the argument is gone by the time
  // the loop calls it. The picture in the next helper is captured by reference and has to outlive
  // the table.
  auto bytes = [](Bytes b) { return [b](const std::string& path) { testing::write_bytes(path, b); }; };
  auto vips = [&p](int bands = 3) { return [&p, bands](const std::string& path) { testing::vips_write(p, path, bands); }; };
  const Case cases[] = {
      {"a.jpg", vips()},
      {"a.JPEG", vips()},
      {"a.png", vips()},
      {"rgba.png", vips(4)},
      {"wide.png", [&p](const std::string& path) { testing::write_png16(p, path); }},
      {"a.webp", vips()},
      {"a.tif", vips()},
      {"a.tiff", vips(4)},
      {"a.gif", vips()},
      {"a.exr", bytes(testing::exr(p))},
      {"a.hdr", vips()},
      {"a.ppm", bytes(testing::ppm(p))},
      {"a.pnm", bytes(testing::ppm(p))},
      {"a.pam", bytes(testing::pam(p, false))},
      {"wide.pam", bytes(testing::pam(p, true))},
      {"a.bmp", bytes(testing::bmp24(p))},
      {"top-down.bmp", bytes(testing::bmp24(p, true))},
      {"palette.bmp", bytes(testing::bmp8(p, false))},
      {"rle.bmp", bytes(testing::bmp8(p, true))},
      {"bitfields.bmp", bytes(testing::bmp16_565(p))},
      {"alpha.bmp", bytes(testing::bmp32_alpha(p))},
      {"a.ico", bytes(testing::ico(p))},
      {"png.ico", bytes(testing::ico(p, &png))},
      {"a.tga", bytes(testing::tga(p, false))},
      {"rle.tga", bytes(testing::tga(p, true))},
      {"mapped.tga", bytes(testing::tga_mapped(p))},
      {"a.qoi", bytes(testing::qoi(p))},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    c.write(path);
    auto jpeg = render_preview_jpeg_bytes(path, kThumbnailBox);
    ASSERT_TRUE(jpeg) << c.name << ": " << jpeg.error();
    testing::DecodedJpeg decoded(*jpeg);
    ASSERT_TRUE(decoded.ok()) << c.name;
    EXPECT_EQ(decoded.bands(), 3) << c.name;
    EXPECT_EQ(decoded.width(), 300) << c.name;
    EXPECT_EQ(decoded.height(), 150) << c.name;
    expect_quadrants(decoded, c.name);
  }
}

TEST(ImageRender, TwoLevelAndGreyFormatsKeepTheirTones) {
  testing::TempDir dir;
  const Picture p = testing::quadrants(40, 20);
  // Binary PGM (P5): the left half dark grey, the right half white.
  std::string pgm_head = "P5\n40 20\n255\n";
  Bytes pgm(pgm_head.begin(), pgm_head.end());
  // One byte per pixel, 800 in all, directly after the header's last newline and without row
  // padding.
  for (uint32_t y = 0; y < 20; ++y)
    for (uint32_t x = 0; x < 40; ++x) pgm.push_back(x < 20 ? 64 : 255);
  struct Case {
    std::string name;
    Bytes bytes;
    testing::Rgba left, right;  // at the centres of the top quadrants
  } cases[] = {
      // Red falls to black, green to black; white stays white.
      {"a.pbm", testing::pbm_plain(p), {0, 0, 0}, {0, 0, 0}},
      {"a.pgm", pgm, {64, 64, 64}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    auto jpeg = write_and_render(dir, c.name, c.bytes);
    ASSERT_TRUE(jpeg) << c.name << ": " << jpeg.error();
    testing::DecodedJpeg decoded(*jpeg);
    EXPECT_EQ(decoded.width(), 300) << c.name;
    EXPECT_TRUE(testing::near(decoded.at(75, 37), c.left)) << c.name;
    EXPECT_TRUE(testing::near(decoded.at(225, 37), c.right)) << c.name;
  }
  // The bottom right quadrant is the white one. Without this sample an all-black result would
  // pass, because both samples taken from the bitmap above are black.
  auto pbm = render_preview_jpeg_bytes(dir / "a.pbm", kThumbnailBox);
  ASSERT_TRUE(pbm);
  EXPECT_TRUE(testing::near(testing::DecodedJpeg(*pbm).at(225, 112), {255, 255, 255}));
}

TEST(ImageRender, TransparentPixelsBecomeWhite) {
  testing::TempDir dir;
  Picture p = testing::quadrants(40, 20);
  // The cleared quadrant is black under zero alpha, so simply dropping the alpha channel would
  // leave it black; only blending over white passes.
  for (uint32_t y = 0; y < p.height / 2; ++y)
    for (uint32_t x = 0; x < p.width / 2; ++x) p.px[y * p.width + x] = {0, 0, 0, 0};
  struct Case {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"clear.png", testing::vips_encode(p, ".png", 4)},
      {"clear.tga", testing::tga(p, true)},
      {"clear.qoi", testing::qoi(p)},
      {"clear.pam", testing::pam(p, false)},
      {"clear.bmp", testing::bmp32_alpha(p)},
  };
  for (const Case& c : cases) {
    auto jpeg = write_and_render(dir, c.name, c.bytes);
    ASSERT_TRUE(jpeg) << c.name << ": " << jpeg.error();
    testing::DecodedJpeg decoded(*jpeg);
    EXPECT_TRUE(testing::near(decoded.at(75, 37), {255, 255, 255})) << c.name;
    EXPECT_TRUE(testing::near(decoded.at(225, 37), testing::kTopRight)) << c.name;
  }
}

// JPEG loaders can shrink by a whole factor while decoding, which rounds the size before the final
// resize. Odd sides show whether the result still follows the original size: 6001x4001 in 300
// gives 4001 x 300/6001 = 200.02, so 300x200.
TEST(ImageRender, SizesAreExactForBothBoxesIncludingShrinkOnLoad) {
  testing::TempDir dir;
  struct Case {
    uint32_t width, height;
  } cases[] = {{4000, 3000}, {6001, 4001}, {2401, 1799}, {5000, 17}, {17, 5000}, {100, 50}, {300, 300}, {1199, 1}};
  for (const Case& c : cases) {
    const std::string path = dir / (std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg");
    testing::vips_write(testing::quadrants(c.width, c.height), path);
    for (int box : {kThumbnailBox, kFullScreenBox}) {
      auto jpeg = render_preview_jpeg_bytes(path, box);
      ASSERT_TRUE(jpeg) << path << ": " << jpeg.error();
      testing::DecodedJpeg decoded(*jpeg);
      const PreviewSize want = fit_into_box(c.width, c.height, box);
      EXPECT_EQ(uint64_t(decoded.width()), want.width) << path << " in " << box;
      EXPECT_EQ(uint64_t(decoded.height()), want.height) << path << " in " << box;
      // A thin strip has no room for quadrants: 5000x17 becomes 300x1 in the small box, where the
      // top and bottom samples would fall on the same row.
      if (want.width >= 8 && want.height >= 8) expect_quadrants(decoded, path);
    }
  }
}

TEST(ImageRender, DataUrlOfAFileHoldsItsPreview) {
  testing::TempDir dir;
  const std::string path = dir / "photo.jpg";
  testing::vips_write(testing::quadrants(4000, 3000), path);
  auto url = render_preview_jpeg(path, true);
  ASSERT_TRUE(url) << url.error();
  // The flag passed above has to select the full-screen box, or the two results would differ in
  // size and so in bytes.
  auto jpeg = render_preview_jpeg_bytes(path, kFullScreenBox);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(*url, jpeg_data_url(*jpeg)) << "every call reads and encodes the same way";
}

// PNG stores its integers with the most significant byte first.
void put_be32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// Appends length, type, data and checksum. The length counts the data alone while the checksum
// covers the type as well, so type and data are joined in one buffer before the CRC runs over
// them.
void put_chunk(Bytes& png, const std::string& type, const Bytes& data) {
  put_be32(png, uint32_t(data.size()));
  Bytes chunk(type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : chunk) {
    crc ^= byte;
    // Bitwise CRC-32: 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so
    // the polynomial is mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  png.insert(png.end(), chunk.begin(), chunk.end());
  put_be32(png, ~crc);
}

// A PNG that claims a size in its header and holds a few bytes of data.
Bytes png_header(uint32_t width, uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  // Bit depth 8 and colour type 2 (RGB), then the standard compression and filter methods and no
  // interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  put_chunk(b, "IHDR", ihdr);
  put_chunk(b, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00});
  put_chunk(b, "IEND", {});
  return b;
}

// A claim of 60000x60000 means 3.6 billion pixels from a file that holds almost none. Getting the
// size text, not a complaint about missing data, shows that the limit is applied to the header
// first.
TEST(ImageRender, HugeImagesAreRefusedFromTheirHeader) {
  testing::TempDir dir;
  Bytes jpeg = testing::jpeg_picture(16, 16);
  // The SOF0 of the small JPEG, rewritten to claim 60,000 by 60,000.
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // The two marker bytes are followed by a two-byte length and a one-byte precision, so the
      // height starts at offset 5 and the width at 7, both big-endian. EA60 is 60000.
      jpeg[i + 5] = 0xEA, jpeg[i + 6] = 0x60, jpeg[i + 7] = 0xEA, jpeg[i + 8] = 0x60;
      break;
    }
  Bytes bmp = testing::bmp24(testing::quadrants(2, 2));
  bmp[18] = 0x60, bmp[19] = 0xEA, bmp[22] = 0x60, bmp[23] = 0xEA;  // 60000 each
  Bytes tga = testing::tga(testing::quadrants(2, 2), false);
  // TGA keeps width and height as 16-bit little-endian values at offsets 12 and 14.
  tga[12] = 0x60, tga[13] = 0xEA, tga[14] = 0x60, tga[15] = 0xEA;
  Bytes qoi = testing::qoi(testing::quadrants(2, 2));
  // QOI keeps both sides as 32-bit big-endian values straight after its four-byte magic, hence the
  // reversed byte order compared with BMP and TGA.
  qoi[4] = 0, qoi[5] = 0, qoi[6] = 0xEA, qoi[7] = 0x60, qoi[8] = 0, qoi[9] = 0, qoi[10] = 0xEA, qoi[11] = 0x60;
  std::string pam_head = "P7\nWIDTH 60000\nHEIGHT 60000\nDEPTH 3\nMAXVAL 255\nENDHDR\n";
  struct Case {
    std::string name;
    Bytes bytes;
    std::string error;
  } cases[] = {
      {"huge.png", png_header(60000, 60000), "Image too large: 60000\u00D760000"},
      {"huge.jpg", jpeg, "Image too large: 60000\u00D760000"},
      {"huge.bmp", bmp, "Image too large: 60000\u00D760000"},
      {"huge.tga", tga, "Image too large: 60000\u00D760000"},
      {"huge.qoi", qoi, "Image too large: 60000\u00D760000"},
      {"huge.pam", Bytes(pam_head.begin(), pam_head.end()), "Image too large: 60000\u00D760000"},
      {"just-over.png", png_header(25000, 10001), "Image too large: 25000\u00D710001"},
  };
  for (const Case& c : cases) {
    auto result = write_and_render(dir, c.name, c.bytes);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
  // 25000 x 10000 is exactly the limit of 250,000,000 and passes; one more row makes 250,025,000
  // and is refused.
  EXPECT_TRUE(check_pixel_count(25000, 10000));
  EXPECT_FALSE(check_pixel_count(25000, 10001));
}

TEST(ImageRender, FailuresAnswerWithTheirErrorText) {
  testing::TempDir dir;
  const Bytes jpeg = testing::jpeg_picture(64, 64);
  // A plain blocking open of a FIFO waits for a writer, so a renderer that opened it without
  // checking the file type would hang this test.
  const std::string fifo = dir / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::mkdir((dir / "folder.jpg").c_str(), 0700);
  struct Case {
    std::string name;
    std::optional<Bytes> bytes;  // none: the path is prepared above or missing
    std::string error;           // empty: any non-empty text
  } cases[] = {
      {"missing.jpg", std::nullopt, "No such file or directory (os error 2)"},
      {"folder.jpg", std::nullopt, "Is a directory (os error 21)"},
      {"pipe.png", std::nullopt, "Not a regular file"},
      {"noextension", jpeg, unknown_format_text(dir / "noextension")},
      {"clip.m4v", jpeg, unknown_format_text(dir / "clip.m4v")},
      {".png", jpeg, unknown_format_text(dir / ".png")},
      // The decoder is the extension's: JPEG bytes are not a PNG.
      {"jpeg-inside.png", jpeg, ""},
      {"truncated.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)), ""},
      {"empty.bmp", Bytes{}, "BMP: file is truncated"},
      {"rle-cut.bmp", [] {
         Bytes b = testing::bmp8(testing::quadrants(40, 20), true);
         b.resize(b.size() - 30);
         return b;
       }(), "BMP: RLE data is truncated"},
      // A literal run of three ends the data without its padding byte.
      {"rle-unpadded.bmp", [] {
         Bytes b = testing::bmp8(testing::quadrants(40, 20), true);
         // Reads the little-endian offset of the pixel data from byte 10. Everything from there on
         // is cut away and replaced by the short run.
         const uint32_t pixels = b[10] | b[11] << 8 | b[12] << 16 | uint32_t(b[13]) << 24;
         b.resize(pixels);
         b.insert(b.end(), {0x00, 0x03, 1, 2, 3});
         // The image size field at offset 34 is set to the five bytes just appended, so header and
         // data agree and only the padding byte is missing.
         b[34] = 5, b[35] = 0, b[36] = 0, b[37] = 0;
         return b;
       }(), "BMP: RLE data is truncated"},
      {"cut.tga", [] {
         Bytes b = testing::tga(testing::quadrants(40, 20), false);
         b.resize(b.size() - 1);
         return b;
       }(), "TGA: file is truncated"},
      {"garbage.qoi", Bytes(40, 'q'), "QOI: not a QOI file"},
      // 10,000 × 10,000 pixels claimed by 39 bytes: refused before decoding.
      {"short.qoi", [] {
         Bytes b = testing::qoi(testing::quadrants(2, 2));
         // 0x2710 is 10000. The claimed 100 million pixels stay under the preview limit, so the
         // refusal must come from the data length: one QOI byte covers at most 62 pixels, and even
         // 39 such bytes would reach only 2,418.
         b[6] = 0x27, b[7] = 0x10, b[10] = 0x27, b[11] = 0x10;
         b.resize(39);
         return b;
       }(), "QOI: truncated image data"},
      {"garbage.ico", Bytes(40, 0), "ICO: not an ICO file"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    if (c.bytes) testing::write_bytes(path, *c.bytes);
    auto result = render_preview_jpeg_bytes(path, kThumbnailBox);
    ASSERT_FALSE(result) << c.name;
    // Rows without a fixed text only have to say something, which keeps them independent of a
    // decoder's exact wording.
    if (c.error.empty()) {
      EXPECT_FALSE(result.error().empty()) << c.name;
    } else {
      EXPECT_EQ(result.error(), c.error) << c.name;
    }
  }
  // The same JPEG bytes named .jpg decode.
  const std::string good = dir / "good.jpg";
  // Shows that the name alone caused the failures of the rows that reuse these bytes whole.
  testing::write_bytes(good, jpeg);
  EXPECT_TRUE(render_preview_jpeg_bytes(good, kThumbnailBox));
}

TEST(ImageRender, EmbeddedJpegBytesRenderLikeAFile) {
  const Bytes jpeg = testing::jpeg_picture(1600, 1200);
  // 1600x1200 scales by 0.75 to 1200x900 in the full-screen box.
  auto preview = render_jpeg_buffer(jpeg, kFullScreenBox);
  ASSERT_TRUE(preview) << preview.error();
  testing::DecodedJpeg decoded(*preview);
  EXPECT_EQ(decoded.width(), 1200);
  EXPECT_EQ(decoded.height(), 900);
  expect_quadrants(decoded, "embedded");
  const Bytes broken(jpeg.begin(), jpeg.begin() + 200);
  EXPECT_FALSE(render_jpeg_buffer(broken, kFullScreenBox));
}

}  // namespace
}  // namespace quell::sorter
