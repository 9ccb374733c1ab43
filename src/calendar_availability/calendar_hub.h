#pragma once
// The calendar client every calendar command builds afresh: the authorizer
// over credentials.json and token.json, and an HTTPS client of its own for
// the Google Calendar API. Nothing is cached between commands.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar_availability/authorizer.h"
#include "common/http_client.h"
#include "common/json.h"
#include "common/outcome.h"
#include "shell/app.h"

namespace quell::calendar {

// Where the calendar commands send their requests and what they trust.
struct CalendarSettings {
  // The API's base address, version included ("…/calendar/v3").
  std::string base_url;
  http::ClientOptions http;
  // The client configuration text written to credentials.json when missing.
  std::string client_configuration;

  // The deployment's values ("google_calendar_base_url", "test_ca_file",
  // "google_oauth_client").
  static CalendarSettings from_deployment();
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

class CalendarHub {
 public:
  CalendarHub(Authorizer authorizer, std::string base_url, http::ClientOptions http)
      : authorizer_(std::move(authorizer)),
        base_url_(std::move(base_url)),
        client_(std::make_unique<http::Client>(std::move(http))) {}

  // Sends one request for `path` under the base (its segments already
  // encoded) with the query pairs (encoded here) and an optional JSON
  // body, authorized for `scope`. The answer's JSON (null for an empty
  // body), or the request layer's error text: "Token retrieval failed: …"
  // when no stored token serves the scope, the HTTP status and the
  // service's error body when it refuses, the client's description of a
  // transport failure.
  Outcome<json> call(const std::string& method, const std::string& path, const QueryPairs& query,
                     const std::optional<Json>& body, const char* scope);

 private:
  Authorizer authorizer_;
  std::string base_url_;
  std::unique_ptr<http::Client> client_;
};

// Reads the client configuration at `path` into the authorizer's form:
// the OS error text, or the reader's "Bad application secret: …" /
// "Unknown application secret format".
Outcome<ApplicationSecret> read_credentials_file(const std::string& path);

// Builds the calendar client from the configuration folder's files: the
// folder and credentials texts of token_files.h unchanged, then
// "Creds error: " or "Auth build error: " and the reason.
Outcome<CalendarHub> build_calendar_hub(const shell::AppHandle& app, const CalendarSettings& settings);

// The calendar's event path: "calendars/primary/events/" and the id as
// one encoded path segment.
std::string event_path(const std::string& event_id);

inline constexpr const char* kEventsPath = "calendars/primary/events";

}  // namespace quell::calendar
