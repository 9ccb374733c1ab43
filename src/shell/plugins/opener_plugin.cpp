#include "shell/plugins/opener_plugin.h"

#include <sys/stat.h>

#include "common/nul_check.h"
#include "common/os_error.h"
#include "shell/plugins/links.h"
#include "shell/plugins/path_area.h"
#include "shell/plugins/plugin_call.h"
#include "shell/plugins/shell_plugin.h"

namespace quell::shell::plugins {
namespace {

// Opens every target in order on the blocking pool; the first failure ends it.
void open_all(PluginCall&& call, std::vector<std::string> targets) {
  AppHandle app = call.app();
  answer_from_pool(std::move(call), [app, targets = std::move(targets)]() -> Outcome<Json> {
    for (const auto& target : targets)
      if (auto st = app->open_url(target); !st) return Error{st.error()};
    return Json(nullptr);
  });
}

}  // namespace

void OpenerPlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  config::CallScopes scopes = scopes_of(call, id());
  std::optional<std::string> with;
  if (command == "open_url") {
    std::string url;
    if (!call.path("url", url) || !call.optional_string("with", with)) return call.reject_args();
    if (with) return call.reject(kChosenProgramRefused);
    if (!config::url_in_scope(scopes, url)) return call.reject("Not allowed to open url " + url);
    return open_all(std::move(call), {url});
  }
  if (command == "open_path") {
    std::string path;
    if (!call.path("path", path) || !call.optional_string("with", with)) return call.reject_args();
    if (with) return call.reject(kChosenProgramRefused);
    if (!config::path_in_scope(scopes, call.app()->paths(), path)) return call.reject("Not allowed to open path " + path);
    return open_all(std::move(call), {normalize_path(path)});
  }
  if (command == "reveal_item_in_dir") {
    std::vector<std::string> paths;
    if (!call.string_list("paths", paths)) return call.reject_args();
    std::vector<std::string> folders;
    for (const auto& path : paths) {
      if (path.empty() || path[0] != '/' || has_nul(path)) return call.reject("Not allowed to reveal " + path);
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) return call.reject("Failed to reveal " + path + ": " + os_error_text(errno));
      folders.push_back(parent_of(normalize_path(path)).value_or("/"));
    }
    return open_all(std::move(call), std::move(folders));
  }
  call.reject_unknown(id());
}

std::string OpenerPlugin::page_script() const { return external_link_script("plugin:opener|open_url", "url", true); }

}  // namespace quell::shell::plugins
