#pragma once
// A temporary folder removed with everything in it when the test ends.
#include <string>

namespace quell::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes `content` to path()/relative, creating parent folders.
  std::string write(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);

// Sets HOME and the XDG folders to fresh folders under `root` for the rest
// of the process (tests that touch the application's folders).
void isolate_home(const std::string& root);

}  // namespace quell::testing
