#pragma once
// Unsigned decimal numbers as FTP replies and listings write them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quell::upload {

// The value of a text made only of the digits 0-9 that fits in 64 bits;
// nothing for an empty text, any other character or an overflow.
inline std::optional<uint64_t> read_decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace quell::upload
