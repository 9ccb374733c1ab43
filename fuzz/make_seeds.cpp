// Writes the starting corpus of every fuzz target into the folder named on
// the command line, one sub-folder per target, from the same fixture
// builders the unit tests use: so the fuzzers start from files the readers
// understand and mutate from there.
#define QOI_IMPLEMENTATION
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/media/exif_fixture.h"
#include "tests/media/image_fixture.h"
#include "tests/media/raw_fixture.h"

namespace fs = std::filesystem;
using namespace quell::testing;

namespace {

// Creates missing parent folders and accepts existing ones; a seed of the same name is
// overwritten. Binary mode keeps line-feed bytes from being translated on platforms that do so.
void write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void write(const fs::path& dir, const std::string& name, const std::string& text) {
  write(dir, name, Bytes(text.begin(), text.end()));
}

// Builds one small EXIF block in either byte order, so that both orders of reading numbers get a
// seed with otherwise equal content.
Bytes exif_block(bool big_endian) {
  TiffBlock block(big_endian);
  block.ifd0 = {block.ascii(0x010F, "Maker"), block.short_value(0x0112, 1)};
  block.exif = {block.exposure(1, 250), block.taken("2024:03:05 10:00:01")};
  block.ifd1 = {block.short_value(0x0103, 6)};
  return block.build();
}

// A TIFF-structured RAW holding a thumbnail and a larger preview in IFD0 and
// IFD1, and the preview again as a strip of a SubIFD.
Bytes raw_with_previews(const Bytes& thumb, const Bytes& large, bool big_endian) {
  // The pictures are written before the directories because a directory field needs the offset
  // that blob() returns; for the same reason the SubIFD comes before the IFD0 that points to it.
  // The large preview is stored once and reached twice, through the strip and through IFD1.
  TiffWriter w(big_endian);
  const uint32_t a = w.blob(thumb), b = w.blob(large);
  const uint32_t sub = w.ifd(w.strip(b, uint32_t(large.size())));
  std::vector<TiffWriter::Field> first = w.jpeg_pointer(a, uint32_t(thumb.size()));
  first.push_back(w.pointing(0x014A, 4, 1, sub));
  w.chain({w.ifd(first), w.ifd(w.jpeg_pointer(b, uint32_t(large.size())))});
  return w.bytes();
}

}  // namespace

int main(int argc, char** argv) {
  // The argument count is tested first, so libvips is not started on a wrong call. VIPS_INIT
  // returns non-zero on failure, and libvips has to be running before pictures are encoded.
  if (argc != 2 || VIPS_INIT(argv[0])) return 2;
  const fs::path out = argv[1];

  // Two clearly different sizes, so choosing the largest preview gives a different answer from
  // taking the other one.
  const Bytes thumb = jpeg_picture(16, 12), large = jpeg_picture(64, 48);
  write(out / "exif", "le.jpg", jpeg_with(exif_block(false)));
  write(out / "exif", "be.jpg", jpeg_with(exif_block(true)));
  // The bare block without a JPEG around it, as a TIFF-structured RAW file begins.
  write(out / "exif", "le.arw", exif_block(false));
  write(out / "exif", "raw-previews.nef", raw_with_previews(thumb, large, false));
  write(out / "exif", "raw-previews-be.nef", raw_with_previews(thumb, large, true));
  // One file with blocks of both byte orders, so the order has to be read from each block and not
  // once per file.
  write(out / "exif", "meta.cr3", cr3_with(exif_block(false), exif_block(true)));
  write(out / "exif", "previews.cr3", cr3_with_previews(thumb, large));

  const Picture p = quadrants(6, 4);
  write(out / "image_readers", "24.bmp", bmp24(p));
  write(out / "image_readers", "8rle.bmp", bmp8(p, true));
  write(out / "image_readers", "32.bmp", bmp32_alpha(p));
  write(out / "image_readers", "565.bmp", bmp16_565(p));
  write(out / "image_readers", "rle.tga", tga(p, true));
  write(out / "image_readers", "mapped.tga", tga_mapped(p));
  write(out / "image_readers", "16.pam", pam(p, true));
  write(out / "image_readers", "8.pam", pam(p, false));
  write(out / "image_readers", "plain.ico", ico(p));
  const Bytes png = vips_encode(p, ".png");
  // The same picture, this time handed over as PNG data, because an icon may hold either a bitmap
  // or a PNG.
  write(out / "image_readers", "png.ico", ico(p, &png));
  write(out / "image_readers", "q.qoi", qoi(p));

  const std::string stack =
      R"({"id":"a1","primary_path":"/shoot/IMG_1.JPG","all_exposures":["/shoot/IMG_1.JPG","/shoot/IMG_2.JPG"],)"
      R"("room_label":"Unsorted","timestamp":1709632801,"asset_type":"Bracket","name":"Kitchen"})";
  write(out / "arguments", "stacks", R"({"stacks":[)" + stack + R"(],"outputDir":"/out"})");
  // The record from above as a bare array, its fields told apart by position instead of by name.
  write(out / "arguments", "array-stack", R"({"stack":["a1","/p",["/p"],"Main",0,"Video",null]})");
  // "path" appears twice on purpose: parse_arguments reports repeated keys, and this seed gives it
  // one to report.
  write(out / "arguments", "repeated", R"({"path":"/a","path":"/b","speedLimitMbps":1.5,"list":[1,-2,3]})");
  write(out / "arguments", "nested", R"({"a":[[[[{"b":{"c":[true,false,null,"\u00e9\ud83d\ude00"]}}]]]]})");

  // Least significant byte first: 0x10 in the second place is 16 * 256 = 4096.
  const Bytes size = {0x00, 0x10, 0, 0, 0, 0, 0, 0};  // the file-size prefix: 4096 bytes
  auto request = [&](const std::string& text) {
    Bytes b = size;
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  write(out / "video_request", "query", request("path=%2Fshoot%2Fa+b.mp4&x=1"));
  write(out / "video_request", "range", request("bytes=0-99"));
  // A suffix range counts from the end: of 4096 bytes it asks for the last 500, which are 3596 to
  // 4095.
  write(out / "video_request", "suffix", request("bytes=-500"));
  write(out / "video_request", "multi", request("bytes=0-1,5-9"));
  // This and the next two seeds give the same moment in the three date forms that HTTP accepts.
  write(out / "video_request", "date", request("Sun, 06 Nov 1994 08:49:37 GMT"));
  write(out / "video_request", "rfc850", request("Sunday, 06-Nov-94 08:49:37 GMT"));
  write(out / "video_request", "asctime", request("Sun Nov  6 08:49:37 1994"));

  write(out / "path_parts", "plain", std::string("/shoot/3-5-25/IMG_0001.CR3\nMain/Kitchen"));
  write(out / "path_parts", "dots", std::string("a/./b/../.bashrc\n/abs"));
  write(out / "path_parts", "root", std::string("//\n."));

  write(out / "calendar_event", "timed",
        R"({"id":"e1","summary":"Full Shoot GG","location":"1 Main St","description":"Services:<br>Full Shoot: 36<br>Floor Plan &amp; Measurements<br>%%",)"
        R"("start":{"dateTime":"2025-03-05T09:00:00-06:00"},"end":{"dateTime":"2025-03-05T11:00:00-06:00"},"recurringEventId":"r1"})");
  // All-day events have "date" where timed ones have "dateTime", so a reader has to handle both
  // members.
  write(out / "calendar_event", "all-day", R"({"id":"e2","summary":"Open","start":{"date":"2025-03-06"},"end":{"date":"2025-03-07"}})");
  // Start and end show the same clock time on the night the clocks go back. Only the offsets
  // differ: 01:30-05:00 is 06:30 UTC and 01:30-06:00 is 07:30 UTC, so the event lasts one hour,
  // not zero.
  write(out / "calendar_event", "fold", R"({"id":"e3","summary":"Unavailable","start":{"dateTime":"2024-11-03T01:30:00-05:00"},"end":{"dateTime":"2024-11-03T01:30:00-06:00"}})");
  vips_shutdown();
  return 0;
}
