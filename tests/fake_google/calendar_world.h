#pragma once
// What the calendar tests share: an application whose configuration folder
// is a temporary folder (or cannot be resolved), and the fake Google
// Calendar seeded with events that accepts one access token.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calendar_availability/calendar_hub.h"
#include "calendar_availability/token_files.h"
#include "shell/app.h"
#include "tests/fake_google/fake_google_process.h"
#include "tests/support/temp_dir.h"

namespace quell::testing {

class ConfigDirPaths : public shell::PathService {
 public:
  explicit ConfigDirPaths(Outcome<std::string> dir) : dir_(std::move(dir)) {}
  Outcome<std::string> app_config_dir() const override { return dir_; }

 private:
  Outcome<std::string> dir_;
};

inline shell::AppHandle app_with_config_dir(Outcome<std::string> dir) {
  return std::make_shared<shell::App>(std::make_unique<ConfigDirPaths>(std::move(dir)));
}

inline constexpr const char* kAccessToken = "ya29.access-1";
inline constexpr const char* kRefreshToken = "1//refresh-1";

// A client configuration document as a deployment holds it.
inline json test_oauth_client() {
  return {{"web",
           {{"client_id", "1234567890123-abcdefghijklmnopqrstuvwxyz012345.apps.example"},
            {"project_id", "quellstone-test-project-01"},
            {"auth_uri", "https://accounts.example/o/oauth2/auth"},
            {"token_uri", "https://oauth2.example/token"},
            {"auth_provider_x509_cert_url", "https://certs.example/oauth2/v1/certs"},
            {"client_secret", "SECRET-abcdefghijklmnopqrstuvwxyz12"},
            {"redirect_uris", {"http://localhost"}}}}};
}

struct CalendarWorld {
  // `seed` is merged into the fake's seed; the token kAccessToken is valid.
  explicit CalendarWorld(json calendar = json::object(), json seed = json::object())
      : app(app_with_config_dir(dir / "config")), fake(make_seed(std::move(calendar), std::move(seed))) {
    settings.base_url = fake.origin() + "/calendar/v3";
    settings.http.extra_ca_file = fake.ca_file();
    settings.http.timeouts.connect = std::chrono::milliseconds(3000);
    settings.http.timeouts.stall = std::chrono::milliseconds(3000);
    settings.client_configuration = calendar::client_configuration_text(test_oauth_client());
  }

  void sign_in() { ASSERT_TRUE(calendar::save_google_token(app, kRefreshToken, kAccessToken, 1700000000)); }
  std::string config_dir() const { return dir / "config"; }

  static json make_seed(json calendar, json seed) {
    seed["access_tokens"] = {kAccessToken};
    seed["calendar"] = std::move(calendar);
    return seed;
  }

  TempDir dir;
  shell::AppHandle app;
  FakeGoogleServer fake;
  calendar::CalendarSettings settings;
};

}  // namespace quell::testing
