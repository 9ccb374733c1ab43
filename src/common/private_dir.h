#pragma once
#include <string>

namespace quell {

// Creates `path` and its missing parents; the folders it creates get mode
// 0700 (the configuration folder holds tokens). Returns 0 or an errno value.
int make_private_dirs(const std::string& path);

}  // namespace quell
