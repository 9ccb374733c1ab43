/*
 * Builds RAW-structured files out of real and doctored JPEGs and checks which one the thumbnail
 * and full-screen paths pick. raw_file writes what a case's build function lays out, and the
 * shared Jpegs set supplies blobs whose sizes and markers make a wrong choice show. Thumbnails are
 * compared byte for byte, full-screen answers by their decoded size and, in one test, by two
 * colour probes. The frame-marker test needs no files and feeds byte strings to
 * is_displayable_jpeg from memory.
 */
#include "sorter/raw_preview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "sorter/image_render.h"
#include "tests/media/image_fixture.h"
#include "tests/media/raw_fixture.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

using testing::Bytes;
using testing::TiffWriter;

// Embedded previews: real JPEGs of different sizes, told apart by size.
struct Jpegs {
  // Byte sizes matter as much as the pictures, since candidates are ordered by declared length.
  // The tests count on thumb, medium, large, lossless, broken running from smallest to largest.
  Bytes thumb = testing::jpeg_picture(160, 120);
  Bytes medium = testing::jpeg_picture(640, 480);
  Bytes large = testing::jpeg_picture(1600, 1200);
  // Starts FF D8 but is lossless sensor data (SOF3), larger than any preview.
  Bytes lossless = lossless_data(large.size() + 1000);
  // Starts FF D8 and declares a baseline frame, then breaks off.
  Bytes broken = broken_baseline(large.size() + 2000);
  Bytes not_jpeg = Bytes(5000, 0x42);

  // After FF D8 comes a C4 segment of length 4, which moves the marker walk from byte 2 to byte 8,
  // where C3 is the first frame marker. starts_as_jpeg accepts this data, is_displayable_jpeg does
  // not.
  static Bytes lossless_data(size_t size) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC3, 0x00, 0x0B, 0x0E, 0x0F, 0xA0,
               0x0B, 0x40, 0x01, 0x01, 0x11, 0x00};
    b.resize(size, 0x5A);
    return b;
  }
  // The frame header declares 1200 rows (04 B0) and 1600 columns (06 40), and its C0 marker gets
  // the data past is_displayable_jpeg; the zeros after it hold no scan, so the failure comes in
  // the decoder.
  static Bytes broken_baseline(size_t size) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x04, 0xB0, 0x06, 0x40, 0x03,
               0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    b.resize(size, 0x00);
    return b;
  }
};

// Built on first use and shared, so the pictures are encoded once per run.
const Jpegs& jpegs() {
  static const Jpegs j;
  return j;
}

// A RAW-structured file: `build` adds blobs and IFDs and answers the chain.
std::string raw_file(const testing::TempDir& dir, const std::string& name,
                     const std::function<std::vector<uint32_t>(TiffWriter&)>& build, bool big = false) {
  TiffWriter w(big);
  w.chain(build(w));
  const std::string path = dir / name;
  testing::write_bytes(path, w.bytes());
  return path;
}

std::vector<TiffWriter::Field> joined(std::vector<TiffWriter::Field> a, const std::vector<TiffWriter::Field>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Where nothing usable is declared the expected answer is a success with empty bytes, not an
// error, so the result must be truthy in every row. Each layout is written in both byte orders.
TEST(RawPreview, ThumbnailIsTheSmallestJpegOfTheFirstFourIfdsUnchanged) {
  const Jpegs& j = jpegs();
  testing::TempDir dir;
  struct Case {
    const char* what;
    std::function<std::vector<uint32_t>(TiffWriter&)> build;
    Bytes expected;  // empty: no usable JPEG
  };
  const Case cases[] = {
      {"IFD0 large, IFD1 small: the small one",
       [&](TiffWriter& w) {
         uint32_t a = w.blob(j.large), b = w.blob(j.thumb);
         return std::vector{w.ifd(w.jpeg_pointer(a, uint32_t(j.large.size()))),
                            w.ifd(w.jpeg_pointer(b, uint32_t(j.thumb.size())))};
       },
       j.thumb},
      {"a candidate that does not start FF D8 contributes nothing",
       [&](TiffWriter& w) {
         uint32_t a = w.blob(j.not_jpeg), b = w.blob(j.medium);
         return std::vector{w.ifd(w.jpeg_pointer(a, 100)), w.ifd(w.jpeg_pointer(b, uint32_t(j.medium.size())))};
       },
       j.medium},
      {"the first strip when there is no JPEG pointer (CR2 IFD0)",
       [&](TiffWriter& w) {
         uint32_t a = w.blob(j.medium);
         return std::vector{w.ifd(w.strip(a, uint32_t(j.medium.size())))};
       },
       j.medium},
      {"a JPEG offset without its length falls to the strips",
       [&](TiffWriter& w) {
         // 0x0201 without 0x0202 is an incomplete pair, so candidate_of turns to the strips.
         uint32_t a = w.blob(j.large), b = w.blob(j.medium);
         return std::vector{w.ifd(joined({w.longs(0x0201, {a})}, w.strip(b, uint32_t(j.medium.size()))))};
       },
       j.medium},
      {"JPEG pointer wins over strips of the same IFD",
       [&](TiffWriter& w) {
         // The strip is the smaller JPEG, so it would be the answer if both became candidates.
         uint32_t a = w.blob(j.large), b = w.blob(j.thumb);
         return std::vector{w.ifd(joined(w.jpeg_pointer(a, uint32_t(j.large.size())), w.strip(b, uint32_t(j.thumb.size()))))};
       },
       j.large},
      {"an unreadable JPEG pointer gives no candidate, not the strips",
       [&](TiffWriter& w) {
         // Type 5 is RATIONAL, which unsigned_value does not take as an integer. Both tags are
         // present, so the good strip is not consulted.
         uint32_t b = w.blob(j.thumb);
         return std::vector{w.ifd(joined({w.bytes(0x0201, 5, Bytes(8, 0)), w.longs(0x0202, {10})},
                                         w.strip(b, uint32_t(j.thumb.size()))))};
       },
       Bytes{}},
      {"SHORT-typed values are unsigned integers too",
       [&](TiffWriter& w) {
         uint32_t a = w.blob(j.thumb);
         return std::vector{w.ifd({w.longs(0x0201, {a}), w.shorts(0x0202, {uint16_t(j.thumb.size())})})};
       },
       j.thumb},
      {"IFD4 is not looked at",
       [&](TiffWriter& w) {
         // The smaller JPEG sits in the fifth IFD and would win if the limit of four were not
         // kept.
         uint32_t a = w.blob(j.thumb), b = w.blob(j.large);
         return std::vector{w.ifd({}), w.ifd({}), w.ifd({}), w.ifd(w.jpeg_pointer(b, uint32_t(j.large.size()))),
                            w.ifd(w.jpeg_pointer(a, uint32_t(j.thumb.size())))};
       },
       j.large},
      {"a length past the end of the file does not survive",
       [&](TiffWriter& w) {
         // 20,000,000 is within the length limit, so candidate_of lets it through and
         // starts_as_jpeg drops it for passing the end of the file.
         uint32_t a = w.blob(j.thumb), b = w.blob(j.medium);
         return std::vector{w.ifd(w.jpeg_pointer(a, 40'000'000 / 2)), w.ifd(w.jpeg_pointer(b, uint32_t(j.medium.size())))};
       },
       j.medium},
      {"length 0 is refused",
       [&](TiffWriter& w) {
         uint32_t a = w.blob(j.thumb);
         return std::vector{w.ifd(w.jpeg_pointer(a, 0))};
       },
       Bytes{}},
      {"length 1 is accepted but too short to survive",
       [&](TiffWriter& w) {
         // Length 1 passes candidate_of and sorts first; starts_as_jpeg then wants at least two
         // bytes.
         uint32_t a = w.blob(j.thumb), b = w.blob(j.medium);
         return std::vector{w.ifd(w.jpeg_pointer(a, 1)), w.ifd(w.jpeg_pointer(b, uint32_t(j.medium.size())))};
       },
       j.medium},
      {"length 2 of FF D8 is the smallest JPEG",
       [&](TiffWriter& w) {
         // The pointer covers just the first two bytes of the thumbnail, and exactly those come
         // back: the thumbnail path checks the start marker, not whether a picture follows.
         uint32_t a = w.blob(j.thumb), b = w.blob(j.medium);
         return std::vector{w.ifd(w.jpeg_pointer(b, uint32_t(j.medium.size()))), w.ifd(w.jpeg_pointer(a, 2))};
       },
       Bytes{0xFF, 0xD8}},
      {"no candidate at all",
       [&](TiffWriter& w) { return std::vector{w.ifd({w.longs(0x0100, {6000})})}; },
       Bytes{}},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      const std::string path = raw_file(dir, "case" + std::to_string(n++) + ".arw", c.build, big);
      auto jpeg = extract_embedded_jpeg(path);
      ASSERT_TRUE(jpeg) << c.what << ": " << jpeg.error();
      EXPECT_EQ(*jpeg, c.expected) << c.what << (big ? " (MM)" : " (II)");
    }
  }
}

TEST(RawPreview, EqualLengthsKeepDirectoryOrder) {
  testing::TempDir dir;
  // Two JPEGs of one length, told apart by a comment segment.
  Bytes a = jpegs().thumb, b = jpegs().thumb;
  const Bytes com_a = {0xFF, 0xFE, 0x00, 0x03, 'a'}, com_b = {0xFF, 0xFE, 0x00, 0x03, 'b'};
  // The segment goes in right after FF D8, ahead of the other segments. Its length 3 counts the
  // two length bytes and one letter, and both JPEGs grow by the same 5 bytes.
  a.insert(a.begin() + 2, com_a.begin(), com_a.end());
  b.insert(b.begin() + 2, com_b.begin(), com_b.end());
  // The blobs keep their place in the file while the two IFDs swap, so directory order alone can
  // change the answer.
  for (bool b_first : {false, true}) {
    const std::string path = raw_file(dir, b_first ? "ba.nef" : "ab.nef", [&](TiffWriter& w) {
      uint32_t pa = w.blob(a), pb = w.blob(b);
      uint32_t first = b_first ? pb : pa, second = b_first ? pa : pb;
      return std::vector{w.ifd({}), w.ifd(w.jpeg_pointer(first, uint32_t(a.size()))),
                         w.ifd(w.jpeg_pointer(second, uint32_t(a.size())))};
    });
    auto jpeg = extract_embedded_jpeg(path);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(*jpeg, b_first ? b : a);
  }
}

TEST(RawPreview, LengthBoundsHoldForAFileLargeEnoughToHoldThem) {
  testing::TempDir dir;
  const Bytes& thumb = jpegs().thumb;
  // Sparse files of 64 MB, so that every declared length lies inside them.
  // 29,999,999 is accepted and read whole; 30,000,000 beside it is not.
  TiffWriter w;
  // Both IFDs point at the same JPEG and differ in declared length alone.
  uint32_t at = w.blob(thumb);
  w.chain({w.ifd(w.jpeg_pointer(at, uint32_t(kMaxEmbeddedJpegLength))),
           w.ifd(w.jpeg_pointer(at, uint32_t(kMaxEmbeddedJpegLength + 1)))});
  const std::string path = dir / "bounds.cr2";
  testing::write_bytes(path, w.bytes());
  // truncate extends the file to 67,108,864 bytes, and the added part reads as zeros.
  ASSERT_EQ(::truncate(path.c_str(), 64 << 20), 0);
  auto longest = extract_embedded_jpeg(path);
  ASSERT_TRUE(longest);
  ASSERT_EQ(longest->size(), kMaxEmbeddedJpegLength);
  EXPECT_TRUE(std::equal(thumb.begin(), thumb.end(), longest->begin()));

  // 30,000,000 is one past the limit: only it is declared, so nothing is.
  TiffWriter over;
  // With both lengths declared the smaller would win anyway; declaring 30,000,000 alone is what
  // shows that it is refused.
  uint32_t over_at = over.blob(thumb);
  over.chain({over.ifd(over.jpeg_pointer(over_at, uint32_t(kMaxEmbeddedJpegLength + 1)))});
  const std::string over_path = dir / "over.cr2";
  testing::write_bytes(over_path, over.bytes());
  ASSERT_EQ(::truncate(over_path.c_str(), 64 << 20), 0);
  auto none = extract_embedded_jpeg(over_path);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(RawPreview, LooksInSubIfdsAndCr3BoxesOnlyWhenTheMainChainHasNoJpeg) {
  const Jpegs& j = jpegs();
  testing::TempDir dir;
  // NEF/DNG: IFD0 holds an uncompressed thumbnail strip; the JPEG preview
  // and the (lossless-JPEG) sensor data sit in SubIFDs.
  const std::string nef = raw_file(dir, "sub.nef", [&](TiffWriter& w) {
    // The strip is declared but does not start FF D8, so the main list ends up empty and the
    // SubIFDs are used. The sensor data is listed first and is longer than the preview, so without
    // the frame check the full-screen path would try it first.
    uint32_t strip = w.blob(j.not_jpeg), preview = w.blob(j.medium), raw = w.blob(j.lossless);
    uint32_t sub_preview = w.ifd(w.jpeg_pointer(preview, uint32_t(j.medium.size())));
    uint32_t sub_raw = w.ifd(w.strip(raw, uint32_t(j.lossless.size())));
    return std::vector{w.ifd(joined(w.strip(strip, 4000), {w.longs(0x014A, {sub_raw, sub_preview})}))};
  });
  // The SubIFD candidate is smaller, but the main chain has a JPEG.
  const std::string main_first = raw_file(dir, "main.dng", [&](TiffWriter& w) {
    uint32_t large = w.blob(j.large), thumb = w.blob(j.thumb);
    uint32_t sub = w.ifd(w.jpeg_pointer(thumb, uint32_t(j.thumb.size())));
    return std::vector{w.ifd(joined(w.jpeg_pointer(large, uint32_t(j.large.size())), {w.longs(0x014A, {sub})}))};
  });
  // Only lossless sensor data in a SubIFD: nothing displayable.
  const std::string lossless_only = raw_file(dir, "lossless.dng", [&](TiffWriter& w) {
    // The thumbnail path answers this file with success and no bytes, the full-screen path with an
    // error.
    uint32_t raw = w.blob(j.lossless);
    uint32_t sub = w.ifd(w.strip(raw, uint32_t(j.lossless.size())));
    return std::vector{w.ifd({w.longs(0x014A, {sub})})};
  });
  const std::string cr3 = dir / "box.cr3";
  testing::write_bytes(cr3, testing::cr3_with_previews(j.thumb, j.medium));

  struct Case {
    std::string path;
    Bytes thumbnail;
    int full_width;  // of the full-screen answer; 0: "Could not render RAW file"
    int full_height;
  } cases[] = {
      {nef, j.medium, 1200, 900},
      {main_first, j.large, 1200, 900},
      {lossless_only, {}, 0, 0},
      {cr3, j.thumb, 1200, 900},
  };
  for (const Case& c : cases) {
    auto thumbnail = extract_embedded_jpeg(c.path);
    ASSERT_TRUE(thumbnail) << c.path;
    EXPECT_EQ(*thumbnail, c.thumbnail) << c.path;
    auto full = render_raw_preview(c.path, kFullScreenBox);
    if (c.full_width == 0) {
      ASSERT_FALSE(full) << c.path;
      EXPECT_EQ(full.error(), kRawRenderFailedText);
      continue;
    }
    ASSERT_TRUE(full) << c.path << ": " << full.error();
    testing::DecodedJpeg decoded(*full);
    EXPECT_EQ(decoded.width(), c.full_width) << c.path;
    EXPECT_EQ(decoded.height(), c.full_height) << c.path;
  }
}

TEST(RawPreview, FullScreenIsTheLargestDisplayableJpegResized) {
  const Jpegs& j = jpegs();
  testing::TempDir dir;
  struct Case {
    const char* what;
    std::function<std::vector<uint32_t>(TiffWriter&)> build;
    int width, height;  // 0: "Could not render RAW file"
  };
  const Case cases[] = {
      {"CR2 layout: IFD0 preview, IFD1 thumbnail, IFD3 lossless sensor data",
       [&](TiffWriter& w) {
         // The sensor data has the greatest length of the three; is_displayable_jpeg takes it out
         // before any decode.
         uint32_t large = w.blob(j.large), thumb = w.blob(j.thumb), raw = w.blob(j.lossless);
         return std::vector{w.ifd(w.strip(large, uint32_t(j.large.size()))),
                            w.ifd(w.jpeg_pointer(thumb, uint32_t(j.thumb.size()))), w.ifd({}),
                            w.ifd(w.strip(raw, uint32_t(j.lossless.size())))};
       },
       1200, 900},
      {"a broken largest preview gives way to the next smaller",
       [&](TiffWriter& w) {
         // The broken JPEG passes the marker check and is tried first. render_jpeg_buffer fails on
         // it, the loop moves on to the medium one, and 640×480 grows by 1.875 to 1200×900.
         uint32_t broken = w.blob(j.broken), medium = w.blob(j.medium), thumb = w.blob(j.thumb);
         return std::vector{w.ifd(w.jpeg_pointer(broken, uint32_t(j.broken.size()))),
                            w.ifd(w.jpeg_pointer(thumb, uint32_t(j.thumb.size()))),
                            w.ifd(w.jpeg_pointer(medium, uint32_t(j.medium.size())))};
       },
       1200, 900},
      {"a small embedded JPEG is enlarged into the box",
       [&](TiffWriter& w) {
         uint32_t thumb = w.blob(j.thumb);
         return std::vector{w.ifd(w.jpeg_pointer(thumb, uint32_t(j.thumb.size())))};
       },
       1200, 900},
      {"lossless sensor data in IFD0 is never tried; the SubIFD preview is shown",
       [&](TiffWriter& w) {
         // The only main-chain candidate is filtered out, which leaves the order empty and brings
         // in the fallback list.
         uint32_t raw = w.blob(j.lossless), medium = w.blob(j.medium);
         uint32_t sub = w.ifd(w.jpeg_pointer(medium, uint32_t(j.medium.size())));
         return std::vector{w.ifd(joined(w.strip(raw, uint32_t(j.lossless.size())), {w.longs(0x014A, {sub})}))};
       },
       1200, 900},
      {"only broken and lossless candidates",
       [&](TiffWriter& w) {
         // The lossless candidate is filtered out and the broken one fails to decode, so the loop
         // runs out.
         uint32_t broken = w.blob(j.broken), raw = w.blob(j.lossless);
         return std::vector{w.ifd(w.jpeg_pointer(broken, uint32_t(j.broken.size()))),
                            w.ifd(w.strip(raw, uint32_t(j.lossless.size())))};
       },
       0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = raw_file(dir, "full" + std::to_string(n++) + ".cr2", c.build);
    auto full = render_raw_preview(path, kFullScreenBox);
    if (c.width == 0) {
      ASSERT_FALSE(full) << c.what;
      EXPECT_EQ(full.error(), kRawRenderFailedText) << c.what;
      continue;
    }
    ASSERT_TRUE(full) << c.what << ": " << full.error();
    testing::DecodedJpeg decoded(*full);
    ASSERT_TRUE(decoded.ok()) << c.what;
    EXPECT_EQ(decoded.width(), c.width) << c.what;
    EXPECT_EQ(decoded.height(), c.height) << c.what;
    // The probes are the centres of the top left and bottom right quarters of 1200×900, far from
    // the edges between colours; JPEG loss rules out an exact match.
    EXPECT_TRUE(testing::near(decoded.at(300, 225), testing::kTopLeft)) << c.what;
    EXPECT_TRUE(testing::near(decoded.at(900, 675), testing::kBottomRight)) << c.what;
  }
}

TEST(RawPreview, FrameMarkerDecidesWhatIsDisplayable) {
  // With the E1 segment the walk goes from byte 2 to 10, steps over two fill bytes to 12, skips
  // the DB segment of length 3 and meets the frame marker at 17; without it, at 7.
  auto with_frame = [](uint8_t sof, bool app_first) {
    Bytes b = {0xFF, 0xD8};
    if (app_first) b.insert(b.end(), {0xFF, 0xE1, 0x00, 0x06, 'E', 'x', 'i', 'f', 0xFF, 0xFF});  // a fill byte too
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x03, 0x00, 0xFF, sof, 0x00, 0x05, 0x08, 0x00, 0x10});
    b.resize(64, 0);
    return b;
  };
  // The four hand-written rows at the end place a C0 marker behind the flaw, so a walk that
  // skipped ahead would wrongly accept them. The overlong segment declares 0x4000, or 16,384
  // bytes, inside a candidate of 12.
  struct Case {
    const char* what;
    Bytes bytes;
    bool displayable;
  } cases[] = {
      {"SOF0 baseline", with_frame(0xC0, false), true},
      {"SOF1 extended", with_frame(0xC1, true), true},
      {"SOF2 progressive", with_frame(0xC2, true), true},
      {"SOF3 lossless", with_frame(0xC3, false), false},
      {"SOF9 arithmetic", with_frame(0xC9, true), false},
      {"scan before any frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xC0, 0, 0, 0, 0}, false},
      {"segment running past the candidate", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 0xFF, 0xC0, 0, 0, 0, 0}, false},
      {"garbage after SOI", Bytes{0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xC0, 0, 0}, false},
      {"no FF D8", Bytes{0xFF, 0xD9, 0xFF, 0xC0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    MemorySource source(c.bytes);
    EXPECT_EQ(is_displayable_jpeg(source, {0, c.bytes.size()}), c.displayable) << c.what;
  }
  // A DHT segment (C4) is not a frame; the SOF3 after it decides.
  MemorySource lossless(jpegs().lossless);
  EXPECT_FALSE(is_displayable_jpeg(lossless, {0, jpegs().lossless.size()}));
  MemorySource real(jpegs().thumb);
  EXPECT_TRUE(is_displayable_jpeg(real, {0, jpegs().thumb.size()}));
}

TEST(RawPreview, FileThatCannotBeOpenedGivesItsIoError) {
  testing::TempDir dir;
  // The unary plus turns both lambdas into plain function pointers of one type, which the braced
  // list needs.
  for (auto* run : {+[](const std::string& p) { return extract_embedded_jpeg(p); },
                    +[](const std::string& p) { return render_raw_preview(p, kFullScreenBox); }}) {
    auto missing = run(dir / "missing.arw");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
    // A directory must fail when it is opened, not later as a RAW file without a JPEG.
    auto folder = run(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
  }
  // Opening succeeds here, so junk contents count as having no JPEG and not as an I/O error.
  const std::string junk = dir.write("junk.arw", std::string(100, 'j'));
  auto empty = extract_embedded_jpeg(junk);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace quell::sorter
