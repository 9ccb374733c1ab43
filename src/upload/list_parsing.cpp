/*
 * Turns the text of a LIST reply into directory entries. `split_list_text` cuts the reply into
 * lines, `parse_line` picks the layout and finds fields and name, and `parse_list_lines` adds size
 * and coarse time from the fields at that layout's positions. Fields are byte offsets into the
 * line, so the line must stay unchanged until they are read. Sizes and date parts that do not read
 * as numbers fall back to a default instead of dropping the entry.
 */
#include "upload/list_parsing.h"

#include "common/utf8.h"
#include "upload/decimal.h"

namespace quell::upload {

namespace {

constexpr uint64_t kMonthSeconds = 2628000;  // a twelfth of 365 days
constexpr uint64_t kDaySeconds = 86400;
constexpr uint64_t kYearSeconds = 31536000;  // 365 days
constexpr uint64_t kTropicalYearSeconds = 31556926;

// The code point at `i` and its length; a byte that does not start a
// well-formed sequence stands for itself (never white space).
std::pair<uint32_t, size_t> code_point_at(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  // 0xFFFFFFFF lies outside Unicode, so it matches no white space; the length of 1 keeps the
  // callers' loops moving.
  if (len == 0 || i + len > s.size()) return {0xFFFFFFFF, 1};
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
  // C2 A0 gives 2, then (2 << 6) | 0x20 = 0xA0, the no-break space.
  uint32_t cp = b & (0x3F >> (len - 1));
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return {0xFFFFFFFF, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, len};
}

// Unicode White_Space.
bool is_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

size_t skip_white_space(std::string_view s, size_t i) {
  while (i < s.size()) {
    auto [cp, len] = code_point_at(s, i);
    if (!is_white_space(cp)) break;
    i += len;
  }
  return i;
}

// Half-open byte range in the line. Offsets rather than copies let `parse_line` take the name from
// the place where a field ends.
struct Field {
  size_t begin;
  size_t end;
};

// A run of white space is one separator, so no field is empty and a blank line has none.
std::vector<Field> split_fields(std::string_view line) {
  std::vector<Field> fields;
  size_t i = skip_white_space(line, 0);
  while (i < line.size()) {
    size_t begin = i;
    while (i < line.size()) {
      auto [cp, len] = code_point_at(line, i);
      if (is_white_space(cp)) break;
      i += len;
    }
    fields.push_back({begin, i});
    i = skip_white_space(line, i);
  }
  return fields;
}

// Digits 0-9 after at most one "+", fitting in 64 bits.
std::optional<uint64_t> read_number(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  return read_decimal(text);
}

// Empty pieces are kept: "a::b" gives three parts, and a text without `sep` gives one. Callers
// test the count to check the shape of a date or time.
std::vector<std::string_view> split_at(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Erases `what`, searching from the start again each time, so a match formed by an erase goes too:
// "AAMM" becomes "AM", then "". `what` must not be empty, or the loop would not end.
std::string replace_all(std::string text, std::string_view what) {
  for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
  return text;
}

enum class Layout { Unix, Dos };

// A line that the rules accept: its layout, fields and name.
struct ParsedLine {
  // Tells which field numbers hold the size and the time; the offsets in `fields` fit only the
  // line that was parsed.
  Layout layout;
  std::vector<Field> fields;
  std::string name;
  bool is_dir;
};

std::optional<ParsedLine> parse_line(std::string_view line) {
  auto fields = split_fields(line);
  size_t n = fields.size();
  // Looks at the very first byte, so an indented DOS line does not count as DOS.
  bool leading_digit = !line.empty() && line[0] >= '0' && line[0] <= '9';
  // A DOS name of several words can make nine fields: the leading digit
  // decides first, so such a line is never read as UNIX.
  Layout layout;
  if (leading_digit && n >= 4)
    layout = Layout::Dos;
  else if (n >= 9)
    layout = Layout::Unix;
  else
    return std::nullopt;
  // The name is the rest after that very field, not after an earlier place
  // where the same text occurs.
  size_t after = fields[layout == Layout::Unix ? 7 : 2].end;
  // The field count promises one more field here, so the name starts with a visible character and
  // cannot become empty below. Spaces inside and after the name stay.
  std::string name(line.substr(skip_white_space(line, after)));
  while (!name.empty() && name.back() == '\r') name.pop_back();
  while (!name.empty() && name.back() == '\n') name.pop_back();
  // Compared after the trimming, so "." followed by a CR is dropped as well.
  if (name == "." || name == "..") return std::nullopt;
  bool is_dir = layout == Layout::Unix ? line[0] == 'd' : line.find("<DIR>") != std::string_view::npos;
  return ParsedLine{layout, std::move(fields), std::move(name), is_dir};
}

}  // namespace

Json file_entry_json(const FileEntry& entry) {
  Json j = Json::object();
  j["name"] = entry.name;
  j["is_dir"] = entry.is_dir;
  j["size"] = entry.size;
  j["modified"] = entry.modified;
  return j;
}

// Shares `parse_line` with `parse_list_lines`, so both accept the same lines and agree on name and
// folder flag.
std::optional<ListedName> parse_list_line(std::string_view line) {
  auto parsed = parse_line(line);
  if (!parsed) return std::nullopt;
  return ListedName{std::move(parsed->name), parsed->is_dir};
}

std::vector<FileEntry> parse_list_lines(const std::vector<std::string>& lines, uint64_t now) {
  std::vector<FileEntry> entries;
  for (const std::string& line : lines) {
    auto parsed = parse_line(line);
    if (!parsed) continue;
    // Counts fields from 1: `field(5)` is `fields[4]`, the size column of a UNIX line.
    auto field = [&](size_t k) {
      const Field& f = parsed->fields[k - 1];
      return std::string_view(line).substr(f.begin, f.end - f.begin);
    };
    // Moves only the name out; layout and fields are still needed below.
    FileEntry entry{std::move(parsed->name), parsed->is_dir, 0, 0};
    if (parsed->layout == Layout::Unix) {
      entry.size = read_number(field(5)).value_or(0);
      entry.modified = unix_list_time_ms(field(6), field(7), field(8), now);
    } else {
      // The third DOS field holds either the size or the folder mark.
      entry.size = entry.is_dir ? 0 : read_number(field(3)).value_or(0);
      entry.modified = dos_list_time_ms(field(1), field(2));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Adds up months of equal length, days and years of 365 days. "Mar", "5", "2023" gives 7884000 +
// 432000 + 1671408000 = 1679724000 seconds, times 1000. Months and days count from 1, which shifts
// all entries alike and leaves the sorting intact.
uint64_t unix_list_time_ms(std::string_view month, std::string_view day, std::string_view year_or_time, uint64_t now) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  // Lower-casing ASCII is enough: no other letter lower-cases to a single
  // letter of a month name.
  std::string lower(month);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // January stands in for a month text that matches no name.
  uint64_t month_term = kMonthSeconds;
  for (uint64_t k = 0; k < 12; ++k) {
    if (lower == kMonths[k]) month_term = (k + 1) * kMonthSeconds;
  }
  auto d = read_number(day);
  uint64_t day_term = d ? *d * kDaySeconds : kDaySeconds;
  uint64_t year_term = 0, hour_term = 0, minute_term = 0;
  if (year_or_time.find(':') != std::string_view::npos) {
    auto parts = split_at(year_or_time, ':');
    // Another number of parts leaves hour and minute at 0; the year is still taken from `now`.
    if (parts.size() == 2) {
      hour_term = read_number(parts[0]).value_or(0) * 3600;
      minute_term = read_number(parts[1]).value_or(0) * 60;
    }
    // A time of day stands for this year: whole years since 1970.
    year_term = now / kTropicalYearSeconds * kYearSeconds;
  } else {
    uint64_t y = read_number(year_or_time).value_or(1970);
    // Years before 1970 count as 0, since the unsigned subtraction would wrap.
    year_term = y >= 1970 ? (y - 1970) * kYearSeconds : 0;
  }
  return (month_term + day_term + year_term + hour_term + minute_term) * 1000;
}

// Uses the same coarse units as the UNIX form, so entries of both layouts sort together.
// "01-15-24" with "02:30PM" gives 2628000 + 1296000 + 1702944000 + 52200 = 1706920200 seconds,
// times 1000.
uint64_t dos_list_time_ms(std::string_view date, std::string_view time) {
  auto parts = split_at(date, '-');
  // Without three date parts the whole time is 0, and the time field is not looked at.
  if (parts.size() != 3) return 0;
  auto m = read_number(parts[0]);
  auto d = read_number(parts[1]);
  uint64_t month_term = m ? *m * kMonthSeconds : kMonthSeconds;
  uint64_t day_term = d ? *d * kDaySeconds : kDaySeconds;
  uint64_t year = 1970;
  if (auto y = read_number(parts[2])) {
    // Two-digit years pivot at 70; a longer year is taken as written.
    year = *y < 70 ? 2000 + *y : *y < 100 ? 1900 + *y : *y;
  }
  uint64_t year_term = year >= 1970 ? (year - 1970) * kYearSeconds : 0;
  uint64_t hour = 0, minute = 0;
  // A text of up to three characters, such as "1:5", counts as no time of day.
  if (time.size() > 3) {
    std::string upper(time);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    bool afternoon = upper.find("PM") != std::string::npos;
    // The views that split_at answers point into this text: it must outlive them.
    const std::string bare = replace_all(replace_all(upper, "AM"), "PM");
    auto clock = split_at(bare, ':');
    if (clock.size() == 2) {
      uint64_t h = read_number(clock[0]).value_or(0);
      minute = read_number(clock[1]).value_or(0);
      // 02 PM becomes 14 and 12 PM stays 12, while 12 AM becomes 0.
      hour = afternoon ? (h < 12 ? h + 12 : h) : (h == 12 ? 0 : h);
    }
  }
  return (month_term + day_term + year_term + hour * 3600 + minute * 60) * 1000;
}

std::vector<std::string> split_list_text(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::string_view piece : split_at(bytes, '\n')) {
    // Only one CR goes here; `parse_line` trims further ones from the name.
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    // Tested after the CR is gone, so a bare CR LF adds no line, nor does the empty piece after
    // the last line feed.
    if (!piece.empty()) lines.push_back(utf8_lossy(piece));
  }
  return lines;
}

}  // namespace quell::upload
