#pragma once
// The two sign-in commands no screen calls: a check that the stored token
// covers the calendar write scopes, and the primary calendar's id (the
// account's e-mail address).
#include <string>

#include "calendar_availability/calendar_hub.h"
#include "common/outcome.h"
#include "shell/app.h"

namespace quell::calendar {

// Asks the authorizer for a token with the calendar and calendar.events
// scopes; sends nothing and writes nothing.
Status google_login(const shell::AppHandle& app, const CalendarSettings& settings);

Outcome<std::string> get_user_email(const shell::AppHandle& app, const CalendarSettings& settings);

}  // namespace quell::calendar
