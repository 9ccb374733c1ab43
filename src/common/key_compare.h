#pragma once
// Comparing secrets (launch keys, one-time tokens, session cookies).
#include <string_view>

namespace quell {

// True when `given` equals `expected` (never for an empty `expected`), in a
// time that does not depend on where the texts differ.
inline bool keys_match(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

}  // namespace quell
