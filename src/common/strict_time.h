#pragma once
// Strict reading of the calendar's dates and times. Each failure is one of
// four texts the screens show: "input contains invalid characters",
// "premature end of input", "trailing input", "input is out of range".
#include <date/date.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace quell {

inline constexpr const char* kInvalidCharactersText = "input contains invalid characters";
inline constexpr const char* kPrematureEndText = "premature end of input";
inline constexpr const char* kTrailingInputText = "trailing input";
inline constexpr const char* kOutOfRangeText = "input is out of range";

// An instant read from an RFC 3339 timestamp: whole seconds plus the
// sub-second part the text carried.
struct Instant {
  date::sys_seconds seconds;
  uint32_t nanos = 0;
};

// YYYY-MM-DD "T" HH:MM:SS[.fraction] then "Z" or ±HH:MM, every field with
// its full number of digits ("t", "z" and a space separator are accepted).
Outcome<Instant> parse_rfc3339(std::string_view text);

// "%Y-%m-%d": a four-digit year, month and day of one or two digits.
Outcome<date::year_month_day> parse_date_ymd(std::string_view text);

// "%H:%M" on the 24-hour clock: hour and minute of one or two digits.
Outcome<std::chrono::minutes> parse_time_hm(std::string_view text);

// The instant as "YYYY-MM-DDTHH:MM:SSZ".
std::string format_rfc3339_utc(date::sys_seconds instant);

}  // namespace quell
