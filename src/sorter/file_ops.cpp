#include "sorter/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "common/os_error.h"

namespace quell::sorter {
namespace {

// Closes a descriptor on every path out; close_checked reports the close.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int close_checked() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

Error os_failure(int err) { return Error{os_error_text(err)}; }

// Errors with which the kernel declines to copy between these two files.
bool kernel_copy_refused(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF || err == EPERM;
}

}  // namespace

int create_dir_all(const std::string& path) {
  // mkdir first, so a file in the way gives the system's own answer for
  // this path (ENOTDIR for a file among the parents).
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  int err = errno;
  if (err != ENOENT) return is_dir(path) ? 0 : err;
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return err;
  if (int parent = create_dir_all(path.substr(0, slash))) return parent;
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  err = errno;
  return is_dir(path) ? 0 : err;
}

int list_folder(const std::string& path, const std::function<bool(const std::string& name)>& visit) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return errno;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(name)) break;
  }
  return 0;
}

std::optional<struct stat> stat_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> own_stat_of(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool is_dir(const std::string& path) {
  auto st = stat_of(path);
  return st && S_ISDIR(st->st_mode);
}

bool is_regular_file(const std::string& path) {
  auto st = stat_of(path);
  return st && S_ISREG(st->st_mode);
}

std::optional<uint64_t> modified_ms(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000 + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 1000000;
}

std::optional<uint64_t> modified_seconds(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_mtim.tv_sec);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int move_no_replace(const std::string& source, const std::string& target) {
  return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

char* CopyBuffer::data() {
  if (!bytes_) bytes_ = std::make_unique_for_overwrite<char[]>(kCopyChunkBytes);
  return bytes_.get();
}

Outcome<CopyResult> copy_file_contents(const std::string& source, const std::string& target,
                                       const CopyOptions& options) {
  // Decide by the file's kind before opening it: opening a FIFO or a device
  // can block or act on the device.
  auto kind = stat_of(source);
  if (!kind) return os_failure(errno);
  if (S_ISDIR(kind->st_mode)) return os_failure(EISDIR);
  if (!S_ISREG(kind->st_mode)) return CopyResult::kSkipped;

  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.get() < 0) return os_failure(errno);
  struct stat from;
  if (::fstat(in.get(), &from) != 0) return os_failure(errno);
  if (!S_ISREG(from.st_mode)) return CopyResult::kSkipped;

  // No O_TRUNC: the target is emptied only once it is known not to be the
  // source itself. O_NONBLOCK keeps a FIFO target from hanging the open.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (options.exclusive ? O_EXCL : 0);
  Fd out(::open(target.c_str(), flags, 0666));
  if (out.get() < 0) return os_failure(errno);
  ::fcntl(out.get(), F_SETFL, ::fcntl(out.get(), F_GETFL) & ~O_NONBLOCK);
  auto discard_partial = [&] {
    if (options.exclusive) ::unlink(target.c_str());
  };
  struct stat to;
  if (::fstat(out.get(), &to) != 0) return os_failure(errno);
  if (same_file(from, to)) return Error{"Source and target are the same file: " + target};
  if (S_ISREG(to.st_mode) && to.st_size != 0 && ::ftruncate(out.get(), 0) != 0) return os_failure(errno);

  // Each chunk is copied inside the kernel when it can; otherwise by plain
  // reads, the first of them into a small buffer here, so that an empty
  // file (or one that says it is) costs no large allocation.
  bool in_kernel = S_ISREG(to.st_mode);
  uint64_t copied = 0;
  CopyBuffer own;
  CopyBuffer& buffer = options.buffer ? *options.buffer : own;
  char first[64 * 1024];
  while (true) {
    if (options.cancelled && options.cancelled()) return Error{kCancelledText};
    ssize_t n;
    if (in_kernel) {
      n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, kCopyChunkBytes, 0);
      // Refused, or nothing from a file whose size the kernel does not know
      // (/proc, /sys): the plain reads decide.
      if (copied == 0 && ((n < 0 && kernel_copy_refused(errno)) || n == 0)) {
        in_kernel = false;
        continue;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        discard_partial();
        return os_failure(err);
      }
    } else {
      char* into = copied == 0 ? first : buffer.data();
      n = ::read(in.get(), into, copied == 0 ? sizeof first : buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        discard_partial();
        return os_failure(err);
      }
      if (n > 0) {
        if (int err = write_all(out.get(), into, static_cast<size_t>(n))) {
          discard_partial();
          return os_failure(err);
        }
      }
    }
    if (n == 0) break;
    copied += static_cast<uint64_t>(n);
    if (options.chunk_written) options.chunk_written(static_cast<uint64_t>(n));
  }

  // The scan groups by modification time when a photo has no capture time,
  // so the copy keeps the source's.
  if (S_ISREG(to.st_mode)) {
    struct timespec times[2] = {from.st_atim, from.st_mtim};
    ::futimens(out.get(), times);
    if (options.keep_mode) ::fchmod(out.get(), from.st_mode & 07777);
  }
  if (int err = out.close_checked()) {
    discard_partial();
    return os_failure(err);
  }
  return CopyResult::kCopied;
}

}  // namespace quell::sorter
