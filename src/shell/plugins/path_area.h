#pragma once
// The core area "path": the user's folders and lexical path operations,
// with this platform's separator "/".
//
// Page calls:
//   "plugin:path|resolve_directory" {directory, path?} → absolute path;
//     directory is one of "home", "document", "desktop", "download",
//     "appData", "appConfig", "appCache", "resource", "temp"; `path` is
//     joined onto it.
//   "plugin:path|join" {paths: [text…]} → the parts joined; an absolute
//     part starts over, empty parts are skipped.
//   "plugin:path|dirname" {path} → the parent folder; rejects with
//     "path has no parent: <path>" for "/" and single relative names.
//   "plugin:path|basename" {path, ext?} → the last name, `ext` removed
//     from its end when it ends so.
//   "plugin:path|extname" {path} → the extension without its dot ("" when
//     there is none).
//   "plugin:path|is_absolute" {path} → bool
//   "plugin:path|normalize" {path} → "." and ".." removed lexically.
//   "plugin:path|resolve" {paths: [text…]} → join, made absolute against
//     the working folder, normalised.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugin.h"

namespace quell::shell::plugins {

std::string join_paths(const std::vector<std::string>& parts);
std::optional<std::string> parent_of(std::string_view path);
std::string base_name(std::string_view path);
std::string extension_of(std::string_view path);
std::string normalize_path(std::string_view path);

class PathArea : public Plugin {
 public:
  std::string_view id() const override { return "path"; }
  void handle(std::string_view command, CommandRequest&& request) override;
};

}  // namespace quell::shell::plugins
