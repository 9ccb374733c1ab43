// Full-screen previews of RAW files: the embedded JPEGs decoded. Kept apart
// from the extraction so that reading embedded JPEGs needs no image library.
#include "sorter/exif_reader.h"
#include "sorter/image_render.h"
#include "sorter/raw_preview.h"

namespace quell::sorter {

Outcome<std::vector<std::uint8_t>> render_raw_preview(const std::string& path, int box) {
  Outcome<std::unique_ptr<FileSource>> file = FileSource::open(path);
  if (!file) return fail(file.error());
  BufferedSource structure(**file);
  RawCandidates candidates = find_raw_candidates(structure);
  std::vector<EmbeddedJpeg> order = order_candidates(candidates.main, true, is_displayable_jpeg, structure);
  if (order.empty()) order = order_candidates(candidates.fallback, true, is_displayable_jpeg, structure);
  for (const EmbeddedJpeg& c : order) {
    // One candidate in memory at a time; a broken one gives way to the next.
    Outcome<std::vector<std::uint8_t>> bytes = read_embedded_jpeg(**file, c);
    if (!bytes) continue;
    if (Outcome<std::vector<std::uint8_t>> jpeg = render_jpeg_buffer(*bytes, box)) return std::move(*jpeg);
  }
  return fail(kRawRenderFailedText);
}

}  // namespace quell::sorter
