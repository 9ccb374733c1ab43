// Secrets that pass through the commands (the OAuth client secret, the
// Google tokens, the census key) never reach standard output or error, the
// crash log or a file other than their own. The FTP password, also as a
// hostile server repeats it, is checked by the transfer tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "lib/dispatch.h"
#include "tests/support/recording_resolver.h"
#include "tests/support/temp_dir.h"

namespace quell::lib {
namespace {

namespace fs = std::filesystem;
using testing::RecordingResolver;
using testing::TempDir;

const std::string kClientSecret = "SENTINEL-client-secret-7d1f";
const std::string kCensusKey = "SENTINEL-census-key-91ab";
const std::string kRefresh = "SENTINEL-refresh-token-c0de";
const std::string kAccess = "SENTINEL-access-token-beef";

TEST(Secrets, NeverInTheConsoleOrTheCrashLog) {
  TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  json deployment = {
      {"google_oauth_client",
       {{"web", {{"client_id", "id.example"}, {"client_secret", kClientSecret}, {"token_uri", "https://t.example/"}}}}},
      {"census_api_key", kCensusKey},
      // Nothing listens there: the lookup fails at once.
      {"geocoder_base_url", "https://127.0.0.1:1"},
      {"census_data_base_url", "https://127.0.0.1:1"},
  };
  ::setenv("QUELLSTONE_DEPLOYMENT", home.write("deployment.json", deployment.dump()).c_str(), 1);

  auto app = std::make_shared<shell::App>();
  auto call = [&](const std::string& name, const json& args) {
    auto resolver = std::make_shared<RecordingResolver>();
    EXPECT_TRUE(dispatch_command(testing::make_request(name, args.dump(), resolver, app)));
    EXPECT_TRUE(resolver->wait(10000)) << name;
    return resolver;
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_NE(call("get_google_credentials", json::object())->text().find(kClientSecret), std::string::npos);
  EXPECT_TRUE(call("save_google_token", {{"refresh", kRefresh}, {"access", kAccess}})->ok());
  EXPECT_NE(call("read_token_file", json::object())->text().find(kAccess), std::string::npos);
  call("check_token_exists", json::object());
  call("log_frontend_error", {{"message", "TypeError: x is undefined"}, {"stack", "at App (app.tsx:1)"}});
  auto tier = call("calculate_safety_tier", {{"address", "12 Oak Ln, Houston, TX"}});
  EXPECT_FALSE(tier->ok());
  EXPECT_EQ(tier->error().find(kCensusKey), std::string::npos) << tier->error();
  EXPECT_TRUE(call("logout_google", json::object())->ok());
  std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(home.path()))
    if (e.is_regular_file() && e.path().filename() != "deployment.json") files.push_back(e.path().string());
  for (const std::string& secret : {kClientSecret, kCensusKey, kRefresh, kAccess}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret << " in\n" << out;
    for (const auto& file : files) {
      // The client configuration is kept in its own file beside the tokens.
      if (secret == kClientSecret && fs::path(file).filename() == "credentials.json") continue;
      EXPECT_EQ(testing::read_file(file).find(secret), std::string::npos) << secret << " in " << file;
    }
  }
}

}  // namespace
}  // namespace quell::lib
