/*
 * Turns one calendar event, as JSON, into a flat record with local start and end times, service
 * tags and recurrence data. summarize_event drives the work: it reads the start first, gives up
 * early on events without a time of day, then reads the end and copies the text members.
 * service_tags works on the description and title it has already extracted, while the two title
 * and description tests stand apart and take plain text. No state is kept between calls. Absent or
 * oddly typed text members become empty strings, but a start or end time that cannot be parsed is
 * an error.
 */
#include "calendar_availability/event_summary.h"

#include "calendar_availability/chicago_time.h"
#include "common/strict_time.h"
#include "common/unicode_text.h"

namespace quell::calendar {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The search starts again from the front after each removal, so a match formed by joining the two
// sides is removed too. `part` must not be empty: an empty one is found at 0 every time and the
// loop would not end.
std::string without_all(std::string text, std::string_view part) {
  for (size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return text;
}

// The instant of an event time's `dateTime`; nullopt when it has none.
Outcome<std::optional<Instant>> date_time_of(const json& event, const char* which) {
  // There are three outcomes: a failure for text that does not parse, an empty optional when there
  // is no `dateTime` string (all-day events carry `date` instead), and the instant otherwise.
  auto time = event.find(which);
  if (time == event.end() || !time->is_object()) return std::optional<Instant>();
  auto text = time->find("dateTime");
  if (text == time->end() || !text->is_string()) return std::optional<Instant>();
  auto instant = parse_rfc3339(text->get<std::string>());
  if (!instant) {
    return fail("Failed to read the calendar service's answer: " + std::string(which) + ".dateTime of event " +
                text_member(event, "id") + ": " + instant.error());
  }
  return std::optional<Instant>(*instant);
}

}  // namespace

std::string text_member(const json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> service_tags(std::string_view description, std::string_view summary) {
  std::string section;
  // The heading is matched in this exact case, before upper-casing. Without it the section stays
  // empty and only the title can give a tag.
  if (auto start = description.find("Services:"); start != std::string_view::npos) {
    // Searching from the heading skips an earlier "%". For "10% off Services: Drone % Video" the
    // section is "SERVICES: DRONE ", which gives Aerials but not Video.
    auto end = description.find('%', start);
    section = unicode_upper(description.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  }
  std::vector<std::string> tags;
  auto tag_if = [&](bool holds, const char* tag) {
    if (holds) tags.emplace_back(tag);
  };
  // These are substring tests and the order of the calls is the order of the tags. Several words
  // may lead to one tag, yet each tag is added at most once.
  tag_if(contains(section, "AERIAL") || contains(section, "DRONE"), "Aerials");
  tag_if(contains(section, "VIDEO") || contains(section, "SPARK"), "Video");
  tag_if(contains(section, "FLOORPLAN") || contains(section, "FLOOR PLAN"), "Floor Plan");
  tag_if(contains(section, "MATTERPORT"), "Matterport");
  tag_if(contains(section, "ZILLOW"), "Zillow");
  tag_if(contains(section, "MEASUREMENT"), "Measurement");
  // "Digital Twilight" is a photo edit, not a twilight shoot.
  tag_if(contains(without_all(section, "DIGITAL TWILIGHT"), "TWILIGHT"), "Twilight");
  tag_if(contains(unicode_upper(summary), "SDR"), "SDRush");
  return tags;
}

bool is_availability_title(std::string_view summary) {
  std::string upper = unicode_upper(summary);
  return contains(upper, "OPEN") || contains(upper, "UNAVAILABLE");
}

bool carries_booking_block(std::string_view description) {
  return contains(unicode_upper(description), "PHOTOG ONLY");
}

Outcome<std::optional<Json>> summarize_event(const json& event, const date::time_zone* zone) {
  auto start = date_time_of(event, "start");
  if (!start) return fail(start.error());
  // An all-day event ends here, before its end is looked at, so a malformed end in such an event
  // is not an error.
  if (!*start) return std::optional<Json>();
  auto end = date_time_of(event, "end");
  if (!end) return fail(end.error());

  std::string summary = text_member(event, "summary");
  std::string description = text_member(event, "description");
  // Both stay JSON null for a single event, so the record keeps the same keys whatever the event
  // is.
  Json recurrence = nullptr;
  Json series = nullptr;
  if (auto it = event.find("recurringEventId"); it != event.end() && it->is_string()) series = *it;
  // Rules carried by the event itself win over the marker used for instances. Entries that are not
  // strings are dropped, so the array may end up empty.
  if (auto it = event.find("recurrence"); it != event.end() && it->is_array()) {
    recurrence = Json::array();
    for (const auto& rule : *it) {
      if (rule.is_string()) recurrence.push_back(rule.get<std::string>());
    }
  } else if (!series.is_null()) {
    // singleEvents lists a series only as its instances.
    recurrence = Json::array({"DetectedInstance"});
  }

  // Date, clock time and timestamp below all come from this one instant, which keeps them
  // consistent with each other.
  date::sys_seconds at = (*start)->seconds;
  Json record = Json::object();
  record["id"] = text_member(event, "id");
  record["summary"] = summary;
  record["date"] = local_date_text(zone, at);
  record["time"] = local_clock_text(zone, at);
  // A timed event without a timed end is kept, with an empty end time.
  record["endTime"] = *end ? local_clock_text(zone, (*end)->seconds) : std::string();
  record["location"] = text_member(event, "location");
  record["tags"] = service_tags(description, summary);
  record["description"] = description;
  record["recurrence"] = recurrence;
  record["recurringEventId"] = series;
  record["startTimestamp"] = static_cast<int64_t>(at.time_since_epoch().count());
  return std::optional<Json>(std::move(record));
}

}  // namespace quell::calendar
