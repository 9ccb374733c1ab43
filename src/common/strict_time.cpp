/*
 * Parses dates and times by hand, with one Scanner moving forward through the text. Each parser
 * chains its field steps, then calls finish(), which is the single place where an earlier failure
 * or leftover input turns into the returned error. Only after that check are the collected fields
 * combined into a result. The full timestamp and the plain date share read_date, which differ only
 * in the digits they demand.
 */
#include "common/strict_time.h"

#include <optional>

namespace quell {

namespace {

// Walks the text left to right; the first failure is kept and every later
// step fails with it, so a reader can chain its steps.
class Scanner {
 public:
  // Keeps a view, so the text must outlive the scanner.
  explicit Scanner(std::string_view text) : text_(text) {}

  bool ok() const { return !error_; }
  const char* error() const { return error_ ? error_ : ""; }
  bool at_end() const { return pos_ >= text_.size(); }
  // Reads without a bounds check: call it only when at_end() is false.
  char peek() const { return text_[pos_]; }

  // Exactly one of `allowed`.
  bool literal(std::string_view allowed) {
    if (!ok()) return false;
    if (at_end()) return fail(kPrematureEndText);
    if (allowed.find(peek()) == std::string_view::npos) return fail(kInvalidCharactersText);
    ++pos_;
    return true;
  }

  // Between `min_digits` and `max_digits` decimal digits (as many as there
  // are), whose value must lie in [lo, hi].
  bool number(int min_digits, int max_digits, int lo, int hi, int& out) {
    if (!ok()) return false;
    int value = 0, digits = 0;
    // Stops at max_digits and leaves further digits for the next step, which also keeps `value`
    // far from overflow.
    while (digits < max_digits && !at_end() && peek() >= '0' && peek() <= '9') {
      value = value * 10 + (peek() - '0');
      ++pos_;
      ++digits;
    }
    // Too few digits is a premature end only if the text ran out; in "2025-3-1T…" with two digits
    // demanded, the "-" after "3" is an invalid character.
    if (digits < min_digits) return fail(at_end() ? kPrematureEndText : kInvalidCharactersText);
    if (value < lo || value > hi) return fail(kOutOfRangeText);
    out = value;
    return true;
  }

  // One or more digits of a fraction; the first nine count.
  bool fraction(uint32_t& nanos) {
    if (!ok()) return false;
    int digits = 0;
    uint32_t value = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      // Digits past the ninth are consumed but dropped, so the fraction is cut, not rounded, and
      // `value` stays within 32 bits.
      if (digits < 9) value = value * 10 + static_cast<uint32_t>(peek() - '0');
      ++digits;
      ++pos_;
    }
    if (digits == 0) return fail(at_end() ? kPrematureEndText : kInvalidCharactersText);
    // Scales a short fraction to nanoseconds: ".25" gives 25, then seven more factors of ten make
    // 250000000.
    for (int d = digits; d < 9; ++d) value *= 10;
    nanos = value;
    return true;
  }

  bool finish() {
    if (!ok()) return false;
    if (!at_end()) return fail(kTrailingInputText);
    return true;
  }

  bool fail(const char* text) {
    // The first failure wins, so a later step cannot replace the text that names the real cause.
    if (!error_) error_ = text;
    return false;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  const char* error_ = nullptr;
};

// Year, "-", month, "-", day; a day the month does not have is out of range.
std::optional<date::year_month_day> read_date(Scanner& s, int month_min_digits, int day_min_digits) {
  int y = 0, m = 0, d = 0;
  // The chain stops at the first failed step; its result is unused because the scanner remembers
  // the failure.
  s.number(4, 4, 0, 9999, y) && s.literal("-") && s.number(month_min_digits, 2, 1, 12, m) && s.literal("-") &&
      s.number(day_min_digits, 2, 1, 31, d);
  if (!s.ok()) return std::nullopt;
  date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(m)}, date::day{static_cast<unsigned>(d)}};
  // The ranges above let any day up to 31 through; this refuses 2025-02-30 and, outside leap
  // years, February 29.
  if (!ymd.ok()) {
    s.fail(kOutOfRangeText);
    return std::nullopt;
  }
  return ymd;
}

}  // namespace

Outcome<Instant> parse_rfc3339(std::string_view text) {
  Scanner s(text);
  // May be empty, but then the scanner has already failed, so finish() returns before `*ymd` is
  // reached.
  auto ymd = read_date(s, 2, 2);
  int hh = 0, mm = 0, ss = 0, off_h = 0, off_m = 0;
  uint32_t nanos = 0;
  s.literal("Tt ") && s.number(2, 2, 0, 23, hh) && s.literal(":") && s.number(2, 2, 0, 59, mm) && s.literal(":") &&
      s.number(2, 2, 0, 59, ss);
  // peek() needs the end check before it, and the fraction is optional.
  if (s.ok() && !s.at_end() && s.peek() == '.') s.literal(".") && s.fraction(nanos);
  int sign = 0;
  if (s.ok()) {
    if (s.at_end()) {
      s.fail(kPrematureEndText);
    } else if (s.peek() == 'Z' || s.peek() == 'z') {
      s.literal("Zz");
    } else {
      // Any other character counts as plus for the moment; literal("+-") on the next step refuses
      // it.
      sign = s.peek() == '-' ? -1 : 1;
      s.literal("+-") && s.number(2, 2, 0, 23, off_h) && s.literal(":") && s.number(2, 2, 0, 59, off_m);
    }
  }
  if (!s.finish()) return fail(s.error());
  auto local = date::sys_days(*ymd) + std::chrono::hours(hh) + std::chrono::minutes(mm) + std::chrono::seconds(ss);
  auto offset = std::chrono::hours(off_h) + std::chrono::minutes(off_m);
  // The offset is local time minus UTC, so it is taken away again: 23:59:59-06:00 becomes 05:59:59
  // on the next UTC day.
  return Instant{sign < 0 ? local + offset : local - offset, nanos};
}

Outcome<date::year_month_day> parse_date_ymd(std::string_view text) {
  Scanner s(text);
  auto ymd = read_date(s, 1, 1);
  if (!s.finish()) return fail(s.error());
  return *ymd;
}

Outcome<std::chrono::minutes> parse_time_hm(std::string_view text) {
  Scanner s(text);
  int hh = 0, mm = 0;
  s.number(1, 2, 0, 23, hh) && s.literal(":") && s.number(1, 2, 0, 59, mm);
  if (!s.finish()) return fail(s.error());
  // Minutes since midnight: "9:05" gives 545.
  return std::chrono::hours(hh) + std::chrono::minutes(mm);
}

std::string format_rfc3339_utc(date::sys_seconds instant) {
  return date::format("%Y-%m-%dT%H:%M:%SZ", instant);
}

}  // namespace quell
