// The login commands, and what every calendar command answers signed out
// or when its client cannot be built.
#include "calendar_availability/login_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "calendar_availability/availability_edits.h"
#include "calendar_availability/calendar_queries.h"
#include "tests/fake_google/calendar_world.h"

namespace quell::calendar {
namespace {

using testing::app_with_config_dir;
using testing::CalendarWorld;

// The newline at the end is part of the expected text. google_login's own error has neither this
// newline nor the "Token retrieval failed: " part, so its tests spell that text out.
const std::string kNoToken =
    "Token retrieval failed: Internal OAuth flow is disabled. Sign in from the application.\n";

// One row of the table that the signed-out tests share. `run` reduces results of different types
// to their error text, so a single loop can compare them.
struct Command {
  const char* name;
  const char* prefix;  // what the command puts before the request's text
  // Null means the command is expected to print nothing at all.
  const char* line;    // its first console line
  std::function<std::string(const shell::AppHandle&, const CalendarSettings&)> run;
};

// A success becomes a visible marker instead of reading an error that is not there, so an
// unexpected success shows up as a plain text mismatch.
template <class T>
std::string error_of(const Outcome<T>& outcome) {
  return outcome ? std::string("<no error>") : outcome.error();
}

// The arguments are fixed because the expected console lines quote them: changing "e1" or a date
// in a call means changing the line beside it. Deletion has two rows, since with the series flag
// it fails at a different step and so has another prefix. google_login is left out because its
// error has a different form.
const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {"fetch_calendar_json", "Google API Error: ", "🚀 [Core] fetch_calendar_json called for 2025-03-01 to 2025-03-02",
       [](auto& app, auto& s) { return error_of(fetch_calendar_json(app, s, "2025-03-01", "2025-03-02")); }},
      {"search_calendar_events", "Google API Search Error: ", nullptr,
       [](auto& app, auto& s) { return error_of(search_calendar_events(app, s, "x")); }},
      {"toggle_availability", "Failed to update event: ", "🔄 [Core] Toggling event e1 to Open",
       [](auto& app, auto& s) { return error_of(toggle_availability(app, s, "e1", "Open")); }},
      {"update_event_description", "Failed to update event description: ",
       "📝 [Core] Updating description for event e1",
       [](auto& app, auto& s) { return error_of(update_event_description(app, s, "e1", "notes")); }},
      {"swap_events", "Could not find Work Event: ", "🔀 [Core] Swapping Work(e1) into Target(e2)",
       [](auto& app, auto& s) { return error_of(swap_event_slots(app, s, "e1", "e2")); }},
      {"create_availability_event", "Failed to create event: ",
       "➕ [Core] creating event: Open on 2025-07-04 (09:00-10:00) Recurring: false",
       [](auto& app, auto& s) {
         return error_of(insert_availability_event(app, s, {"Open", "09:00", "10:00", "2025-07-04", false, {}}));
       }},
      {"delete_event", "Failed to delete event: ", "🗑️ [Core] Deleting event: e1 (Series: None)",
       [](auto& app, auto& s) { return error_of(delete_event_or_series(app, s, "e1", std::nullopt)); }},
      {"delete_event series", "Could not fetch event to determine series master: ",
       "🗑️ [Core] Deleting event: e1 (Series: Some(true))",
       [](auto& app, auto& s) { return error_of(delete_event_or_series(app, s, "e1", true)); }},
      {"get_user_email", "Failed to fetch user email: ", nullptr,
       [](auto& app, auto& s) { return error_of(get_user_email(app, s)); }},
  };
  return all;
}

// Replaces what the file held. The folder must exist already, as a failed open is not reported
// here; that is why callers create the configuration folder first.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Covers two ways of being signed out: no token.json at all, and one whose list of entries is
// empty. Both must give the same error, prefixed by the command's own text.
TEST(SignedOut, EveryCalendarCommandFailsBeforeAnyRequest) {
  for (const char* token : {static_cast<const char*>(nullptr), "[]"}) {
    // A fresh world for each state keeps files written by the first round out of the second.
    CalendarWorld world;
    if (token) {
      std::filesystem::create_directories(world.config_dir());
      write_text(world.config_dir() + "/token.json", token);
    }
    for (const auto& c : commands()) EXPECT_EQ(c.run(world.app, world.settings), c.prefix + kNoToken) << c.name;
    // The empty request log shows that the token is looked for before anything is sent.
    EXPECT_TRUE(world.fake.requests().empty());
  }
}

// The stored entry has the read-only scope alone, which is the one get_user_email asks for. The
// other commands must fail as if there were no token, though a token is in the file.
TEST(SignedOut, AnEntryServesOnlyTheScopesItLists) {
  CalendarWorld world(json{{"id", "me@example.com"}});
  std::filesystem::create_directories(world.config_dir());
  write_text(world.config_dir() + "/token.json",
             std::string(R"([{"scopes":["https://www.googleapis.com/auth/calendar.readonly"],"token":{"access_token":")") +
                 testing::kAccessToken + "\"}}]");
  for (const auto& c : commands()) {
    // Left out of the loop because it succeeds with this entry.
    if (std::string(c.name) == "get_user_email") continue;
    EXPECT_EQ(c.run(world.app, world.settings), c.prefix + kNoToken) << c.name;
  }
  // This check has to come before the call below, which does send a request.
  EXPECT_TRUE(world.fake.requests().empty());
  EXPECT_EQ(*get_user_email(world.app, world.settings), "me@example.com");
  // Login asks for the calendar and calendar.events scopes, and the read-only entry covers
  // neither.
  EXPECT_EQ(google_login(world.app, world.settings).error(),
            "Login failed: Internal OAuth flow is disabled. Sign in from the application.");
}

// The configuration folder cannot be resolved here, so the failure comes before a command has a
// client to work with. The error therefore lacks the command's prefix, yet the console line must
// already be out.
TEST(SignedOut, EveryCommandPrintsItsLineEvenWhenTheClientCannotBeBuilt) {
  auto app = app_with_config_dir(Error{"no home"});
  CalendarSettings settings;
  for (const auto& c : commands()) {
    ::testing::internal::CaptureStdout();
    // Standard output is captured around this one call, so the text belongs to this command alone.
    std::string error = c.run(app, settings);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "Could not resolve app config directory: no home") << c.name;
    if (c.line) {
      EXPECT_EQ(out, std::string(c.line) + "\n") << c.name;
    } else {
      EXPECT_EQ(out, "") << c.name;
    }
  }
}

// Runs login through its stages in one world, where each step relies on the files the previous one
// left: first without a token, then signed in, then with a damaged file.
TEST(Login, ConfirmsTheStoredTokenWithoutAnyRequest) {
  CalendarWorld world;
  ::testing::internal::CaptureStdout();
  // The first run also creates credentials.json, which explains the extra console line. The later
  // run finds the file and does not print that line.
  auto refused = google_login(world.app, world.settings);
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Login failed: Internal OAuth flow is disabled. Sign in from the application.");
  EXPECT_EQ(out,
            "🔐 [Core] Login requested\n"
            "⚠️ [Core] credentials.json missing, creating from embedded backup...\n"
            "🔐 [Core] Requesting token with WRITE scopes...\n");

  // From here on there is a token that covers the scopes login asks for.
  world.sign_in();
  std::string before = testing::read_file(world.config_dir() + "/token.json");
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(google_login(world.app, world.settings));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "🔐 [Core] Login requested\n🔐 [Core] Requesting token with WRITE scopes...\n✅ [Core] Token received!\n");
  // Comparing the text before and after shows that a successful login leaves the stored token as
  // it was.
  EXPECT_EQ(testing::read_file(world.config_dir() + "/token.json"), before);
  EXPECT_TRUE(world.fake.requests().empty());

  // The reasons come without the prefixes of the calendar commands.
  write_text(world.config_dir() + "/token.json", "{}");
  EXPECT_EQ(google_login(world.app, world.settings).error(), "invalid type: map, expected a sequence");
  // token.json is still broken at this point, but credentials.json is read first, so its error is
  // the one reported.
  write_text(world.config_dir() + "/credentials.json", "{}");
  EXPECT_EQ(google_login(world.app, world.settings).error(), "Unknown application secret format");
}

// The fake calendar answers with the given JSON, so the id in it must come back unchanged after a
// single request for the primary calendar.
TEST(UserEmail, IsThePrimaryCalendarsId) {
  CalendarWorld world(json{{"id", "photog@example.com"}});
  world.sign_in();
  auto email = get_user_email(world.app, world.settings);
  ASSERT_TRUE(email) << email.error();
  EXPECT_EQ(*email, "photog@example.com");
  auto sent = world.fake.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["target"], "/calendar/v3/calendars/primary");

  // A null id is treated like a missing one: it reads as the empty string, which the command turns
  // into an error.
  CalendarWorld anonymous(json{{"id", nullptr}});
  anonymous.sign_in();
  EXPECT_EQ(get_user_email(anonymous.app, anonymous.settings).error(), "Primary calendar has no ID/Email");
}

}  // namespace
}  // namespace quell::calendar
