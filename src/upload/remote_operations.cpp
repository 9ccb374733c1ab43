/*
 * Turns a caller's path into FTP commands on the shared connection and each outcome into one line
 * of text. The ftp_ functions copy their arguments into a lambda around a worker, and
 * run_operation borrows the session, waits for the lock and runs that lambda. Making a folder and
 * deleting a file go through in_parent, which enters the parent and sends the bare name. Renaming
 * and tree deletion send the paths without splitting them. A worker expects its caller to hold the
 * connection lock already.
 */
#include "upload/remote_operations.h"

#include "shell/runtime.h"
#include "upload/ftp_session.h"
#include "upload/remote_paths.h"
#include "upload/transfer_job.h"

namespace quell::upload {

namespace {

// "FTP " or "FTPS " before the failure word of a refused operation.
std::string kind_prefix(const FtpConnection& connection) { return connection.is_secure() ? "FTPS " : "FTP "; }

// The command frame: borrow, run the routine under the connection lock on
// the blocking pool, mark activity after a success.
template <class Routine>
Outcome<std::string> run_operation(const FtpState& state, const FtpOptions& options, Routine routine) {
  // Without a session the command ends here, with the session's own error text and no job started.
  auto session = borrow_session(state);
  if (!session) return Error{session.error()};
  // The job keeps its own copy of the session and takes the lock inside the pool, so the wait for
  // a running transfer is spent on a pool thread.
  auto job = shell::run_blocking([session = *session, routine]() -> Outcome<std::string> {
    auto held = hold_connection(*session);
    return routine(held.connection());
  });
  // Two layers of failure: the outer one means the job itself broke down, the inner one is the
  // routine's own answer and passes through unchanged.
  if (!job) return fail("Thread error: " + job.error());
  if (!*job) return *job;
  state.last_activity->store(options.now());
  return *job;
}

}  // namespace

namespace {

// CWD to the parent of `path`, then `op` on its name: each refusal with its
// own prefix, else `answer`.
Outcome<std::string> in_parent(FtpConnection& connection, const std::string& path, const char* parent_refused,
                               Status (FtpConnection::*op)(const std::string&), const std::string& op_failed,
                               const char* answer) {
  // A trailing slash leaves an empty name: "/Listings/New/" enters "/Listings/New" and sends the
  // command with nothing after it.
  RemoteSplit split = split_remote_path(path);
  // The directory change is not undone, so later commands on this connection can't count on the
  // working directory.
  Status entered = connection.change_directory(split.parent);
  if (!entered) return fail(parent_refused + describe_ftp_failure(entered.error()));
  Status done = (connection.*op)(split.name);
  if (!done) return fail(op_failed + describe_ftp_failure(done.error()));
  return std::string(answer);
}

}  // namespace

Outcome<std::string> make_directory_worker(FtpConnection& connection, const std::string& path) {
  return in_parent(connection, path, "Server rejected parent directory: ", &FtpConnection::make_directory,
                   kind_prefix(connection) + "Mkdir failed: ", "Directory created");
}

Outcome<std::string> rename_worker(FtpConnection& connection, const std::string& old_path,
                                   const std::string& new_path) {
  Status renamed = connection.rename(old_path, new_path);
  if (!renamed) return fail(kind_prefix(connection) + "Rename failed: " + describe_ftp_failure(renamed.error()));
  return "Renamed " + old_path + " to " + new_path;
}

Status delete_dir_recursive(FtpConnection& connection, const std::string& path) {
  // A folder the server will not enter still gets its RMD.
  if (connection.change_directory(path)) {
    // The listing is complete before the first removal, so nested calls can change directory
    // freely. Children go by their joined path because a bare name would resolve in whichever
    // folder was entered last.
    for (const ListedName& entry : read_walked_entries(connection)) {
      std::string child = child_path(path, entry.name);
      if (entry.is_dir) {
        // The innermost failure travels up unchanged and names the path that was refused; what was
        // removed before it stays removed.
        if (Status inner = delete_dir_recursive(connection, child); !inner) return inner;
      } else if (Status deleted = connection.delete_file(child); !deleted) {
        return fail("Failed to delete file " + child + ": " + describe_ftp_failure(deleted.error()));
      }
    }
  }
  Status removed = connection.remove_directory(path);
  if (!removed) return fail("Failed to delete dir " + path + ": " + describe_ftp_failure(removed.error()));
  return {};
}

Outcome<std::string> delete_worker(FtpConnection& connection, const std::string& path, bool is_dir) {
  if (is_dir) {
    if (Status deleted = delete_dir_recursive(connection, path); !deleted) return Error{deleted.error()};
    return std::string("Item deleted");
  }
  return in_parent(connection, path, "Server rejected path: ", &FtpConnection::delete_file,
                   kind_prefix(connection) + "Remove File failed: ", "Item deleted");
}

Outcome<std::string> ftp_make_directory(const FtpState& state, const std::string& path, const FtpOptions& options) {
  return run_operation(state, options, [path](FtpConnection& c) { return make_directory_worker(c, path); });
}

Outcome<std::string> ftp_rename(const FtpState& state, const std::string& old_path, const std::string& new_path,
                                const FtpOptions& options) {
  return run_operation(state, options,
                       [old_path, new_path](FtpConnection& c) { return rename_worker(c, old_path, new_path); });
}

Outcome<std::string> ftp_delete(const FtpState& state, const std::string& path, bool is_dir,
                                const FtpOptions& options) {
  return run_operation(state, options, [path, is_dir](FtpConnection& c) { return delete_worker(c, path, is_dir); });
}

}  // namespace quell::upload
