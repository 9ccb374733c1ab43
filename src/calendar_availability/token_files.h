#pragma once
// The two files of Google authorization in the configuration folder:
// credentials.json (the OAuth client configuration) and token.json (the
// photographer's tokens), and the commands that read and write them.
#include <cstdint>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"
#include "shell/app.h"

namespace quell::calendar {

inline constexpr const char* kScopeCalendar = "https://www.googleapis.com/auth/calendar";
inline constexpr const char* kScopeEvents = "https://www.googleapis.com/auth/calendar.events";
inline constexpr const char* kScopeReadonly = "https://www.googleapis.com/auth/calendar.readonly";

// The configuration folder (not created), or "Could not resolve app config
// directory: " and the resolver's text.
Outcome<std::string> app_config_dir(const shell::AppHandle& app);

// The client configuration text of a deployment value: a string is taken
// as it is; an object is written with two-space indentation, the members of
// its client object in the order the OAuth client document uses. Absent:
// the empty text.
std::string client_configuration_text(const json& value);

// The deployment's client configuration text ("google_oauth_client").
std::string deployment_client_configuration();

// The path of credentials.json in `dir`, creating the folder (0700) and
// writing `client_configuration` there (0600) only when nothing is at the
// path; an existing file is never replaced.
Outcome<std::string> ensure_credentials_file(const std::string& dir, const std::string& client_configuration);

// The exact text save_google_token writes for the pair at Unix time `now`.
std::string token_file_text(const std::string& refresh, const std::string& access, int64_t now);

// Replaces token.json with the one entry for the pair (0600, atomically).
Status save_google_token(const shell::AppHandle& app, const std::string& refresh, const std::string& access,
                         int64_t now);

// The text of token.json, unchanged.
Outcome<std::string> read_token_file(const shell::AppHandle& app);

// Whether token.json exists; false when the folder cannot be resolved.
bool check_token_exists(const shell::AppHandle& app);

// Removes token.json ("No token found." when there is none).
Status logout_google(const shell::AppHandle& app);

// The client id and secret of the client configuration text (never of the
// file); a member that is missing or not a string gives "".
Outcome<std::vector<std::string>> get_google_credentials(const std::string& client_configuration);

}  // namespace quell::calendar
