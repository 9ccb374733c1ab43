#pragma once
// The "fs" plug-in: the page's file-system operations on absolute paths
// within the granted scope. Every operation runs on the blocking pool and
// rejects with "failed to <what> <path>: <os error>" (or "forbidden path:
// <path>" outside the scope, "<command>: path contains a NUL byte").
//
// Page calls:
//   "plugin:fs|read_dir" {path} → [{name, isDirectory, isFile, isSymlink}],
//     sorted by name; a link is reported as a link, not followed.
//   "plugin:fs|stat" {path} → {isFile, isDirectory, isSymlink, size,
//     mtime, atime, birthtime (milliseconds since 1970, or null), readonly,
//     mode, uid, gid}; links are followed.
//   "plugin:fs|exists" {path} → bool
//   "plugin:fs|mkdir" {path, options?: {recursive?}} → null
//   "plugin:fs|rename" {oldPath, newPath} → null
//   "plugin:fs|remove" {path, options?: {recursive?}} → null
//   "plugin:fs|write_file" {path, data, options?: {append?}} → null. The
//     bytes travel as `data`: a base64 text (standard alphabet, padded), or
//     a JSON array of numbers 0…255. The file is created or replaced whole
//     (written beside it, then renamed over it); with `append` the bytes
//     are added to its end.
//   "plugin:fs|watch" {paths: [path…], options?: {recursive?, delayMs?},
//     event} → rid. Changes are delivered as the app event named `event`
//     (chosen by the page, which listens before it calls) with the payload
//     {rid, events: [{kind, path}…]}, at most once per `delayMs` (default
//     2000). "plugin:resources|close" {rid} stops the watch.
#include "shell/plugin.h"

#include <optional>
#include <string>
#include <string_view>

namespace quell::shell::plugins {

// Standard base64 with padding; nullopt for any other text.
std::optional<std::string> decode_base64(std::string_view text);

class FsPlugin : public Plugin {
 public:
  std::string_view id() const override { return "fs"; }
  Status init(App& app) override;
  void handle(std::string_view command, CommandRequest&& request) override;
  // Defines window.__QUELL_FILE_URL__(path), the asset URL of a local
  // file (see file_url.h).
  std::string page_script() const override;
};

}  // namespace quell::shell::plugins
