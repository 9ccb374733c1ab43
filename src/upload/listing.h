#pragma once
// The remote listing: `list_ftp_files`, which lists a remote folder with the
// parsers of list_parsing.h.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"
#include "upload/clock.h"
#include "upload/ftp_connection.h"
#include "upload/ftp_session.h"
#include "upload/list_parsing.h"
#include "upload/transfer_state.h"

namespace quell::upload {

inline constexpr std::string_view kConnectionBusyText = "FTP connection is currently busy with a transfer.";

// LIST in the connection's current folder as text lines; empty when LIST
// or its data connection fails. The caller holds the connection lock.
std::vector<std::string> read_list_lines(FtpConnection& connection);

// Tries the connection lock once (the busy text when a transfer holds it
// or it is unusable), changes to `path` and lists it; a refused CWD lists
// as empty. Blocks: runs on the blocking pool.
Outcome<std::vector<FileEntry>> list_remote_entries(const std::shared_ptr<FtpSession>& session, const std::string& path,
                                                    const Clock& now);

// The command: borrows the session, lists on the blocking pool, marks
// activity after a listing (also an empty one) and answers the JSON array.
Outcome<Json> list_ftp_files(const FtpState& state, const std::string& path, const FtpOptions& options = ftp_options());

}  // namespace quell::upload
