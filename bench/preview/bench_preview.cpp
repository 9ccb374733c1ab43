// The program side of bench/preview/run: makes the benchmark's files and
// runs this project's preview work over them, so that the script can time it
// beside the peer tools on the same files.
//   preview_bench make-jpeg <path>             a 6000×4000 (24 MP) photo-like JPEG
//   preview_bench make-raws <dir> <count>      RAW-structured files (ARW layout)
//   preview_bench thumbnails <out> <file>...   300 px previews, written to <out>/
// The extraction side is preview_extract_bench (bench_extract.cpp).
#include <unistd.h>
#include <vips/vips.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sorter/image_render.h"
#include "bench/preview/bench_files.h"
#include "tests/media/image_fixture.h"
#include "tests/media/raw_fixture.h"

namespace {

using quell::testing::Bytes;

int usage() {
  std::fprintf(stderr, "usage: preview_bench make-jpeg|make-raws|thumbnails ...\n");
  return 2;
}

// Smooth gradients with fine noise: a JPEG about as hard to decode as a photo.
bool make_photo(int width, int height, int quality, const std::string& path) {
  VipsImage *xyz = nullptr, *x = nullptr, *y = nullptr, *noise = nullptr, *mixed = nullptr, *out = nullptr;
  bool ok = vips_xyz(&xyz, width, height, nullptr) == 0 && vips_extract_band(xyz, &x, 0, nullptr) == 0 &&
            vips_extract_band(xyz, &y, 1, nullptr) == 0 && vips_gaussnoise(&noise, width, height, "sigma", 12.0, "mean", 0.0, nullptr) == 0;
  VipsImage* bands[3] = {};
  if (ok) {
    VipsImage *r = nullptr, *g = nullptr, *b = nullptr;
    ok = vips_linear1(x, &r, 255.0 / width, 0.0, nullptr) == 0 && vips_linear1(y, &g, 255.0 / height, 0.0, nullptr) == 0 &&
         vips_add(r, g, &b, nullptr) == 0;
    bands[0] = r, bands[1] = g, bands[2] = b;
  }
  if (ok) {
    VipsImage* joined = nullptr;
    ok = vips_bandjoin(bands, &joined, 3, nullptr) == 0 && vips_add(joined, noise, &mixed, nullptr) == 0 &&
         vips_cast_uchar(mixed, &out, nullptr) == 0;
    if (joined) g_object_unref(joined);
  }
  if (ok) ok = vips_jpegsave(out, path.c_str(), "Q", quality, nullptr) == 0;
  for (VipsImage* i : {xyz, x, y, noise, mixed, out, bands[0], bands[1], bands[2]})
    if (i) g_object_unref(i);
  if (!ok) std::fprintf(stderr, "preview_bench: %s\n", vips_error_buffer());
  return ok;
}

// Where the sensor data of a benchmark RAW file starts and how long it is;
// it is left as a hole in a sparse file.
constexpr uint32_t kSensorAt = 4 << 20, kSensorLength = 20 << 20;

// An ARW-like file: IFD0 points at a 1616×1080 preview JPEG and at a SubIFD
// holding the sensor data; IFD1 at a small uncompressed strip. The preview
// is the one JPEG, so every tool extracts the same bytes.
Bytes raw_file(const Bytes& preview) {
  quell::testing::TiffWriter w;
  const uint32_t jpeg = w.blob(preview);
  const uint32_t strip = w.blob(Bytes(160 * 120 * 3, 0x40));
  const uint32_t sensor = w.ifd(w.strip(kSensorAt, kSensorLength));
  auto ifd0 = w.jpeg_pointer(jpeg, uint32_t(preview.size()));
  ifd0.push_back(w.longs(0x014A, {sensor}));
  w.chain({w.ifd(ifd0), w.ifd(w.strip(strip, 160 * 120 * 3))});
  return w.bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  if (VIPS_INIT(argv[0])) return 1;
  if (command == "make-jpeg") return make_photo(6000, 4000, 90, argv[2]) ? 0 : 1;
  if (command == "make-raws" && argc == 4) {
    const std::string dir = argv[2];
    const std::string preview_path = dir + "/preview-source.jpg";
    if (!make_photo(1616, 1080, 85, preview_path)) return 1;
    FILE* f = std::fopen(preview_path.c_str(), "rb");
    Bytes preview;
    for (int c; f && (c = std::fgetc(f)) != EOF;) preview.push_back(uint8_t(c));
    if (f) std::fclose(f);
    std::remove(preview_path.c_str());
    const Bytes raw = raw_file(preview);
    for (int i = 0, n = std::stoi(argv[3]); i < n; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/DSC%04d.ARW", i);
      if (!quell::bench::write_file(dir + name, raw) || ::truncate((dir + name).c_str(), kSensorAt + kSensorLength) != 0) return 1;
    }
    return 0;
  }
  if (command == "thumbnails" && argc >= 4) {
    const std::string out = argv[2];
    for (int i = 3; i < argc; ++i) {
      const std::string path = argv[i];
      auto jpeg = quell::sorter::render_preview_jpeg_bytes(path, quell::sorter::kThumbnailBox);
      if (!jpeg) {
        std::fprintf(stderr, "preview_bench: %s: %s\n", path.c_str(), jpeg.error().c_str());
        return 1;
      }
      if (!quell::bench::write_file(out + "/" + quell::bench::base_name(path) + ".jpg", *jpeg)) return 1;
    }
    return 0;
  }
  return usage();
}
