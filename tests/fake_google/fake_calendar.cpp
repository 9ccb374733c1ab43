/*
 * Answers calendar requests from memory, each with an HTTP status and a JSON body. Seeded and
 * inserted events are kept as they came, and a weekly series is turned into instances only when a
 * request needs them. A change to one instance is kept beside its series: patch files a changed
 * copy in overrides_, remove files the id in cancelled_, and instances_of applies both at the next
 * expansion. Windows and sorting work on Unix seconds, while the events keep their own JSON form.
 */
#include "tests/fake_google/fake_calendar.h"

#include <date/tz.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "common/strict_time.h"

namespace quell::fake_google {

namespace {

constexpr int64_t kWeek = 7 * 24 * 3600;
// Caps one expansion, so a timeMax far in the future still ends.
constexpr size_t kMaxInstances = 500;

// Unix seconds of an event time (`dateTime`, or `date` at 00:00 UTC).
std::optional<int64_t> seconds_of(const Json& time) {
  if (!time.is_object()) return std::nullopt;
  if (auto it = time.find("dateTime"); it != time.end() && it->is_string()) {
    auto instant = parse_rfc3339(it->get<std::string>());
    if (instant) return instant->seconds.time_since_epoch().count();
  }
  // Also reached when dateTime is there but does not parse; with neither form usable the result is
  // nullopt.
  if (auto it = time.find("date"); it != time.end() && it->is_string()) {
    auto day = parse_date_ymd(it->get<std::string>());
    if (day) return date::sys_seconds(date::sys_days(*day)).time_since_epoch().count();
  }
  return std::nullopt;
}

// An unreadable start counts as 0, the first second of 1970, and an event without a usable end is
// given no length.
int64_t start_of(const Json& e) { return seconds_of(e.value("start", Json())).value_or(0); }
int64_t end_of(const Json& e) {
  return seconds_of(e.value("end", Json())).value_or(start_of(e));
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string text(const Json& e, const char* key) {
  auto it = e.find(key);
  return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The weekday numbers (0 = Sunday) of "RRULE:FREQ=WEEKLY;BYDAY=MO,WE".
std::vector<unsigned> weekly_days(const Json& master) {
  static const char* const kCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::vector<unsigned> days;
  auto rules = master.find("recurrence");
  if (rules == master.end() || !rules->is_array()) return days;
  for (const auto& rule : *rules) {
    if (!rule.is_string()) continue;
    std::string r = rule.get<std::string>();
    auto at = r.find("BYDAY=");
    if (r.find("FREQ=WEEKLY") == std::string::npos || at == std::string::npos) continue;
    // The 6 is the length of "BYDAY=", and the list ends at the next ";" or with the rule.
    // "BYDAY=MO,WE" leaves "MO,WE", which steps of three read at 0 and 3, giving the days 1 and 3.
    std::string list = r.substr(at + 6, r.find(';', at) == std::string::npos ? std::string::npos : r.find(';', at) - at - 6);
    for (size_t i = 0; i < list.size(); i += 3) {
      for (unsigned d = 0; d < 7; ++d) {
        if (list.compare(i, 2, kCodes[d]) == 0) days.push_back(d);
      }
    }
  }
  return days;
}

std::string compact_utc(int64_t t) {
  return date::format("%Y%m%dT%H%M%SZ", date::sys_seconds(std::chrono::seconds(t)));
}

Json utc_time(int64_t t, const Json& like) {
  Json out = {{"dateTime", format_rfc3339_utc(date::sys_seconds(std::chrono::seconds(t)))}};
  if (like.is_object() && like.contains("timeZone")) out["timeZone"] = like["timeZone"];
  return out;
}

Reply json_reply(int status, const Json& body) { return {status, body.dump()}; }

}  // namespace

std::string error_body(int status, const std::string& message, const std::string& reason) {
  Json body = {{"error",
                {{"code", status},
                 {"message", message},
                 {"errors", Json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}};
  return body.dump();
}

FakeCalendar::FakeCalendar(const json& seed) {
  if (!seed.is_object()) return;
  if (auto it = seed.find("id"); it != seed.end() && it->is_string()) calendar_id_ = it->get<std::string>();
  if (!seed.contains("id")) calendar_id_ = "photographer@example.com";
  if (auto it = seed.find("page_size"); it != seed.end() && it->is_number_unsigned()) page_size_ = *it;
  if (auto it = seed.find("events"); it != seed.end() && it->is_array()) {
    for (const auto& e : *it) events_.push_back(Json(e));
  }
}

Reply FakeCalendar::calendar_resource() const {
  Json body = {{"kind", "calendar#calendar"}};
  if (calendar_id_) body["id"] = *calendar_id_;
  body["timeZone"] = "America/Chicago";
  return json_reply(200, body);
}

std::vector<Json> FakeCalendar::instances_of(const Json& master, int64_t from, int64_t to) const {
  std::vector<Json> out;
  auto days = weekly_days(master);
  if (days.empty()) return out;
  const date::time_zone* zone = nullptr;
  try {
    // locate_zone throws for a name it does not know; such a series is expanded in UTC, like one
    // that names no zone.
    zone = date::locate_zone(text(master["start"], "timeZone").empty() ? "UTC" : text(master["start"], "timeZone"));
  } catch (...) {
    zone = date::locate_zone("UTC");
  }
  int64_t first = start_of(master);
  int64_t length = end_of(master) - first;
  // The walk goes by local days with a fixed local time of day, so an event at 09:00 in Chicago
  // stays at 09:00 while its UTC start moves from 15:00 in winter to 14:00 in summer.
  auto local = zone->to_local(date::sys_seconds(std::chrono::seconds(first)));
  auto first_day = date::floor<date::days>(local);
  auto time_of_day = local - first_day;
  std::string id = text(master, "id");
  // The conditional yields a temporary set, which this reference keeps alive until the method
  // returns.
  const auto& cancelled = cancelled_.count(id) ? cancelled_.at(id) : std::set<std::string>{};
  for (auto day = first_day; out.size() < kMaxInstances; day += date::days(1)) {
    // Where clocks go back a local time occurs twice, and to_sys would throw without a choice;
    // earliest takes the first.
    int64_t start = zone->to_sys(day + time_of_day, date::choose::earliest).time_since_epoch().count();
    if (start >= to) break;
    if (std::find(days.begin(), days.end(), date::weekday(day).c_encoding()) == days.end()) continue;
    if (start + length <= from) continue;
    Json instance = master;
    instance.erase("recurrence");
    // A series "evt1" with a start at 2024-01-08 15:00 UTC gives "evt1_20240108T150000Z";
    // find_event cuts the id at that "_".
    instance["id"] = id + "_" + compact_utc(start);
    instance["recurringEventId"] = id;
    instance["start"] = utc_time(start, master["start"]);
    instance["end"] = utc_time(start + length, master["end"]);
    instance["originalStartTime"] = utc_time(start, master["start"]);
    std::string instance_id = instance["id"];
    // Cancellation is checked first, so a removed instance stays away even if it was patched
    // before.
    if (cancelled.count(instance_id)) continue;
    if (auto o = overrides_.find(instance_id); o != overrides_.end()) instance = o->second;
    out.push_back(std::move(instance));
  }
  return out;
}

std::vector<Json> FakeCalendar::expanded(int64_t from, int64_t to, bool single_events) const {
  std::vector<Json> out;
  for (const auto& e : events_) {
    if (single_events && e.contains("recurrence")) {
      // No end is read from the rule of a series, so without timeMax it is expanded for 52 weeks
      // from its start.
      int64_t until = to == std::numeric_limits<int64_t>::max() ? start_of(e) + 52 * kWeek : to;
      for (auto& i : instances_of(e, from, until)) out.push_back(std::move(i));
    } else if (start_of(e) < to && end_of(e) > from) {
      out.push_back(e);
    }
  }
  return out;
}

namespace {

std::string param_of(const std::map<std::string, std::string>& query, const char* key) {
  auto it = query.find(key);
  return it == query.end() ? std::string() : it->second;
}

// The timeMin and timeMax bounds of a query; unbounded when absent.
std::optional<std::pair<int64_t, int64_t>> window_of(const std::map<std::string, std::string>& query) {
  int64_t from = std::numeric_limits<int64_t>::min(), to = std::numeric_limits<int64_t>::max();
  for (auto [key, bound] : {std::pair{"timeMin", &from}, std::pair{"timeMax", &to}}) {
    if (param_of(query, key).empty()) continue;
    auto instant = parse_rfc3339(param_of(query, key));
    // Lets the caller tell a bound that does not parse, answered with 400, from one that is
    // absent.
    if (!instant) return std::nullopt;
    *bound = instant->seconds.time_since_epoch().count();
  }
  return std::pair{from, to};
}

}  // namespace

Reply FakeCalendar::stored(const std::map<std::string, std::string>& query) const {
  auto window = window_of(query);
  if (!window) return {400, error_body(400, "Bad Request: timeMin or timeMax", "badRequest")};
  // The raw events go out whole, series unexpanded and window unapplied, though a bad window has
  // already been refused.
  if (param_of(query, "singleEvents") != "true") return json_reply(200, Json(events_));
  auto events = expanded(window->first, window->second, true);
  std::stable_sort(events.begin(), events.end(), [](const Json& a, const Json& b) { return start_of(a) < start_of(b); });
  return json_reply(200, Json(events));
}

Reply FakeCalendar::list(const std::map<std::string, std::string>& query) const {
  auto param = [&](const char* key) { return param_of(query, key); };
  auto window = window_of(query);
  if (!window) return {400, error_body(400, "Bad Request: timeMin or timeMax", "badRequest")};
  auto [from, to] = *window;
  auto events = expanded(from, to, param("singleEvents") == "true");
  if (std::string q = lower(param("q")); !q.empty()) {
    // The line breaks keep a search text from matching across the end of one field and the start
    // of the next.
    std::erase_if(events, [&](const Json& e) {
      return lower(text(e, "summary") + "\n" + text(e, "description") + "\n" + text(e, "location")).find(q) ==
             std::string::npos;
    });
  }
  if (param("orderBy") == "startTime") {
    std::stable_sort(events.begin(), events.end(), [](const Json& a, const Json& b) { return start_of(a) < start_of(b); });
  }
  size_t size = page_size_;
  if (!param("maxResults").empty()) size = std::min<size_t>(size, std::stoul(param("maxResults")));
  // The token is "page-" and an offset, and substr(5) drops the prefix. With 45 events and pages
  // of 20 the tokens are "page-20" and "page-40", and the last page has none. The offset counts in
  // the filtered list, so each page needs the same query.
  size_t offset = param("pageToken").empty() ? 0 : std::stoul(param("pageToken").substr(5));
  Json body = {{"kind", "calendar#events"}, {"summary", calendar_id_.value_or("")}, {"items", Json::array()}};
  for (size_t i = offset; i < events.size() && i < offset + size; ++i) body["items"].push_back(events[i]);
  if (offset + size < events.size()) body["nextPageToken"] = "page-" + std::to_string(offset + size);
  return json_reply(200, body);
}

std::optional<Json> FakeCalendar::find_event(const std::string& id) const {
  for (const auto& e : events_) {
    if (text(e, "id") == id) return e;
  }
  // An instance id: the series id, "_" and its start in UTC.
  auto cut = id.rfind('_');
  // Cutting at the last "_" allows a series id to contain one itself.
  if (cut == std::string::npos) return std::nullopt;
  for (const auto& e : events_) {
    if (text(e, "id") != id.substr(0, cut) || !e.contains("recurrence")) continue;
    // The expansion applies overrides and cancellations, so a patched instance comes back changed
    // and a removed one is not found.
    for (auto& i : instances_of(e, std::numeric_limits<int64_t>::min(), start_of(e) + 52 * kWeek)) {
      if (text(i, "id") == id) return i;
    }
  }
  return std::nullopt;
}

Reply FakeCalendar::get(const std::string& id) const {
  auto e = find_event(id);
  if (!e) return {404, error_body(404, "Not Found", "notFound")};
  return json_reply(200, *e);
}

Reply FakeCalendar::patch(const std::string& id, const std::string& body) {
  auto changes = parse_json(body);
  if (!changes || !changes->is_object()) return {400, error_body(400, "Parse Error", "parseError")};
  auto e = find_event(id);
  if (!e) return {404, error_body(404, "Not Found", "notFound")};
  // Top-level fields are replaced whole: a patch with a new "start" drops the old time zone unless
  // it repeats it.
  for (auto it = changes->begin(); it != changes->end(); ++it) (*e)[it.key()] = Json(it.value());
  bool stored = false;
  for (auto& s : events_) {
    if (text(s, "id") == id) s = *e, stored = true;
  }
  // No stored event has this id, so it names an instance and the changed copy is kept beside the
  // series.
  if (!stored) overrides_[id] = *e;
  return json_reply(200, *e);
}

Reply FakeCalendar::insert(const std::string& body) {
  auto doc = parse_json(body);
  if (!doc || !doc->is_object()) return {400, error_body(400, "Parse Error", "parseError")};
  Json e(*doc);
  if (!seconds_of(e.value("start", Json()))) return {400, error_body(400, "Missing start time.", "required")};
  if (!seconds_of(e.value("end", Json()))) return {400, error_body(400, "Missing end time.", "required")};
  if (end_of(e) < start_of(e)) return {400, error_body(400, "The specified time range is empty.", "timeRangeEmpty")};
  while (find_event("evt" + std::to_string(next_id_))) ++next_id_;
  Json stored = {{"kind", "calendar#event"}, {"id", "evt" + std::to_string(next_id_++)}, {"status", "confirmed"}};
  // Copied last, so the caller's fields win over the defaults, id and status included.
  for (auto it = e.begin(); it != e.end(); ++it) stored[it.key()] = it.value();
  events_.push_back(stored);
  return json_reply(200, stored);
}

Reply FakeCalendar::remove(const std::string& id) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (text(*it, "id") == id) {
      events_.erase(it);
      return {204, ""};
    }
  }
  // Not a stored event, so an instance is left: its id is noted under its series, where
  // instances_of looks it up. Removing it again finds nothing and gives 404.
  auto e = find_event(id);
  if (!e) return {404, error_body(404, "Not Found", "notFound")};
  cancelled_[text(*e, "recurringEventId")].insert(id);
  return {204, ""};
}

}  // namespace quell::fake_google
