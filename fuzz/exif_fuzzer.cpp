// Photo bytes through the EXIF reader and the embedded-preview locator, as a
// scan and a RAW preview read them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "sorter/exif_reader.h"
#include "sorter/raw_preview.h"
#include "sorter/tiff_structure.h"

using namespace quell::sorter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemorySource file(std::span<const uint8_t>(data, size));
  (void)read_exposure_info(file);
  (void)capture_seconds_of(std::string_view(reinterpret_cast<const char*>(data), size));

  const RawCandidates found = find_raw_candidates(file);
  for (const auto* list : {&found.main, &found.fallback}) {
    for (bool largest : {true, false}) {
      auto ordered = order_candidates(*list, largest, largest ? is_displayable_jpeg : starts_as_jpeg, file);
      if (!ordered.empty()) (void)read_embedded_jpeg(file, ordered.front());
    }
  }
  return 0;
}
