// What the authorizer reads of the two files, which entry serves a request,
// and the texts of a client that cannot be built.
#include "calendar_availability/authorizer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "calendar_availability/calendar_hub.h"
#include "calendar_availability/token_files.h"
#include "tests/fake_google/calendar_world.h"

namespace quell::calendar {
namespace {

using testing::app_with_config_dir;
using testing::read_file;
using testing::TempDir;

// The `installed` document has no auth_uri and an empty redirect_uris list, and both are accepted.
// The failures below show that a list that is absent altogether is refused.
TEST(ApplicationSecret, ReadsAWebOrInstalledClient) {
  const char* web =
      R"({"web":{"client_id":"id","client_secret":"s","token_uri":"t","auth_uri":"a","redirect_uris":["r"]}})";
  auto secret = parse_application_secret(web);
  ASSERT_TRUE(secret) << secret.error();
  EXPECT_EQ(secret->client_id, "id");
  EXPECT_EQ(secret->client_secret, "s");
  EXPECT_EQ(secret->redirect_uris, std::vector<std::string>{"r"});
  EXPECT_TRUE(parse_application_secret(R"({"installed":{"client_id":"i","client_secret":"s","token_uri":"t","redirect_uris":[]}})"));

  // The outer shape is judged before the fields: an object with neither known key, or an array, is
  // an unknown format, while `web` holding a string gets as far as a type error. The messages for
  // a wrong type quote the value found, as in `5` or "x".
  const std::pair<const char*, const char*> failures[] = {
      {R"({"other":{}})", "Unknown application secret format"},
      {"[]", "Unknown application secret format"},
      {R"({"web":{"client_id":"i","token_uri":"t","redirect_uris":[]}})", "Bad application secret: missing field `client_secret`"},
      {R"({"web":{"client_id":"i","client_secret":"s","token_uri":"t"}})", "Bad application secret: missing field `redirect_uris`"},
      {R"({"web":{"client_id":5,"client_secret":"s","token_uri":"t","redirect_uris":[]}})",
       "Bad application secret: invalid type: integer `5`, expected a string"},
      {R"({"web":"x"})", "Bad application secret: invalid type: string \"x\", expected an object"},
  };
  for (auto [text, error] : failures) {
    auto read = parse_application_secret(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), error);
  }
  // The text breaks off after the secret, so the reader fails with the secret already read. The
  // message may say where parsing stopped but must not repeat the input, because callers pass
  // error texts on.
  auto broken = parse_application_secret("{\"web\": {\"client_secret\": \"SECRET-1\",");
  ASSERT_FALSE(broken);
  // rfind with position 0 only looks at the start of the string, so a result of 0 means the
  // message begins with this text; the rest of the reader's wording is left open.
  EXPECT_EQ(broken.error().rfind("Bad application secret: parse error at line 1", 0), 0u) << broken.error();
  EXPECT_EQ(broken.error().find("SECRET-1"), std::string::npos);
}

TEST(TokenStore, ReadsEntriesAndRefusesOtherShapes) {
  TempDir dir;
  // A missing file is a success with no entries, not a failure, which is why the result can be
  // dereferenced without a check.
  EXPECT_TRUE(load_token_store(dir / "missing.json")->empty());
  dir.write("empty.json", "[]");
  EXPECT_TRUE(load_token_store(dir / "empty.json")->empty());
  // The members expires_in and id_token are not part of TokenEntry and are skipped, even when
  // null. The bare {} still counts as an entry, with everything in it empty.
  dir.write("entry.json",
            R"([{"scopes":["a","b"],"token":{"access_token":"t","refresh_token":"r","expires_in":3300,"id_token":null}},{}])");
  auto entries = load_token_store(dir / "entry.json");
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].scopes, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ((*entries)[0].access_token, "t");
  EXPECT_EQ((*entries)[0].refresh_token, "r");
  EXPECT_TRUE((*entries)[1].scopes.empty());

  // Each text is valid JSON of the wrong shape, one level deeper each time: the document, an
  // entry, a member of the entry, and a member of its token.
  const std::pair<const char*, const char*> failures[] = {
      {"{}", "invalid type: map, expected a sequence"},
      {"[5]", "invalid type: integer `5`, expected an object"},
      {R"([{"scopes":"a"}])", "invalid type: string \"a\", expected a sequence"},
      {R"([{"token":{"access_token":1}}])", "invalid type: integer `1`, expected a string"},
  };
  for (auto [text, error] : failures) {
    dir.write("bad.json", text);
    auto read = load_token_store(dir / "bad.json");
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), error);
  }
  dir.write("bad.json", "not json");
  // The leading n can still begin `null`, so the reader only gives up at the o, which is column 2.
  EXPECT_EQ(load_token_store(dir / "bad.json").error().rfind("parse error at line 1, column 2", 0), 0u);
  // Something that exists at the path but cannot be read as a file must not pass for a missing
  // one; a directory gives the system's text for error 21.
  std::filesystem::create_directories(dir / "folder.json");
  EXPECT_EQ(load_token_store(dir / "folder.json").error(), "Is a directory (os error 21)");
}

TEST(Authorizer, AnEntryServesWhenItsScopesHoldEveryScopeAsked) {
  auto entry = [](std::vector<std::string> scopes, std::string token) {
    return TokenEntry{std::move(scopes), std::move(token), ""};
  };
  // The order matters, since the first entry that holds all the scopes wins. The third entry could
  // serve every request the first two can, so the expected tokens show which entry was reached
  // first.
  std::vector<TokenEntry> entries = {entry({kScopeReadonly}, "read-only"),
                                     entry({kScopeEvents, kScopeCalendar}, "write"),
                                     entry({kScopeCalendar, kScopeEvents, kScopeReadonly}, "all")};
  struct Case {
    std::vector<std::string> asked;
    const char* token;  // nullptr: refused
  };
  // Events alone is held by the second and third entries, and the second answers. Readonly with
  // events is split between the first two, and scopes are not pooled across entries, so only the
  // third serves. The last two differ from real scopes by a trailing space or by capitals, and are
  // refused because texts are compared exactly.
  const Case cases[] = {
      {{kScopeReadonly}, "read-only"},
      {{kScopeEvents}, "write"},
      {{kScopeCalendar, kScopeEvents}, "write"},
      {{kScopeReadonly, kScopeEvents}, "all"},
      {{"https://www.googleapis.com/auth/calendar.events "}, nullptr},
      {{"https://www.googleapis.com/auth/CALENDAR"}, nullptr},
  };
  Authorizer authorizer(ApplicationSecret{}, entries);
  for (const auto& c : cases) {
    auto token = authorizer.token(c.asked);
    if (c.token) {
      ASSERT_TRUE(token) << c.asked[0];
      EXPECT_EQ(*token, c.token);
    } else {
      ASSERT_FALSE(token) << c.asked[0];
      EXPECT_EQ(token.error(), kInternalFlowDisabledText);
    }
  }
  EXPECT_EQ(Authorizer(ApplicationSecret{}, {}).token({kScopeEvents}).error(), kInternalFlowDisabledText);
}

TEST(CalendarHub, BuildFailuresCarryTheirPrefixes) {
  TempDir dir;
  std::string text = client_configuration_text(testing::test_oauth_client());
  CalendarSettings settings;
  settings.client_configuration = text;
  struct Case {
    const char* credentials;  // nullptr: written from the configuration
    const char* token;        // nullptr: none
    const char* error;
  };
  // In the last two cases credentials.json is written from the settings, so the build gets past
  // the credentials and fails on token.json. The cut-off text there is 10 characters long, hence
  // an unexpected end at column 11.
  const Case cases[] = {
      {R"({"neither":{}})", nullptr, "Creds error: Unknown application secret format"},
      {R"({"web":{}})", nullptr, "Creds error: Bad application secret: missing field `client_id`"},
      {nullptr, "{\"not\":\"a list\"}", "Auth build error: invalid type: map, expected a sequence"},
      {nullptr, "[{\"token\":", "Auth build error: parse error at line 1, column 11: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const auto& c : cases) {
    TempDir config;
    if (c.credentials) config.write("credentials.json", c.credentials);
    if (c.token) config.write("token.json", c.token);
    auto hub = build_calendar_hub(app_with_config_dir(config.path()), settings);
    ASSERT_FALSE(hub);
    EXPECT_EQ(hub.error(), c.error);
    // A failed build must leave the user's files as they were, byte for byte, and not replace them
    // with fresh ones.
    if (c.credentials) {
      EXPECT_EQ(read_file(config / "credentials.json"), c.credentials);
    }
    if (c.token) {
      EXPECT_EQ(read_file(config / "token.json"), c.token);
    }
  }
  EXPECT_EQ(build_calendar_hub(app_with_config_dir(Error{"no folder"}), settings).error(),
            "Could not resolve app config directory: no folder");
  // A plain file stands where the parent folder of the configuration should be, so the directory
  // cannot be made. That error arrives without a "Creds error" or "Auth build error" prefix.
  dir.write("file", "");
  EXPECT_EQ(build_calendar_hub(app_with_config_dir(dir / "file/config"), settings).error(),
            "Not a directory (os error 20)");

  // A deleted credentials.json is written again and the build goes on.
  TempDir config;
  ::testing::internal::CaptureStdout();
  // The folder is empty, so token.json is missing too. That does not stop the build: a store
  // without entries only matters once a token is asked for.
  EXPECT_TRUE(build_calendar_hub(app_with_config_dir(config.path()), settings));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("credentials.json missing"), std::string::npos);
  EXPECT_EQ(read_file(config / "credentials.json"), text);
}

}  // namespace
}  // namespace quell::calendar
