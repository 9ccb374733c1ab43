#include "upload/upload_worker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "common/console_text.h"
#include "common/nul_check.h"
#include "common/number_text.h"
#include "common/os_error.h"
#include "common/utf8.h"
#include "shell/runtime.h"
#include "upload/remote_paths.h"
#include "upload/transfer_control.h"

namespace quell::upload {

namespace {

constexpr size_t kFileBuffer = 4u << 20;  // the local file is read through 4 MiB
constexpr size_t kCopyChunk = 8192;       // the copy moves at most this per read
constexpr size_t kSendBuffer = 256u << 10;
constexpr Millis kRetryWait{5000};

struct FolderId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderId&) const = default;
};

// The local file of an attempt, read through one large buffer that the
// batch lends (so that it is not allocated and cleared for every file).
class LocalFile {
 public:
  explicit LocalFile(std::span<char> buffer) : buffer_(buffer) {}
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;
  ~LocalFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  Status open(const std::string& path) {
    // Not blocking on a FIFO that nobody writes; regular reads after that.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return fail(os_error_text(errno));
    int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return {};
  }

  Status seek(uint64_t offset) {
    start_ = end_ = 0;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return fail(os_error_text(errno));
    return {};
  }

  Outcome<size_t> read(char* buf, size_t n) {
    if (start_ == end_) {
      ssize_t got;
      do {
        got = ::read(fd_, buffer_.data(), buffer_.size());
      } while (got < 0 && errno == EINTR);
      if (got < 0) return fail(os_error_text(errno));
      start_ = 0;
      end_ = static_cast<size_t>(got);
      if (got == 0) return size_t{0};
    }
    size_t k = std::min(n, end_ - start_);
    std::memcpy(buf, buffer_.data() + start_, k);
    start_ += k;
    return k;
  }

 private:
  int fd_ = -1;
  std::span<char> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
};

// The size probe: CWD to the parent, then SIZE of the name.
std::optional<uint64_t> probe_remote_size(FtpConnection& connection, const RemoteSplit& split) {
  if (!connection.change_directory(split.parent)) return std::nullopt;
  auto size = connection.size(split.name);
  return size ? std::optional<uint64_t>(*size) : std::nullopt;
}

void console(const std::string& line) {
  std::printf("%s\n", console_escape(line).c_str());
  std::fflush(stdout);
}

// One batch: the job, the held connection and the messages it sends.
class Batch {
 public:
  Batch(const UploadJob& job, FtpSession::Held& held) : job_(job), req_(job.request), held_(held) {}

  Status run() {
    if (has_nul(req_.local_path)) return fail("Meta error: " + std::string(kNulInPathText));
    // Checked before the walk, which a path such as "/" would make endless
    // in practice; the outcome is the same.
    auto top_name = final_name_component(req_.local_path);
    if (!top_name || !is_valid_utf8(*top_name)) {
      return fail("Invalid local path: " + utf8_lossy(req_.local_path) + " has no file name that is valid UTF-8");
    }
    std::vector<std::string> items =
        req_.is_directory ? upload_items(req_.local_path) : std::vector<std::string>{req_.local_path};

    std::string base = req_.remote_target;
    if (req_.is_directory) {
      Status entered = connection().change_directory(req_.remote_target);
      if (!entered) return fail("Server rejected parent directory: " + describe_ftp_failure(entered.error()));
      (void)connection().make_directory(*top_name);  // the folder may exist
      base = std::string(trim_trailing_slashes(req_.remote_target)) + "/" + *top_name;
    }

    auto remote_of = [&](const std::string& item) {
      std::string relative;
      if (req_.is_directory) {
        size_t prefix = req_.local_path.size() + (req_.local_path.back() == '/' ? 0 : 1);
        relative = utf8_lossy(std::string_view(item).substr(prefix));
      } else {
        relative = *top_name;
      }
      std::replace(relative.begin(), relative.end(), '\\', '/');
      return std::string(trim_trailing_slashes(base)) + "/" + relative;
    };
    std::string remote = items.empty() ? std::string() : remote_of(items.front());
    for (size_t i = 0; i < items.size(); ++i) {
      if (auto stop = stopped()) return *stop;
      std::string next_remote = i + 1 < items.size() ? remote_of(items[i + 1]) : std::string();
      next_ = i + 1 < items.size() ? std::optional<NextItem>({items[i + 1], next_remote}) : std::nullopt;
      Status done = upload_item(items[i], remote);
      if (!done) return done;
      remote = std::move(next_remote);
    }
    return {};
  }

 private:
  FtpConnection& connection() { return held_.connection(); }

  std::optional<Status> stopped() {
    if (auto stop = stop_text(job_.cells, kUploadCancelledText)) return fail(std::move(*stop));
    return std::nullopt;
  }

  bool cancelled() const { return job_.cells.cancel_flag->load(std::memory_order_relaxed); }

  void log(const std::string& message, const std::string& type) {
    Json payload = Json::object();
    payload["message"] = message;
    payload["log_type"] = type;
    (void)job_.app->emit("upload-log", payload);
  }

  void info(const std::string& message) {
    console(message);
    log(message, "info");
  }

  void progress(double percentage, const std::string& speed, const std::string& label) {
    emit_progress(job_.app, percentage, speed, label);
  }

  Status upload_item(const std::string& item, const std::string& remote) {
    RemoteSplit split = split_remote_path(remote);
    struct stat st;
    bool have_meta = ::stat(item.c_str(), &st) == 0;
    int meta_errno = errno;
    if (have_meta && S_ISDIR(st.st_mode)) {
      Status entered = connection().change_directory(split.parent);
      if (!entered) return fail("Server rejected path: " + describe_ftp_failure(entered.error()));
      (void)connection().make_directory(split.name);
      return {};
    }
    if (!have_meta) return fail("Meta error: " + os_error_text(meta_errno));
    uint64_t local_size = static_cast<uint64_t>(st.st_size);
    std::string label = utf8_lossy(final_name_component(item).value_or(item));
    if (cancelled()) return fail(std::string(kUploadCancelledText));
    return attempt_loop(item, split, local_size, label);
  }

  struct Start {
    bool skip = false;
    uint64_t offset = 0;
  };

  // The conflict table. A retry resumes only onto bytes that an earlier
  // attempt of this item stored (its STOR was accepted), or when the
  // photographer asked to resume: an old remote file that no attempt
  // touched is never taken for the head of this one.
  Start start_offset(std::optional<uint64_t> probe, uint64_t n, uint64_t local, const std::string& label,
                     bool stored_before) {
    if (!probe) return {};
    uint64_t remote = *probe;
    const std::string& action = req_.conflict_action;
    std::string from = label + " from " + std::to_string(remote) + " bytes";
    if (n >= 2 && remote < local && (stored_before || action == "resume")) {
      info("Retry #" + std::to_string(n) + ": Resuming " + from);
      return {false, remote};
    }
    if (action == "skip") {
      if (remote != local) return {};
      info("Skipping " + label + " (Exists)");
      return {true, 0};
    }
    if (action == "resume") {
      if (remote < local) {
        info("Resuming " + from);
        return {false, remote};
      }
      if (remote == local) return {true, 0};
    }
    return {};
  }

  // At attempt 1 only "skip" and "resume" read the probe: every other
  // action starts from 0 whatever the remote size, so the probe is left out.
  bool needs_probe(uint64_t n) const {
    return n >= 2 || req_.conflict_action == "skip" || req_.conflict_action == "resume";
  }

  Status attempt_loop(const std::string& item, const RemoteSplit& split, uint64_t local, const std::string& label) {
    bool stored_before = false;
    for (uint64_t n = 1;; ++n) {
      if (auto stop = stopped()) return *stop;
      if (n == 1 || reconnect(n, label)) {
        auto probe = needs_probe(n) ? probe_remote_size(connection(), split) : std::nullopt;
        Start start = start_offset(probe, n, local, label, stored_before);
        if (start.skip) return {};
        uint64_t offset = start.offset;
        Status stored = attempt(item, split, local, label, offset, stored_before);
        if (stored) return {};
        const std::string& e = stored.error();
        if (e.find(kSessionSupersededText) != std::string::npos) return fail(std::string(kSessionSupersededText));
        if (e.find("Server rejected path") != std::string::npos || e.find("Login failed") != std::string::npos) {
          return stored;
        }
        std::string message = "Attempt " + std::to_string(n) + " failed: " + e;
        console("❌ " + message);
        log(message, "error");
        double done = local == 0 ? 0.0 : double(offset) / double(local) * 100.0;
        progress(done, "⚠️ Retrying in 5s (Attempt " + std::to_string(n + 1) + ")", label);
        job_.options.wait(kRetryWait);
      }
      if (cancelled()) return fail(std::string(kUploadCancelledText));
    }
  }

  bool reconnect(uint64_t n, const std::string& label) {
    info("⚠️ Connection lost. Re-establishing connection (Attempt " + std::to_string(n) + ")...");
    progress(0.0, "Reconnecting...", label);
    auto fresh =
        connect_ftp_session(req_.host, req_.port, req_.username, req_.password, req_.tls_mode, job_.options.ftp);
    if (!fresh) {
      std::string message = "Reconnect failed: " + fresh.error() + ". Waiting...";
      console("❌ " + message);
      log(message, "error");
      job_.options.wait(kRetryWait);
      return false;
    }
    held_.replace(std::move(*fresh));
    console("✅ Reconnected successfully.");
    log("Reconnected successfully.", "success");
    return true;
  }

  // One attempt at storing the file from `offset`; `offset` ends as the
  // offset the store really started from.
  Status attempt(const std::string& item, const RemoteSplit& split, uint64_t local, const std::string& label,
                 uint64_t& offset, bool& stored_before) {
    if (!file_buffer_) {
      file_buffer_ = std::make_unique_for_overwrite<char[]>(kFileBuffer);
      send_buffer_ = std::make_unique_for_overwrite<char[]>(kSendBuffer);
    }
    LocalFile file({file_buffer_.get(), kFileBuffer});
    if (Status opened = file.open(item); !opened) return fail("File open error: " + opened.error());
    if (offset > 0) {
      if (Status sought = file.seek(offset); !sought) return fail("Seek failed: " + sought.error());
    }
    auto reader = make_reader(file, local, label, offset);
    FtpConnection& c = connection();
    const std::string prefix = c.is_secure() ? "FTPS Error: " : "FTP Error: ";
    // A CWD into the absolute folder already entered (by the probe, or for
    // the file before) would change nothing; a relative one would lead one
    // level deeper when sent again.
    if (!c.is_in_folder(split.parent)) {
      // Only a refusal ends the batch; a lost connection is retried.
      Status entered = c.change_directory(split.parent);
      if (!entered && is_refusal(entered.error())) {
        return fail("Server rejected path: " + describe_ftp_failure(entered.error()));
      }
      if (!entered) return fail(prefix + describe_ftp_failure(entered.error()));
    }

    bool rest_refused = false;
    auto data = c.start_store(split.name, offset, &rest_refused);
    if (!data && rest_refused) {
      // A server that cannot resume gets the whole file: storing only the
      // part after the offset would leave the head missing.
      info("Resume refused by the server: storing " + label + " from the start");
      if (Status sought = file.seek(0); !sought) return fail("Seek failed: " + sought.error());
      offset = 0;
      reader = make_reader(file, local, label, 0);
      data = c.start_store(split.name, 0);
    }
    if (!data) return fail(prefix + describe_ftp_failure(data.error()));
    stored_before = true;

    // The reader yields 8 KiB at a time; unthrottled they leave in larger
    // writes, so a TLS connection sends full records. A throttled copy sends
    // each piece when it is read, keeping the pace on the wire.
    // Each read lands where it leaves from: no copy in between.
    char* outgoing = send_buffer_.get();
    size_t gathered = 0;
    for (bool ended = false; !ended;) {
      auto got = reader->read(outgoing + gathered, kCopyChunk);
      Status moved = got ? Status{} : Status{Error{got.error()}};
      if (moved) {
        gathered += *got;
        ended = *got == 0;
        if (ended || reader->limited() || gathered + kCopyChunk > kSendBuffer) {
          moved = (*data)->write(outgoing, gathered);
          gathered = 0;
        }
      }
      if (!moved) {
        (void)c.abort_transfer(std::move(*data));
        return fail(prefix + describe_ftp_failure(moved.error()));
      }
    }
    Status finished = c.finish_transfer(std::move(*data), next_starts_with_passive(split)
                                                              ? std::vector<std::string>{c.passive_command()}
                                                              : std::vector<std::string>{});
    if (!finished) return fail(prefix + describe_ftp_failure(finished.error()));
    return {};
  }

  std::unique_ptr<ProgressReader> make_reader(LocalFile& file, uint64_t local, const std::string& label,
                                              uint64_t offset) {
    return std::make_unique<ProgressReader>([&file](char* buf, size_t n) { return file.read(buf, n); }, job_.app, label,
                                            local, offset, job_.cells, job_.options.pacer, job_.options.ftp.now);
  }

  // Whether the next item's first command will be PASV: a file of the same
  // absolute folder, stored at once (no size probe at attempt 1).
  bool next_starts_with_passive(const RemoteSplit& split) {
    if (!next_ || needs_probe(1) || !connection().is_in_folder(split.parent)) return false;
    if (split_remote_path(next_->remote).parent != split.parent) return false;
    struct stat st;
    return ::stat(next_->local.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  struct NextItem {
    std::string local;
    std::string remote;
  };

  const UploadJob& job_;
  const UploadRequest& req_;
  FtpSession::Held& held_;
  std::optional<NextItem> next_;  // the item after the one being stored
  std::unique_ptr<char[]> file_buffer_;  // the local file's reads, kFileBuffer bytes
  std::unique_ptr<char[]> send_buffer_;  // what leaves in one write, kSendBuffer bytes
};

}  // namespace

std::vector<std::string> upload_items(const std::string& local_path) {
  struct Pending {
    std::string path;
    std::vector<FolderId> chain;  // the folder and the folders it lies in
  };
  std::vector<std::string> items;
  std::vector<Pending> stack{{local_path, {}}};
  struct stat st;
  if (::stat(local_path.c_str(), &st) == 0) stack.back().chain.push_back({st.st_dev, st.st_ino});
  while (!stack.empty()) {
    Pending folder = std::move(stack.back());
    stack.pop_back();
    DIR* dir = ::opendir(folder.path.c_str());
    if (!dir) continue;  // a folder that cannot be listed is passed over
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = join_local(folder.path, name);
      if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        FolderId id{st.st_dev, st.st_ino};
        // A link back into its own tree would make the walk endless.
        if (std::find(folder.chain.begin(), folder.chain.end(), id) != folder.chain.end()) continue;
        items.push_back(path);
        Pending inner{path, folder.chain};
        inner.chain.push_back(id);
        stack.push_back(std::move(inner));
      } else {
        items.push_back(path);
      }
    }
    ::closedir(dir);
  }
  std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return utf8_lossy(a).size() < utf8_lossy(b).size();
  });
  return items;
}

std::optional<uint64_t> remote_file_size(FtpConnection& connection, const std::string& remote_path) {
  return probe_remote_size(connection, split_remote_path(remote_path));
}

Status upload_worker(const UploadJob& job) {
  auto held = hold_connection(*job.session);
  return Batch(job, held).run();
}

Status upload_file_ftp(const shell::AppHandle& app, const FtpState& state, const UploadState& upload,
                       const UploadRequest& request, const TransferOptions& options) {
  std::printf("📤 [Core] Uploading: %s -> %s (Action: %s, Limit: %s Mbps)\n", console_escape(request.local_path).c_str(),
              console_escape(request.remote_target).c_str(), console_escape(request.conflict_action).c_str(),
              display_number(request.speed_limit_mbps).c_str());
  std::fflush(stdout);
  uint64_t limit = mbps_to_bytes_per_second(request.speed_limit_mbps);
  upload.upload_limit->store(limit, std::memory_order_relaxed);
  upload.cancel_flag->store(false, std::memory_order_relaxed);
  uint64_t captured = upload.session_counter->load(std::memory_order_acquire);

  auto session = borrow_session(state);
  if (!session) return Error{session.error()};
  UploadJob job{request, *session, app,
                TransferCells{upload.cancel_flag, upload.session_counter, upload.upload_limit, state.last_activity,
                              captured, limit},
                options};
  auto result = shell::run_blocking([job = std::move(job)] { return upload_worker(job); });
  if (!result) return fail("Thread join error: " + result.error());
  state.last_activity->store(options.ftp.now(), std::memory_order_relaxed);
  if (!*result) return *result;
  console("✅ [Core] Batch complete");
  return {};
}

}  // namespace quell::upload
