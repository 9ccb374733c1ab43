#pragma once
// CalendarEventSummary: the flat record of one Google event that every
// calendar screen reads, with its service tags and its times in
// America/Chicago.
#include <date/tz.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"

namespace quell::calendar {

// The service tags of a booking, in their fixed order, from the
// "Services:" section of the description (up to the first "%") and the
// summary ("SDRush").
std::vector<std::string> service_tags(std::string_view description, std::string_view summary);

// True when the upper-cased title marks an availability slot ("OPEN" or
// "UNAVAILABLE"); every other event is booked work.
bool is_availability_title(std::string_view summary);

// True when the description carries the photographer-only block ("PHOTOG
// ONLY" in any case), which only bookings have, whatever their title.
bool carries_booking_block(std::string_view description);

// The record of one event of the events list, keys in the record's order;
// nullopt for an event without a start time of day (all-day). A start or
// end the service wrote in a form that is not RFC 3339 fails.
Outcome<std::optional<Json>> summarize_event(const json& event, const date::time_zone* zone);

// A string member, or "" when absent or not a string.
std::string text_member(const json& object, const char* key);

}  // namespace quell::calendar
