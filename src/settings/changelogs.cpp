/*
 * Reads each regular file in the changelogs folder into an entry of stem and text, then sorts the
 * entries. An unresolved resource folder is an error, while a folder that cannot be opened gives a
 * printed warning and an empty list. Single files that cannot be used are skipped without failing
 * the rest.
 */
#include "settings/changelogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/utf8.h"

namespace quell::settings {

Json to_json(const ChangelogEntry& entry) {
  Json j = Json::object();
  j["version"] = entry.version;
  j["content"] = entry.content;
  return j;
}

std::string file_stem(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

namespace {

// Sets `out` only on success. An empty file succeeds with an empty text, since only the input
// stream's state is checked.
bool read_whole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  out = text.str();
  return true;
}

}  // namespace

Outcome<std::vector<ChangelogEntry>> get_changelogs(const shell::PathService& paths) {
  auto resources = paths.resource_dir();
  if (!resources) return Error{"Failed to find resource dir: " + resources.error()};
  std::string folder = *resources + "/changelogs";

  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    std::printf("Warning: Could not read the changelogs directory.\n");
    std::fflush(stdout);
    return std::vector<ChangelogEntry>{};
  }
  std::vector<ChangelogEntry> entries;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;  // follows links
    std::string stem = file_stem(name);
    // Names and contents on disk can be any bytes; those that are not UTF-8 are left out before
    // they can reach the JSON made by to_json.
    if (!is_valid_utf8(stem)) continue;
    std::string content;
    if (!read_whole(path, content) || !is_valid_utf8(content)) continue;
    entries.push_back({std::move(stem), std::move(content)});
  }
  closedir(dir);
  // Byte order, descending; a longer text sorts before its prefix.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ChangelogEntry& a, const ChangelogEntry& b) { return b.version < a.version; });
  return entries;
}

}  // namespace quell::settings
