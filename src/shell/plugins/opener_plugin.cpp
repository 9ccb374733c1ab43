/*
 * Opens addresses and paths, or the folders that hold given items, for a page. For open_url and
 * open_path, `handle` refuses a chosen program and checks the call's scopes; for
 * reveal_item_in_dir it checks that the items exist. What passes goes to `open_outside` in two
 * forms, a request for the page and targets for the desktop.
 */
#include "shell/plugins/opener_plugin.h"

#include <sys/stat.h>

#include "common/nul_check.h"
#include "common/os_error.h"
#include "shell/plugins/links.h"
#include "shell/plugins/path_area.h"
#include "shell/plugins/plugin_call.h"
#include "shell/plugins/shell_plugin.h"

namespace quell::shell::plugins {
void OpenerPlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  config::CallScopes scopes = scopes_of(call, id());
  std::optional<std::string> with;
  if (command == "open_url") {
    std::string url;
    if (!call.path("url", url) || !call.optional_string("with", with)) return call.reject_args();
    if (with) return call.reject(kChosenProgramRefused);
    if (!config::url_in_scope(scopes, url)) return call.reject("Not allowed to open url " + url);
    return open_outside(std::move(call), Json{{"type", "link"}, {"url", url}}, {url});
  }
  if (command == "open_path") {
    std::string path;
    if (!call.path("path", path) || !call.optional_string("with", with)) return call.reject_args();
    if (with) return call.reject(kChosenProgramRefused);
    if (!config::path_in_scope(scopes, call.app()->paths(), path)) return call.reject("Not allowed to open path " + path);
    std::string normal = normalize_path(path);
    return open_outside(std::move(call), Json{{"type", "path"}, {"paths", Json::array({normal})}, {"reveal", false}}, {normal});
  }
  if (command == "reveal_item_in_dir") {
    std::vector<std::string> paths;
    if (!call.string_list("paths", paths)) return call.reject_args();
    std::vector<std::string> folders;
    Json items = Json::array();
    // Nothing is opened inside the loop, so one bad path rejects the whole call before any folder
    // shows up.
    for (const auto& path : paths) {
      // The test for empty comes first so that path[0] exists; a NUL inside would cut the name
      // short for stat.
      if (path.empty() || path[0] != '/' || has_nul(path)) return call.reject("Not allowed to reveal " + path);
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) return call.reject("Failed to reveal " + path + ": " + os_error_text(errno));
      // The desktop is given the containing folder and the page the item itself: for /data/a.txt,
      // /data and /data/a.txt. A path without a parent uses "/".
      folders.push_back(parent_of(normalize_path(path)).value_or("/"));
      items.push_back(normalize_path(path));
    }
    Json asked{{"type", "path"}, {"paths", std::move(items)}, {"reveal", true}};
    return open_outside(std::move(call), std::move(asked), std::move(folders));
  }
  call.reject_unknown(id());
}

// The key "url" has to be the argument name that open_url reads in `handle`.
std::string OpenerPlugin::page_script() const { return external_link_script("plugin:opener|open_url", "url", true); }

}  // namespace quell::shell::plugins
