#pragma once
// The remote operations of the upload screen: make a folder, rename or
// move an item, delete a file or a folder tree. Each command borrows the
// session, runs its routine on the blocking pool under the connection
// lock, and marks activity only when the routine succeeded.
#include <string>

#include "common/outcome.h"
#include "upload/ftp_connection.h"
#include "upload/transfer_state.h"

namespace quell::upload {

// CWD to the parent, MKD the name: "Directory created".
Outcome<std::string> ftp_make_directory(const FtpState& state, const std::string& path,
                                        const FtpOptions& options = ftp_options());

// RNFR then RNTO with both paths as given: "Renamed <old> to <new>".
Outcome<std::string> ftp_rename(const FtpState& state, const std::string& old_path, const std::string& new_path,
                                const FtpOptions& options = ftp_options());

// A file (CWD parent, DELE name) or a folder with everything in it,
// depth first: "Item deleted".
Outcome<std::string> ftp_delete(const FtpState& state, const std::string& path, bool is_dir,
                                const FtpOptions& options = ftp_options());

// The routines, for a caller that holds the connection lock.
Outcome<std::string> make_directory_worker(FtpConnection& connection, const std::string& path);
Outcome<std::string> rename_worker(FtpConnection& connection, const std::string& old_path, const std::string& new_path);
Outcome<std::string> delete_worker(FtpConnection& connection, const std::string& path, bool is_dir);
// Children before their folder; stops at the first refused DELE or RMD.
Status delete_dir_recursive(FtpConnection& connection, const std::string& path);

}  // namespace quell::upload
