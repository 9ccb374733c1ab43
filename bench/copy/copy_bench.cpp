// copy_media beside cp -r copying the same 2 GiB tree of RAW-sized files:
// throughput of each and their ratio (rounds take turns; medians count).
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scan/bench_timing.h"
#include "sorter/media_import.h"

namespace {

namespace fs = std::filesystem;
using quell::bench::Clock;
using quell::bench::median;
using quell::bench::seconds_since;

constexpr uint64_t kFileBytes = 25 * 1024 * 1024;
constexpr int kFiles = 82;  // 82 x 25 MiB ≈ 2 GiB
constexpr int kRuns = 3;

// Incompressible content, so no layer can shortcut it.
void write_random_file(const std::string& path, uint64_t bytes, uint64_t seed) {
  // 131,072 words of 8 bytes make a 1 MiB block. Only whole blocks are written, so a size that
  // isn't a multiple of 1 MiB would be rounded up; 25 MiB takes exactly 25 writes.
  std::vector<uint64_t> block(1 << 17);
  std::ofstream out(path, std::ios::binary);
  // The state must not be zero: the shifts and XORs below would keep it zero and fill the file
  // with zeros.
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (uint64_t written = 0; written < bytes; written += block.size() * 8) {
    for (auto& word : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
  }
}


}  // namespace

int main() {
  std::string root = (fs::temp_directory_path() / "quell-bench-copy-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the string itself, so every path built from root must come
  // after this call.
  if (!mkdtemp(root.data())) return 1;
  std::string source = root + "/card";
  for (int i = 0; i < kFiles; ++i) {
    // Integer division starts a new folder every 30 files: 0 to 29 go to 100CAMRA, 30 to 59 to
    // 101CAMRA, 60 to 81 to 102CAMRA.
    std::string folder = source + "/DCIM/" + std::to_string(100 + i / 30) + "CAMRA";
    fs::create_directories(folder);
    write_random_file(folder + "/DSC_" + std::to_string(1000 + i) + ".ARW", kFileBytes, uint64_t(i) + 1);
  }
  const double gib = double(kFiles) * double(kFileBytes) / double(1ull << 30);

  quell::shell::App app;  // events are built and emitted as in the application
  std::vector<double> ours_runs, theirs_runs;
  for (int run = 0; run < kRuns; ++run) {
    // The previous round's copy is deleted before the clock starts, so its removal isn't timed.
    fs::remove_all(root + "/ours");
    auto start = Clock::now();
    auto status = quell::sorter::copy_media(app, {source}, root + "/ours");
    if (!status) {
      std::fprintf(stderr, "copy_media failed: %s\n", status.error().c_str());
      return 1;
    }
    ours_runs.push_back(seconds_since(start));

    fs::remove_all(root + "/theirs");
    // With the target folder already there, cp -r puts the tree at theirs/card, the path diff
    // compares.
    fs::create_directories(root + "/theirs");
    start = Clock::now();
    if (std::system(("cp -r " + source + " " + root + "/theirs/").c_str()) != 0) return 1;
    theirs_runs.push_back(seconds_since(start));
  }
  // The two copies must hold the same bytes.
  bool same = std::system(("diff -r -q " + root + "/ours/card " + root + "/theirs/card > /dev/null").c_str()) == 0;
  // Cleanup precedes the check so that differing copies are removed too.
  fs::remove_all(root);
  if (!same) {
    std::fprintf(stderr, "the copies differ\n");
    return 1;
  }
  double ours = median(ours_runs), theirs = median(theirs_runs);

  std::printf("tree:                  %d files, %.2f GiB\n", kFiles, gib);
  std::printf("copy_media:            %.3f s, %.0f MiB/s\n", ours, gib * 1024 / ours);
  std::printf("cp -r:                 %.3f s, %.0f MiB/s\n", theirs, gib * 1024 / theirs);
  // Both copy the same bytes, so the throughput ratio is the inverse of the times: 2.0 s for cp
  // against 2.5 s gives 0.80.
  std::printf("throughput ratio:      %.2f of cp (goal: at least 0.9)\n", theirs / ours);
  return 0;
}
