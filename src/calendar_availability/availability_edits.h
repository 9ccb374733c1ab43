#pragma once
// The edits of the primary calendar: retitle, new description, swap of a
// shoot into a slot, creation of a slot, deletion of an event or series.
// Each builds its own client, sends only the members it changes and
// answers null or the failure's text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calendar_availability/calendar_hub.h"
#include "common/outcome.h"
#include "shell/app.h"

namespace quell::calendar {

Status toggle_availability(const shell::AppHandle& app, const CalendarSettings& settings, const std::string& event_id,
                           const std::string& new_status);

Status update_event_description(const shell::AppHandle& app, const CalendarSettings& settings,
                                const std::string& event_id, const std::string& new_description);

// Moves the work event into the target slot (which must be titled Open or
// Unavailable) and leaves an "Open" slot at the work event's old time.
Status swap_event_slots(const shell::AppHandle& app, const CalendarSettings& settings, const std::string& work_id,
                        const std::string& target_id);

struct SlotRequest {
  std::string summary;
  std::string start_time;  // HH:MM
  std::string end_time;    // HH:MM
  std::string date;        // YYYY-MM-DD
  bool is_recurring = false;
  std::vector<int32_t> recurrence_days;  // 0 = Sunday … 6 = Saturday
};

// The "RRULE:FREQ=WEEKLY;BYDAY=…" rule of the days that have a weekday
// code, in the order given; nullopt when none has one.
std::optional<std::string> weekly_rule(const std::vector<int32_t>& days);

// Creates the slot in America/Chicago; local times the clocks skip or
// repeat are refused before any request.
Status insert_availability_event(const shell::AppHandle& app, const CalendarSettings& settings,
                                 const SlotRequest& slot);

// Deletes the event, or with `delete_series` true the series it belongs to.
Status delete_event_or_series(const shell::AppHandle& app, const CalendarSettings& settings,
                              const std::string& event_id, std::optional<bool> delete_series);

}  // namespace quell::calendar
