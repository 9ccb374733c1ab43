/*
 * Splits and joins remote and local paths as plain text, turns listing lines into entries for a
 * folder walk, and words FTP failures. Nothing here resolves "..", and apart from
 * read_walked_entries, which reads a listing from the connection, the functions work only on their
 * arguments.
 */
#include "upload/remote_paths.h"

#include <cctype>

namespace quell::upload {

// "NewFolder" gives "/" and "NewFolder", "/a/x.jpg" gives "/a" and "x.jpg", and "/a/" gives "/a"
// and an empty name.
RemoteSplit split_remote_path(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"/", std::string(path)};
  std::string parent = slash == 0 ? std::string(1, '/') : std::string(path.substr(0, slash));
  return {std::move(parent), std::string(path.substr(slash + 1))};
}

std::string child_path(std::string_view dir, std::string_view name) {
  std::string child(dir);
  if (child.empty() || child.back() != '/') child += '/';
  child += name;
  return child;
}

// Empty and "." parts are skipped: "a/b/./" gives "b". A ".." counts only when it comes last, so
// "a/.." gives nothing but "../a" gives "a".
std::optional<std::string> final_name_component(std::string_view path) {
  std::string_view last;
  size_t i = 0;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    if (!part.empty() && part != ".") last = part;
    i = end + 1;
  }
  if (last.empty() || last == "..") return std::nullopt;
  return std::string(last);
}

std::string join_local(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// A path made only of slashes becomes empty.
std::string_view trim_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::optional<ListedName> walked_entry(std::string_view line) {
  auto entry = parse_list_line(line);
  if (!entry || line.empty() || line[0] != 'l') return entry;
  // The name a link's line shows carries its target after the arrow.
  auto arrow = entry->name.find(" -> ");
  // "latest -> ../outside.jpg" becomes "latest", so a deletion names the link and not its target.
  if (arrow != std::string::npos) entry->name.resize(arrow);
  if (entry->name.empty() || entry->name == "." || entry->name == "..") return std::nullopt;
  return entry;
}

// No path is passed on, so the caller has to enter the folder first.
std::vector<ListedName> read_walked_entries(FtpConnection& connection) {
  std::vector<ListedName> entries;
  for (const auto& line : read_list_lines(connection)) {
    if (auto entry = walked_entry(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

namespace {

// Three digits, then the end, a space or a dash: "550 Denied" passes, "5501" does not.
bool is_server_reply(const std::string& lower) {
  auto digit = [&](size_t i) { return i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])); };
  return digit(0) && digit(1) && digit(2) && (lower.size() == 3 || lower[3] == ' ' || lower[3] == '-');
}

bool is_refused_name(const std::string& lower) { return lower.rfind("Invalid file name: ", 0) == 0; }

}  // namespace

std::string describe_ftp_failure(const std::string& lower) {
  if (is_server_reply(lower)) return "Invalid response: " + lower;
  if (is_refused_name(lower)) return lower;
  return "Connection error: " + lower;
}

bool is_refusal(const std::string& lower) { return is_server_reply(lower) || is_refused_name(lower); }

}  // namespace quell::upload
