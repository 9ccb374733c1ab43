/*
 * Turns a calendar command's stored credentials into an authorized client and sends single JSON
 * requests through it. Building runs in a fixed order, because each step needs the one before: the
 * configuration folder, the credentials file in it, the secret parsed from that file, then the
 * token entries. A request gets its bearer token first, then its URL, headers and body, and the
 * answer comes back as parsed JSON or as one error text.
 */
#include "calendar_availability/calendar_hub.h"

#include "calendar_availability/private_files.h"
#include "calendar_availability/token_files.h"
#include "common/json_reading.h"
#include "shell/deployment.h"

namespace quell::calendar {

CalendarSettings CalendarSettings::from_deployment() {
  CalendarSettings settings;
  settings.base_url = shell::deployment_text("google_calendar_base_url");
  settings.http.extra_ca_file = shell::deployment_text("test_ca_file");
  settings.client_configuration = deployment_client_configuration();
  return settings;
}

Outcome<json> CalendarHub::call(const std::string& method, const std::string& path, const QueryPairs& query,
                                const std::optional<Json>& body, const char* scope) {
  // The token comes before the request is put together, so a scope without a usable token fails
  // with no calendar request sent.
  auto token = authorizer_.token({scope});
  if (!token) return fail("Token retrieval failed: " + token.error() + "\n");

  http::Request request;
  request.method = method;
  std::string_view base = base_url_;
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  request.url = std::string(base) + "/" + path;
  char sep = '?';
  for (const auto& [key, value] : query) {
    request.url += sep + http::percent_encode(key) + "=" + http::percent_encode(value);
    sep = '&';
  }
  request.headers.push_back("Authorization: Bearer " + *token);
  if (body) {
    request.headers.push_back("Content-Type: application/json");
    // Invalid UTF-8 in the body becomes the replacement character; the default handler would
    // throw.
    request.body = body->dump(-1, ' ', false, Json::error_handler_t::replace);
    request.has_body = true;
  }
  auto response = client_->send(request);
  if (!response) return fail(response.error());

  // A view into the response body, so `response` must outlive each use of `text`.
  std::string_view text = response->body;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  if (response->status < 200 || response->status > 299) {
    // The status code and the service's error body: the web interface looks
    // for "401" and "403" in this text to renew the token.
    std::string shown(text);
    try {
      // Parsing and dumping again puts a pretty-printed error body on one line.
      shown = Json::parse(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const Json::exception&) {
      // Not JSON: the body as it came.
    }
    return fail(http::status_text(response->status) + (shown.empty() ? "" : ": " + shown));
  }
  if (text.empty()) return json(nullptr);
  auto parsed = parse_json_located(text);
  if (!parsed) return fail("Failed to read the calendar service's answer: " + parsed.error());
  return std::move(*parsed);
}

Outcome<ApplicationSecret> read_credentials_file(const std::string& path) {
  auto text = read_file_text(path);
  if (!text) return fail(text.error());
  return parse_application_secret(*text);
}

Outcome<CalendarHub> build_calendar_hub(const shell::AppHandle& app, const CalendarSettings& settings) {
  auto dir = app_config_dir(app);
  if (!dir) return fail(dir.error());
  auto credentials = ensure_credentials_file(*dir, settings.client_configuration);
  if (!credentials) return fail(credentials.error());
  auto secret = read_credentials_file(*credentials);
  if (!secret) return fail("Creds error: " + secret.error());
  auto entries = load_token_store(*dir + "/token.json");
  if (!entries) return fail("Auth build error: " + entries.error());
  return CalendarHub(Authorizer(std::move(*secret), std::move(*entries)), settings.base_url, settings.http);
}

std::string event_path(const std::string& event_id) {
  return std::string(kEventsPath) + "/" + http::percent_encode(event_id);
}

}  // namespace quell::calendar
