/*
 * Makes a folder path from the top down: each call recurses into the parent before it creates its
 * own last name.
 */
#include "common/private_dir.h"

#include <sys/stat.h>

#include <cerrno>

namespace quell {

int make_private_dirs(const std::string& path) {
  if (path.empty()) return ENOENT;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (int err = make_private_dirs(path.substr(0, slash))) return err;
  }
  // For "a/b/" the recursion has already made "a/b", so mkdir reports EEXIST here and that counts
  // as success.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

}  // namespace quell
