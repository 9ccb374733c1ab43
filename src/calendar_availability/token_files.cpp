/*
 * Manages credentials.json and token.json in the application's configuration folder. The functions
 * that take an app handle resolve the folder first, and those that write create it before touching
 * a file; the writing itself goes through write_private_file. The client configuration text comes
 * from the deployment and serves two purposes: it seeds credentials.json when that is absent, and
 * it is parsed directly for the client id and secret. token.json is replaced whole on saving, read
 * back as text and deleted on logout. Nothing is cached, so each call sees the current files.
 */
#include "calendar_availability/token_files.h"

#include <unistd.h>

#include <cerrno>

#include "calendar_availability/console.h"
#include "calendar_availability/private_files.h"
#include "common/json_reading.h"
#include "common/os_error.h"
#include "common/private_dir.h"
#include "common/utf8.h"
#include "shell/deployment.h"

namespace quell::calendar {

namespace {

// In seconds. It is written both as the duration and, added to the current time, as the moment of
// expiry: 1700000000 gives 1700003300.
constexpr int64_t kTokenLifetime = 3300;

// The member order of the OAuth client document.
const char* const kClientMemberOrder[] = {"client_id",     "project_id",
                                          "auth_uri",      "token_uri",
                                          "auth_provider_x509_cert_url", "client_secret",
                                          "redirect_uris"};

// Builds the result in two passes, because an ordered object keeps the order of insertion. The
// first pass places the known members that are present; the second appends the rest, so unknown
// members are kept rather than lost.
Json ordered_client(const json& client) {
  Json out = Json::object();
  for (const char* key : kClientMemberOrder) {
    if (auto it = client.find(key); it != client.end()) out[key] = Json(*it);
  }
  for (auto it = client.begin(); it != client.end(); ++it) {
    if (!out.contains(it.key())) out[it.key()] = Json(it.value());
  }
  return out;
}

std::string token_path(const std::string& dir) { return dir + "/token.json"; }

}  // namespace

Outcome<std::string> app_config_dir(const shell::AppHandle& app) {
  auto dir = app->paths().app_config_dir();
  if (!dir) return fail("Could not resolve app config directory: " + dir.error());
  return *dir;
}

std::string client_configuration_text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  // Null, numbers and arrays have no usable form here and give the same empty text as an absent
  // value.
  if (!value.is_object()) return "";
  Json doc = Json::object();
  for (auto it = value.begin(); it != value.end(); ++it) {
    // Only members that are objects are reordered, one level down. Anything deeper keeps the order
    // it came in.
    doc[it.key()] = it.value().is_object() ? ordered_client(it.value()) : Json(it.value());
  }
  // Invalid UTF-8 is written as the replacement character; the default handler would throw
  // instead.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string deployment_client_configuration() {
  const json& d = shell::deployment();
  auto it = d.find("google_oauth_client");
  return it == d.end() ? std::string() : client_configuration_text(*it);
}

Outcome<std::string> ensure_credentials_file(const std::string& dir, const std::string& client_configuration) {
  if (int err = make_private_dirs(dir)) return fail(os_error_text(err));
  std::string path = dir + "/credentials.json";
  // The check decides whether to print the notice and write. If another process creates the file
  // right after it, the write below does not replace that file, because its last argument is
  // false.
  if (!path_exists(path)) {
    console_line("⚠️ [Core] credentials.json missing, creating from embedded backup...");
    if (int err = write_private_file(path, client_configuration, false)) {
      return fail("Failed to write credentials: " + os_error_text(err));
    }
  }
  return path;
}

std::string token_file_text(const std::string& refresh, const std::string& access, int64_t now) {
  // A plain json object writes its members in ascending order of names.
  json entry = {
      {"scopes", {kScopeCalendar, kScopeEvents, kScopeReadonly}},
      {"token",
       {{"access_token", access},
        {"expires_in", kTokenLifetime},
        {"expires_in_timestamp", now + kTokenLifetime},
        {"refresh_token", refresh},
        {"token_type", "Bearer"}}},
  };
  // The file holds a list, so the single entry is wrapped in an array. Indentation of -1 gives one
  // compact line, and invalid UTF-8 in a token is replaced instead of throwing.
  return json::array({entry}).dump(-1, ' ', false, json::error_handler_t::replace);
}

Status save_google_token(const shell::AppHandle& app, const std::string& refresh, const std::string& access,
                         int64_t now) {
  auto dir = app_config_dir(app);
  if (!dir) return fail(dir.error());
  // The folder may not exist before the first sign-in, and the temporary file needs it.
  if (int err = make_private_dirs(*dir)) return fail(os_error_text(err));
  if (int err = write_private_file(token_path(*dir), token_file_text(refresh, access, now), true)) {
    return fail("Failed to write token.json: " + os_error_text(err));
  }
  return {};
}

Outcome<std::string> read_token_file(const shell::AppHandle& app) {
  auto dir = app_config_dir(app);
  if (!dir) return fail(dir.error());
  auto text = read_file_text(token_path(*dir));
  if (!text) return fail("Could not read token file: " + text.error());
  // Checked on the raw bytes, so callers get either valid text or an error, not altered
  // characters. JSON syntax is not checked.
  if (!is_valid_utf8(*text)) return fail("Could not read token file: stream did not contain valid UTF-8");
  return text;
}

bool check_token_exists(const shell::AppHandle& app) {
  // A folder that cannot be resolved answers false, so its error text is not needed.
  auto dir = app->paths().app_config_dir();
  return dir && path_exists(token_path(*dir));
}

Status logout_google(const shell::AppHandle& app) {
  console_line("🔓 [Core] Logout requested");
  auto dir = app_config_dir(app);
  if (!dir) return fail(dir.error());
  std::string path = token_path(*dir);
  // Gives a missing token its own message. Should the file vanish between this check and the
  // removal, the system's error text is returned instead.
  if (!path_exists(path)) return fail("No token found.");
  if (::unlink(path.c_str()) != 0) return fail(os_error_text(errno));
  return {};
}

Outcome<std::vector<std::string>> get_google_credentials(const std::string& client_configuration) {
  auto doc = parse_json_located(client_configuration);
  if (!doc) return fail("Failed to parse credentials: " + doc.error());
  // Looks only inside the "web" object and gives "" at each point where the shape does not fit.
  // Valid JSON of the wrong shape is thus no error: a client_id of 7 yields "", while a string
  // client_secret beside it is still returned.
  auto member = [&](const char* key) {
    if (!doc->is_object()) return std::string();
    auto web = doc->find("web");
    if (web == doc->end() || !web->is_object()) return std::string();
    auto it = web->find(key);
    return it != web->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  return std::vector<std::string>{member("client_id"), member("client_secret")};
}

}  // namespace quell::calendar
