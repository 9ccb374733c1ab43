// A command body as both transports read it: the argument object with its
// repeated keys marked, then the stack records the media commands take.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json.h"
#include "common/json_reading.h"
#include "sorter/asset_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)quell::parse_json_located(text);
  auto parsed = quell::parse_arguments(text);
  if (!parsed) return 0;
  (void)quell::sorter::read_asset_items(parsed->value, parsed->repeated);
  if (parsed->value.is_object()) {
    for (const auto& [key, value] : parsed->value.items()) {
      (void)quell::sorter::read_asset_item(value, parsed->repeated);
      (void)quell::sorter::read_asset_items(value, parsed->repeated);
    }
  }
  // What a command answers is written back as text the page can read.
  (void)quell::encode_lossy(quell::Json::parse(parsed->value.dump()));
  return 0;
}
