// Path texts from the page through the media commands' path rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sorter/path_parts.h"

using namespace quell::sorter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\n');
  const std::string_view path = all.substr(0, cut);
  const std::string_view part = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);

  if (auto name = file_name(path)) {
    // A final component is always one plain name.
    if (!is_plain_name(*name)) __builtin_trap();
  }
  (void)parent_path(path);
  (void)file_stem(path);
  (void)extension(path);
  const std::string joined = join_path(path, part);
  const std::string lexical = lexical_form(joined);
  if (lexical_form(lexical) != lexical) __builtin_trap();
  return 0;
}
