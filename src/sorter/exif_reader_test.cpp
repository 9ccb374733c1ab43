// The EXIF reader over JPEG, TIFF-structured RAW and CR3 fixtures made here.
#include "sorter/exif_reader.h"

#include <gtest/gtest.h>
#include <stdio.h>


#include "common/json.h"
#include "tests/media/exif_fixture.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

using testing::Bytes;
using testing::TiffBlock;

// 10 * 3600 + 0 * 60 + 1 = 36001, the time of day in the date that primary() writes.
constexpr uint64_t kTenOhOne = 10 * 3600 + 1;

// The cases below edit this block by position: exif[0] must stay the exposure and exif[1] the
// date.
TiffBlock primary(bool big) {
  TiffBlock t(big);
  t.ifd0 = {t.short_value(0x0112, 1)};
  t.exif = {t.exposure(1, 125), t.taken("2024:03:05 10:00:01")};
  return t;
}

// The two blocks become separate TIFF structures, and `big` sets the byte order of both. The
// expected values are 1/4 = 0.25 and 23 * 3600 + 59 * 60 + 50 = 86390.
Bytes cr3(bool big) {
  TiffBlock ifd0(big), exif(big);
  ifd0.ifd0 = {ifd0.short_value(0x0112, 1)};
  // For a CR3 the reader takes the first IFD of CMT2 as the Exif IFD and follows no pointer to it,
  // so this block has to begin with that IFD.
  exif.exif_first = true;
  exif.exif = {exif.exposure(1, 4), exif.taken("2023:12:31 23:59:50")};
  return testing::cr3_with(ifd0.build(), exif.build());
}

ExposureInfo read_bytes(const Bytes& bytes) {
  MemorySource source(bytes);
  return read_exposure_info(source);
}

struct ReaderCase {
  const char* what;
  Bytes bytes;
  // Compared exactly: the reader divides the same two integers as doubles, so 1.0 / 125 gives the
  // identical value.
  double exposure;
  uint64_t seconds;
};

TEST(ExifReader, ContainersByteOrdersAndFieldTypes) {
  // Each variant edits a fresh little-endian block before it is built and wrapped in a JPEG, so no
  // edit leaks into another case.
  auto variant = [](auto edit) {
    TiffBlock t = primary(false);
    edit(t);
    return testing::jpeg_with(t.build());
  };
  Bytes tiff_le = primary(false).build(), tiff_be = primary(true).build();
  // Forty bytes keep the TIFF header, so the content is still recognised as TIFF and the zeros
  // must come from the reading that follows.
  Bytes truncated(tiff_le.begin(), tiff_le.begin() + 40);

  // The two fields fail independently: an exposure of the wrong type or with a zero denominator
  // leaves the date readable, and a date of the wrong type leaves the exposure. In the case with
  // both IFDs, IFD0 says 1/2 and the Exif IFD 1/125; the lookup tries the Exif IFD first, so 1/125
  // wins.
  const ReaderCase cases[] = {
      {"JPEG, little-endian", testing::jpeg_with(tiff_le), 1.0 / 125, kTenOhOne},
      {"JPEG, big-endian", testing::jpeg_with(tiff_be), 1.0 / 125, kTenOhOne},
      {"TIFF-structured RAW, little-endian", tiff_le, 1.0 / 125, kTenOhOne},
      {"TIFF-structured RAW, big-endian", tiff_be, 1.0 / 125, kTenOhOne},
      {"CR3, little-endian boxes", cr3(false), 0.25, 86390},
      {"CR3, big-endian blocks", cr3(true), 0.25, 86390},
      {"exposure as SRATIONAL", variant([](TiffBlock& t) { t.exif[0] = t.rational(0x829A, 1, 125, 10); }), 0.0,
       kTenOhOne},
      {"exposure as SHORT", variant([](TiffBlock& t) { t.exif[0] = t.short_value(0x829A, 2); }), 0.0, kTenOhOne},
      {"zero denominator", variant([](TiffBlock& t) { t.exif[0] = t.exposure(1, 0); }), 0.0, kTenOhOne},
      {"date as UNDEFINED", variant([](TiffBlock& t) { t.exif[1] = t.ascii(0x9003, "2024:03:05 10:00:01", 7); }),
       1.0 / 125, 0},
      {"capture at midnight reads as none", variant([](TiffBlock& t) { t.exif[1] = t.taken("2024:03:05 00:00:00"); }),
       1.0 / 125, 0},
      {"tags of the thumbnail (IFD1) are not the photo's", variant([](TiffBlock& t) {
         // IFD1 gets the valid exposure and date while the Exif IFD keeps one unrelated tag, so a
         // reader that strayed into IFD1 would return 1/125 and 36001 instead of zeros.
         t.ifd1 = t.exif;
         t.exif = {t.short_value(0xA002, 6000)};
       }),
       0.0, 0},
      {"tags in IFD0 when there is no Exif IFD", variant([](TiffBlock& t) {
         // With the Exif IFD emptied, the lookup has to fall through to IFD0.
         t.ifd0 = t.exif;
         t.exif.clear();
       }),
       1.0 / 125, kTenOhOne},
      {"the Exif IFD wins over IFD0", variant([](TiffBlock& t) { t.ifd0.push_back(t.exposure(1, 2)); }), 1.0 / 125,
       kTenOhOne},
      {"JPEG without EXIF", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}, 0.0, 0},
      {"truncated TIFF", truncated, 0.0, 0},
      {"not a photo", Bytes(64, 'x'), 0.0, 0},
      {"empty", {}, 0.0, 0},
  };
  for (const auto& c : cases) {
    ExposureInfo info = read_bytes(c.bytes);
    EXPECT_EQ(info.exposure_time, c.exposure) << c.what;
    EXPECT_EQ(info.capture_seconds, c.seconds) << c.what;
  }
}

TEST(ExifReader, SkipsOtherApp1SegmentsAndFindsAFarExifIfd) {
  TiffBlock t = primary(true);
  // Far more than the 8192-byte window, so the buffer must refill, yet small enough for the block
  // to fit one JPEG segment, whose length field has 16 bits.
  t.exif_padding = 40'000;
  Bytes jpeg = testing::jpeg_with(t.build());
  // The length 0x000A counts its own two bytes and the eight of payload. The reader compares the
  // identifier, finds no "Exif" and advances by 2 + 10 = 12 bytes, exactly the size of this array.
  Bytes other = {0xFF, 0xE1, 0x00, 0x0A, 'O', 't', 'h', 'e', 'r', 0, 1, 2};
  // Inserted right after the two-byte start marker, where the segment walk begins, so it is met
  // before the real EXIF segment.
  jpeg.insert(jpeg.begin() + 2, other.begin(), other.end());
  ExposureInfo info = read_bytes(jpeg);
  EXPECT_EQ(info.exposure_time, 1.0 / 125);
  EXPECT_EQ(info.capture_seconds, kTenOhOne);
}

// A RAW-sized file: the TIFF block at its start, zeros to 30 MB, counting
// every byte the reader asks for.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(Bytes head) : head_(std::move(head)) {}
  uint64_t size() const override { return 30'000'000; }
  Status read_at(uint64_t offset, std::span<uint8_t> out) const override {
    // Testing the offset first keeps the subtraction from wrapping below zero. Refused reads
    // return before they are counted.
    if (offset > size() || out.size() > size() - offset) return Error{"out of range"};
    read_ += out.size();
    for (size_t i = 0; i < out.size(); ++i) out[i] = offset + i < head_.size() ? head_[offset + i] : 0;
    return {};
  }
  // Mutable because read_at is const but has to count.
  mutable uint64_t read_ = 0;

 private:
  Bytes head_;
};

TEST(ExifReader, ReadsOnlyAFewKilobytesOfARawFile) {
  TiffBlock t = primary(false);
  t.exif_padding = 20'000;
  CountingSource raw(t.build());
  ExposureInfo info = read_exposure_info(raw);
  EXPECT_EQ(info.exposure_time, 1.0 / 125);
  // The limit is 3 * 8192 = 24576 bytes, three full window fills, out of a file of 30 million.
  EXPECT_LE(raw.read_, 3 * BufferedSource::kWindow);

  // The box search and both metadata blocks go through the same buffer, so a CR3 has to meet the
  // same limit.
  CountingSource box_file(cr3(false));
  EXPECT_EQ(read_exposure_info(box_file).exposure_time, 0.25);
  EXPECT_LE(box_file.read_, 3 * BufferedSource::kWindow);
}

TEST(ExifReader, FilesAreRecognisedByContentNotExtension) {
  testing::TempDir dir;
  Bytes tiff = primary(false).build();
  // The extensions are swapped on purpose: TIFF bytes are stored as .JPG and, below, JPEG bytes as
  // .ARW.
  std::string as_jpg = dir.write("IMG_0001.JPG", std::string(tiff.begin(), tiff.end()));
  Bytes jpeg = testing::jpeg_with(tiff);
  std::string as_arw = dir.write("IMG_0002.ARW", std::string(jpeg.begin(), jpeg.end()));
  EXPECT_EQ(read_exposure_info(as_jpg).capture_seconds, kTenOhOne);
  EXPECT_EQ(read_exposure_info(as_arw).capture_seconds, kTenOhOne);
  EXPECT_EQ(read_exposure_info(dir / "missing.jpg").exposure_time, 0.0);
  // A folder is not a readable photo, and it gives zeros like the missing file above.
  EXPECT_EQ(read_exposure_info(dir.path()).exposure_time, 0.0);
}

TEST(CaptureSeconds, PiecesThreeFourAndFiveOfTheText) {
  // The date fills pieces 0 to 2. With two spaces, piece 3 is empty, piece 4 is "10" and piece 5
  // is "00", so the result is 10 * 60 = 600 and the final "01" is ignored. The twenty-digit hour
  // does not fit 64 bits and counts 0, leaving the 7 seconds.
  const std::pair<std::string, uint64_t> cases[] = {
      {"2024:03:05 10:00:01", kTenOhOne},
      {"  2024:03:05 10:00:01 \n", kTenOhOne},
      {"\xC2\xA0" "2024:03:05 10:00:01\xE3\x80\x80", kTenOhOne},  // no-break and ideographic spaces
      {"2024:03:05 +10:+00:+01", kTenOhOne},
      {"2024:03:05 23:59:50", 86390},
      {"2024:03:05  10:00:01", 600},  // the empty piece between the spaces is hours
      {"2024:03:05 1x:00:01", 1},
      {"2024:03:05 -1:00:01", 1},
      {"2024:03:05 10:00", 0},
      {"", 0},
      {"2024:03:05 10:00:01:99", kTenOhOne},
      {"2024:03:05 99999999999999999999:00:07", 7},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(capture_seconds_of(text), seconds) << text;
}

// exiftool reads the same fixtures the same way, so the fixtures are real
// EXIF and not just what this reader expects.
TEST(ExifReader, AgreesWithExiftoolOnTheFixtures) {
  if (std::system("exiftool -ver > /dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is not installed";
  testing::TempDir dir;
  TiffBlock big = primary(true);
  // 1/3 has no finite decimal form, so it also tests the tolerance used in the comparison below.
  big.exif[0] = big.exposure(1, 3);
  const std::pair<std::string, Bytes> files[] = {
      {"le.jpg", testing::jpeg_with(primary(false).build())},
      {"be.nef", big.build()},
      {"shot.cr3", cr3(false)},
  };
  // -j prints JSON and -n plain numbers, so the exposure arrives as a number and not as text like
  // "1/125".
  std::string command = "exiftool -j -n -ExposureTime -DateTimeOriginal";
  for (const auto& [name, bytes] : files) command += " " + dir.write(name, std::string(bytes.begin(), bytes.end()));
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  ::pclose(pipe);
  auto parsed = parse_json(out);
  ASSERT_TRUE(parsed && parsed->is_array() && parsed->size() == 3) << out;
  for (const auto& record : *parsed) {
    // Each record names its own file, so the comparison does not depend on the order of the
    // output.
    std::string path = record.at("SourceFile");
    ExposureInfo ours = read_exposure_info(path);
    ASSERT_TRUE(record.contains("ExposureTime")) << out;
    EXPECT_NEAR(record["ExposureTime"].get<double>(), ours.exposure_time, 1e-9) << path;  // it prints 10 digits
    EXPECT_EQ(capture_seconds_of(record["DateTimeOriginal"].get<std::string>()), ours.capture_seconds) << path;
    // Without this, a date that neither side could read would pass as 0 equal to 0.
    EXPECT_NE(ours.capture_seconds, 0u) << path;
  }
}

}  // namespace
}  // namespace quell::sorter
