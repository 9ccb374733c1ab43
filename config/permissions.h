#pragma once
// The permissions granted to the page: which plug-in commands window "main"
// may call from the application's own pages, and the scope lists the
// file-system and opener plug-ins consult. Fixed data, built once, read-only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"
#include "shell/paths.h"

namespace quell::config {

// One grant of one command key.
struct CommandGrant {
  std::vector<std::string> window_patterns;   // globs over the calling window's label
  std::vector<std::string> webview_patterns;  // globs over the calling web view's label
  // nullopt: only pages the application serves from its own assets; else a
  // remote page whose address matches this glob.
  std::optional<std::string> remote_url;
  std::optional<uint64_t> scope_id;  // into PermissionGrants::command_scopes
};

// Scope entries: a plain text (a path pattern) or an object with the single
// key "url" or "path" holding a glob.
struct ScopeLists {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct PermissionGrants {
  // Keyed by the full command key, "plugin:<area>|<command>".
  std::map<std::string, std::vector<CommandGrant>> commands;
  std::map<std::string, std::vector<CommandGrant>> denied_commands;
  std::map<uint64_t, ScopeLists> command_scopes;
  std::map<std::string, ScopeLists> global_scopes;  // by plug-in name
  bool check_app_commands = false;  // the application's own commands are never looked up
};

// The grants of this application, built on first use and kept for the
// life of the process. Safe to call from any thread.
const PermissionGrants& permission_grants();

// A fresh copy of the same table.
PermissionGrants build_permission_grants();

// The calling page.
struct Caller {
  std::string_view window = "main";
  bool origin_is_local = true;
  std::string_view origin_url;  // the page address; read only for remote grants
};

// Admits one call. A key that begins with "plugin:" needs a grant matching
// the caller (and none in denied_commands); otherwise it fails with
// "Command <key> not allowed by ACL", also for plug-ins that do not exist.
// Keys without that prefix are the application's own and always pass.
Status admit(const PermissionGrants& grants, std::string_view window_label, bool origin_is_local,
             std::string_view command_key);
Status admit(const PermissionGrants& grants, const Caller& caller, std::string_view command_key);

// The scopes one admitted call runs with: the scope lists of its matching
// grants' scope ids and the global list of its plug-in.
struct CallScopes {
  std::vector<const ScopeLists*> lists;
};
CallScopes scopes_of_call(const PermissionGrants& grants, const Caller& caller, std::string_view command_key);

// Whether `url` matches a "url" allow entry of the scopes and no deny
// entry. "*" matches any run of characters, slashes included; the scheme
// is compared without regard to case.
bool url_in_scope(const CallScopes& scopes, std::string_view url);

// Whether `path` matches a path allow entry (plain text or "path" object)
// and no deny entry. Only absolute paths pass; "." and ".." are resolved
// first. In patterns "$HOME", "$APPDATA", "$DOCUMENT" and "$DOWNLOAD" are
// the folders of `paths`, "**" matches any depth of folders and "*" and
// "?" match within one folder name.
bool path_in_scope(const CallScopes& scopes, const shell::PathService& paths, std::string_view path);

// Glob over plain text: "*" any run of characters (slashes too), "?" one.
bool glob_match_text(std::string_view pattern, std::string_view text);

}  // namespace quell::config
