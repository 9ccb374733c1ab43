// The path helper over any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sorter/path_parts.h"

// Calls the path helpers on the raw bytes as one text, which may hold NULs or be empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quell::sorter;
  std::string_view path(reinterpret_cast<const char*>(data), size);
  (void)file_name(path);
  (void)parent_path(path);
  (void)file_stem(path);
  (void)extension(path);
  (void)is_plain_name(path);
  (void)lexical_form(path);
  // Rounds down: 5 bytes join as 2 and 3.
  size_t half = size / 2;
  (void)join_path(path.substr(0, half), path.substr(half));
  return 0;
}
