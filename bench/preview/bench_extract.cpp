// The extraction side of bench/preview/run: the embedded preview of each
// RAW file given, written to <out>/<name>.jpg. It links no image library,
// as extraction needs none.
//   preview_extract_bench <out> <file>...
#include <cstdio>
#include <string>

#include "bench/preview/bench_files.h"
#include "sorter/raw_preview.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preview_extract_bench <out> <file>...\n");
    return 2;
  }
  const std::string out = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    auto jpeg = quell::sorter::extract_embedded_jpeg(path);
    if (!jpeg || jpeg->empty()) {
      std::fprintf(stderr, "preview_extract_bench: %s: %s\n", path.c_str(), jpeg ? "no embedded JPEG" : jpeg.error().c_str());
      return 1;
    }
    if (!quell::bench::write_file(out + "/" + quell::bench::base_name(path) + ".jpg", *jpeg)) return 1;
  }
  return 0;
}
