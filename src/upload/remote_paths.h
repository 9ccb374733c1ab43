#pragma once
// The path rules of the remote operations and transfers: the parent/name
// split, the child path of a walked folder, the final name component, and
// the name a command must use for an entry of a walked listing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "upload/ftp_connection.h"
#include "upload/listing.h"

namespace quell::upload {

struct RemoteSplit {
  std::string parent;
  std::string name;
};

// At the last "/": the part before it, or "/" when that is empty or there
// is no "/" at all; the name is the part after it (empty for a path that
// ends with "/").
RemoteSplit split_remote_path(std::string_view path);

// `dir` + `name` when `dir` ends with "/", else `dir` + "/" + `name` (an
// empty `dir` gives "/" + `name`).
std::string child_path(std::string_view dir, std::string_view name);

// The last component of a "/"-separated path, ignoring trailing "/" and
// "." components; nothing for "", "/", "." or a path that ends in "..".
std::optional<std::string> final_name_component(std::string_view path);

// A local folder joined with a name, as the platform joins paths (an empty
// folder gives the name alone).
std::string join_local(const std::string& folder, const std::string& name);

// `path` without its trailing "/" characters.
std::string_view trim_trailing_slashes(std::string_view path);

// The entry of one LIST line of a folder being walked: the line rules of
// the listing, except that a symbolic link ("l" line, "name -> target")
// is named by its own name, the one DELE and RETR must be given.
std::optional<ListedName> walked_entry(std::string_view line);

// LIST of the connection's current folder as walked entries; a failed LIST
// gives none. The caller holds the connection lock.
std::vector<ListedName> read_walked_entries(FtpConnection& connection);

// The FTP client's description of a failure of the connection layer: a
// refused command reads "Invalid response: " + the reply, a name refused
// before sending stays as it is, and anything else (network, time-out,
// a copy stopped by its reader) reads "Connection error: " + the message.
std::string describe_ftp_failure(const std::string& lower);

// Whether a failure of the connection layer is a refusal (a server reply,
// or a name refused before sending) rather than a network failure.
bool is_refusal(const std::string& lower);

}  // namespace quell::upload
