/*
 * Reads whole files and replaces or creates small ones through a temporary file in the same
 * folder. Writing goes in a fixed order: create the temporary file, write, flush to disk, close,
 * then rename, so the final name appears only after the contents are complete. Failures before the
 * rename remove the temporary file. The writing side reports errno values, while reading returns
 * ready error text.
 */
#include "calendar_availability/private_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/os_error.h"

namespace quell::calendar {

Outcome<std::string> read_file_text(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before closing, because close may change errno.
      int err = errno;
      ::close(fd);
      return fail(os_error_text(err));
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

namespace {

// A write may take only part of the text, so the loop goes on with what remains. An interrupted
// write is repeated; other errors are returned as errno values.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Puts `tmp` at `path` only when nothing is there; a file that appeared
// meanwhile wins.
int place_without_replacing(const std::string& tmp, const std::string& path) {
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without no-replace renames: a hard link never replaces.
    err = ::link(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
  }
  ::unlink(tmp.c_str());
  // Finding a file already there counts as success, and its contents are kept.
  return err == EEXIST ? 0 : err;
}

}  // namespace

int write_private_file(const std::string& path, std::string_view text, bool replace) {
  std::string tmp = path + ".tmp-XXXXXX";
  // mkstemp creates the file with mode 0600.
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int err = write_all(fd, text);
  // Flushing before the rename keeps a crash from leaving the final name on unwritten data.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // An earlier error takes precedence over one from close.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return err;
  }
  if (!replace) return place_without_replacing(tmp, path);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return err;
  }
  return 0;
}

// Follows symbolic links, so a dangling link counts as absent, as does a path that cannot be
// examined.
bool path_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace quell::calendar
