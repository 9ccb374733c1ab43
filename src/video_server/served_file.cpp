#include "video_server/served_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/nul_check.h"

namespace quell::video_server {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// Failures that mean "no such readable file" to the page, as opposed to a
// fault of the server (out of descriptors, I/O error).
bool means_not_found(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ELOOP:
    case ENAMETOOLONG:
    case ENXIO:
    case ENODEV:
    case EISDIR:
      return true;
    default:
      return false;
  }
}

std::string parent_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// True when the file open on `fd` lies somewhere below the folder
// `guarded`. The file's location comes from the kernel's record of the open
// descriptor, and each of its folders is compared by device and inode, so
// neither links, "..", nor another mount of the same folder get past it.
bool lies_inside(int fd, const struct stat& guarded) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char real[PATH_MAX + 1];
  ssize_t n = ::readlink(link, real, PATH_MAX);
  // Without the file's location there is no telling: refuse.
  if (n <= 0 || real[0] != '/') return true;
  std::string folder = parent_of(std::string(real, static_cast<size_t>(n)));
  for (;;) {
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0 && info.st_dev == guarded.st_dev && info.st_ino == guarded.st_ino)
      return true;
    if (folder == "/") return false;
    folder = parent_of(folder);
  }
}

ServedFile refused(OpenFailure why) {
  ServedFile out;
  out.failure = why;
  return out;
}

}  // namespace

ServedFile open_served_file(const std::string& path, const std::string& protected_dir) {
  if (path.empty() || path.front() != '/' || has_nul(path)) return refused(OpenFailure::kNotFound);
  // O_NONBLOCK: opening a FIFO or a device must never wait for a peer.
  ServedFile out;
  out.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!out.fd.valid()) return refused(means_not_found(errno) ? OpenFailure::kNotFound : OpenFailure::kFailed);
  if (::fstat(out.fd.get(), &out.info) != 0) return refused(OpenFailure::kFailed);
  if (!S_ISREG(out.info.st_mode)) return refused(OpenFailure::kNotFound);
  if (!protected_dir.empty()) {
    // A protected folder that does not exist (yet) holds nothing to guard.
    struct stat guarded;
    if (::stat(protected_dir.c_str(), &guarded) == 0 && S_ISDIR(guarded.st_mode) && lies_inside(out.fd.get(), guarded))
      return refused(OpenFailure::kNotFound);
  }
  return out;
}

}  // namespace quell::video_server
