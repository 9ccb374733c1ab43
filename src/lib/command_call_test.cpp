// The argument readers and their rejection texts, driven through the
// dispatcher as the page would call.
#include <gtest/gtest.h>

#include "lib/dispatch.h"
#include "shell/main_thread.h"
#include "tests/support/recording_resolver.h"
#include "upload/transfer_state.h"

namespace quell::lib {
namespace {

using testing::make_request;
using testing::RecordingResolver;

// The answer of one call: "ok:<json>" or "err:<text>".
std::string call(const std::string& name, const std::string& args, shell::AppHandle app = nullptr) {
  // Without an app from the caller, the call gets a fresh one that manages both transfer states,
  // so no state carries over between cases. A test that wants to look at the state afterwards
  // passes its own app.
  if (!app) {
    app = std::make_shared<shell::App>();
    app->state().manage(upload::FtpState::create());
    app->state().manage(upload::UploadState::create());
  }
  // Shared ownership matters here: a command on a worker can still hold the resolver after
  // dispatch_command has returned.
  auto resolver = std::make_shared<RecordingResolver>();
  bool handled = dispatch_command(make_request(name, args, resolver, app));
  if (!handled) return "not found";
  // Main-thread commands have answered by now, but commands such as connect_ftp answer from a
  // worker, so the text may be read only after this wait.
  if (!resolver->wait()) return "no answer";
  return resolver->ok() ? "ok:" + resolver->text() : "err:" + resolver->error();
}

// One row of the table: the command, its arguments as JSON text, and the rejection without the
// "err:" prefix that the test adds.
struct ReaderCase {
  const char* command;
  const char* args;
  const char* expected;
};

// Rows go through the real command table and handlers, so they also depend on the order in which a
// handler reads its arguments. The first failure wins, so a row must give valid values for
// whatever is read before the key it targets. The create_availability_event rows therefore fill in
// five arguments ahead of recurrenceDays.
class ReaderTexts : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTexts, RejectWithTheBridgeText) {
  const auto& c = GetParam();
  // The whole text is compared, so the key, the command name and the wording are all fixed by each
  // row.
  EXPECT_EQ(call(c.command, c.args), std::string("err:") + c.expected);
}

// Every JSON kind against the argument types, out-of-range values and the
// first-failure rule.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderTexts,
    ::testing::Values(
        ReaderCase{"list_directory", "{}",
                   "invalid args `path` for command `list_directory`: command list_directory missing required key path"},
        ReaderCase{"list_directory", R"({"path":null})",
                   "invalid args `path` for command `list_directory`: invalid type: null, expected a string"},
        ReaderCase{"list_directory", R"({"path":true})",
                   "invalid args `path` for command `list_directory`: invalid type: boolean `true`, expected a string"},
        ReaderCase{"list_directory", R"({"path":-3})",
                   "invalid args `path` for command `list_directory`: invalid type: integer `-3`, expected a string"},
        ReaderCase{"list_directory", R"({"path":2.5})",
                   "invalid args `path` for command `list_directory`: invalid type: floating point `2.5`, expected a string"},
        ReaderCase{"list_directory", R"({"path":[1]})",
                   "invalid args `path` for command `list_directory`: invalid type: sequence, expected a string"},
        ReaderCase{"list_directory", R"({"path":{}})",
                   "invalid args `path` for command `list_directory`: invalid type: map, expected a string"},
        ReaderCase{"list_directory", R"({"Path":"/tmp"})",
                   "invalid args `path` for command `list_directory`: command list_directory missing required key path"},
        ReaderCase{"generate_folders", R"({"outputDir":"x","includeExtras":"yes"})",
                   "invalid args `includeExtras` for command `generate_folders`: invalid type: string \"yes\", expected a boolean"},
        ReaderCase{"connect_ftp", R"({"host":"h","port":70000})",
                   "invalid args `port` for command `connect_ftp`: invalid value: integer `70000`, expected u16"},
        ReaderCase{"connect_ftp", R"({"host":"h","port":-1})",
                   "invalid args `port` for command `connect_ftp`: invalid value: integer `-1`, expected u16"},
        ReaderCase{"connect_ftp", R"({"host":"h","port":21.0})",
                   "invalid args `port` for command `connect_ftp`: invalid type: floating point `21.0`, expected u16"},
        ReaderCase{"connect_ftp", R"({"host":"h","port":"21"})",
                   "invalid args `port` for command `connect_ftp`: invalid type: string \"21\", expected u16"},
        ReaderCase{"update_live_speed_limit", R"({"limitType":"upload","speedLimitMbps":"5"})",
                   "invalid args `speedLimitMbps` for command `update_live_speed_limit`: invalid type: string \"5\", expected f64"},
        ReaderCase{"copy_media", R"({"sources":"a"})",
                   "invalid args `sources` for command `copy_media`: invalid type: string \"a\", expected a sequence"},
        ReaderCase{"copy_media", R"({"sources":["a",7]})",
                   "invalid args `sources` for command `copy_media`: invalid type: integer `7`, expected a string"},
        ReaderCase{"create_availability_event",
                   R"({"summary":"Open","startTime":"09:00","endTime":"10:00","date":"2025-03-01","isRecurring":true,"recurrenceDays":[1,3000000000]})",
                   "invalid args `recurrenceDays` for command `create_availability_event`: invalid value: integer `3000000000`, expected i32"},
        ReaderCase{"create_availability_event",
                   R"({"summary":"Open","startTime":"09:00","endTime":"10:00","date":"2025-03-01","isRecurring":true,"recurrenceDays":[1.5]})",
                   "invalid args `recurrenceDays` for command `create_availability_event`: invalid type: floating point `1.5`, expected i32"},
        ReaderCase{"delete_event", R"({"eventId":"e1","deleteSeries":"yes"})",
                   "invalid args `deleteSeries` for command `delete_event`: invalid type: string \"yes\", expected a boolean"},
        ReaderCase{"save_google_token", "{}",
                   "invalid args `refresh` for command `save_google_token`: command save_google_token missing required key refresh"}));

TEST(ReaderTexts, AcceptedValuesAreNotRejected) {
  // Only the prefix is compared, which leaves the command free to change the value it answers
  // with.
  EXPECT_EQ(call("log_frontend_error", R"({"message":"m","stack":"s"})").substr(0, 3), "ok:");
}

TEST(ReaderTexts, StringsAreQuotedWithJsonEscapes) {
  // The raw literal holds JSON escapes, so the parsed port is a, a quote, b, one backslash, c and
  // a newline. The rejection must show them escaped again, and the expected literal doubles the
  // backslashes once more for C++. A string under a u16 key is used because the type error quotes
  // the value it found.
  EXPECT_EQ(call("connect_ftp", R"({"host":"h","port":"a\"b\\c\n"})"),
            "err:invalid args `port` for command `connect_ftp`: invalid type: string \"a\\\"b\\\\c\\n\", expected u16");
}

TEST(ReaderTexts, RawBytesPayloadNamesTheKey) {
  // The expected text is the one lookup gives when the request has no JSON arguments. The
  // missing-key text here would mean that the payload had been taken for JSON.
  EXPECT_EQ(call("list_directory", ""),
            "err:invalid args `path` for command `list_directory`: command list_directory expected a value for key "
            "path but the IPC call used a bytes payload");
}

TEST(ReaderTexts, OptionalBooleanAbsentOrNullRunsTheCommand) {
  // Past the reader, the command itself answers (not built, or its own text).
  for (const char* args : {R"({"eventId":"e1"})", R"({"eventId":"e1","deleteSeries":null})",
                           R"({"eventId":"e1","deleteSeries":true})"}) {
    std::string answer = call("delete_event", args);
    // Only the reader's rejection is ruled out, because what the command answers after that
    // depends on more than its arguments. The three inputs cover an absent key, null and a real
    // boolean.
    EXPECT_EQ(answer.find("invalid args"), std::string::npos) << args << " → " << answer;
  }
}

TEST(ReaderTexts, NumbersAcceptIntegersAndFractions) {
  for (const char* args : {R"({"limitType":"upload","speedLimitMbps":5})",
                           R"({"limitType":"upload","speedLimitMbps":2.5})"}) {
    // The first input is stored by the parser as an integer and the second as floating point; the
    // number reader must take both.
    EXPECT_EQ(call("update_live_speed_limit", args), "ok:null") << args;
  }
}

TEST(ReaderTexts, ExtraKeysAndInjectedNamesAreIgnored) {
  auto app = std::make_shared<shell::App>();
  // The test keeps its own pointer to the state, so it can read the limit after the command has
  // changed it.
  auto upload = upload::UploadState::create();
  app->state().manage(upload);
  EXPECT_EQ(call("update_live_speed_limit", R"({"limitType":"upload","speedLimitMbps":8,"uploadState":1,"x":2})", app),
            "ok:null");
  // 8 megabits a second are 8,000,000 bits, and divided by 8 that makes 1,000,000 bytes. Reaching
  // this value also shows that the uploadState sent by the page did not take the place of the
  // managed one.
  EXPECT_EQ(upload->upload_limit->load(), 1000000u);
}

}  // namespace
}  // namespace quell::lib

namespace quell::lib {
namespace {

// A parsed object keeps one value per key, so the second name cannot be seen in the JSON value
// itself. The repeat has to come from the request's repeated_keys, which CommandCall::custom hands
// to record readers. The paths do not exist, so a failing test would still have no file to delete.
TEST(ReaderTexts, AStackThatRepeatsAKeyIsRefusedBeforeAnyFileIsTouched) {
  EXPECT_EQ(call("delete_asset",
                 R"({"stack":{"id":"a","primary_path":"/nonexistent/p","all_exposures":["/nonexistent/p"],)"
                 R"("room_label":"Main","timestamp":1,"asset_type":"Bracket","name":"p","name":"q"}})"),
            "err:invalid args `stack` for command `delete_asset`: duplicate field `name`");
}

}  // namespace
}  // namespace quell::lib
