#include "common/percent_decoding.h"

namespace quell {

namespace {

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text, PlusSign plus) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    int high = -1, low = -1;
    if (ch == '%' && i + 2 < text.size() && (high = hex_value(text[i + 1])) >= 0 &&
        (low = hex_value(text[i + 2])) >= 0) {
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
