#pragma once
// Opening the file a "/stream" request names, with the checks that keep the
// server to plain files outside the protected folder.
#include <sys/stat.h>

#include <string>

namespace quell::video_server {

// An owned file descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

enum class OpenFailure {
  kNone,
  kNotFound,  // missing, unreadable or refused: answered 404
  kFailed,    // any other failure: answered 500
};

struct ServedFile {
  UniqueFd fd;
  struct stat info {};
  OpenFailure failure = OpenFailure::kNone;
};

// Opens `path` for serving. Refused (kNotFound) unless it is absolute, free
// of NUL bytes and names a regular file; a FIFO or device never blocks the
// caller. When `protected_dir` names a folder, a file whose real location
// lies inside it is refused too, whichever links or ".." led there.
ServedFile open_served_file(const std::string& path, const std::string& protected_dir);

}  // namespace quell::video_server
