#pragma once
// The folder names of a path, split at "/", without empty names and "."
// ("/a//./b/" → "a", "b"). ".." is kept for the caller to resolve.
#include <string_view>
#include <vector>

namespace quell {

inline std::vector<std::string_view> path_names(std::string_view path) {
  std::vector<std::string_view> names;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view name = path.substr(i, j - i);
    if (!name.empty() && name != ".") names.push_back(name);
    i = j + 1;
  }
  return names;
}

}  // namespace quell
