/*
 * Carries out single edits of the primary calendar, each as a short run of requests through a hub
 * built for that one call, so no state is kept between edits. An edit logs a console line, builds
 * the hub, does any reading or checking it needs, and only then writes. The first failure ends the
 * edit and comes back as text, usually behind a prefix naming the step. Bodies hold just the
 * members to change, since a PATCH leaves the members it does not name as they are.
 */
#include "calendar_availability/availability_edits.h"

#include "calendar_availability/chicago_time.h"
#include "calendar_availability/console.h"
#include "calendar_availability/event_summary.h"
#include "calendar_availability/token_files.h"
#include "common/strict_time.h"

namespace quell::calendar {

namespace {

// Only success or failure is taken from the answer; the updated event it may carry is dropped. The
// prefix comes from the caller because a swap patches twice and its two failures must be told
// apart.
Status patch(CalendarHub& hub, const std::string& event_id, const Json& body, const std::string& prefix) {
  auto answer = hub.call("PATCH", event_path(event_id), {}, body, kScopeEvents);
  if (!answer) return fail(prefix + answer.error());
  return {};
}

// An event time copied member by member: absent members stay absent.
Json copy_event_time(const json& time) {
  Json out = Json::object();
  // All-day events carry `date` and timed ones `dateTime`, so copying whichever is there keeps the
  // kind of event. Other members of the time are not carried over.
  for (const char* key : {"date", "dateTime", "timeZone"}) {
    if (auto it = time.find(key); it != time.end()) out[key] = Json(*it);
  }
  return out;
}

// The start and end of `event` as a patch body begins them.
Json times_of(const json& event) {
  Json body = Json::object();
  for (const char* key : {"start", "end"}) {
    // A start or end that is absent or not an object adds nothing to the body, so no null is ever
    // sent in its place.
    if (auto it = event.find(key); it != event.end() && it->is_object()) body[key] = copy_event_time(*it);
  }
  return body;
}

}  // namespace

Status toggle_availability(const shell::AppHandle& app, const CalendarSettings& settings, const std::string& event_id,
                           const std::string& new_status) {
  console_line("🔄 [Core] Toggling event " + event_id + " to " + new_status);
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());
  return patch(*hub, event_id, Json{{"summary", new_status}}, "Failed to update event: ");
}

Status update_event_description(const shell::AppHandle& app, const CalendarSettings& settings,
                                const std::string& event_id, const std::string& new_description) {
  console_line("📝 [Core] Updating description for event " + event_id);
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());
  // An empty description is still sent as "", which clears the text; leaving the member out would
  // keep the old one.
  return patch(*hub, event_id, Json{{"description", new_description}}, "Failed to update event description: ");
}

Status swap_event_slots(const shell::AppHandle& app, const CalendarSettings& settings, const std::string& work_id,
                        const std::string& target_id) {
  console_line("🔀 [Core] Swapping Work(" + work_id + ") into Target(" + target_id + ")");
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());

  // Both events are read before either is written. The work event's old times exist only in this
  // answer once it has been moved, and the second write needs them.
  auto work = hub->call("GET", event_path(work_id), {}, std::nullopt, kScopeEvents);
  if (!work) return fail("Could not find Work Event: " + work.error());
  auto target = hub->call("GET", event_path(target_id), {}, std::nullopt, kScopeEvents);
  if (!target) return fail("Could not find Target Event: " + target.error());
  // Only a slot may be overwritten; booked work never is, whatever its title.
  if (carries_booking_block(text_member(*target, "description"))) return fail("Target event is a booking, not a slot");
  // An event without a title is refused here as well. The booking check comes first, so a booking
  // titled "Open House" is reported as a booking although its title would pass.
  if (!is_availability_title(text_member(*target, "summary"))) {
    return fail("Target slot is not marked as Open or Unavailable. Cannot overwrite existing work.");
  }
  // Only the times change, so the work event keeps its title, description and location. It takes
  // the slot's length too: a 10:00-12:00 shoot moved into a 14:00-15:00 slot lasts one hour, and
  // the slot left behind lasts two.
  if (auto moved = patch(*hub, work_id, times_of(*target), "Failed to move work event: "); !moved) return moved;

  Json reset = times_of(*work);
  // The slot becomes "Open" even if it was "Unavailable" before. The empty texts clear what it
  // held; the first write is not undone if this one fails.
  reset["summary"] = "Open";
  reset["description"] = "";
  reset["location"] = "";
  return patch(*hub, target_id, reset, "Failed to reset old slot: ");
}

std::optional<std::string> weekly_rule(const std::vector<int32_t>& days) {
  static const char* const kCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string joined;
  for (int32_t day : days) {
    // The day is used as an index into kCodes, so this check must come before the lookup. Days
    // outside 0 to 6 are skipped, not refused.
    if (day < 0 || day > 6) continue;
    // The comma depends on what has been joined, not on the position in the list, so {7, 2, -1}
    // gives "TU" with no stray comma.
    if (!joined.empty()) joined += ",";
    joined += kCodes[day];
  }
  if (joined.empty()) return std::nullopt;
  return "RRULE:FREQ=WEEKLY;BYDAY=" + joined;
}

Status insert_availability_event(const shell::AppHandle& app, const CalendarSettings& settings,
                                 const SlotRequest& slot) {
  console_line("➕ [Core] creating event: " + slot.summary + " on " + slot.date + " (" + slot.start_time + "-" +
               slot.end_time + ") Recurring: " + (slot.is_recurring ? "true" : "false"));
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());

  // All input is parsed and resolved before the POST, so bad input never reaches the calendar. The
  // date is read first and therefore its error wins over one in the times.
  auto day = parse_date_ymd(slot.date);
  if (!day) return fail(day.error());
  auto start_time = parse_time_hm(slot.start_time);
  if (!start_time) return fail(start_time.error());
  auto end_time = parse_time_hm(slot.end_time);
  if (!end_time) return fail(end_time.error());
  auto zone = home_zone();
  if (!zone) return fail(zone.error());
  auto start = local_instant(*zone, *day, *start_time, "Start time");
  if (!start) return fail(start.error());
  // Both times are placed on the same date, so a slot cannot run past midnight. Whether the end
  // lies after the start is left to the service to judge.
  auto end = local_instant(*zone, *day, *end_time, "End time");
  if (!end) return fail(end.error());

  Json body = Json::object();
  body["summary"] = slot.summary;
  // The instant is sent in UTC: 09:00 on 2025-07-04 is five hours behind UTC and becomes 14:00Z.
  // The zone goes along because a weekly series needs it to keep its local hour when the clocks
  // change.
  body["start"] = Json{{"dateTime", format_rfc3339_utc(*start)}, {"timeZone", kHomeZone}};
  body["end"] = Json{{"dateTime", format_rfc3339_utc(*end)}, {"timeZone", kHomeZone}};
  if (slot.is_recurring) {
    // A recurring slot with no usable day has no rule and is created as a single event.
    if (auto rule = weekly_rule(slot.recurrence_days)) body["recurrence"] = Json::array({*rule});
  }
  auto answer = hub->call("POST", kEventsPath, {}, body, kScopeEvents);
  if (!answer) return fail("Failed to create event: " + answer.error());
  return {};
}

Status delete_event_or_series(const shell::AppHandle& app, const CalendarSettings& settings,
                              const std::string& event_id, std::optional<bool> delete_series) {
  std::string series_arg = delete_series ? std::string("Some(") + (*delete_series ? "true" : "false") + ")" : "None";
  console_line("🗑️ [Core] Deleting event: " + event_id + " (Series: " + series_arg + ")");
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());

  std::string target = event_id;
  // An unset choice counts as false: the id is deleted as given, without a read.
  if (delete_series.value_or(false)) {
    auto event = hub->call("GET", event_path(event_id), {}, std::nullopt, kScopeEvents);
    if (!event) return fail("Could not fetch event to determine series master: " + event.error());
    // Deleting the series master removes every occurrence.
    if (std::string master = text_member(*event, "recurringEventId"); !master.empty()) target = master;
  }
  auto answer = hub->call("DELETE", event_path(target), {}, std::nullopt, kScopeEvents);
  if (!answer) return fail("Failed to delete event: " + answer.error());
  return {};
}

}  // namespace quell::calendar
