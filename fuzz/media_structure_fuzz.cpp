// The EXIF/TIFF and ISO-BMFF readers and the embedded-preview locator over
// any file content.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sorter/exif_reader.h"
#include "sorter/isobmff.h"
#include "sorter/raw_preview.h"
#include "sorter/tiff_structure.h"

// Wraps the input in one in-memory source and passes it to the readers in turn, discarding
// results, so a run is judged by crashing or not. Preview candidates from the TIFF chain are read
// back from the same source.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quell::sorter;
  MemorySource source(std::span<const uint8_t>(data, size));
  (void)read_exposure_info(source);
  if (is_isobmff(source)) (void)cr3_preview_candidates(source);
  if (auto reader = TiffReader::open(source)) {
    auto read = reader->read_chain();
    // Both candidate finders take the chain, so nothing is left to try without it.
    if (!read) return 0;
    const auto& chain = *read;
    auto candidates = main_chain_candidates(*reader, chain);
    auto more = sub_ifd_candidates(*reader, chain);
    candidates.insert(candidates.end(), more.begin(), more.end());
    for (const auto& c : candidates) (void)read_embedded_jpeg(source, c);
  }
  return 0;
}
