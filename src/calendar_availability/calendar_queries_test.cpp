// The calendar reads against the fake calendar: the record of each event,
// its service tags, the window, paging, search, and the signed-out and
// refused answers.
#include "calendar_availability/calendar_queries.h"

#include <gtest/gtest.h>

#include "calendar_availability/chicago_time.h"
#include "calendar_availability/event_summary.h"
#include "tests/fake_google/calendar_world.h"

namespace quell::calendar {
namespace {

using testing::CalendarWorld;
using testing::read_file;

// Builds an event in the service's shape with clock times. Members of `extra` are written last, so
// they add to the basic ones or replace those of the same name.
json timed(const std::string& id, const std::string& summary, const std::string& start, const std::string& end,
           json extra = json::object()) {
  json e = {{"id", id}, {"summary", summary}, {"start", {{"dateTime", start}}}, {"end", {{"dateTime", end}}}};
  for (auto it = extra.begin(); it != extra.end(); ++it) e[it.key()] = it.value();
  return e;
}

// An all-day event carries `date` where a timed one carries `dateTime`. `next` is the day after
// the last one covered, as the service's end date is exclusive.
json all_day(const std::string& id, const std::string& summary, const std::string& day, const std::string& next) {
  return {{"id", id}, {"summary", summary}, {"start", {{"date", day}}}, {"end", {{"date", next}}}};
}

std::vector<std::string> ids_of(const std::string& text) {
  std::vector<std::string> ids;
  for (const auto& r : json::parse(text)) ids.push_back(r["id"]);
  return ids;
}

const date::time_zone* chicago() { return *home_zone(); }

// Pins which words give which tag, where in the description they count, and that the tags come out
// in a fixed order, not in the order written: "Spark reel, Zillow 3D, measurement, aerial" still
// yields Aerials first.
TEST(ServiceTags, FollowTheServicesSectionInTableOrder) {
  using Tags = std::vector<std::string>;
  struct Case {
    const char* description;
    const char* summary;
    Tags tags;
  };
  // Only text between "Services:" and the next "%" counts, so "Twilight add-on" after the sign
  // adds nothing and a second section is ignored. The heading must match in case, while the words
  // after it need not. "Digital Twilight" alone gives no tag, but a separate "Twilight" beside it
  // does. SDRush comes from the summary: "SDR" in the description leaves the list empty.
  const Case cases[] = {
      {"Services: Drone photos, Digital Twilight % Twilight add-on", "", {"Aerials"}},
      {"Services: Digital Twilight and Twilight", "", {"Twilight"}},
      {"Services: Digital Twilight", "", {}},
      {"Matterport tour requested. Services: photos", "", {}},
      {"No section, but Matterport and video", "", {}},
      {"services: video", "", {}},
      {"Services: floor plan", "", {"Floor Plan"}},
      {"Services: FLOORPLAN VIDEO", "", {"Video", "Floor Plan"}},
      {"Notes<br>Services: Spark reel, Zillow 3D, measurement, aerial<br>%<br>Matterport", "",
       {"Aerials", "Video", "Zillow", "Measurement"}},
      {"Services: Matterport % Services: Zillow", "", {"Matterport"}},
      {"Services: \xEF\xAC\x82oor plan", "", {"Floor Plan"}},  // "ﬂoor" upper-cases to FLOOR
      {"", "SDR rush shoot", {"SDRush"}},
      {"Services: drone", "sdr", {"Aerials", "SDRush"}},
      {"Services: SDR", "Smith", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(service_tags(c.description, c.summary), c.tags) << c.description;
}

TEST(EventSummary, TimesAreShownInChicago) {
  struct Case {
    const char* start;
    const char* end;
    const char* date;
    const char* time;
    const char* end_time;
  };
  // The cases cover both offsets, midnight and the autumn clock change. 06:15Z in January is 00:15
  // local, shown as 12:15am, and 05:30Z on March 1 is 11:30pm on February 28. On November 2 the
  // two 1:30 instants lie an hour apart yet read the same. The last case shows that 59.9 seconds
  // are cut off, not rounded up to 9:06.
  const Case cases[] = {
      {"2025-07-04T14:05:00Z", "2025-07-04T15:00:00Z", "2025-07-04", "9:05am", "10:00am"},   // summer, UTC-5
      {"2025-01-10T18:30:00Z", "2025-01-10T20:45:00Z", "2025-01-10", "12:30pm", "2:45pm"},   // winter, UTC-6
      {"2025-01-10T06:15:00Z", "2025-01-10T07:00:00Z", "2025-01-10", "12:15am", "1:00am"},
      {"2025-03-01T05:30:00Z", "2025-03-01T06:30:00Z", "2025-02-28", "11:30pm", "12:30am"},  // the day before
      {"2025-11-02T01:30:00-05:00", "2025-11-02T01:30:00-06:00", "2025-11-02", "1:30am", "1:30am"},
      {"2025-07-04T09:05:59.900-05:00", "2025-07-04T10:00:00-05:00", "2025-07-04", "9:05am", "10:00am"},
  };
  for (const auto& c : cases) {
    auto record = summarize_event(timed("e", "Shoot", c.start, c.end), chicago());
    ASSERT_TRUE(record && *record) << c.start;
    EXPECT_EQ((**record)["date"], c.date) << c.start;
    EXPECT_EQ((**record)["time"], c.time) << c.start;
    EXPECT_EQ((**record)["endTime"], c.end_time) << c.start;
  }
  auto record = **summarize_event(timed("e", "Shoot", "2025-07-04T14:05:00Z", "2025-07-04T15:00:00Z"), chicago());
  // The timestamp is 14:05 UTC in Unix seconds, untouched by the conversion to local time.
  EXPECT_EQ(record["startTimestamp"], 1751637900);
}

TEST(EventSummary, RecordKeysRecurrenceAndEmptyMembers) {
  // An event with nothing but a start still gives a full record: absent texts become empty
  // strings, while the two recurrence members become null. Comparing the dumped text also pins the
  // order of the keys.
  auto plain = **summarize_event(json{{"start", {{"dateTime", "2025-07-04T14:05:00Z"}}}}, chicago());
  EXPECT_EQ(plain.dump(),
            R"({"id":"","summary":"","date":"2025-07-04","time":"9:05am","endTime":"","location":"","tags":[],)"
            R"("description":"","recurrence":null,"recurringEventId":null,"startTimestamp":1751637900})");

  // An instance that names its series but has no rules of its own gets the marker
  // "DetectedInstance" in place of rules.
  json instance = timed("s_1", "Open", "2025-07-04T14:05:00Z", "2025-07-04T15:05:00Z", {{"recurringEventId", "s"}});
  auto rec = **summarize_event(instance, chicago());
  EXPECT_EQ(rec["recurrence"], Json::array({"DetectedInstance"}));
  EXPECT_EQ(rec["recurringEventId"], "s");

  // The event's own rules win over the marker, even with a recurringEventId present.
  json own = timed("m", "Open", "2025-07-04T14:05:00Z", "2025-07-04T15:05:00Z",
                   {{"recurrence", {"RRULE:FREQ=WEEKLY;BYDAY=MO"}}, {"recurringEventId", "x"}});
  EXPECT_EQ((**summarize_event(own, chicago()))["recurrence"], Json::array({"RRULE:FREQ=WEEKLY;BYDAY=MO"}));
  // An empty rule list counts as present, so it stays empty and no marker is put in.
  json empty_rules = timed("m", "Open", "2025-07-04T14:05:00Z", "2025-07-04T15:05:00Z",
                           {{"recurrence", json::array()}, {"recurringEventId", "x"}});
  EXPECT_EQ((**summarize_event(empty_rules, chicago()))["recurrence"], Json::array());

  // The dereference reaches the optional inside the Outcome: these events are read without error
  // and simply yield no record.
  EXPECT_FALSE(*summarize_event(all_day("d", "Open", "2025-07-04", "2025-07-05"), chicago()));
  EXPECT_FALSE(*summarize_event(json{{"id", "no-start"}}, chicago()));
  // This start ends before the seconds and offset. It is an error, unlike a missing start, and the
  // text names both the field and the event id.
  auto broken = summarize_event(timed("b", "x", "2025-07-04 14:05", "2025-07-04T15:05:00Z"), chicago());
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("start.dateTime of event b: premature end of input"), std::string::npos);
}

TEST(FetchCalendar, FollowsEveryPageInOrderAndLeavesAllDayEventsOut) {
  json events = json::array();
  // Five timed events and one all-day event at two per page make three pages. The event with index
  // 2 is titled "Open" so that the availability log line has a timed match too.
  for (int i = 0; i < 5; ++i) {
    std::string at = "2025-03-0" + std::to_string(i + 1);
    events.push_back(timed("e" + std::to_string(i), i == 2 ? "Open" : "Shoot " + std::to_string(i),
                           at + "T16:00:00Z", at + "T17:00:00Z"));
  }
  events.push_back(all_day("allday", "Unavailable", "2025-03-02", "2025-03-03"));
  CalendarWorld world(json{{"page_size", 2}, {"events", events}});
  world.sign_in();

  ::testing::internal::CaptureStdout();
  auto text = fetch_calendar_json(world.app, world.settings, "2025-03-01", "2025-03-05");
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(ids_of(*text), (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}));

  auto pages = world.fake.requests_to("/calendars/primary/events");
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    // The end day's 23:59:59 at -06:00 falls on the next UTC day: March 5 becomes
    // 2025-03-06T05:59:59Z. The whole query is compared, so a stray parameter would fail the test
    // as well.
    json expected = {{"timeMin", "2025-03-01T06:00:00Z"}, {"timeMax", "2025-03-06T05:59:59Z"},
                     {"singleEvents", "true"}, {"orderBy", "startTime"}};
    // The first request carries no token; the second and third carry "page-2" and "page-4", the
    // fake's offsets at two events per page.
    if (i > 0) expected["pageToken"] = "page-" + std::to_string(2 * i);
    EXPECT_EQ(pages[i]["query"], expected) << i;
    EXPECT_EQ(pages[i]["authorization"], std::string("Bearer ") + testing::kAccessToken);
    EXPECT_EQ(pages[i]["method"], "GET");
  }
  // The log counts six events although five are returned, because counting comes before the
  // all-day event is dropped. "Unavailable" on March 2 precedes "Open" on March 3, which shows
  // that the lines follow start time and not the order of insertion.
  EXPECT_EQ(out,
            "🚀 [Core] fetch_calendar_json called for 2025-03-01 to 2025-03-05\n"
            "⚠️ [Core] credentials.json missing, creating from embedded backup...\n"
            "📅 [Core] Calling Google API...\n"
            "🔄 [Core] Fetching next page of events...\n"
            "🔄 [Core] Fetching next page of events...\n"
            "✅ [Core] API success. Total events fetched: 6\n"
            "🔹 [Core] Including Availability Event: Unavailable\n"
            "🔹 [Core] Including Availability Event: Open\n"
            "📤 [Core] Returning JSON length: " + std::to_string(text->size()) + "\n");
}

TEST(FetchCalendar, AFailedSecondPageDropsTheFirst) {
  json events = json::array();
  // Three events at two per page force a second request. The fault matches only queries with
  // "pageToken=", so the first page succeeds before the read fails.
  for (int i = 0; i < 3; ++i) events.push_back(timed("e" + std::to_string(i), "Shoot", "2025-03-01T16:00:00Z", "2025-03-01T17:00:00Z"));
  CalendarWorld world(json{{"page_size", 2}, {"events", events}},
                      json{{"faults", {{{"method", "GET"}, {"path", "/calendar/v3/calendars/primary/events"},
                                    {"query_contains", "pageToken="}, {"status", 503},
                                    {"body", {{"error", {{"code", 503}, {"message", "Backend Error"}}}}}}}}});
  world.sign_in();
  auto text = fetch_calendar_json(world.app, world.settings, "2025-03-01", "2025-03-01");
  ASSERT_FALSE(text);
  // The result is the error alone, with no partial list: prefix, status text, then the service's
  // body as compact JSON.
  EXPECT_EQ(text.error(), R"(Google API Error: 503 Service Unavailable: {"error":{"code":503,"message":"Backend Error"}})");
}

TEST(FetchCalendar, WindowUsesTheFixedOffsetAllYear) {
  CalendarWorld world;
  world.sign_in();
  auto text = fetch_calendar_json(world.app, world.settings, "2025-07-04", "2025-07-04");
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "[]");
  auto sent = world.fake.requests_to("/events");
  ASSERT_EQ(sent.size(), 1u);
  // Chicago is at UTC-5 in July, so a bound taken from the zone would be 05:00Z; 06:00Z shows the
  // fixed offset at work.
  EXPECT_EQ(sent[0]["query"]["timeMin"], "2025-07-04T06:00:00Z");
  EXPECT_EQ(sent[0]["query"]["timeMax"], "2025-07-05T05:59:59Z");
}

TEST(FetchCalendar, DatesThatDoNotReadSendNothing) {
  CalendarWorld world;
  world.sign_in();
  // Each text is tried as the start and then as the end. The time part is appended before parsing,
  // so a full timestamp fails on the text left over, and an empty date fails because the input
  // then begins with "T". February 30 is well formed but out of range.
  const std::pair<const char*, const char*> cases[] = {
      {"2025-3-1", "input contains invalid characters"},
      {"2025-02-30", "input is out of range"},
      {"2025-03-01T00:00:00Z", "trailing input"},
      {"", "input contains invalid characters"},
  };
  for (auto [start, error] : cases) {
    auto text = fetch_calendar_json(world.app, world.settings, start, "2025-03-01");
    ASSERT_FALSE(text) << start;
    // The parser's text arrives without the "Google API Error: " prefix, since no request was
    // involved.
    EXPECT_EQ(text.error(), error) << start;
    auto end_text = fetch_calendar_json(world.app, world.settings, "2025-03-01", start);
    EXPECT_EQ(end_text.error(), error) << start;
  }
  // Holds for a good start with a bad end too, because both bounds are parsed before the first
  // call.
  EXPECT_TRUE(world.fake.requests().empty());
}

TEST(FetchCalendar, ARefusedTokenReachesTheTextAndIsNotRenewed) {
  CalendarWorld world;
  ASSERT_TRUE(save_google_token(world.app, testing::kRefreshToken, "ya29.expired", 1700000000));
  std::string before = read_file(world.config_dir() + "/token.json");
  auto text = fetch_calendar_json(world.app, world.settings, "2025-03-01", "2025-03-01");
  ASSERT_FALSE(text);
  // rfind with position 0 tests for a prefix, which leaves the rest of the service's error body
  // open. The "401" must survive in the text, since the web interface looks for it.
  EXPECT_EQ(text.error().rfind("Google API Error: 401 Unauthorized: {\"error\":{\"code\":401,", 0), 0u) << text.error();
  // The token file must be unchanged byte for byte: a refusal by the calendar service does not
  // rewrite the stored entry.
  EXPECT_EQ(read_file(world.config_dir() + "/token.json"), before);
  ASSERT_EQ(world.fake.requests().size(), 1u);  // nothing asked of the token endpoint
}

TEST(SearchCalendar, OnePageOfFiftyLatestFirst) {
  // Event "b" matches only through its description, and "c" matches by title but is all-day, so it
  // must be missing from the results.
  json events = {timed("a", "Smith shoot", "2025-03-01T16:00:00Z", "2025-03-01T17:00:00Z"),
                 timed("b", "Jones", "2025-03-02T16:00:00Z", "2025-03-02T17:00:00Z", {{"description", "for smith"}}),
                 all_day("c", "Smith day off", "2025-03-03", "2025-03-04"),
                 timed("d", "Smith again", "2025-03-04T16:00:00Z", "2025-03-04T17:00:00Z")};
  CalendarWorld world(json{{"events", events}});
  world.sign_in();
  ::testing::internal::CaptureStdout();
  // "&" and "?" have a meaning in a URL. Unless they are percent-encoded, the "&" would split the
  // query and `q` would arrive cut short.
  auto found = search_calendar_events(world.app, world.settings, "smith & co?");
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(found) << found.error();
  // No match is a success with an empty array, not an error.
  EXPECT_TRUE(found->empty());
  EXPECT_NE(out.find("🔍 [Core] Searching calendar for: smith & co?\n"), std::string::npos);
  EXPECT_NE(out.find("✅ [Core] Search returned 0 results\n"), std::string::npos);
  auto sent = world.fake.requests_to("/events");
  ASSERT_EQ(sent.size(), 1u);
  // The exact comparison also shows that the search sends no time window and no page token.
  EXPECT_EQ(sent[0]["query"],
            (json{{"q", "smith & co?"}, {"singleEvents", "true"}, {"orderBy", "startTime"}, {"maxResults", "50"}}));

  found = search_calendar_events(world.app, world.settings, "smith");
  ASSERT_TRUE(found) << found.error();
  std::vector<std::string> ids;
  for (const auto& r : *found) ids.push_back(r["id"]);
  // The service lists a, c, b and d by start time as a, b, c, d; "c" drops out and the reversal
  // gives d, b, a.
  EXPECT_EQ(ids, (std::vector<std::string>{"d", "b", "a"}));
}

TEST(SearchCalendar, FailureCarriesTheSearchPrefix) {
  CalendarWorld world;
  ASSERT_TRUE(save_google_token(world.app, "r", "wrong", 1));
  auto found = search_calendar_events(world.app, world.settings, "x");
  ASSERT_FALSE(found);
  // The search has a prefix of its own, so its failures can be told from those of the span read,
  // while the status text after it has the same form.
  EXPECT_EQ(found.error().rfind("Google API Search Error: 401 Unauthorized: ", 0), 0u) << found.error();
}

TEST(CalendarRequests, AnUnreachableServiceFailsWithTheCommandsPrefix) {
  CalendarWorld world;
  world.sign_in();
  // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
  // before there is an HTTP status. Sign-in comes first so that the token step succeeds and the
  // transport error is the one reported.
  world.settings.base_url = "https://127.0.0.1:1/calendar/v3";
  auto text = fetch_calendar_json(world.app, world.settings, "2025-03-01", "2025-03-01");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().rfind("Google API Error: Couldn't connect to server", 0), 0u) << text.error();
}

}  // namespace
}  // namespace quell::calendar
