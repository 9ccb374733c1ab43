/*
 * Decodes percent escapes in one pass that never rescans its own output, so "%2541" gives "%41".
 */
#include "common/percent_decoding.h"

#include "common/hex_digit.h"

namespace quell {

std::string percent_decode(std::string_view text, PlusSign plus) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    int high = -1, low = -1;
    // Both digits must lie inside the text: in "%2", i + 2 equals the size and the "%" is copied
    // as it is.
    if (ch == '%' && i + 2 < text.size() && (high = hex_digit_value(text[i + 1])) >= 0 &&
        (low = hex_digit_value(text[i + 2])) >= 0) {
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (ch == '+' && plus == PlusSign::space) {
      bytes += ' ';
    } else {
      bytes += ch;
    }
  }
  return bytes;
}

}  // namespace quell
