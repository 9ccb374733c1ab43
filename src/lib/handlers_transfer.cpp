// FTP/FTPS transfer commands.
#include "lib/handlers.h"
#include "lib/injected.h"
#include "upload/listing.h"
#include "upload/session_commands.h"
#include "upload/transfer_control.h"

namespace quell::lib {

void handle_cancel_upload(CommandCall& call) {
  auto upload_state = injected<upload::UploadState>(call, "uploadState");
  if (!upload_state) return;
  upload::cancel_upload(*upload_state);
  call.resolve(nullptr);
}

void handle_update_live_speed_limit(CommandCall& call) {
  std::string limit_type;
  double mbps;
  if (!call.string("limitType", limit_type) || !call.number("speedLimitMbps", mbps)) return call.reject_args();
  auto upload_state = injected<upload::UploadState>(call, "uploadState");
  if (!upload_state) return;
  upload::update_live_speed_limit(*upload_state, limit_type, mbps);
  call.resolve(nullptr);
}

void handle_connect_ftp(CommandCall& call) {
  upload::ConnectRequest request;
  if (!call.string("host", request.host) || !call.port("port", request.port) ||
      !call.string("username", request.username) || !call.string("password", request.password) ||
      !call.string("tlsMode", request.tls_mode))
    return call.reject_args();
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
  call.answer(upload::is_connected(*state));
}

void handle_keep_alive(CommandCall& call) {
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  upload::keep_alive(*state);
  call.resolve(nullptr);
}

void handle_list_ftp_files(CommandCall& call) {
  std::string path;
  if (!call.string("path", path)) return call.reject_args();
  auto state = injected<upload::FtpState>(call, "state");
  if (!state) return;
  call.answer(upload::list_ftp_files(*state, path));
}

void handle_ftp_make_directory(CommandCall& call) {
  std::string path;
  if (!call.string("path", path)) return call.reject_args();
  reject_not_built(call);
}

void handle_ftp_rename(CommandCall& call) {
  std::string old_path, new_path;
  if (!call.string("oldPath", old_path) || !call.string("newPath", new_path)) return call.reject_args();
  reject_not_built(call);
}

void handle_ftp_delete(CommandCall& call) {
  std::string path;
  bool is_dir;
  if (!call.string("path", path) || !call.boolean("isDir", is_dir)) return call.reject_args();
  reject_not_built(call);
}

void handle_ftp_download(CommandCall& call) {
  std::string remote_path, local_dir;
  bool is_dir;
  double mbps;
  if (!call.string("remotePath", remote_path) || !call.string("localTargetDir", local_dir) ||
      !call.boolean("isDir", is_dir) || !call.number("speedLimitMbps", mbps))
    return call.reject_args();
  reject_not_built(call);
}

void handle_upload_file_ftp(CommandCall& call) {
  std::string local_path, remote_target, conflict_action, host, username, password, tls_mode;
  bool is_directory;
  uint16_t port;
  double mbps;
  if (!call.string("localPath", local_path) || !call.string("remoteTarget", remote_target) ||
      !call.boolean("isDirectory", is_directory) || !call.string("conflictAction", conflict_action) ||
      !call.string("host", host) || !call.port("port", port) || !call.string("username", username) ||
      !call.string("password", password) || !call.string("tlsMode", tls_mode) ||
      !call.number("speedLimitMbps", mbps))
    return call.reject_args();
  reject_not_built(call);
}

}  // namespace quell::lib
