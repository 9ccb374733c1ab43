/*
 * Applies Unicode rules to UTF-8 text: upper-casing goes through GLib after a repair step, and
 * white space is found one decoded code point at a time. split_unicode_space does the scan and
 * trim_unicode_space builds on its pieces. Both return views into the caller's text, which must
 * outlive them.
 */
#include "common/unicode_text.h"

#include <glib.h>

#include "common/utf8.h"

namespace quell {

namespace {

// Decodes the well-formed UTF-8 sequence at `i` and gives its length; an
// ill-formed byte counts as one code point of its own (never white space).
char32_t decode_at(std::string_view s, size_t i, size_t& length) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t need = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // A continuation byte with no lead byte before it; stepping by one lets the scan pick up again
  // at the next byte.
  if (c >= 0x80 && need == 0) {
    length = 1;
    return 0xFFFD;
  }
  // The sequence would run past the end of the text.
  if (i + need >= s.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t cp = need == 0 ? c : need == 1 ? (c & 0x1F) : need == 2 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k <= need; ++k) {
    unsigned char n = b(i + k);
    if ((n & 0xC0) != 0x80) {
      length = 1;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 80 83 goes from 2 to 0x80 to 0x2003.
    cp = (cp << 6) | (n & 0x3F);
  }
  length = need + 1;
  return cp;
}

}  // namespace

std::string unicode_upper(std::string_view text) {
  // g_utf8_strup requires valid UTF-8, so broken input is repaired first.
  std::string valid = is_valid_utf8(text) ? std::string(text) : utf8_lossy(text);
  gchar* upper = g_utf8_strup(valid.data(), static_cast<gssize>(valid.size()));
  // Copied because GLib's buffer has to be released with g_free.
  std::string out(upper);
  g_free(upper);
  return out;
}

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
  auto pieces = split_unicode_space(text);
  // Text of white space alone gives an empty view that still points into `text`.
  if (pieces.empty()) return text.substr(0, 0);
  // The pieces are views of `text`, so pointer differences are offsets in it; white space between
  // the first and last piece is kept.
  size_t begin = static_cast<size_t>(pieces.front().data() - text.data());
  size_t end = static_cast<size_t>(pieces.back().data() + pieces.back().size() - text.data());
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_unicode_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  // npos means that no piece is open.
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    bool space = is_unicode_space(decode_at(text, i, length));
    if (space && start != std::string_view::npos) {
      pieces.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += length;
  }
  // Closes a piece that runs to the end of the text.
  if (start != std::string_view::npos) pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace quell
