/*
 * Reads whole files into memory and replaces files in one step. replace_file settles what the path
 * really names, then either writes a device or pipe directly or fills a temporary file and renames
 * it over the target. Both functions save errno before any clean-up call can change it.
 */
#include "shell/plugins/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "common/os_error.h"

namespace quell::shell::plugins {
namespace {

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than offered: if it takes 4 of 10, the loop goes round with the
    // remaining 6.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

Status failed(int err) { return Error{os_error_text(err)}; }

}  // namespace

Outcome<std::string> read_whole_file(const std::string& path, int& err) {
  err = 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return Error{os_error_text(err)};
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      ::close(fd);
      return Error{os_error_text(err)};
    }
    // A read of 0 bytes is the end of the file; no size is asked for beforehand.
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Status replace_file(const std::string& path, std::string_view bytes) {
  std::string target = path;
  struct stat st {};
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
    // st described the link until here; the type and mode checks below need the file it leads to.
    exists = ::stat(target.c_str(), &st) == 0;
  }
  // Renaming over a device or pipe would put a regular file in its place, so these are opened and
  // written directly.
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    int err = write_all(fd, bytes);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err ? failed(err) : Status{};
  }

  size_t slash = target.rfind('/');
  // "/a/b" gives folder "/a", "/b" gives "/", and a bare "b" gives ".".
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // A fresh name beside the target; created with 0666 so the umask applies
  // as for any new file.
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tmp = folder + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return failed(errno);
  }
  if (fd < 0) return failed(EEXIST);
  int err = write_all(fd, bytes);
  if (err == 0 && exists && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
  // Syncing before the rename keeps the name from pointing at data that has not reached the disk.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return failed(err);
  }
  return {};
}

}  // namespace quell::shell::plugins
