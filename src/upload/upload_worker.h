#pragma once
// upload_file_ftp and its blocking body, upload_worker: one local file, or
// a local folder with everything below it, stored into a remote folder
// over the held connection, with the conflict policy, resumption, and
// reconnection and retries every 5 seconds without a limit on attempts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "shell/app.h"
#include "upload/ftp_connection.h"
#include "upload/ftp_session.h"
#include "upload/progress_reader.h"
#include "upload/transfer_job.h"
#include "upload/transfer_state.h"

namespace quell::upload {

inline constexpr std::string_view kUploadCancelledText = "Upload cancelled by user";

// The ten arguments of upload_file_ftp; the connection settings serve only
// the worker's reconnects.
struct UploadRequest {
  std::string local_path;
  std::string remote_target;
  bool is_directory = false;
  std::string conflict_action;
  std::string host;
  uint16_t port = 21;
  std::string username;
  std::string password;
  std::string tls_mode;
  double speed_limit_mbps = 0;
};

// The command: stores the upload limit, clears the cancel flag, captures
// the session counter (without advancing it), borrows the session and runs
// upload_worker on the blocking pool; marks activity when the worker has
// ended. Success, or the worker's failure text.
Status upload_file_ftp(const shell::AppHandle& app, const FtpState& state, const UploadState& upload,
                       const UploadRequest& request, const TransferOptions& options = {});

// Everything the worker works with; `cells` carry `upload_limit`.
struct UploadJob {
  UploadRequest request;
  std::shared_ptr<FtpSession> session;
  shell::AppHandle app;
  TransferCells cells;
  TransferOptions options;
};

// Holds the connection lock for the whole batch (reconnects replace the
// connection inside it) and stores every item. Blocks.
Status upload_worker(const UploadJob& job);

// The items of a folder batch, links followed: every entry below
// `local_path` (a link back into the folders it lies in is passed over),
// sorted stably by the length of the path as UTF-8 text.
std::vector<std::string> upload_items(const std::string& local_path);

// CWD to the parent of `remote_path`, then SIZE of its name; nothing when
// either is refused.
std::optional<uint64_t> remote_file_size(FtpConnection& connection, const std::string& remote_path);

}  // namespace quell::upload
