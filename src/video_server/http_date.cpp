/*
 * Turns UNIX seconds into HTTP date text and reads such text back, all in GMT. Parsing hands the
 * text to three readers in turn; each walks it with its own Cursor and fills a shared std::tm, and
 * the first that consumes the whole text wins. The readers check only the shape, so
 * parse_http_date tests the ranges and whether the day exists afterwards. The weekday must be a
 * known name but is not compared with the date.
 */
#include "video_server/http_date.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace quell::video_server {

namespace {

// Indexed by tm_wday, Sunday being 0; kMonths likewise by tm_mon, January being 0.
// format_http_date prints entries through data(), so each must stay a whole NUL-terminated
// literal.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A small cursor over the date text; every reader fails on the first
// character it does not expect.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // A mismatch leaves pos_ where it was, which lets one_of and read_asctime try an alternative.
  // number gives no such promise: it keeps the digits it passed before failing.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Exactly `digits` decimal digits.
  bool number(int digits, int& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
      if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return false;
      out = out * 10 + (text_[pos_++] - '0');
    }
    return true;
  }

  // One of `words`; its index in `out`.
  template <size_t N>
  bool one_of(const std::array<std::string_view, N>& words, int& out) {
    for (size_t i = 0; i < N; ++i) {
      if (literal(words[i])) {
        out = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }

  bool at_end() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool read_clock(Cursor& c, std::tm& tm) {
  return c.number(2, tm.tm_hour) && c.literal(":") && c.number(2, tm.tm_min) && c.literal(":") &&
         c.number(2, tm.tm_sec);
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
bool read_fixdate(std::string_view text, std::tm& tm) {
  Cursor c(text);
  int day, year;
  return c.one_of(kDays, day) && c.literal(", ") && c.number(2, tm.tm_mday) && c.literal(" ") &&
         c.one_of(kMonths, tm.tm_mon) && c.literal(" ") && c.number(4, year) && c.literal(" ") &&
         read_clock(c, tm) && c.literal(" GMT") && c.at_end() && ((tm.tm_year = year - 1900), true);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year more than 50 years
// ahead is read as the past century's.
bool read_rfc850(std::string_view text, std::tm& tm) {
  Cursor c(text);
  int day, year;
  if (!(c.one_of(kLongDays, day) && c.literal(", ") && c.number(2, tm.tm_mday) && c.literal("-") &&
        c.one_of(kMonths, tm.tm_mon) && c.literal("-") && c.number(2, year) && c.literal(" ") &&
        read_clock(c, tm) && c.literal(" GMT") && c.at_end()))
    return false;
  std::time_t now = std::time(nullptr);
  std::tm today{};
  gmtime_r(&now, &today);
  // In 2024 the year 94 first becomes 2094, which lies past 2074 and so drops to 1994, while 30
  // stays 2030.
  int century = (today.tm_year + 1900) / 100 * 100;
  int full = century + year;
  if (full > today.tm_year + 1900 + 50) full -= 100;
  tm.tm_year = full - 1900;
  return true;
}

// "Sun Nov  6 08:49:37 1994"
bool read_asctime(std::string_view text, std::tm& tm) {
  Cursor c(text);
  int day, year;
  if (!(c.one_of(kDays, day) && c.literal(" ") && c.one_of(kMonths, tm.tm_mon) && c.literal(" "))) return false;
  // asctime pads a one-digit day with a second space: "Nov  6" takes this branch, "Nov 16" the
  // other.
  if (c.literal(" ")) {
    if (!c.number(1, tm.tm_mday)) return false;
  } else if (!c.number(2, tm.tm_mday)) {
    return false;
  }
  if (!(c.literal(" ") && read_clock(c, tm) && c.literal(" ") && c.number(4, year) && c.at_end())) return false;
  tm.tm_year = year - 1900;
  return true;
}

}  // namespace

std::string format_http_date(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char out[40];
  std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday].data(), tm.tm_mday,
                kMonths[tm.tm_mon].data(), tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return out;
}

std::optional<std::time_t> parse_http_date(std::string_view text) {
  std::tm tm{};
  // A failed reader may leave some fields set, so tm is cleared before the next one tries.
  if (!read_fixdate(text, tm) && !(tm = {}, read_rfc850(text, tm)) && !(tm = {}, read_asctime(text, tm)))
    return std::nullopt;
  // Only the day needs a lower bound, since number never yields a negative value.
  if (tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60) return std::nullopt;
  // timegm rewrites tm in normal form: 31 Feb 1994 comes back as 3 March, and 3 no longer equals
  // the saved 31.
  int mday = tm.tm_mday;
  std::time_t when = timegm(&tm);
  // timegm rolls 31 Feb over into March; such a date is no date.
  if (when == static_cast<std::time_t>(-1) || tm.tm_mday != mday) return std::nullopt;
  return when;
}

}  // namespace quell::video_server
