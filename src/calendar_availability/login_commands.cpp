/*
 * Two sign-in operations that report failures as text. google_login prepares credentials.json,
 * loads the token store and asks an authorizer for a token directly, without building a hub;
 * get_user_email goes through the hub and makes a request.
 */
#include "calendar_availability/login_commands.h"

#include "calendar_availability/console.h"
#include "calendar_availability/event_summary.h"
#include "calendar_availability/token_files.h"

namespace quell::calendar {

Status google_login(const shell::AppHandle& app, const CalendarSettings& settings) {
  console_line("🔐 [Core] Login requested");
  auto dir = app_config_dir(app);
  if (!dir) return fail(dir.error());
  // Credentials are created and read before token.json is loaded, so a problem with them is
  // reported first even when both files are bad.
  auto credentials = ensure_credentials_file(*dir, settings.client_configuration);
  if (!credentials) return fail(credentials.error());
  auto secret = read_credentials_file(*credentials);
  if (!secret) return fail(secret.error());
  auto entries = load_token_store(*dir + "/token.json");
  if (!entries) return fail(entries.error());
  Authorizer authorizer(std::move(*secret), std::move(*entries));
  console_line("🔐 [Core] Requesting token with WRITE scopes...");
  // Only success matters here; the token itself is dropped.
  auto token = authorizer.token({kScopeCalendar, kScopeEvents});
  if (!token) return fail("Login failed: " + token.error());
  console_line("✅ [Core] Token received!");
  return {};
}

Outcome<std::string> get_user_email(const shell::AppHandle& app, const CalendarSettings& settings) {
  auto hub = build_calendar_hub(app, settings);
  if (!hub) return fail(hub.error());
  auto calendar = hub->call("GET", "calendars/primary", {}, std::nullopt, kScopeReadonly);
  if (!calendar) return fail("Failed to fetch user email: " + calendar.error());
  // A missing, null or non-string id reads as empty and becomes the error below.
  std::string id = text_member(*calendar, "id");
  if (id.empty()) return fail("Primary calendar has no ID/Email");
  return id;
}

}  // namespace quell::calendar
