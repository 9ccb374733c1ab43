// The calendar edits against the fake calendar: the exact requests each
// sends, the swap's marker test and its two writes, slot creation across
// daylight-saving time, and deletion of events and series.
#include "calendar_availability/availability_edits.h"

#include <gtest/gtest.h>

#include "tests/fake_google/calendar_world.h"

namespace quell::calendar {
namespace {

using testing::CalendarWorld;

// Spelled out here instead of using kEventsPath, so the expected targets do not follow a change of
// that constant.
const char* const kEvents = "/calendar/v3/calendars/primary/events";

// The description holds no booking marker, so these events can serve as swap targets. It and the
// location are filled in so that clearing them shows in the requests.
json timed(const std::string& id, const std::string& summary, const std::string& start, const std::string& end) {
  return {{"id", id},
          {"summary", summary},
          {"description", "Booking text of " + id},
          {"location", "1 Main St"},
          {"start", {{"dateTime", start}, {"timeZone", "America/Chicago"}}},
          {"end", {{"dateTime", end}, {"timeZone", "America/Chicago"}}}};
}

// The method, path and body of every request after the client was built.
std::vector<std::string> wire(const CalendarWorld& world) {
  std::vector<std::string> out;
  for (const auto& r : world.fake.requests()) {
    std::string line = r["method"].get<std::string>() + " " + r["target"].get<std::string>();
    // A request without a body gets no trailing space, so GET and DELETE lines compare as just
    // method and target.
    if (!r["body"].get<std::string>().empty()) line += " " + r["body"].get<std::string>();
    out.push_back(line);
  }
  return out;
}

using Wire = std::vector<std::string>;

TEST(ToggleAndDescription, PatchOnlyTheMemberTheyChange) {
  // The id needs escaping in three ways: the slash becomes %2F, the space %20, and é its two UTF-8
  // bytes, %C3%A9. A raw slash would split the id into two path segments.
  CalendarWorld world(json{{"events", {timed("slot/1 é", "Open", "2025-03-04T14:00:00-06:00", "2025-03-04T15:00:00-06:00")}}});
  world.sign_in();
  ASSERT_TRUE(toggle_availability(world.app, world.settings, "slot/1 é", "Unavailable"));
  ASSERT_TRUE(update_event_description(world.app, world.settings, "slot/1 é", ""));
  EXPECT_EQ(wire(world), (Wire{
                             std::string("PATCH ") + kEvents + "/slot%2F1%20%C3%A9 {\"summary\":\"Unavailable\"}",
                             std::string("PATCH ") + kEvents + "/slot%2F1%20%C3%A9 {\"description\":\"\"}",
                         }));
  EXPECT_EQ(world.fake.requests()[0]["content_type"], "application/json");

  auto missing = toggle_availability(world.app, world.settings, "gone", "Open");
  ASSERT_FALSE(missing);
  // Only the start of the text is compared: the caller's prefix, then the status, then the
  // service's own body, whose details are not fixed here.
  EXPECT_EQ(missing.error().rfind("Failed to update event: 404 Not Found: {\"error\":", 0), 0u) << missing.error();
  auto missing_text = update_event_description(world.app, world.settings, "../gone", "x");
  EXPECT_EQ(missing_text.error().rfind("Failed to update event description: 404 Not Found: ", 0), 0u);
  // The dots stay but the slash is escaped, so the id remains one segment below the events path
  // and cannot climb out of it.
  EXPECT_EQ(world.fake.requests().back()["target"], std::string(kEvents) + "/..%2Fgone");
}

TEST(Swap, OnlySlotsPassTheMarkerTest) {
  struct Case {
    json summary;
    bool passes;
  };
  // The marker may stand anywhere in the title and in any case, so "Reopened" passes because it
  // contains "open". The null stands for an event with no summary at all, which is refused.
  const Case cases[] = {{"Open", true},         {"open slot", true},          {"Reopened", true},
                        {"UNAVAILABLE - dentist", true}, {"Smith shoot", false}, {nullptr, false}};
  for (const auto& c : cases) {
    json target = timed("target", "", "2025-03-05T14:00:00-06:00", "2025-03-05T15:00:00-06:00");
    // Erasing the member differs from setting it to null: the fake then serves an event that has
    // no title member.
    if (c.summary.is_null()) target.erase("summary");
    else target["summary"] = c.summary;
    CalendarWorld world(json{{"events", {timed("work", "Smith", "2025-03-04T10:00:00-06:00", "2025-03-04T12:00:00-06:00"), target}}});
    world.sign_in();
    auto swapped = swap_event_slots(world.app, world.settings, "work", "target");
    EXPECT_EQ(bool(swapped), c.passes) << c.summary;
    size_t patches = 0;
    // The comparison adds 1 for each PATCH. A swap that passes makes two, and a refused one must
    // make none, so neither event has been touched.
    for (const auto& r : world.fake.requests()) patches += r["method"] == "PATCH";
    EXPECT_EQ(patches, c.passes ? 2u : 0u) << c.summary;
    if (!c.passes) {
      EXPECT_EQ(swapped.error(), "Target slot is not marked as Open or Unavailable. Cannot overwrite existing work.");
    }
  }
}

TEST(Swap, RefusesABookingTitledLikeASlot) {
  // The title contains "open" and would pass the marker test, so the description alone causes the
  // refusal. The second text shows that the marker also counts in lower case and without the bold
  // tags.
  for (const char* description : {"Services<br><br><b>PHOTOG ONLY</b><br><br>Images shot: 3", "notes: photog only"}) {
    json target = timed("house", "Open House", "2025-03-05T14:00:00-06:00", "2025-03-05T15:00:00-06:00");
    target["description"] = description;
    CalendarWorld world(json{{"events", {timed("work", "Smith", "2025-03-04T10:00:00-06:00", "2025-03-04T12:00:00-06:00"), target}}});
    world.sign_in();
    auto swapped = swap_event_slots(world.app, world.settings, "work", "house");
    ASSERT_FALSE(swapped) << description;
    EXPECT_EQ(swapped.error(), "Target event is a booking, not a slot");
    for (const auto& r : world.fake.requests()) EXPECT_NE(r["method"], "PATCH") << description;
  }
}

TEST(Swap, MovesTheShootAndLeavesAnOpenSlotAtItsOldTime) {
  // The two events differ in day and in length, two hours against one, so mixing up old and new
  // times would show in either PATCH.
  CalendarWorld world(json{{"events",
                            {timed("work", "Smith shoot", "2025-03-04T10:00:00-06:00", "2025-03-04T12:00:00-06:00"),
                             timed("slot", "Open", "2025-03-06T14:00:00-06:00", "2025-03-06T15:00:00-06:00")}}});
  world.sign_in();
  ::testing::internal::CaptureStdout();
  auto swapped = swap_event_slots(world.app, world.settings, "work", "slot");
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("🔀 [Core] Swapping Work(work) into Target(slot)\n"),
            std::string::npos);
  ASSERT_TRUE(swapped) << swapped.error();
  // The whole exchange is compared, order included: both reads come before the first write. The
  // work body has no summary, so the shoot keeps its title, while the slot's body ends with the
  // three members that are reset. Since texts are compared, the order of the members counts too.
  EXPECT_EQ(wire(world),
            (Wire{std::string("GET ") + kEvents + "/work", std::string("GET ") + kEvents + "/slot",
                  std::string("PATCH ") + kEvents +
                      "/work {\"start\":{\"dateTime\":\"2025-03-06T14:00:00-06:00\",\"timeZone\":\"America/Chicago\"},"
                      "\"end\":{\"dateTime\":\"2025-03-06T15:00:00-06:00\",\"timeZone\":\"America/Chicago\"}}",
                  std::string("PATCH ") + kEvents +
                      "/slot {\"start\":{\"dateTime\":\"2025-03-04T10:00:00-06:00\",\"timeZone\":\"America/Chicago\"},"
                      "\"end\":{\"dateTime\":\"2025-03-04T12:00:00-06:00\",\"timeZone\":\"America/Chicago\"},"
                      "\"summary\":\"Open\",\"description\":\"\",\"location\":\"\"}"}));
}

TEST(Swap, AnAllDayTargetGivesItsDateMembers) {
  // The target has neither description nor location; a missing description must not be taken for a
  // booking. In the calendar service the end date of an all-day event is exclusive, so this one
  // covers 7 March only.
  json target = {{"id", "day"}, {"summary", "Unavailable"}, {"start", {{"date", "2025-03-07"}}}, {"end", {{"date", "2025-03-08"}}}};
  CalendarWorld world(json{{"events", {timed("work", "Shoot", "2025-03-04T10:00:00-06:00", "2025-03-04T12:00:00-06:00"), target}}});
  world.sign_in();
  ASSERT_TRUE(swap_event_slots(world.app, world.settings, "work", "day"));
  // Index 2 is the first PATCH, after the two reads. The body must hold `date` alone: the work
  // event had a dateTime, and nothing of it may be mixed in.
  EXPECT_EQ(wire(world)[2],
            std::string("PATCH ") + kEvents + "/work {\"start\":{\"date\":\"2025-03-07\"},\"end\":{\"date\":\"2025-03-08\"}}");
}

TEST(Swap, FailuresOfEachStep) {
  json events = {timed("work", "Shoot", "2025-03-04T10:00:00-06:00", "2025-03-04T12:00:00-06:00"),
                 timed("slot", "Open", "2025-03-06T14:00:00-06:00", "2025-03-06T15:00:00-06:00")};
  // Builds the second seed of a CalendarWorld: a request with this method and path is answered
  // with status 500. The method is part of the match, so the GET of the same event still works and
  // the swap gets as far as the write under test.
  auto fault = [](const char* method, const char* id) {
    return json{{"faults", {{{"method", method}, {"path", std::string(kEvents) + "/" + id}, {"status", 500},
                             {"body", {{"error", {{"code", 500}}}}}}}}};
  };
  struct Case {
    json seed;
    const char* work;
    const char* target;
    const char* error;
    // Counts the attempts, not the successes: the failing PATCH is recorded as well. A fault on
    // the work event therefore gives 1, and one on the slot gives 2.
    size_t patches;
  };
  // The first two cases inject no fault and use an id that does not exist, so they stop at a read
  // and write nothing.
  const Case cases[] = {
      {json::object(), "nope", "slot", "Could not find Work Event: 404 Not Found: ", 0},
      {json::object(), "work", "nope", "Could not find Target Event: 404 Not Found: ", 0},
      {fault("PATCH", "work"), "work", "slot", "Failed to move work event: 500 Internal Server Error: {\"error\":{\"code\":500}}", 1},
      {fault("PATCH", "slot"), "work", "slot", "Failed to reset old slot: 500 Internal Server Error: {\"error\":{\"code\":500}}", 2},
  };
  for (const auto& c : cases) {
    CalendarWorld world(json{{"events", events}}, c.seed);
    world.sign_in();
    auto swapped = swap_event_slots(world.app, world.settings, c.work, c.target);
    ASSERT_FALSE(swapped) << c.error;
    EXPECT_EQ(swapped.error().rfind(c.error, 0), 0u) << swapped.error();
    size_t patches = 0;
    for (const auto& r : world.fake.requests()) patches += r["method"] == "PATCH";
    EXPECT_EQ(patches, c.patches) << c.error;
  }

  // After a failed second write the shoot stays at its new time.
  CalendarWorld world(json{{"events", events}}, fault("PATCH", "slot"));
  world.sign_in();
  ASSERT_FALSE(swap_event_slots(world.app, world.settings, "work", "slot"));
  // Reads the event back through a hub of its own. The fault covers only PATCH on the slot, so
  // this GET is answered normally and shows the stored state.
  auto hub = build_calendar_hub(world.app, world.settings);
  auto work = hub->call("GET", event_path("work"), {}, std::nullopt, kScopeEvents);
  EXPECT_EQ((*work)["start"]["dateTime"], "2025-03-06T14:00:00-06:00");
  EXPECT_EQ((*work)["summary"], "Shoot");
}

TEST(CreateSlot, WeeklyRuleKeepsTheOrderAndRepeatsOfTheDays) {
  // Days are neither sorted nor made unique: {5, 1} stays FR,MO and {1, 1} gives MO twice. In {7,
  // 2, -1} only 2 has a code. A null rule stands for no rule, which is also what an empty list
  // gives.
  const std::pair<std::vector<int32_t>, const char*> cases[] = {
      {{1, 3, 5}, "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR"}, {{5, 1}, "RRULE:FREQ=WEEKLY;BYDAY=FR,MO"},
      {{1, 1}, "RRULE:FREQ=WEEKLY;BYDAY=MO,MO"},       {{0, 6}, "RRULE:FREQ=WEEKLY;BYDAY=SU,SA"},
      {{7, 2, -1}, "RRULE:FREQ=WEEKLY;BYDAY=TU"},      {{7, -1}, nullptr},
      {{}, nullptr},
  };
  for (const auto& [days, rule] : cases) {
    auto made = weekly_rule(days);
    if (rule) {
      EXPECT_EQ(made, std::optional<std::string>(rule));
    } else {
      EXPECT_FALSE(made);
    }
  }
}

TEST(CreateSlot, SendsChicagoTimesAsInstants) {
  struct Case {
    SlotRequest slot;
    const char* body;
  };
  // The offset follows the date. In July 09:00 is 14:00Z, five hours off; in January 9:00 is
  // 15:00Z, six hours off. The January case also shows that one-digit hours and months are read,
  // and that its days {1, 2} are ignored because the slot is not recurring. Days without a code,
  // {7, -1}, leave the recurrence out altogether.
  const Case cases[] = {
      {{"Open", "09:00", "10:00", "2025-07-04", false, {}},
       R"({"summary":"Open","start":{"dateTime":"2025-07-04T14:00:00Z","timeZone":"America/Chicago"},)"
       R"("end":{"dateTime":"2025-07-04T15:00:00Z","timeZone":"America/Chicago"}})"},
      {{"Unavailable", "9:00", "17:30", "2025-1-10", false, {1, 2}},
       R"({"summary":"Unavailable","start":{"dateTime":"2025-01-10T15:00:00Z","timeZone":"America/Chicago"},)"
       R"("end":{"dateTime":"2025-01-10T23:30:00Z","timeZone":"America/Chicago"}})"},
      {{"Open", "08:00", "09:00", "2025-03-03", true, {1, 3, 5}},
       R"({"summary":"Open","start":{"dateTime":"2025-03-03T14:00:00Z","timeZone":"America/Chicago"},)"
       R"("end":{"dateTime":"2025-03-03T15:00:00Z","timeZone":"America/Chicago"},)"
       R"("recurrence":["RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR"]})"},
      {{"Open", "08:00", "09:00", "2025-03-03", true, {7, -1}},
       R"({"summary":"Open","start":{"dateTime":"2025-03-03T14:00:00Z","timeZone":"America/Chicago"},)"
       R"("end":{"dateTime":"2025-03-03T15:00:00Z","timeZone":"America/Chicago"}})"},
      // 03:30 exists on the day the clocks move forward.
      {{"Open", "01:30", "03:30", "2025-03-09", false, {}},
       R"({"summary":"Open","start":{"dateTime":"2025-03-09T07:30:00Z","timeZone":"America/Chicago"},)"
       R"("end":{"dateTime":"2025-03-09T08:30:00Z","timeZone":"America/Chicago"}})"},
  };
  for (const auto& c : cases) {
    CalendarWorld world;
    world.sign_in();
    auto created = insert_availability_event(world.app, world.settings, c.slot);
    ASSERT_TRUE(created) << created.error();
    // One request is the whole exchange: creating a slot reads nothing first. The bodies are
    // compared as text, so absent members count as well.
    EXPECT_EQ(wire(world), (Wire{std::string("POST ") + kEvents + " " + c.body}));
  }
}

TEST(CreateSlot, RefusedBeforeAnyRequest) {
  struct Case {
    SlotRequest slot;
    const char* error;
  };
  // The first five fail in parsing: "9:00am" has text after a full time, "10" stops before the
  // minutes, and 24:00 is beyond the last hour. The rest are well-formed but name no single
  // instant. On 2025-03-09 the clocks go from 02:00 to 03:00, so 02:30 and 02:15 do not exist; on
  // 2025-11-02 the hour from 01:00 is run through twice, so 01:30 is ambiguous.
  const Case cases[] = {
      {{"Open", "9:00am", "10:00", "2025-07-04", false, {}}, "trailing input"},
      {{"Open", "09:00", "10:00", "2025-02-30", false, {}}, "input is out of range"},
      {{"Open", "09:00", "24:00", "2025-07-04", false, {}}, "input is out of range"},
      {{"Open", "09:00", "10", "2025-07-04", false, {}}, "premature end of input"},
      {{"Open", "9.30", "10:00", "2025/07/04", false, {}}, "input contains invalid characters"},
      {{"Open", "02:30", "04:00", "2025-03-09", false, {}},
       "Start time 02:30 on 2025-03-09 does not exist in America/Chicago: the clocks skip that hour when daylight "
       "saving time begins"},
      {{"Open", "00:30", "02:15", "2025-03-09", false, {}},
       "End time 02:15 on 2025-03-09 does not exist in America/Chicago: the clocks skip that hour when daylight "
       "saving time begins"},
      {{"Open", "01:30", "03:00", "2025-11-02", false, {}},
       "Start time 01:30 on 2025-11-02 occurs twice in America/Chicago: the clocks repeat that hour when daylight "
       "saving time ends"},
  };
  for (const auto& c : cases) {
    CalendarWorld world;
    world.sign_in();
    auto created = insert_availability_event(world.app, world.settings, c.slot);
    ASSERT_FALSE(created) << c.error;
    EXPECT_EQ(created.error(), c.error);
    // The text must stay on one line, with no position marker or quoted input below it.
    EXPECT_EQ(created.error().find('\n'), std::string::npos);
    // The client is signed in, so the empty list is due to the input being refused and not to a
    // missing token.
    EXPECT_TRUE(world.fake.requests().empty()) << c.error;
  }
}

TEST(CreateSlot, TheServicesRefusalIsPassedOn) {
  CalendarWorld world;
  world.sign_in();
  ::testing::internal::CaptureStdout();
  // The end lies before the start. Both times are valid in themselves, so the slot passes the
  // local checks and the refusal comes from the service, whose message must survive behind the
  // prefix. The console line is printed before any of this, so it appears for a failed creation
  // too.
  auto created = insert_availability_event(world.app, world.settings, {"Open", "10:00", "09:00", "2025-07-04", true, {}});
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                "➕ [Core] creating event: Open on 2025-07-04 (10:00-09:00) Recurring: true\n"),
            std::string::npos);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().rfind("Failed to create event: 400 Bad Request: ", 0), 0u) << created.error();
  EXPECT_NE(created.error().find("The specified time range is empty."), std::string::npos);
}

TEST(DeleteEvent, SeriesDeletionFindsTheMaster) {
  json master = timed("weekly", "Open", "2025-03-03T08:00:00-06:00", "2025-03-03T09:00:00-06:00");
  master["recurrence"] = {"RRULE:FREQ=WEEKLY;BYDAY=MO"};
  json plain = timed("single", "Open", "2025-03-04T08:00:00-06:00", "2025-03-04T09:00:00-06:00");
  // An occurrence's id is the series id plus its start in UTC. The series begins at 08:00 on 3
  // March, which is 14:00Z; a week later daylight saving time has begun, so the same local hour is
  // 13:00Z.
  const std::string instance = "weekly_20250310T130000Z";
  struct Case {
    std::string id;
    std::optional<bool> series;
    const char* line;
    Wire wire;
  };
  // With true, the event is read first: the occurrence names "weekly" as its master and that id is
  // deleted, while "single" names none and is deleted itself. With false or no choice there is no
  // read, and only the occurrence goes.
  const Case cases[] = {
      {instance, true, "🗑️ [Core] Deleting event: weekly_20250310T130000Z (Series: Some(true))",
       {std::string("GET ") + kEvents + "/" + instance, std::string("DELETE ") + kEvents + "/weekly"}},
      {"single", true, "🗑️ [Core] Deleting event: single (Series: Some(true))",
       {std::string("GET ") + kEvents + "/single", std::string("DELETE ") + kEvents + "/single"}},
      {instance, false, "🗑️ [Core] Deleting event: weekly_20250310T130000Z (Series: Some(false))",
       {std::string("DELETE ") + kEvents + "/" + instance}},
      {instance, std::nullopt, "🗑️ [Core] Deleting event: weekly_20250310T130000Z (Series: None)",
       {std::string("DELETE ") + kEvents + "/" + instance}},
  };
  for (const auto& c : cases) {
    // A new world for each case, because a deletion in one would leave the next without its
    // events.
    CalendarWorld world(json{{"events", {master, plain}}});
    world.sign_in();
    ::testing::internal::CaptureStdout();
    auto deleted = delete_event_or_series(world.app, world.settings, c.id, c.series);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(std::string(c.line) + "\n"), std::string::npos) << c.line;
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_EQ(wire(world), c.wire) << c.line;
  }

  CalendarWorld world(json{{"events", {master}}});
  world.sign_in();
  // With the series asked for, the unknown id already fails at the read and no DELETE follows.
  // Without it the DELETE itself fails, which gives the other prefix.
  auto unread = delete_event_or_series(world.app, world.settings, "missing", true);
  EXPECT_EQ(unread.error().rfind("Could not fetch event to determine series master: 404 Not Found: ", 0), 0u);
  auto undeleted = delete_event_or_series(world.app, world.settings, "missing", std::nullopt);
  EXPECT_EQ(undeleted.error().rfind("Failed to delete event: 404 Not Found: ", 0), 0u);
  // One GET from the first call and one DELETE from the second; a DELETE sent after the failed
  // read would make it three.
  EXPECT_EQ(world.fake.requests().size(), 2u);
}

}  // namespace
}  // namespace quell::calendar
