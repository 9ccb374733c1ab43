// The calendar commands through the bridge, with the deployment pointing at
// the fake servers: arguments in, JSON answers and texts out.
#include <gtest/gtest.h>

#include "lib/dispatch.h"
#include "shell/deployment.h"
#include "tests/fake_google/calendar_world.h"
#include "tests/support/recording_resolver.h"
#include "tests/support/test_deployment.h"

namespace quell::lib {
namespace {

using testing::make_request;
using testing::RecordingResolver;
using testing::TestDeployment;

// Runs one command to its answer: the call goes through dispatch_command and the test thread then
// blocks for up to 10 seconds on the resolver. Both checks are non-fatal, so the resolver comes
// back even after a failure, and the streamed name tells which command failed.
std::shared_ptr<RecordingResolver> call(const std::string& name, const std::string& args, const shell::AppHandle& app) {
  auto resolver = std::make_shared<RecordingResolver>();
  EXPECT_TRUE(dispatch_command(make_request(name, args, resolver, app))) << name;
  EXPECT_TRUE(resolver->wait(10000)) << name;
  return resolver;
}

TEST(CalendarCommands, AnswerThroughTheBridge) {
  // The one event runs from 16:00Z to 17:00Z on 1 March 2025. Chicago is then still at UTC-6,
  // which makes its local start 10:00am.
  testing::CalendarWorld world(json{{"events",
                                     {{{"id", "e1"},
                                       {"summary", "Smith SDR"},
                                       {"start", {{"dateTime", "2025-03-01T16:00:00Z"}}},
                                       {"end", {{"dateTime", "2025-03-01T17:00:00Z"}}}}}}});
  // Must stay in scope for the whole test, as the commands below run against these settings.
  TestDeployment deployment({{"google_oauth_client", testing::test_oauth_client()},
                             {"google_calendar_base_url", world.settings.base_url},
                             {"test_ca_file", world.fake.ca_file()}});
  const auto& app = world.app;

  // Signing in comes first, because the calendar commands below need a stored token.
  auto saved = call("save_google_token", std::string(R"({"refresh":"r","access":")") + testing::kAccessToken + "\"}", app);
  EXPECT_TRUE(saved->ok());
  EXPECT_EQ(saved->text(), "null");
  EXPECT_EQ(call("check_token_exists", "{}", app)->text(), "true");
  // The token text is expected as an error, not as an answer. With position 0, rfind matches only
  // at the very start, so this is a prefix check.
  EXPECT_EQ(call("read_token_file", "{}", app)->error().rfind("[{\"scopes\":", 0), 0u);
  EXPECT_EQ(call("get_google_credentials", "{}", app)->text(),
            R"(["1234567890123-abcdefghijklmnopqrstuvwxyz012345.apps.example","SECRET-abcdefghijklmnopqrstuvwxyz12"])");

  auto fetched = call("fetch_calendar_json", R"({"start":"2025-03-01","end":"2025-03-01"})", app);
  // Fatal on purpose: the lines below parse the text and index into it.
  ASSERT_TRUE(fetched->ok()) << fetched->error();
  // The answer is a JSON text inside a JSON string.
  auto records = json::parse(json::parse(fetched->text()).get<std::string>());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["time"], "10:00am");
  EXPECT_EQ(records[0]["tags"], json::array({"SDRush"}));

  // The query is lower case while the stored summary has "Smith", so the match must not depend on
  // case.
  auto found = call("search_calendar_events", R"({"query":"smith"})", app);
  ASSERT_TRUE(found->ok()) << found->error();
  EXPECT_EQ(json::parse(found->text())[0]["id"], "e1");

  // An address of two spaces counts as no address and is still answered, with the green tier.
  auto tier = call("calculate_safety_tier", R"({"address":"  "})", app);
  EXPECT_EQ(tier->text(), R"({"tier":"green"})");

  // On 9 March 2025 Chicago clocks jump from 02:00 to 03:00, so a start of 02:30 names a time that
  // day does not have.
  auto created = call("create_availability_event",
                      R"({"summary":"Open","startTime":"02:30","endTime":"03:30","date":"2025-03-09","isRecurring":false,"recurrenceDays":[]})",
                      app);
  EXPECT_FALSE(created->ok());
  EXPECT_NE(created->error().find("does not exist in America/Chicago"), std::string::npos);

  // Logging out must stay after the calendar calls. The checks below rely on the token being gone:
  // deletion fails at token retrieval, and a second logout finds nothing to remove.
  EXPECT_EQ(call("logout_google", "{}", app)->text(), "null");
  EXPECT_EQ(call("check_token_exists", "{}", app)->text(), "false");
  auto signed_out = call("delete_event", R"({"eventId":"e1","deleteSeries":null})", app);
  EXPECT_EQ(signed_out->error(),
            "Failed to delete event: Token retrieval failed: Internal OAuth flow is disabled. Sign in from the application.\n");
  EXPECT_EQ(call("logout_google", "{}", app)->error(), "No token found.");
}

}  // namespace
}  // namespace quell::lib
