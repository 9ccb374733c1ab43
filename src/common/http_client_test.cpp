// The HTTPS client against the fake servers: verification, redirects,
// time-outs, bodies, and the texts it gives.
#include "common/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/fake_google/fake_google_process.h"

namespace quell::http {
namespace {

using testing::FakeGoogleServer;

// Trusts the fake server's CA and shortens both limits, so a stalled transfer fails after about
// one second instead of the default thirty.
ClientOptions trusting(const FakeGoogleServer& fake) {
  ClientOptions options;
  options.extra_ca_file = fake.ca_file();
  options.timeouts.connect = std::chrono::milliseconds(2000);
  options.timeouts.stall = std::chrono::milliseconds(1000);
  return options;
}

TEST(HttpClient, StatusTextHasCodeAndStandardReason) {
  // 299 has no entry in the switch and takes the fallback text; 99 also shows the padding to three
  // digits.
  const std::pair<long, const char*> cases[] = {
      {200, "200 OK"},           {204, "204 No Content"},          {401, "401 Unauthorized"},
      {403, "403 Forbidden"},    {404, "404 Not Found"},           {418, "418 I'm a teapot"},
      {500, "500 Internal Server Error"}, {299, "299 <unknown status code>"}, {99, "099 <unknown status code>"},
  };
  for (auto [code, text] : cases) EXPECT_EQ(status_text(code), text);
}

TEST(HttpClient, PercentEncodingKeepsOnlyUnreservedBytes) {
  EXPECT_EQ(percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(percent_encode(" 12 Main St, #4"), "%2012%20Main%20St%2C%20%234");
  // Works on bytes, not characters: "ô" is two bytes in UTF-8 and becomes two escapes, "%C3%B4".
  EXPECT_EQ(percent_encode("Côte/ü+?&="), "C%C3%B4te%2F%C3%BC%2B%3F%26%3D");
  // The length 2 keeps the leading zero byte, which would otherwise end the string at once.
  EXPECT_EQ(percent_encode(std::string("\0\xFF", 2)), "%00%FF");
}

// Sends the same request with and without the extra CA file, so the file is the only difference
// between the answer and the refusal.
TEST(HttpClient, TrustsTheTestCaOnTopOfTheSystemRoots) {
  FakeGoogleServer fake(json::object());
  Client client(trusting(fake));
  auto answer = client.send({"GET", fake.origin() + "/calendar/v3/calendars/primary", {}, "", false});
  ASSERT_TRUE(answer) << answer.error();
  // A refusal is an answer, not a failure of the client.
  EXPECT_EQ(answer->status, 401);
  EXPECT_NE(answer->body.find("\"code\":401"), std::string::npos);

  // Without the test CA the system roots do not vouch for the fake.
  ClientOptions untrusting = trusting(fake);
  untrusting.extra_ca_file.clear();
  auto refused = Client(untrusting).send({"GET", fake.origin() + "/calendar/v3/calendars/primary", {}, "", false});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("certificate"), std::string::npos) << refused.error();
  // Counts the requests of both clients: only the first arrived, so the second gave up before
  // sending anything.
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST(HttpClient, RefusesACertificateForAnotherHost) {
  // Starts the fake with a different certificate. The client still trusts the test CA, which
  // leaves the host name check to refuse the connection.
  FakeGoogleServer fake(json::object(), testing::ftp::test_certificates().wrong_host);
  auto answer = Client(trusting(fake)).send({"GET", fake.origin() + "/calendar/v3/calendars/primary", {}, "", false});
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("127.0.0.1"), std::string::npos) << answer.error();
  // The check has to fail during the handshake, before the path or any header goes out.
  EXPECT_TRUE(fake.requests().empty());
}

TEST(HttpClient, FollowsRedirectsAndSendsBodies) {
  // The rule replaces the prefix "/moved" with nothing, so the fake redirects to the same path
  // without it.
  FakeGoogleServer fake(json{{"redirects", {{{"from", "/moved"}, {"to", ""}}}}});
  Client client(trusting(fake));
  Request patch{"PATCH", fake.origin() + "/moved/calendar/v3/calendars/primary/events/x",
                {"Content-Type: application/json", "Authorization: Bearer t"}, "{\"summary\":\"\"}", true};
  auto answer = client.send(patch);
  ASSERT_TRUE(answer) << answer.error();
  auto seen = fake.requests();
  // One send() produces two requests: the first to the old path, the second to the address the
  // redirect gave.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]["path"], "/moved/calendar/v3/calendars/primary/events/x");
  EXPECT_EQ(seen[1]["path"], "/calendar/v3/calendars/primary/events/x");
  // The method, body and content type must all survive the redirect; a PATCH that turned into a
  // GET would still reach the right path.
  EXPECT_EQ(seen[1]["method"], "PATCH");
  EXPECT_EQ(seen[1]["body"], "{\"summary\":\"\"}");
  EXPECT_EQ(seen[1]["content_type"], "application/json");

  // An empty body is still a body.
  ASSERT_TRUE(client.send({"POST", fake.origin() + "/token", {}, "", true}));
  // Asks the fake again because `seen` is a copy taken before this request.
  EXPECT_EQ(fake.requests().back()["body"], "");
}

TEST(HttpClient, AnAnswerThatNeverComesTimesOutWithoutTheQuery) {
  // The fake accepts this request but never answers it, so the stall limit has to end the
  // transfer.
  FakeGoogleServer fake(json{{"faults", {{{"path", "/data/2024/acs/acs5"}, {"stall", true}}}}});
  auto started = std::chrono::steady_clock::now();
  auto answer = Client(trusting(fake)).send({"GET", fake.origin() + "/data/2024/acs/acs5?key=SECRETKEY123", {}, "", false});
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(answer);
  // "Timeout" comes from libcurl's general text for the error, which send() puts in front of the
  // detail.
  EXPECT_NE(answer.error().find("Timeout"), std::string::npos) << answer.error();
  EXPECT_EQ(answer.error().find("SECRETKEY123"), std::string::npos) << answer.error();
  // The stall limit is one second; the rest is slack for a slow machine.
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(HttpClient, OnlyHttpsIsSpoken) {
  FakeGoogleServer fake(json::object());
  // Built by hand from the port, to get a plain http address for the same server.
  std::string plain = "http://127.0.0.1:" + std::to_string(fake.port()) + "/calendar/v3/calendars/primary";
  auto answer = Client(trusting(fake)).send({"GET", plain, {}, "", false});
  ASSERT_FALSE(answer);
  // The protocol list makes libcurl refuse the URL before it connects, so the fake sees no
  // request.
  EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace quell::http
