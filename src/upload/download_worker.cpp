/*
 * Copies a remote file or folder tree over one FTP connection into a local folder. ftp_download
 * sets the shared limit, cancel and session cells, then runs download_worker on the blocking pool
 * while that job holds the connection. Download::folder walks a tree depth first and hands each
 * file to Download::receive, which pulls chunks through a ProgressReader into a PartFile. The data
 * must have ended and the server's final reply must be good before PartFile::commit renames the
 * result onto the target. A file's failure travels up as text and ends the whole download.
 */
#include "upload/download_worker.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <memory>
#include <vector>

#include "common/nul_check.h"
#include "common/os_error.h"
#include "shell/runtime.h"
#include "upload/remote_paths.h"
#include "upload/transfer_control.h"

namespace quell::upload {

namespace {

namespace fs = std::filesystem;

// One read asks for at most this much; 128 such chunks fill the write buffer, so large files need
// far fewer write calls.
constexpr size_t kCopyChunk = 8192;
constexpr size_t kWriteBuffer = 1u << 20;

std::string random_suffix() {
  unsigned char bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<uint64_t> fallback{0};
    uint64_t n = (uint64_t(getpid()) << 32) ^ fallback.fetch_add(1);
    std::memcpy(bytes, &n, sizeof bytes);
  }
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// A file being received: written under a temporary name in the target's
// folder and renamed onto the target when complete. Dropped without
// commit, the temporary file is removed and the target stays as it was.
// Renaming replaces a link at the target instead of following it.
class PartFile {
 public:
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  // After a successful commit both members are already reset and nothing happens here; on an early
  // return this is what removes the partial file.
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }

  // Creates the temporary file (0666 before the creation mask).
  static Outcome<std::unique_ptr<PartFile>> create(const std::string& folder, const std::string& target) {
    // c_str() would end at the NUL and name a different file, so such a target is refused before
    // anything is created.
    if (has_nul(target)) return fail(std::string(kNulInPathText));
    for (int tries = 0;; ++tries) {
      std::string temp = join_local(folder, ".quellstone-" + random_suffix() + ".part");
      // O_EXCL makes the open fail if the name exists, so no other file is overwritten. The
      // temporary file sits in the target's folder because rename cannot cross file systems.
      int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) return std::unique_ptr<PartFile>(new PartFile(fd, std::move(temp), target));
      // Only a name collision is worth a new suffix; with tries counted from 0, the ninth
      // collision in a row gives up.
      if (errno != EEXIST || tries >= 8) return fail(os_error_text(errno));
    }
  }

  // Room for the next `n` bytes of the copy (at most kWriteBuffer), read
  // straight into the larger write that gathers them; `added` counts them.
  Outcome<char*> room(size_t n) {
    // The buffer is flushed only when the next chunk would not fit. Call added() before the next
    // room(), or the bytes just read are overwritten.
    if (gathered_ + n > kWriteBuffer) {
      if (Status flushed = flush(); !flushed) return Error{flushed.error()};
    }
    return buffer_.get() + gathered_;
  }
  void added(size_t n) { gathered_ += n; }

  // Writes what is gathered, closes and renames onto the target.
  Status commit() {
    if (Status flushed = flush(); !flushed) return flushed;
    // The descriptor is given up first, because a failed close must not be repeated by the
    // destructor. Some file systems report a failed write only at close.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(os_error_text(errno));
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(os_error_text(errno));
    temp_.clear();
    return {};
  }

 private:
  PartFile(int fd, std::string temp, std::string target)
      : fd_(fd),
        buffer_(std::make_unique_for_overwrite<char[]>(kWriteBuffer)),
        temp_(std::move(temp)),
        target_(std::move(target)) {}

  Status flush() {
    Status wrote = write_all(buffer_.get(), gathered_);
    gathered_ = 0;
    return wrote;
  }

  Status write_all(const char* buf, size_t n) {
    while (n > 0) {
      ssize_t wrote = ::write(fd_, buf, n);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        return fail(os_error_text(errno));
      }
      buf += wrote;
      n -= static_cast<size_t>(wrote);
    }
    return {};
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t gathered_ = 0;
  std::string temp_;
  std::string target_;
};

// How a failure of one file reads: its local-file text and its transfer
// text differ between a single-file and a folder download.
struct FileTexts {
  std::string create_failed;
  std::string download_failed;
};

class Download {
 public:
  Download(FtpConnection& connection, const shell::AppHandle& app, const TransferCells& cells,
           const TransferOptions& options)
      : c_(connection), app_(app), cells_(cells), options_(options) {}

  // SIZE, the temporary file, RETR and the copy, the end-of-transfer reply,
  // then the rename into place. `remote` is sent as given.
  // `next_remote`, when not empty, is the file received next: its SIZE and
  // PASV are sent ahead of this transfer's final reply.
  Status receive(const std::string& remote, const std::string& folder, const std::string& target,
                 const std::string& label, const FileTexts& texts, const std::string& next_remote = {}) {
    // A server that refuses SIZE does not stop the download; the total is then 0, which here means
    // unknown.
    auto size = c_.size(remote);
    uint64_t total = size ? *size : 0;
    auto part = PartFile::create(folder, target);
    if (!part) return fail(texts.create_failed + part.error());
    auto data = c_.start_retrieve(remote);
    if (!data) return fail(texts.download_failed + describe_ftp_failure(data.error()));
    // The reader borrows `data` by reference, so `data` is moved away only once reading is over.
    ProgressReader reader([&data](char* buf, size_t n) { return (*data)->read(buf, n); }, app_, label, total, 0, cells_,
                          options_.pacer, options_.ftp.now);
    for (;;) {
      auto room = (*part)->room(kCopyChunk);
      if (!room) {
        (void)c_.abort_transfer(std::move(*data));
        return fail(texts.download_failed + room.error());
      }
      auto got = reader.read(*room, kCopyChunk);
      if (!got) {
        (void)c_.abort_transfer(std::move(*data));
        return fail(texts.download_failed + describe_ftp_failure(got.error()));
      }
      if (*got == 0) break;
      (*part)->added(*got);
    }
    std::vector<std::string> ahead;
    if (!next_remote.empty()) ahead = {"SIZE " + next_remote, c_.passive_command()};
    // The end of the data is no proof of a whole file, since a broken-off transfer can end the
    // same way. The final reply decides, and on a bad one commit is not reached.
    Status finished = c_.finish_transfer(std::move(*data), ahead);
    if (!finished) return fail(texts.download_failed + describe_ftp_failure(finished.error()));
    if (Status placed = (*part)->commit(); !placed) return fail(texts.create_failed + placed.error());
    return {};
  }

  Status folder(const std::string& remote, const std::string& local) {
    if (has_nul(local)) return fail("Create dir failed: " + std::string(kNulInPathText));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(local, ec))) {
      fs::create_directories(local, ec);
      if (ec) return fail("Create dir failed: " + os_error_text(ec));
    }
    // A folder the server will not enter is passed over, left empty.
    if (!c_.change_directory(remote)) return {};
    std::vector<ListedName> entries = read_walked_entries(c_);
    // Such names would lead out of `local` or, like ".", back into the same folder without end.
    std::erase_if(entries, [](const ListedName& entry) {
      return entry.name.find('/') != std::string::npos || entry.name == "." || entry.name == "..";
    });
    for (size_t i = 0; i < entries.size(); ++i) {
      // Checked before each entry, so that a cancel also takes effect between files and among
      // folders that hold no data.
      if (auto stop = stop_text(cells_, kTransferCancelledText)) return fail(std::move(*stop));
      const ListedName& entry = entries[i];
      // The path is built from `remote` because visiting a subfolder changes the server's working
      // directory.
      std::string child = child_path(remote, entry.name);
      std::string inner = join_local(local, entry.name);
      // Only a file directly after this one can be sent for ahead: with a.jpg, Sub, b.jpg, nothing
      // goes ahead after a.jpg, since Sub needs its own CWD and listing first.
      bool file_next = i + 1 < entries.size() && !entries[i + 1].is_dir;
      Status done = entry.is_dir ? folder(child, inner)
                                 : receive(child, local, inner, entry.name, {"File create failed: ", "Download failed: "},
                                           file_next ? child_path(remote, entries[i + 1].name) : std::string());
      if (!done) return done;
    }
    return {};
  }

 private:
  FtpConnection& c_;
  const shell::AppHandle& app_;
  const TransferCells& cells_;
  const TransferOptions& options_;
};

}  // namespace

Outcome<std::string> download_worker(FtpConnection& connection, const shell::AppHandle& app,
                                     const DownloadRequest& request, const TransferCells& cells,
                                     const TransferOptions& options) {
  auto name = final_name_component(request.remote_path);
  if (!name) return fail("Invalid path");
  std::string target = join_local(request.local_target_dir, *name);
  Download download(connection, app, cells, options);
  if (request.is_dir) {
    if (Status done = download.folder(request.remote_path, target); !done) return Error{done.error()};
    return std::string("Download successful");
  }
  // A single file is fetched by its bare name from its parent: "/Listings/a.jpg" becomes CWD
  // /Listings and RETR a.jpg.
  RemoteSplit split = split_remote_path(request.remote_path);
  Status entered = connection.change_directory(split.parent);
  if (!entered) return fail("Server rejected path: " + describe_ftp_failure(entered.error()));
  std::string failed = connection.is_secure() ? "FTPS Download failed: " : "FTP Download failed: ";
  Status done =
      download.receive(split.name, request.local_target_dir, target, *name, {"Failed to create local file: ", failed});
  if (!done) return Error{done.error()};
  return std::string("Download successful");
}

Outcome<std::string> ftp_download(const shell::AppHandle& app, const FtpState& state, const UploadState& upload,
                                  const DownloadRequest& request, const TransferOptions& options) {
  uint64_t limit = mbps_to_bytes_per_second(request.speed_limit_mbps);
  upload.download_limit->store(limit, std::memory_order_relaxed);
  upload.cancel_flag->store(false, std::memory_order_relaxed);
  upload.session_counter->fetch_add(1, std::memory_order_relaxed);
  uint64_t captured = upload.session_counter->load(std::memory_order_acquire);
  TransferCells cells{
      upload.cancel_flag, upload.session_counter, upload.download_limit, state.last_activity, captured, limit};

  auto session = borrow_session(state);
  if (!session) return Error{session.error()};
  // The job keeps its own copies of what it captures, and it holds the connection until the whole
  // download has ended.
  auto job = shell::run_blocking([session = *session, app, request, cells, options]() -> Outcome<std::string> {
    auto held = hold_connection(*session);
    return download_worker(held.connection(), app, request, cells, options);
  });
  // The outer outcome says whether the job ran to its end, the inner one whether the download
  // worked.
  if (!job) return fail("Thread join error: " + job.error());
  if (!*job) return *job;
  state.last_activity->store(options.ftp.now(), std::memory_order_relaxed);
  return *job;
}

}  // namespace quell::upload
