// The command argument reader and the AssetItem reader over any body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json.h"
#include "sorter/asset_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = quell::parse_arguments(text);
  // Text that does not parse is an ordinary outcome, not a finding.
  if (!parsed) return 0;
  (void)quell::sorter::read_asset_item(parsed->value, parsed->repeated);
  (void)quell::sorter::read_asset_items(parsed->value, parsed->repeated);
  // Commands carry a record under some key of their argument object, as in {"stack":[...]}, so
  // each member's value is tried as a record as well as the whole body.
  if (parsed->value.is_object())
    for (const auto& [key, value] : parsed->value.items()) (void)quell::sorter::read_asset_item(value, parsed->repeated);
  (void)quell::encode_lossy(quell::Json::parse(parsed->value.dump()));
  return 0;
}
