/*
 * Answers path questions from the text alone, without looking at the disk; only the named folders
 * and "resolve" need anything from outside, namely the app's PathService, TMPDIR or the working
 * folder. handle() reads the arguments, passes them to the free functions and returns straight
 * after answering, so the final rejection is reached by unknown commands only. parent_of and
 * base_name trim trailing slashes in the same way and so agree on the last name: "/d/sub/" splits
 * into "/d" and "sub".
 */
#include "shell/plugins/path_area.h"

#include <unistd.h>

#include <cstdlib>

#include "common/path_names.h"
#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {
namespace {

// Stops at one character, so "/" and "//" both stay the root. The result is a view into the
// caller's text.
std::string_view trim_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

Outcome<std::string> directory_of(const PathService& paths, std::string_view name) {
  if (name == "home") return paths.home_dir();
  if (name == "document") return paths.document_dir();
  if (name == "desktop") return paths.desktop_dir();
  if (name == "download") return paths.download_dir();
  if (name == "appData") return paths.app_data_dir();
  if (name == "appConfig") return paths.app_config_dir();
  if (name == "appCache") return paths.app_cache_dir();
  if (name == "resource") return paths.resource_dir();
  if (name == "temp") {
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored, which keeps the answer absolute.
    return std::string(tmp && *tmp == '/' ? tmp : "/tmp");
  }
  return Error{"unknown directory: " + std::string(name)};
}

std::string current_dir() {
  std::string buf(4096, '\0');
  // A working folder too long for the buffer, or one that was removed, makes getcwd fail, and the
  // root is used.
  if (!getcwd(buf.data(), buf.size())) return "/";
  // Going through c_str() ends the string at the first NUL and drops the unused rest of the
  // buffer.
  return buf.c_str();
}

}  // namespace

std::string join_paths(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // The first part that is not empty is taken as it is, which also guarantees that back() below
    // has a character to read.
    if (part[0] == '/' || out.empty()) {
      out = part;
    } else {
      if (out.back() != '/') out += '/';
      out += part;
    }
  }
  return out;
}

std::optional<std::string> parent_of(std::string_view path) {
  path = trim_trailing_slashes(path);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return std::nullopt;
  // The second trim handles doubled slashes: "a//b" gives "a". For "/Volumes" nothing is left
  // before the slash, and the root is returned.
  std::string_view parent = trim_trailing_slashes(path.substr(0, slash));
  if (parent.empty()) return std::string("/");
  return std::string(parent);
}

std::string base_name(std::string_view path) {
  path = trim_trailing_slashes(path);
  if (path == "/") return "";
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extension_of(std::string_view path) {
  std::string name = base_name(path);
  size_t dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0) return "";
  // A name ending in a dot gives an empty extension, and only the last dot counts:
  // "clip.final.MOV" gives "MOV".
  return name.substr(dot + 1);
}

std::string normalize_path(std::string_view path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string_view> parts;
  for (std::string_view part : path_names(path)) {
    // A ".." removes the name before it. With none to remove it is dropped at the root but kept in
    // a relative path: "../a/../../b" goes through "..", "../a", ".." and "../.." to "../../b".
    if (part != "..") parts.push_back(part);
    else if (!parts.empty() && parts.back() != "..") parts.pop_back();
    else if (!absolute) parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  // A relative path that cancels out, such as "a/..", becomes "." so the result is never empty.
  return out.empty() ? "." : out;
}

void PathArea::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  if (command == "resolve_directory") {
    std::string directory;
    std::optional<std::string> sub;
    if (!call.string("directory", directory) || !call.optional_string("path", sub)) return call.reject_args();
    auto dir = directory_of(call.app()->paths(), directory);
    if (!dir) return call.reject(dir.error());
    return call.resolve(sub ? join_paths({*dir, *sub}) : *dir);
  }
  if (command == "join" || command == "resolve") {
    std::vector<std::string> parts;
    if (!call.string_list("paths", parts)) return call.reject_args();
    if (command == "join") return call.resolve(join_paths(parts));
    // The working folder goes first, so relative parts build on it while an absolute part still
    // starts over.
    parts.insert(parts.begin(), current_dir());
    return call.resolve(normalize_path(join_paths(parts)));
  }
  std::string path;
  if (command == "dirname") {
    if (!call.string("path", path)) return call.reject_args();
    auto parent = parent_of(path);
    if (!parent) return call.reject("path has no parent: " + path);
    return call.resolve(*parent);
  }
  if (command == "basename") {
    std::optional<std::string> ext;
    if (!call.string("path", path) || !call.optional_string("ext", ext)) return call.reject_args();
    std::string name = base_name(path);
    // The name must be longer than `ext`, so ".CR3" with ext ".CR3" stays whole. The dot belongs
    // to `ext`: "CR3" alone would leave "IMG_0001.".
    if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext))
      name.resize(name.size() - ext->size());
    return call.resolve(name);
  }
  if (command == "extname") {
    if (!call.string("path", path)) return call.reject_args();
    return call.resolve(extension_of(path));
  }
  if (command == "is_absolute") {
    if (!call.string("path", path)) return call.reject_args();
    return call.resolve(!path.empty() && path[0] == '/');
  }
  if (command == "normalize") {
    if (!call.string("path", path)) return call.reject_args();
    return call.resolve(normalize_path(path));
  }
  call.reject_unknown(id());
}

}  // namespace quell::shell::plugins
