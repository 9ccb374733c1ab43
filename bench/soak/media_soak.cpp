// Previews over and over, many at once, failing ones among them, then as
// many folder scans (a missing folder among them) and a hundred cancelled
// copies, with the process's
// memory, threads and descriptors printed before, along the way and after:
// they must level off, not grow with the count.
//   media_soak <work dir> <previews and scans> <at once>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/soak/process_figures.h"
#include "sorter/media_import.h"
#include "sorter/media_scan.h"
#include "sorter/preview.h"
#include "sorter/render_slot.h"
#include "tests/media/image_fixture.h"

using quell::soak::print_figures;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: media_soak <work dir> <previews> <at once>\n");
    return 2;
  }
  std::string dir = argv[1];
  long total = std::atol(argv[2]);
  int at_once = std::atoi(argv[3]);

  quell::sorter::bound_allocator_arenas();  // as the application does at start
  using namespace quell::testing;
  // A 24 MP photo, a PNG, a truncated JPEG and a file that is not there.
  vips_write(quadrants(6000, 4000), dir + "/photo.jpg");
  vips_write(quadrants(1200, 800), dir + "/picture.png");
  {
    std::ifstream in(dir + "/photo.jpg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir + "/truncated.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }
  const std::vector<std::pair<std::string, bool>> files = {
      {dir + "/photo.jpg", false}, {dir + "/photo.jpg", true},     {dir + "/picture.png", false},
      {dir + "/truncated.jpg", false}, {dir + "/missing.jpg", false},
  };

  print_figures("before", 0);
  std::atomic<long> next{0}, failed{0};
  long report_every = std::max(1L, total / 10);
  std::vector<std::thread> callers;
  for (int t = 0; t < at_once; ++t) {
    callers.emplace_back([&] {
      for (long i; (i = next.fetch_add(1)) < total;) {
        const auto& [path, high_res] = files[static_cast<size_t>(i) % files.size()];
        if (!quell::sorter::get_image_preview(path, high_res)) failed.fetch_add(1);
        if ((i + 1) % report_every == 0) print_figures("previews", i + 1);
      }
    });
  }
  for (auto& c : callers) c.join();
  print_figures("after", total);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  print_figures("settled", total);
  std::printf("failed previews (expected: the truncated and the missing file) %ld of %ld\n", failed.load(), total);

  // Scans of the folder of the previews (its photos read for their times)
  // and of a folder that is not there, one after another.
  long failed_scans = 0;
  for (long i = 0; i < total; ++i) {
    if (!quell::sorter::scan_media_folder(i % 5 == 4 ? dir + "/missing" : dir)) ++failed_scans;
    if ((i + 1) % report_every == 0) print_figures("scans", i + 1);
  }
  std::printf("failed scans (expected: the missing folder) %ld of %ld\n", failed_scans, total);

  // Copies of the photo cancelled from its first progress event; each must
  // end "CANCELLED" and leave nothing open.
  struct CancelOnFirst : quell::shell::EventSink {
    void deliver(const std::string&, const std::string&) override { quell::sorter::cancel_import(); }
  };
  quell::shell::App app;
  app.events().add_sink(std::make_shared<CancelOnFirst>());
  long cancelled = 0;
  const long copies = std::min(total, 100L);
  for (long i = 0; i < copies; ++i) {
    auto copied = quell::sorter::copy_media(app, {dir + "/photo.jpg", dir + "/picture.png"}, dir + "/copies");
    if (!copied && copied.error() == "CANCELLED") ++cancelled;
  }
  print_figures("copies", copies);
  std::printf("cancelled copies %ld of %ld\n", cancelled, copies);
  return 0;
}
