#pragma once
// The firm's home time zone, America/Chicago, from the system tzdata.
#include <date/date.h>
#include <date/tz.h>

#include <chrono>
#include <string>

#include "common/outcome.h"

namespace quell::calendar {

inline constexpr const char* kHomeZone = "America/Chicago";

// The zone, or why the tzdata cannot give it.
Outcome<const date::time_zone*> home_zone();

// The local date of `instant` as YYYY-MM-DD.
std::string local_date_text(const date::time_zone* zone, date::sys_seconds instant);

// The local clock time of `instant` as the hour 1-12 without padding, two
// minute digits and am/pm: "9:05am", "12:30pm", "12:15am".
std::string local_clock_text(const date::time_zone* zone, date::sys_seconds instant);

// The instant of a local date and time. A time the clocks skip, or one they
// pass twice, is refused with a one-line text naming `what` ("Start time").
Outcome<date::sys_seconds> local_instant(const date::time_zone* zone, date::year_month_day day,
                                         std::chrono::minutes time_of_day, const std::string& what);

}  // namespace quell::calendar
