/*
 * Turns a Range header and a file size into inclusive byte bounds, or into the reason there are
 * none. parse_range peels the text in layers: the unit before '=', the comma-separated list, then
 * the two sides of the dash, trimming blanks at each. Syntax is settled before the bounds are
 * fitted to the size.
 */
#include "video_server/byte_range.h"

#include <optional>

namespace quell::video_server {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

// Decimal digits only; nothing on an empty text or an overflow.
std::optional<uint64_t> read_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(ch - '0');
    // Tested before multiplying, because unsigned arithmetic wraps silently: after
    // 1844674407370955161 a digit 5 still fits, but 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

RangeRequest unsatisfiable() { return {RangeKind::kUnsatisfiable}; }

}  // namespace

RangeRequest parse_range(std::string_view header, uint64_t size) {
  header = trim(header);
  if (header.empty()) return {};
  size_t eq = header.find('=');
  if (eq == std::string_view::npos) return unsatisfiable();
  // Units other than bytes are not ours to serve; the whole file goes out.
  if (!iequals(trim(header.substr(0, eq)), "bytes")) return {};
  std::string_view set = header.substr(eq + 1);

  // Count the non-empty range specs first: more than one is refused whole.
  std::string_view spec;
  int count = 0;
  // The last part sets start to size + 1, which ends the loop; "0-9, " yields one spec and one
  // skipped blank.
  for (size_t start = 0; start <= set.size();) {
    size_t comma = set.find(',', start);
    if (comma == std::string_view::npos) comma = set.size();
    std::string_view part = trim(set.substr(start, comma - start));
    if (!part.empty()) {
      spec = part;
      ++count;
    }
    start = comma + 1;
  }
  if (count > 1) return {RangeKind::kMultiple};
  if (count == 0) return unsatisfiable();

  // Only the first dash splits, so "1-2-3" leaves "2-3", which read_number rejects.
  size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return unsatisfiable();
  std::string_view first_text = trim(spec.substr(0, dash));
  std::string_view last_text = trim(spec.substr(dash + 1));

  if (first_text.empty()) {
    // A suffix: the last N bytes.
    auto length = read_number(last_text);
    if (!length || *length == 0 || size == 0) return unsatisfiable();
    // Asking for 20000 of 10000 bytes takes all 10000, giving 0 to 9999.
    uint64_t take = *length < size ? *length : size;
    return {RangeKind::kSingle, size - take, size - 1};
  }
  auto first = read_number(first_text);
  if (!first) return unsatisfiable();
  // Avoids wrapping for an empty file; the check of first against size below then refuses it.
  uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    auto asked = read_number(last_text);
    // Compared before clamping, so 5-2 is refused while 9000-20000 becomes 9000-9999.
    if (!asked || *asked < *first) return unsatisfiable();
    if (*asked < last) last = *asked;
  }
  if (*first >= size) return unsatisfiable();
  return {RangeKind::kSingle, *first, last};
}

}  // namespace quell::video_server
