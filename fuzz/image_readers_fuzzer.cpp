// Image bytes through the hand-written preview decoders, each of which must
// refuse before it allocates what the header claims.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "sorter/image_render_readers.h"
#include "sorter/tiff_structure.h"

using namespace quell::sorter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemorySource file(std::span<const uint8_t>(data, size));
  for (auto decode : {decode_bmp, decode_tga, decode_pam, decode_qoi}) {
    auto image = decode(file);
    if (image && image->pixels.size() != size_t(image->width) * image->height * size_t(image->bands)) __builtin_trap();
  }
  (void)decode_ico(file);
  if (size >= 16) {
    uint64_t width, height;
    std::memcpy(&width, data, 8);
    std::memcpy(&height, data + 8, 8);
    (void)check_pixel_count(width, height);
  }
  return 0;
}
