// token.json and credentials.json: exact bytes, modes, atomic replacement,
// and the commands' answers when signed out or when the folder fails.
#include "calendar_availability/token_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/fake_google/calendar_world.h"
#include "tests/support/temp_dir.h"

namespace quell::calendar {
namespace {

using testing::app_with_config_dir;
using testing::read_file;
using testing::TempDir;

// The mask drops the file type and keeps the permission bits along with set-id and sticky bits, so
// an unexpected one of those would fail the comparison. A path that cannot be examined gives 0,
// which differs from the modes expected in these tests.
unsigned mode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Directory iteration has no fixed order, so the names are sorted to make comparison with a fixed
// list reliable.
std::vector<std::string> entries_of(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Saves twice into a folder that does not exist yet. The first save must create the nested
// folders, and the second must replace the file rather than add an entry to its list.
TEST(TokenFile, SaveWritesOneCompactSortedEntryPrivately) {
  TempDir dir;
  auto app = app_with_config_dir(dir / "a/b/config");
  ASSERT_TRUE(save_google_token(app, "1//first-refresh", "ya29.first", 1700000000));
  // The quotes and the accented letter test the escaping: quotes gain a backslash in the file,
  // while the letter is written as plain UTF-8.
  ASSERT_TRUE(save_google_token(app, "1//refresh \"quoted\" é", "ya29.second", 1750000000));

  std::string path = dir / "a/b/config/token.json";
  // The expiry is 1750000000 + 3300 = 1750003300, taken from the second call. The whole text is
  // compared, so member order and the absence of spaces matter as well.
  EXPECT_EQ(read_file(path),
            "[{\"scopes\":[\"https://www.googleapis.com/auth/calendar\","
            "\"https://www.googleapis.com/auth/calendar.events\","
            "\"https://www.googleapis.com/auth/calendar.readonly\"],"
            "\"token\":{\"access_token\":\"ya29.second\",\"expires_in\":3300,\"expires_in_timestamp\":1750003300,"
            "\"refresh_token\":\"1//refresh \\\"quoted\\\" é\",\"token_type\":\"Bearer\"}}]");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(dir / "a/b/config"), 0700u);
  // The outer folder was created on the way to the inner one and must be just as private.
  EXPECT_EQ(mode_of(dir / "a"), 0700u);
  // The temporary file is gone once the new text is in place.
  EXPECT_EQ(entries_of(dir / "a/b/config"), std::vector<std::string>{"token.json"});

  // Reading through the command has to give the same bytes as reading the file directly.
  auto read = read_token_file(app);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, read_file(path));
}

// Empty tokens keep their members instead of dropping them, and a time of 0 leaves the lifetime
// itself as the expiry, 0 + 3300.
TEST(TokenFile, EmptyArgumentsAreWrittenAsEmptyStrings) {
  EXPECT_EQ(token_file_text("", "", 0),
            "[{\"scopes\":[\"https://www.googleapis.com/auth/calendar\","
            "\"https://www.googleapis.com/auth/calendar.events\","
            "\"https://www.googleapis.com/auth/calendar.readonly\"],"
            "\"token\":{\"access_token\":\"\",\"expires_in\":3300,\"expires_in_timestamp\":3300,"
            "\"refresh_token\":\"\",\"token_type\":\"Bearer\"}}]");
}

// Follows one folder from signed out to signed in and back. The folder does not exist at first,
// and the existence check and the read must cope with that without creating it.
TEST(TokenFile, SignedOutAnswers) {
  TempDir dir;
  auto app = app_with_config_dir(dir / "config");
  EXPECT_FALSE(check_token_exists(app));
  auto read = read_token_file(app);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Could not read token file: No such file or directory (os error 2)");

  ::testing::internal::CaptureStdout();
  auto logout = logout_google(app);
  // The notice is printed before the token is looked for, so it appears even when logout fails.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "🔓 [Core] Logout requested\n");
  ASSERT_FALSE(logout);
  EXPECT_EQ(logout.error(), "No token found.");

  // This save creates the folder, so the checks after it see a real token file.
  ASSERT_TRUE(save_google_token(app, "r", "a", 1));
  EXPECT_TRUE(check_token_exists(app));
  ASSERT_TRUE(logout_google(app));
  EXPECT_FALSE(check_token_exists(app));
}

// The text is deliberately not JSON: neither the existence check nor the read parses it, so a
// damaged file still counts as present and is returned unchanged.
TEST(TokenFile, ExistenceIsAllThatCountsForTheCheck) {
  TempDir dir;
  auto app = app_with_config_dir(dir.path());
  dir.write("token.json", "not json at all");
  EXPECT_TRUE(check_token_exists(app));
  EXPECT_EQ(*read_token_file(app), "not json at all");
}

TEST(TokenFile, FailuresOfTheFolderAndTheFile) {
  TempDir dir;
  dir.write("plain-file", "x");
  std::filesystem::create_directories(dir / "holds-dir/token.json");

  // One configuration folder, or the error of resolving it, with the text expected from each of
  // the three commands.
  struct Case {
    Outcome<std::string> config_dir;
    const char* save, *read, *logout;
  };
  // In the second case logout says "No token found." because the existence check fails on a path
  // that runs through a plain file, and it reads that as absence. In the third, the folder named
  // token.json does exist, so logout goes on to the removal, which the system refuses. Saving gets
  // as far as the final rename there, hence its longer prefix.
  const Case cases[] = {
      {Error{"no home folder"}, "Could not resolve app config directory: no home folder",
       "Could not resolve app config directory: no home folder",
       "Could not resolve app config directory: no home folder"},
      {dir / "plain-file/config", "Not a directory (os error 20)",
       "Could not read token file: Not a directory (os error 20)", "No token found."},
      {dir / "holds-dir", "Failed to write token.json: Is a directory (os error 21)",
       "Could not read token file: Is a directory (os error 21)", "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    auto app = app_with_config_dir(c.config_dir);
    EXPECT_EQ(save_google_token(app, "r", "a", 1).error(), c.save);
    EXPECT_EQ(read_token_file(app).error(), c.read);
    EXPECT_EQ(logout_google(app).error(), c.logout);
  }
  // The check has no error to return, so an unresolvable folder is simply false.
  EXPECT_FALSE(check_token_exists(app_with_config_dir(Error{"no home folder"})));
  // The failed save left no temporary file behind.
  EXPECT_EQ(entries_of(dir / "holds-dir"), std::vector<std::string>{"token.json"});
}

// Goes from an absent folder to a created file, then to one edited by hand, and ends with two
// paths where something else is in the way.
TEST(CredentialsFile, WrittenOnceFromTheClientConfigurationAndNeverReplaced) {
  TempDir dir;
  std::string config = dir / "new/config";
  std::string text = client_configuration_text(testing::test_oauth_client());

  ::testing::internal::CaptureStdout();
  auto path = ensure_credentials_file(config, text);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "⚠️ [Core] credentials.json missing, creating from embedded backup...\n");
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, config + "/credentials.json");
  // The configuration text must arrive byte for byte, without being parsed and written anew.
  EXPECT_EQ(read_file(*path), text);
  EXPECT_EQ(mode_of(*path), 0600u);
  EXPECT_EQ(mode_of(config), 0700u);

  // Different contents make a replacement visible. The second call has to stay silent and leave
  // this text alone.
  dir.write("new/config/credentials.json", "{\"hand\": \"edited\"}");
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(ensure_credentials_file(config, text));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(read_file(*path), "{\"hand\": \"edited\"}");
  // No temporary file remains either, since the second call found the file and wrote nothing.
  EXPECT_EQ(entries_of(config), std::vector<std::string>{"credentials.json"});

  dir.write("a-file", "");
  // Here the folder's own path is a plain file, so creating the folder fails before
  // credentials.json is considered.
  EXPECT_EQ(ensure_credentials_file(dir / "a-file", text).error(), "Not a directory (os error 20)");
  std::filesystem::create_directories(dir / "blocked/credentials.json/inner");
  // A folder in its place counts as existing and is used unchanged.
  EXPECT_TRUE(ensure_credentials_file(dir / "blocked", text));
}

// Compares the full text, so the indentation and the order of the members both count. Sorted input
// would otherwise put auth_provider_x509_cert_url first, ahead of client_id.
TEST(CredentialsFile, ClientConfigurationKeepsTheDocumentsMemberOrder) {
  // The deployment's values arrive with their members sorted.
  EXPECT_EQ(client_configuration_text(testing::test_oauth_client()),
            "{\n"
            "  \"web\": {\n"
            "    \"client_id\": \"1234567890123-abcdefghijklmnopqrstuvwxyz012345.apps.example\",\n"
            "    \"project_id\": \"quellstone-test-project-01\",\n"
            "    \"auth_uri\": \"https://accounts.example/o/oauth2/auth\",\n"
            "    \"token_uri\": \"https://oauth2.example/token\",\n"
            "    \"auth_provider_x509_cert_url\": \"https://certs.example/oauth2/v1/certs\",\n"
            "    \"client_secret\": \"SECRET-abcdefghijklmnopqrstuvwxyz12\",\n"
            "    \"redirect_uris\": [\n"
            "      \"http://localhost\"\n"
            "    ]\n"
            "  }\n"
            "}");
  // This JSON value is a string that happens to contain JSON text; it is not parsed. It must come
  // back as it is, without indentation.
  EXPECT_EQ(client_configuration_text(json("{\"web\":{}}")), "{\"web\":{}}");
  // A default-constructed value is null, which stands for no configuration.
  EXPECT_EQ(client_configuration_text(json()), "");
}

// Parsable text always gives a pair here, even when parts are missing. The cases cover a complete
// client, a missing secret, an id that is a number, a client under another name than "web", and a
// document that is not an object.
TEST(Credentials, PairComesFromTheConfigurationText) {
  struct Case {
    const char* text;
    std::vector<std::string> pair;
  };
  const Case cases[] = {
      {"{\"web\":{\"client_id\":\"id-1\",\"client_secret\":\"s-1\"}}", {"id-1", "s-1"}},
      {"{\"web\":{\"client_id\":\"id-1\"}}", {"id-1", ""}},
      {"{\"web\":{\"client_id\":7,\"client_secret\":\"s\"}}", {"", "s"}},
      {"{\"installed\":{\"client_id\":\"id\",\"client_secret\":\"s\"}}", {"", ""}},
      {"[1,2]", {"", ""}},
  };
  for (const auto& c : cases) {
    auto pair = get_google_credentials(c.text);
    // Missing members must not turn into a failure; only text that cannot be parsed does.
    ASSERT_TRUE(pair) << c.text;
    EXPECT_EQ(*pair, c.pair) << c.text;
  }
  // A broken text is reported without quoting it: it holds the secret.
  auto broken = get_google_credentials("{\"web\":{\"client_secret\":\"SECRET-xyz\" oops}}");
  ASSERT_FALSE(broken);
  // Matching at position 0 checks the start of the message only, leaving the exact column open.
  EXPECT_EQ(broken.error().rfind("Failed to parse credentials: parse error at line 1, column ", 0), 0u) << broken.error();
  EXPECT_EQ(broken.error().find("SECRET"), std::string::npos) << broken.error();
}

}  // namespace
}  // namespace quell::calendar
