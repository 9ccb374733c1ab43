/*
 * Lists one folder for display and searches a folder tree for a visible file. Both go through
 * list_folder, whose callback returns true to go on and false to stop, and both turn problems into
 * an empty or false answer instead of an error.
 */
#include "sorter/local_listing.h"

#include <algorithm>
#include <set>
#include <vector>

#include "common/nul_check.h"
#include "common/utf8.h"
#include "sorter/file_ops.h"
#include "sorter/path_parts.h"

namespace quell::sorter {

Json list_directory(const std::string& path) {
  struct Entry {
    std::string name, path;
    bool is_dir;
    std::optional<uint64_t> modified_at;
  };
  std::vector<Entry> entries;
  if (!has_nul(path)) {
    list_folder(path, [&](const std::string& raw) {
      if (raw[0] == '.') return true;
      std::string full = join_path(path, raw);
      // The time is the entry's own, while is_dir follows links, so a link to a folder is listed
      // as a folder with the link's time.
      auto own = own_stat_of(full);
      entries.push_back({utf8_lossy(raw), utf8_lossy(full), is_dir(full),
                         own ? modified_seconds(*own) : std::nullopt});
      return true;
    });
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    return a.name < b.name;  // std::string compares bytes as unsigned char
  });
  Json out = Json::array();
  for (const auto& e : entries) {
    Json entry = Json::object();
    entry["name"] = e.name;
    entry["path"] = e.path;
    entry["is_dir"] = e.is_dir;
    entry["modified_at"] = e.modified_at ? Json(*e.modified_at) : Json(nullptr);
    out.push_back(entry);
  }
  return out;
}

bool check_directory_has_files(const std::string& path) {
  if (has_nul(path) || !is_dir(path)) return false;
  std::vector<std::string> pending{path};
  // Folders reached twice (through links) are searched once, so a link back
  // into the tree cannot loop.
  std::set<std::pair<dev_t, ino_t>> visited;
  if (auto st = stat_of(path)) visited.insert({st->st_dev, st->st_ino});
  while (!pending.empty()) {
    // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack.
    std::string folder = std::move(pending.back());
    pending.pop_back();
    bool found = false;
    list_folder(folder, [&](const std::string& name) {
      std::string full = join_path(folder, name);
      auto st = stat_of(full);
      if (!st) return true;
      // The dot test applies to files only; hidden folders fall through to the next check and are
      // searched.
      if (S_ISREG(st->st_mode) && name[0] != '.') {
        found = true;
        return false;
      }
      // insert reports false for a folder already seen, which is then not queued again.
      if (S_ISDIR(st->st_mode) && visited.insert({st->st_dev, st->st_ino}).second) pending.push_back(full);
      return true;
    });
    if (found) return true;
  }
  return false;
}

}  // namespace quell::sorter
