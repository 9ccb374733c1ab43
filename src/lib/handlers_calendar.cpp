// Google sign-in, calendar and safety-tier commands.
#include <chrono>
#include <cstdio>
#include <memory>

#include "calendar_availability/availability_edits.h"
#include "calendar_availability/calendar_queries.h"
#include "calendar_availability/login_commands.h"
#include "calendar_availability/token_files.h"
#include "lib/handlers.h"
#include "lib/injected.h"
#include "lib/oauth_loopback.h"
#include "safety/safety_tier.h"

namespace quell::lib {

namespace {

// Returned by value, so each command works on its own settings object.
calendar::CalendarSettings calendar_settings() { return calendar::CalendarSettings::from_deployment(); }

// Whole seconds, with the fraction cut off: 12.9 becomes 12. The system clock is needed because a
// steady clock's count has no fixed relation to calendar time.
int64_t unix_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void handle_read_token_file(CommandCall& call) { call.answer(calendar::read_token_file(call.app())); }

void handle_save_google_token(CommandCall& call) {
  std::string refresh, access;
  // The || stops at the first failed reader, so {} is rejected for refresh and access is never
  // looked up. Returning the void call ends the handler in the same statement; without the return
  // the command would run with empty strings.
  if (!call.string("refresh", refresh) || !call.string("access", access)) return call.reject_args();
  call.answer(calendar::save_google_token(call.app(), refresh, access, unix_seconds()));
}

// Uses resolve because the check gives a plain value, while answer takes an Outcome or a Status.
void handle_check_token_exists(CommandCall& call) { call.resolve(calendar::check_token_exists(call.app())); }

void handle_logout_google(CommandCall& call) { call.answer(calendar::logout_google(call.app())); }

void handle_get_google_credentials(CommandCall& call) {
  call.answer(calendar::get_google_credentials(calendar::deployment_client_configuration()));
}

void handle_calculate_safety_tier(CommandCall& call) {
  std::string address;
  if (!call.string("address", address)) return call.reject_args();
  call.answer(safety::calculate_safety_tier(address, safety::SafetyConfig::from_deployment()));
}

void handle_fetch_calendar_json(CommandCall& call) {
  std::string start, end;
  if (!call.string("start", start) || !call.string("end", end)) return call.reject_args();
  call.answer(calendar::fetch_calendar_json(call.app(), calendar_settings(), start, end));
}

void handle_search_calendar_events(CommandCall& call) {
  std::string query;
  if (!call.string("query", query)) return call.reject_args();
  call.answer(calendar::search_calendar_events(call.app(), calendar_settings(), query));
}

void handle_create_availability_event(CommandCall& call) {
  calendar::SlotRequest slot;
  // The fields are read straight into slot; a failure part way leaves it half filled, but it is
  // local and dropped on return. recurrenceDays is required even when isRecurring is false, so the
  // page must then still send a list, which may be empty.
  if (!call.string("summary", slot.summary) || !call.string("startTime", slot.start_time) ||
      !call.string("endTime", slot.end_time) || !call.string("date", slot.date) ||
      !call.boolean("isRecurring", slot.is_recurring) || !call.i32_list("recurrenceDays", slot.recurrence_days))
    return call.reject_args();
  call.answer(calendar::insert_availability_event(call.app(), calendar_settings(), slot));
}

void handle_update_event_description(CommandCall& call) {
  std::string event_id, description;
  if (!call.string("eventId", event_id) || !call.string("newDescription", description)) return call.reject_args();
  call.answer(calendar::update_event_description(call.app(), calendar_settings(), event_id, description));
}

void handle_toggle_availability(CommandCall& call) {
  std::string event_id, status;
  // The status is only required to be a string here; which words count is left to
  // toggle_availability.
  if (!call.string("eventId", event_id) || !call.string("newStatus", status)) return call.reject_args();
  call.answer(calendar::toggle_availability(call.app(), calendar_settings(), event_id, status));
}

void handle_swap_events(CommandCall& call) {
  std::string work_id, target_id;
  if (!call.string("workEventId", work_id) || !call.string("targetEventId", target_id)) return call.reject_args();
  // Both ids are plain strings, so the compiler would not notice if they changed places; the work
  // event goes first.
  call.answer(calendar::swap_event_slots(call.app(), calendar_settings(), work_id, target_id));
}

void handle_delete_event(CommandCall& call) {
  std::string event_id;
  // An absent key and null both leave this empty, which stays distinct from false, and the
  // optional is passed on as it is.
  std::optional<bool> delete_series;
  if (!call.string("eventId", event_id) || !call.optional_boolean("deleteSeries", delete_series))
    return call.reject_args();
  call.answer(calendar::delete_event_or_series(call.app(), calendar_settings(), event_id, delete_series));
}

void handle_get_user_email(CommandCall& call) {
  call.answer(calendar::get_user_email(call.app(), calendar_settings()));
}

// Reads no arguments, so any payload starts the sign-in.
void handle_run_google_login(CommandCall& call) { call.answer(calendar::google_login(call.app(), calendar_settings())); }

void handle_start_oauth_loopback(CommandCall& call) {
  std::string auth_url;
  if (!call.string("authUrl", auth_url)) return call.reject_args();
  LoopbackOptions options;
  // The app handle and the page are copied into the lambda because it can run after this handler
  // has returned. The copies must be taken before call is moved from below.
  options.open_url = [app = call.app(), page = call.page()](const std::string& url) -> Status {
    shell::PageAsker* asker = app->page_asker();
    // Without a page asker the app opens the address itself, and its status is passed back.
    if (!asker) return app->open_url(url);
    // Serve mode: the page opens the sign-in page in a new tab; the address
    // is printed too (it names the device, never a token).
    std::printf("🔑 [Core] Sign in with Google at: %s\n", url.c_str());
    std::fflush(stdout);
    // The page's reply is ignored, so the success returned below means that the link was handed
    // over, not that the tab was opened.
    asker->ask(page, Json{{"type", "link"}, {"url", url}, {"signIn", true}}, [](auto) {});
    return {};
  };
  // The wait holds no worker: the call is answered when the listener ends.
  auto pending = std::make_shared<CommandCall>(std::move(call));
  // Success and failure both reach the page through answer, and the call's own flag drops a second
  // result if the callback runs again.
  start_oauth_loopback(auth_url, options, [pending](Outcome<std::string> result) { pending->answer(result); });
}

}  // namespace quell::lib
