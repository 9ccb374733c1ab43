// The folder scan beside exiftool -fast2 reading the same two tags from the
// same 3,000 RAW-sized files: wall time of each, their ratio, and the bytes
// the scan reads per file (rchar of /proc/self/io).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scan/bench_timing.h"
#include "sorter/media_scan.h"
#include "tests/media/exif_fixture.h"

namespace {

using quell::testing::Bytes;
using quell::testing::TiffBlock;
using quell::bench::Clock;
using quell::bench::median;
using quell::bench::seconds_since;

constexpr int kFiles = 3000;
constexpr int kRounds = 3;
constexpr off_t kRawSize = 25 * 1024 * 1024;  // a typical 24-megapixel RAW

uint64_t bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// One RAW file: the EXIF structure at its start (TIFF-structured in both
// byte orders, or CR3 boxes), the rest a hole. Brackets of three, 1 s apart.
Bytes header_for(int i) {
  static const uint32_t kDenominators[] = {250, 60, 15};
  int shot = i / 3, second = shot * 20 + i % 3;
  char when[32];
  std::snprintf(when, sizeof when, "2024:03:05 %02d:%02d:%02d", 9 + second / 3600, second / 60 % 60, second % 60);
  bool big = i % 2 == 1;
  TiffBlock t(big);
  t.ifd0 = {t.short_value(0x0112, 1)};
  t.exif = {t.exposure(1, kDenominators[i % 3]), t.taken(when)};
  t.exif_padding = 2048;
  if (i % 5 == 4) {
    TiffBlock ifd0(big), exif(big);
    ifd0.ifd0 = {ifd0.short_value(0x0112, 1)};
    exif.exif_first = true;
    exif.exif = t.exif;
    return quell::testing::cr3_with(ifd0.build(), exif.build());
  }
  return t.build();
}


}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "quell-bench-scan-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 5 == 4 ? "IMG_%04d.CR3" : (i % 2 ? "IMG_%04d.NEF" : "IMG_%04d.ARW"), i);
    std::string path = folder + "/" + name;
    Bytes header = header_for(i);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, header.data(), header.size()) != ssize_t(header.size()) || ::ftruncate(fd, kRawSize) != 0)
      return 1;
    ::close(fd);
  }

  // One warm-up pass each, so both read from the page cache.
  quell::sorter::scan_media_folder(folder);
  std::string peer = "exiftool -fast2 -ExposureTime -DateTimeOriginal " + folder + " > /dev/null 2>&1";
  if (std::system(peer.c_str()) != 0) {
    std::fprintf(stderr, "exiftool did not run (install libimage-exiftool-perl)\n");
    return 1;
  }

  // Rounds take turns; the median of each side counts.
  std::vector<double> ours, theirs;
  uint64_t read = 0;
  size_t stack_count = 0;
  for (int round = 0; round < kRounds; ++round) {
    uint64_t before = bytes_read_so_far();
    auto start = Clock::now();
    auto stacks = quell::sorter::scan_media_folder(folder);
    ours.push_back(seconds_since(start));
    read = bytes_read_so_far() - before;
    if (!stacks) return 1;
    stack_count = stacks->size();

    start = Clock::now();
    if (std::system(peer.c_str()) != 0) return 1;
    theirs.push_back(seconds_since(start));
  }
  std::filesystem::remove_all(folder);
  double per_file = double(read) / kFiles;
  std::printf("files:                 %d (RAW-sized, %lld MiB each, sparse)\n", kFiles, (long long)(kRawSize >> 20));
  std::printf("stacks found:          %zu (brackets of three: %d expected)\n", stack_count, kFiles / 3);
  double a = median(ours), b = median(theirs);
  std::printf("scan_directory:        %.3f s (median of %d)\n", a, kRounds);
  std::printf("exiftool -fast2:       %.3f s (median of %d)\n", b, kRounds);
  std::printf("speed ratio:           %.1fx (goal: at least 20x)\n", b / a);
  std::printf("bytes read per file:   %.0f (goal: at most 65536)\n", per_file);
  return 0;
}
