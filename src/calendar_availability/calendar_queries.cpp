/*
 * Reads events through a CalendarHub and turns them into summary records, either for a span of
 * days or for a search text. Both paths check the shape of the answer, copy the raw events out of
 * the page and hand them to one summarizing step, where a single unreadable event fails the whole
 * read. The span read loops until the service gives no further page token and returns JSON text;
 * the search makes one request and returns the records reversed.
 */
#include "calendar_availability/calendar_queries.h"

#include <algorithm>

#include "calendar_availability/chicago_time.h"
#include "calendar_availability/console.h"
#include "calendar_availability/event_summary.h"
#include "calendar_availability/token_files.h"
#include "common/json_reading.h"
#include "common/strict_time.h"

namespace quell::calendar {

namespace {

// The window's bound; the offset is fixed at -06:00 all year.
Outcome<std::string> window_bound(const std::string& day, const char* time_and_offset) {
  // "2025-03-01" with "T00:00:00-06:00" becomes 2025-03-01T06:00:00Z. The date is not checked
  // apart from this, so a malformed one surfaces as the parser's error.
  auto instant = parse_rfc3339(day + time_and_offset);
  if (!instant) return fail(instant.error());
  return format_rfc3339_utc(instant->seconds);
}

// The `items` of one events list answer, or why the answer has another shape.
Outcome<const json*> page_items(const json& page) {
  // Static because its address is returned. In the other case the pointer leads into `page`, which
  // the caller must keep alive while reading the items.
  static const json kNone = json::array();
  if (!page.is_object()) return fail("Failed to read the calendar service's answer: expected an events list");
  auto items = page.find("items");
  if (items == page.end() || items->is_null()) return &kNone;
  if (!items->is_array()) return fail("Failed to read the calendar service's answer: `items` is not a list");
  return &*items;
}

// The records of `events` in order; all-day events drop out.
Outcome<Json> summarize_all(const std::vector<json>& events) {
  auto zone = home_zone();
  if (!zone) return fail(zone.error());
  Json records = Json::array();
  for (const auto& event : events) {
    auto record = summarize_event(event, *zone);
    if (!record) return fail(record.error());
    // An empty optional is an event without a record, not a failure, so it is skipped.
    if (*record) records.push_back(std::move(**record));
  }
  return records;
}

}  // namespace

Outcome<std::string> fetch_events_json(CalendarHub& hub, const std::string& start, const std::string& end) {
  // Both bounds are worked out before the first request, so a bad date on either side sends
  // nothing.
  auto time_min = window_bound(start, "T00:00:00-06:00");
  if (!time_min) return fail(time_min.error());
  auto time_max = window_bound(end, "T23:59:59-06:00");
  if (!time_max) return fail(time_max.error());

  std::vector<json> events;
  std::string page_token;
  for (;;) {
    // Rebuilt on each turn, so the filters stay the same across pages and at most one pageToken is
    // present.
    QueryPairs query = {{"timeMin", *time_min}, {"timeMax", *time_max}, {"singleEvents", "true"}, {"orderBy", "startTime"}};
    if (!page_token.empty()) query.emplace_back("pageToken", page_token);
    auto page = hub.call("GET", kEventsPath, query, std::nullopt, kScopeEvents);
    // A failed call and an answer of the wrong shape merge into one Outcome, so both get the same
    // log line and prefix.
    Outcome<const json*> items = page ? page_items(*page) : Outcome<const json*>(Error{page.error()});
    if (!items) {
      console_line("❌ [Core] Google API Failed: " + items.error());
      return fail("Google API Error: " + items.error());
    }
    // Copied because `page` ends with this turn of the loop.
    for (const auto& item : **items) events.push_back(item);
    page_token = text_member(*page, "nextPageToken");
    if (page_token.empty()) break;
    console_line("🔄 [Core] Fetching next page of events...");
  }
  console_line("✅ [Core] API success. Total events fetched: " + std::to_string(events.size()));

  // Runs over the raw events, so an all-day "Unavailable" is logged here although it gets no
  // record.
  for (const auto& event : events) {
    std::string summary = text_member(event, "summary");
    if (is_availability_title(summary)) console_line("🔹 [Core] Including Availability Event: " + summary);
  }
  auto records = summarize_all(events);
  if (!records) return fail("Google API Error: " + records.error());
  std::string text;
  try {
    // dump throws on invalid UTF-8 in an event's text; the exception becomes an ordinary error
    // here.
    text = records->dump();
  } catch (const std::exception& e) {
    return fail(json_error_text(e));
  }
  console_line("📤 [Core] Returning JSON length: " + std::to_string(text.size()));
  return text;
}

Outcome<std::string> fetch_calendar_json(const shell::AppHandle& app, const CalendarSettings& settings,
                                         const std::string& start, const std::string& end) {
  console_line("🚀 [Core] fetch_calendar_json called for " + start + " to " + end);
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());
  console_line("📅 [Core] Calling Google API...");
  return fetch_events_json(*hub, start, end);
}

Outcome<Json> search_events(CalendarHub& hub, const std::string& query) {
  QueryPairs params = {{"q", query}, {"singleEvents", "true"}, {"orderBy", "startTime"}, {"maxResults", "50"}};
  auto page = hub.call("GET", kEventsPath, params, std::nullopt, kScopeEvents);
  Outcome<const json*> items = page ? page_items(*page) : Outcome<const json*>(Error{page.error()});
  if (!items) {
    console_line("❌ [Core] Search Failed: " + items.error());
    return fail("Google API Search Error: " + items.error());
  }
  std::vector<json> events((*items)->begin(), (*items)->end());
  auto records = summarize_all(events);
  if (!records) return fail("Google API Search Error: " + records.error());
  // The service was asked for ascending start times, so reversing puts the latest first.
  std::reverse(records->begin(), records->end());
  console_line("✅ [Core] Search returned " + std::to_string(records->size()) + " results");
  return records;
}

Outcome<Json> search_calendar_events(const shell::AppHandle& app, const CalendarSettings& settings,
                                     const std::string& query) {
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());
  console_line("🔍 [Core] Searching calendar for: " + query);
  return search_events(*hub, query);
}

}  // namespace quell::calendar
