/*
 * Converts between UTC instants and the home zone's wall clock. The text functions go from an
 * instant to local time, which always has one answer; local_instant goes the other way and has to
 * refuse times that the clock changes make impossible or ambiguous. Callers get the zone from
 * home_zone first and pass it to the others.
 */
#include "calendar_availability/chicago_time.h"

#include <cstdio>
#include <exception>

namespace quell::calendar {

namespace {

std::string two_digits(long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

}  // namespace

Outcome<const date::time_zone*> home_zone() {
  try {
    // locate_zone throws when the zone or its data is missing; callers get an error text instead.
    return date::locate_zone(kHomeZone);
  } catch (const std::exception& e) {
    return fail(std::string("Time zone ") + kHomeZone + " is not available: " + e.what());
  }
}

std::string local_date_text(const date::time_zone* zone, date::sys_seconds instant) {
  auto local = zone->to_local(instant);
  // The floor is taken on local time, so 05:30Z on March 1 gives February 28.
  return date::format("%Y-%m-%d", date::floor<date::days>(local));
}

std::string local_clock_text(const date::time_zone* zone, date::sys_seconds instant) {
  auto local = zone->to_local(instant);
  auto since_midnight = local - date::floor<date::days>(local);
  long hour = std::chrono::duration_cast<std::chrono::hours>(since_midnight).count();
  long minute = std::chrono::duration_cast<std::chrono::minutes>(since_midnight).count() % 60;
  // Hours 0 and 12 both show as 12, and 13 shows as 1; am or pm comes from the unreduced hour.
  long shown = hour % 12 == 0 ? 12 : hour % 12;
  return std::to_string(shown) + ":" + two_digits(minute) + (hour < 12 ? "am" : "pm");
}

Outcome<date::sys_seconds> local_instant(const date::time_zone* zone, date::year_month_day day,
                                         std::chrono::minutes time_of_day, const std::string& what) {
  auto local = date::local_days(day) + time_of_day;
  auto info = zone->get_info(local);
  std::string named = what + " " + two_digits(time_of_day.count() / 60) + ":" + two_digits(time_of_day.count() % 60) +
                      " on " + date::format("%Y-%m-%d", day);
  switch (info.result) {
    case date::local_info::unique:
      // Local time minus the offset is UTC: 09:00 at -6 hours gives 15:00Z.
      return date::sys_seconds(local.time_since_epoch() - info.first.offset);
    case date::local_info::nonexistent:
      return fail(named + " does not exist in " + kHomeZone +
                  ": the clocks skip that hour when daylight saving time begins");
    default:
      return fail(named + " occurs twice in " + kHomeZone +
                  ": the clocks repeat that hour when daylight saving time ends");
  }
}

}  // namespace quell::calendar
