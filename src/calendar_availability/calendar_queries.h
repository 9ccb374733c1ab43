#pragma once
// The two calendar reads: every timed event of a span of days, and the
// events that match a free-text query.
#include <string>

#include "calendar_availability/calendar_hub.h"
#include "common/json.h"
#include "common/outcome.h"
#include "shell/app.h"

namespace quell::calendar {

// The events from start "T00:00:00-06:00" to end "T23:59:59-06:00" (dates
// YYYY-MM-DD), every page followed, as the JSON text of an array of
// CalendarEventSummary.
Outcome<std::string> fetch_calendar_json(const shell::AppHandle& app, const CalendarSettings& settings,
                                         const std::string& start, const std::string& end);

// The work after the client is built.
Outcome<std::string> fetch_events_json(CalendarHub& hub, const std::string& start, const std::string& end);

// At most 50 events matching `query`, latest start first.
Outcome<Json> search_calendar_events(const shell::AppHandle& app, const CalendarSettings& settings,
                                     const std::string& query);

Outcome<Json> search_events(CalendarHub& hub, const std::string& query);

}  // namespace quell::calendar
