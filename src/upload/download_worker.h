#pragma once
// ftp_download: one remote file, or a remote folder tree, copied into a
// local folder through ProgressReader (live limit, cancel, supersede).
// Every file is written to a temporary file beside its target and renamed
// into place only when it is complete, so a failed or cancelled download
// never destroys a local file of the same name.
#include <memory>
#include <string>

#include "common/outcome.h"
#include "shell/app.h"
#include "upload/ftp_connection.h"
#include "upload/ftp_session.h"
#include "upload/progress_reader.h"
#include "upload/transfer_job.h"
#include "upload/transfer_state.h"

namespace quell::upload {

struct DownloadRequest {
  std::string remote_path;
  std::string local_target_dir;
  bool is_dir = false;
  double speed_limit_mbps = 0;
};

// Stores the download limit, clears the cancel flag and advances the
// session counter (superseding whatever transfer runs) before it borrows
// the session; then runs download_worker on the blocking pool and marks
// activity after a success. "Download successful" or the failure text.
Outcome<std::string> ftp_download(const shell::AppHandle& app, const FtpState& state, const UploadState& upload,
                                  const DownloadRequest& request, const TransferOptions& options = {});

// The routine, for a caller that holds the connection lock; `cells` carry
// `download_limit` and the captured counter.
Outcome<std::string> download_worker(FtpConnection& connection, const shell::AppHandle& app,
                                     const DownloadRequest& request, const TransferCells& cells,
                                     const TransferOptions& options);

}  // namespace quell::upload
