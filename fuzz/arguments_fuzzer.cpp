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
  auto arguments = quell::parse_arguments(text);
  if (!arguments) return 0;
  (void)quell::sorter::read_asset_items(*arguments);
  if (arguments->is_object()) {
    for (const auto& [key, value] : arguments->items()) {
      (void)quell::sorter::read_asset_item(value);
      (void)quell::sorter::read_asset_items(value);
    }
  }
  return 0;
}
