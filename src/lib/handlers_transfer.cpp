// FTP/FTPS transfer commands.
#include "lib/handlers.h"
#include "lib/injected.h"
#include "upload/download_worker.h"
#include "upload/listing.h"
#include "upload/remote_operations.h"
#include "upload/session_commands.h"
#include "upload/transfer_control.h"
#include "upload/upload_worker.h"

namespace quell::lib {

void handle_cancel_upload(CommandCall& call) {
  // On a missing state injected rejects the call itself and returns null. The handlers here
  // therefore just return, since answering again would give one call two answers.
  auto upload_state = injected<upload::UploadState>(call, "uploadState");
  if (!upload_state) return;
  upload::cancel_upload(*upload_state);
  call.resolve(nullptr);
}

void handle_update_live_speed_limit(CommandCall& call) {
  std::string limit_type;
  double mbps;
  // Arguments are checked before the state is looked up, so a malformed call gets the argument
  // error even when the state is not managed.
  if (!call.string("limitType", limit_type) || !call.number("speedLimitMbps", mbps)) return call.reject_args();
  auto upload_state = injected<upload::UploadState>(call, "uploadState");
  if (!upload_state) return;
  // The limit type is passed on as a plain string; an unknown value is not caught in this handler.
  upload::update_live_speed_limit(*upload_state, limit_type, mbps);
  call.resolve(nullptr);
}

void handle_connect_ftp(CommandCall& call) {
  // Filled field by field. The chain stops at the first argument that fails, and the half-filled
  // request is then dropped with the rejection.
  upload::ConnectRequest request;
  if (!call.string("host", request.host) || !call.port("port", request.port) ||
      !call.string("username", request.username) || !call.string("password", request.password) ||
      !call.string("tlsMode", request.tls_mode))
    return call.reject_args();
  // The lookup goes by the type FtpState; the string serves only the rejection text, as in "state
  // not managed for field `state`".
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  call.answer(upload::connect_ftp(call.app(), *state, request));
}

void handle_disconnect_ftp(CommandCall& call) {
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  call.answer(upload::disconnect_ftp(*state));
}

void handle_is_connected(CommandCall& call) {
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  // Looks at the managed session state only, so it takes no arguments.
  call.answer(upload::is_connected(*state));
}

void handle_keep_alive(CommandCall& call) {
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  // The reply is null whatever became of the session, so a caller cannot use this command to test
  // the connection.
  upload::keep_alive(*state);
  call.resolve(nullptr);
}

void handle_list_ftp_files(CommandCall& call) {
  std::string path;
  // The path goes on as it was read; this handler neither normalises it nor refuses an empty one.
  if (!call.string("path", path)) return call.reject_args();
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  call.answer(upload::list_ftp_files(*state, path));
}

void handle_ftp_make_directory(CommandCall& call) {
  std::string path;
  if (!call.string("path", path)) return call.reject_args();
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  call.answer(upload::ftp_make_directory(*state, path));
}

void handle_ftp_rename(CommandCall& call) {
  std::string old_path, new_path;
  if (!call.string("oldPath", old_path) || !call.string("newPath", new_path)) return call.reject_args();
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  // Both paths are strings, so the compiler would not notice a swap: the old path comes first.
  call.answer(upload::ftp_rename(*state, old_path, new_path));
}

void handle_ftp_delete(CommandCall& call) {
  std::string path;
  // Without a value until its reader succeeds; the check below returns before it could be used
  // unset.
  bool is_dir;
  if (!call.string("path", path) || !call.boolean("isDir", is_dir)) return call.reject_args();
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  // Whether the path is a directory is the caller's word, not looked up here.
  call.answer(upload::ftp_delete(*state, path, is_dir));
}

void handle_ftp_download(CommandCall& call) {
  upload::DownloadRequest request;
  if (!call.string("remotePath", request.remote_path) || !call.string("localTargetDir", request.local_target_dir) ||
      !call.boolean("isDir", request.is_dir) || !call.number("speedLimitMbps", request.speed_limit_mbps))
    return call.reject_args();
  // A download needs both states: the FTP session and the upload state, which it shares with
  // uploads and which cancel_upload and update_live_speed_limit also act on. If both are missing,
  // only this first one is reported.
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  auto upload_state = injected<upload::UploadState>(call, "uploadState");
  if (!upload_state) return;
  call.answer(upload::ftp_download(call.app(), *state, *upload_state, request));
}

void handle_upload_file_ftp(CommandCall& call) {
  // Carries host, port and credentials of its own although the managed session is passed along
  // too, so the page must send them with each upload.
  upload::UploadRequest r;
  if (!call.string("localPath", r.local_path) || !call.string("remoteTarget", r.remote_target) ||
      !call.boolean("isDirectory", r.is_directory) || !call.string("conflictAction", r.conflict_action) ||
      !call.string("host", r.host) || !call.port("port", r.port) || !call.string("username", r.username) ||
      !call.string("password", r.password) || !call.string("tlsMode", r.tls_mode) ||
      !call.number("speedLimitMbps", r.speed_limit_mbps))
    return call.reject_args();
  // As for a download, both states must be found before the work starts, and each lookup rejects
  // the call itself when it fails.
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  auto upload_state = injected<upload::UploadState>(call, "uploadState");
  if (!upload_state) return;
  // The states are passed by reference while the local shared pointers hold them, so they live at
  // least until this call returns.
  call.answer(upload::upload_file_ftp(call.app(), *state, *upload_state, r));
}

}  // namespace quell::lib
