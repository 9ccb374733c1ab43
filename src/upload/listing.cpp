/*
 * Lists a remote folder over the borrowed session. The command checks the path, borrows the
 * session and runs a blocking job that takes the connection lock, changes folder, reads LIST and
 * parses the lines. Activity is stored only after the job succeeds, so a busy refusal does not put
 * off the idle drop.
 */
#include "upload/listing.h"

#include <cstdio>

#include "common/console_text.h"
#include "shell/runtime.h"

namespace quell::upload {

std::vector<std::string> read_list_lines(FtpConnection& connection) {
  auto bytes = connection.list();
  if (!bytes) return {};
  return split_list_text(*bytes);
}

Outcome<std::vector<FileEntry>> list_remote_entries(const std::shared_ptr<FtpSession>& session, const std::string& path,
                                                    const Clock& now) {
  auto held = session->try_lock();
  if (!held || held->poisoned()) return fail(std::string(kConnectionBusyText));
  // A folder the server will not enter lists as empty; that is no error.
  if (!held->connection().change_directory(path)) return std::vector<FileEntry>{};
  auto lines = read_list_lines(held->connection());
  return parse_list_lines(lines, now());
}

Outcome<Json> list_ftp_files(const FtpState& state, const std::string& path, const FtpOptions& options) {
  if (Status named = check_ftp_name(path); !named) return Error{named.error()};
  std::printf("📂 [Core] Listing files in: %s\n", console_escape(path).c_str());
  std::fflush(stdout);
  auto session = borrow_session(state);
  if (!session) return Error{session.error()};
  // The job holds its own handle, so the session lives until the listing ends even if the slot is
  // emptied.
  auto job = shell::run_blocking(
      [session = *session, path, now = options.now] { return list_remote_entries(session, path, now); });
  // The outer result tells whether the job ran, the inner one whether the listing worked.
  if (!job) return fail("Thread join error: " + job.error());
  if (!*job) return Error{job->error()};
  state.last_activity->store(options.now());
  Json list = Json::array();
  for (const FileEntry& entry : **job) list.push_back(file_entry_json(entry));
  return list;
}

}  // namespace quell::upload
