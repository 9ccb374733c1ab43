// Google sign-in, calendar and safety-tier commands.
#include "lib/handlers.h"
#include "lib/injected.h"

namespace quell::lib {

void handle_read_token_file(CommandCall& call) { reject_not_built(call); }

void handle_save_google_token(CommandCall& call) {
  std::string refresh, access;
  if (!call.string("refresh", refresh) || !call.string("access", access)) return call.reject_args();
  reject_not_built(call);
}

void handle_check_token_exists(CommandCall& call) { reject_not_built(call); }

void handle_logout_google(CommandCall& call) { reject_not_built(call); }

void handle_get_google_credentials(CommandCall& call) { reject_not_built(call); }

void handle_calculate_safety_tier(CommandCall& call) {
  std::string address;
  if (!call.string("address", address)) return call.reject_args();
  reject_not_built(call);
}

void handle_fetch_calendar_json(CommandCall& call) {
  std::string start, end;
  if (!call.string("start", start) || !call.string("end", end)) return call.reject_args();
  reject_not_built(call);
}

void handle_search_calendar_events(CommandCall& call) {
  std::string query;
  if (!call.string("query", query)) return call.reject_args();
  reject_not_built(call);
}

void handle_create_availability_event(CommandCall& call) {
  std::string summary, start_time, end_time, date;
  bool recurring;
  std::vector<int32_t> days;
  if (!call.string("summary", summary) || !call.string("startTime", start_time) ||
      !call.string("endTime", end_time) || !call.string("date", date) || !call.boolean("isRecurring", recurring) ||
      !call.i32_list("recurrenceDays", days))
    return call.reject_args();
  reject_not_built(call);
}

void handle_update_event_description(CommandCall& call) {
  std::string event_id, description;
  if (!call.string("eventId", event_id) || !call.string("newDescription", description)) return call.reject_args();
  reject_not_built(call);
}

void handle_toggle_availability(CommandCall& call) {
  std::string event_id, status;
  if (!call.string("eventId", event_id) || !call.string("newStatus", status)) return call.reject_args();
  reject_not_built(call);
}

void handle_swap_events(CommandCall& call) {
  std::string work_id, target_id;
  if (!call.string("workEventId", work_id) || !call.string("targetEventId", target_id)) return call.reject_args();
  reject_not_built(call);
}

void handle_delete_event(CommandCall& call) {
  std::string event_id;
  std::optional<bool> delete_series;
  if (!call.string("eventId", event_id) || !call.optional_boolean("deleteSeries", delete_series))
    return call.reject_args();
  reject_not_built(call);
}

void handle_get_user_email(CommandCall& call) { reject_not_built(call); }

void handle_run_google_login(CommandCall& call) { reject_not_built(call); }

void handle_start_oauth_loopback(CommandCall& call) {
  std::string auth_url;
  if (!call.string("authUrl", auth_url)) return call.reject_args();
  reject_not_built(call);
}

}  // namespace quell::lib
