/*
 * Declares the functions that do the work of the commands, all with the signature that
 * CommandEntry::handler stores. The dispatcher owns the CommandCall and destroys it once the
 * handler returns, so a handler that answers later must move the call into storage of its own, as
 * handle_start_oauth_loopback does. CommandCall sends nothing by itself, so each path through a
 * handler has to answer or pass the call on.
 */
#pragma once
// One handler per command: reads the arguments in the order the command
// table gives, runs the command and answers the call.
#include "lib/command_call.h"

namespace quell::lib {

// From here to handle_get_google_credentials the handlers run on the thread that dispatches, so
// slow work in one of them holds up the main thread.
void handle_get_app_version(CommandCall& call);
void handle_get_changelogs(CommandCall& call);
void handle_log_frontend_error(CommandCall& call);
void handle_get_video_server_port(CommandCall& call);
void handle_check_directory_has_files(CommandCall& call);
void handle_list_directory(CommandCall& call);
void handle_get_connected_drives(CommandCall& call);
void handle_get_local_drives(CommandCall& call);
void handle_cancel_import(CommandCall& call);
void handle_delete_asset(CommandCall& call);
void handle_generate_folders(CommandCall& call);
void handle_cancel_upload(CommandCall& call);
void handle_update_live_speed_limit(CommandCall& call);
void handle_read_token_file(CommandCall& call);
void handle_save_google_token(CommandCall& call);
void handle_check_token_exists(CommandCall& call);
void handle_logout_google(CommandCall& call);
void handle_get_google_credentials(CommandCall& call);
// From here on the handlers run on runtime threads, so state they share with the main-thread
// handlers needs its own synchronization.
void handle_open_app_url(CommandCall& call);
void handle_copy_media(CommandCall& call);
void handle_scan_directory(CommandCall& call);
void handle_commit_sorted_stacks(CommandCall& call);
void handle_rename_asset(CommandCall& call);
void handle_get_image_preview(CommandCall& call);
void handle_trim_video(CommandCall& call);
void handle_eject_drive(CommandCall& call);
void handle_connect_ftp(CommandCall& call);
void handle_disconnect_ftp(CommandCall& call);
void handle_is_connected(CommandCall& call);
void handle_keep_alive(CommandCall& call);
void handle_list_ftp_files(CommandCall& call);
void handle_ftp_make_directory(CommandCall& call);
void handle_ftp_rename(CommandCall& call);
void handle_ftp_delete(CommandCall& call);
void handle_ftp_download(CommandCall& call);
void handle_upload_file_ftp(CommandCall& call);
void handle_calculate_safety_tier(CommandCall& call);
void handle_fetch_calendar_json(CommandCall& call);
void handle_search_calendar_events(CommandCall& call);
void handle_create_availability_event(CommandCall& call);
void handle_update_event_description(CommandCall& call);
void handle_toggle_availability(CommandCall& call);
void handle_swap_events(CommandCall& call);
void handle_delete_event(CommandCall& call);
void handle_get_user_email(CommandCall& call);
void handle_run_google_login(CommandCall& call);
void handle_start_oauth_loopback(CommandCall& call);

}  // namespace quell::lib
