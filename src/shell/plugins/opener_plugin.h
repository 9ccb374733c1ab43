#pragma once
// The "opener" plug-in: opens URLs and local paths with the desktop's
// default handler, within the granted scopes.
//
// Page calls:
//   "plugin:opener|open_url" {url, with?} → null. The url must match the
//     call's scopes (web, mail and telephone addresses; the capture apps'
//     schemes), else "Not allowed to open url <url>".
//   "plugin:opener|open_path" {path, with?} → null. Absolute paths only,
//     else "Not allowed to open path <path>".
//   "plugin:opener|reveal_item_in_dir" {paths: [absolute path…]} → null:
//     opens the folder holding each item.
//   A `with` program is refused; the desktop's failure text is passed on.
//
// Its page script sends "plugin:opener|open_url" {url} for external links
// clicked with target "_blank" or ctrl, shift or meta held, unless the
// shell's script already took the click.
#include "shell/plugin.h"

namespace quell::shell::plugins {

class OpenerPlugin : public Plugin {
 public:
  std::string_view id() const override { return "opener"; }
  void handle(std::string_view command, CommandRequest&& request) override;
  std::string page_script() const override;
};

}  // namespace quell::shell::plugins
