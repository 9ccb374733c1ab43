/*
 * Turns a requested output path into a shoot folder on disk, with optional sub-folders named after
 * the shoot. The markers in the path are read and then cut out, a relative path is moved under
 * Documents when there is such a folder, and the result is created. Only then are the sub-folder
 * names worked out, from the last folder name of the final path.
 */
#include "sorter/folder_generation.h"

#include <cstdio>
#include <vector>

#include "common/console_text.h"
#include "common/nul_check.h"
#include "common/os_error.h"
#include "common/utf8.h"
#include "sorter/file_ops.h"

namespace quell::sorter {
namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    // Empty parts are kept, so later parts hold their positions: "1_9am__Smith" gives four parts,
    // the third one empty.
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// An empty string passes, so a folder name that starts with "_" still counts as a shoot name.
bool ascii_digits_only(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool equals_ignore_ascii_case(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  // Both strings must end together; otherwise a mere prefix would match.
  return i == a.size() && !b[i];
}

void remove_all(std::string& text, const std::string& marker) {
  // Each search starts again at the front, so a marker formed by a removal goes too:
  // "__AER__AERIALIAL" ends up empty.
  for (size_t at; (at = text.find(marker)) != std::string::npos;) text.erase(at, marker.size());
}

// The folder names of a path: root, "." and ".." dropped.
std::vector<std::string> folder_names(const std::string& path) {
  std::vector<std::string> names;
  for (auto& part : split(path, '/'))
    if (!part.empty() && part != "." && part != "..") names.push_back(part);
  return names;
}

}  // namespace

std::string shoot_subfolder_name(const std::string& shoot_folder, const std::string& base) {
  auto parts = split(shoot_folder, '_');
  if (parts.size() < 3 || !ascii_digits_only(parts[0])) return base;
  // `end` is one past the last street part. 1_9am_123_MainSt_JohnSmith has five parts, so `end` is
  // 4 and parts 2 and 3 give 123_MainSt.
  size_t end = parts.size() - 1;
  if (parts.back().size() == 6 && equals_ignore_ascii_case(parts.back(), "SDRush")) end = parts.size() - 2;
  if (end <= 2) return base;
  std::string street;
  for (size_t i = 2; i < end; ++i) street += (i > 2 ? "_" : "") + parts[i];
  if (street.empty()) return base;
  return street + "_" + base;
}

Outcome<std::string> generate_folders(const shell::PathService& paths, const std::string& output_dir,
                                      bool include_extras, bool auto_create_aerials, bool auto_create_videos) {
  std::printf("📂 [Core] generate_folders original target: %s\n", console_escape(output_dir).c_str());
  std::fflush(stdout);
  if (has_nul(output_dir)) return Error{"Failed to create folder: " + std::string(kNulInPathText)};

  // Both flags must be taken before the markers are removed below.
  bool is_aerial = output_dir.find("__AERIAL") != std::string::npos;
  bool is_video = output_dir.find("__VIDEO") != std::string::npos;
  std::string path = output_dir;
  remove_all(path, "__AERIAL");
  remove_all(path, "__VIDEO");

  auto names = folder_names(path);
  // Past this check the path has at least one folder name, which path.front() and the later back()
  // rely on.
  if (names.empty()) return Error{"Failed to create folder: path has no folder name"};

  // The sorter commits into base/date/shoot of a chosen folder, so a chosen
  // (absolute) folder is used where it is; only the sandbox base moves.
  if (path.front() != '/') {
    auto documents = paths.document_dir();
    if (documents) {
      path = *documents;
      // The size test keeps the unsigned subtraction from wrapping when there is only one name.
      for (size_t i = names.size() >= 2 ? names.size() - 2 : 0; i < names.size(); ++i) path += "/" + names[i];
      std::printf("📱 [Core] Mobile sandbox override! Redirecting to: %s\n", console_escape(path).c_str());
      std::fflush(stdout);
    }
  }

  if (int err = create_dir_all(path)) return Error{"Failed to create folder: " + os_error_text(err)};

  std::string name = folder_names(path).back();
  // A name that is not UTF-8 is cleared, so the sub-folders get their plain base names.
  if (!is_valid_utf8(name)) name.clear();
  auto sub = [&](const char* base) {
    std::string folder = name.empty() ? base : shoot_subfolder_name(name, base);
    create_dir_all(path + "/" + folder);
  };
  if (include_extras) sub("Extras");
  if (auto_create_aerials && is_aerial) sub("Aerials");
  if (auto_create_videos && is_video) sub("Videos");
  return utf8_lossy(path);
}

}  // namespace quell::sorter
