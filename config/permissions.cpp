/*
 * Holds the table of commands that window "main" may call and decides whether a call, and the URL
 * or path it names, is allowed. build_permission_grants fills the table once, and
 * permission_grants shares it. A call first passes admit, which matches its key and caller against
 * the grants; scopes_of_call then gathers the scope lists that apply, and url_in_scope or
 * path_in_scope tests the argument against them. In both steps a denial outweighs any permission,
 * and something that matches no entry is refused.
 */
#include "config/permissions.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "common/path_names.h"

namespace quell::config {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Area and command are joined into the lookup key, as in "plugin:fs|read_dir". The area is also
// the name under which a plug-in's global scope is found, so the spelling must agree in both
// places.
struct AreaCommands {
  const char* area;
  std::vector<const char*> commands;
};

// Every granted command of window "main", by core area or plug-in.
const std::vector<AreaCommands>& granted_areas() {
  static const std::vector<AreaCommands> areas = {
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "shell_version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
        "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
        "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
        "scale_factor", "theme", "title"}},
      {"auth-session", {"start"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      // The two scope-app keys name no command; kept as granted, they admit nothing real.
      {"fs",
       {"create", "exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "remove", "rename", "stat", "watch", "write", "write_file", "scope-app-index",
        "scope-app-recursive"}},
      {"notification",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
        "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
        "register_listener", "remove_active", "request_permission", "show"}},
      {"opener", {"open_path", "open_url", "reveal_item_in_dir"}},
      {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
      {"shell", {"open"}},
      {"store",
       {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
        "set", "values"}},
      // The secure storage of the FTP password (this platform's own plug-in).
      {"secure-storage", {"save", "read", "delete"}},
  };
  return areas;
}

// Keys granted by two permissions hold two identical grants.
const std::set<std::string>& twice_granted() {
  // Being listed here adds a second grant but does not change whether a command is admitted. The
  // entries must match the built keys exactly, and open_url has to stay, since its second grant is
  // the one that carries a scope.
  static const std::set<std::string> keys = {
      "plugin:dialog|open",   "plugin:fs|exists",    "plugin:fs|mkdir",   "plugin:fs|read_dir",
      "plugin:fs|read_file",  "plugin:fs|write",     "plugin:store|get",  "plugin:store|save",
      "plugin:store|set",     "plugin:opener|open_url",
  };
  return keys;
}

Json url_entry(const char* pattern) { return Json{{"url", pattern}}; }
Json path_entry(const std::string& pattern) { return Json{{"path", pattern}}; }

const std::vector<std::string>& path_patterns() {
  static const std::vector<std::string> patterns = {"/**",      "$HOME/**", "$APPDATA/**", "$DOCUMENT/**",
                                                    "$DOWNLOAD/**", "/Volumes/**", "C:/**", "D:/**",
                                                    "E:/**",    "F:/**",    "G:/**",       "H:/**"};
  return patterns;
}

// A grant without a remote address, so it serves local pages of window "main" and no remote ones.
// Without a scope id, a call is limited by the plug-in's global scope alone.
CommandGrant main_window_grant(std::optional<uint64_t> scope = std::nullopt) {
  return CommandGrant{{"main"}, {}, std::nullopt, scope};
}

// --- globs -----------------------------------------------------------------

bool glob_text(std::string_view p, std::string_view t) {
  // Iterative matching with one backtrack point for the last "*".
  size_t pi = 0, ti = 0, star = std::string_view::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi, ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
    } else if (star != std::string_view::npos) {
      // After a mismatch the last star takes one more character and matching resumes behind it.
      // For "*ab" and "aab", the first "a" matches, "b" fails against the second "a", and the
      // retry from there matches "ab".
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The text is used up, so the pattern must be too; stars left at its end stand for nothing,
  // which lets "mailto:*" match a bare "mailto:".
  return pi == p.size();
}

// A path pattern split into folder names; `literal` marks names that came
// from a resolved variable, so glob characters in a user's folder name
// stay plain.
struct Segment {
  std::string text;
  bool literal = false;
};

// "." and ".." resolved lexically; ".." at the root stays at the root.
std::vector<std::string> normal_segments(std::string_view path) {
  std::vector<std::string> out;
  for (std::string_view name : path_names(path)) {
    // "/a/b/../c" becomes a, c. This works on the text alone and does not consult the file system.
    if (name != "..") out.emplace_back(name);
    else if (!out.empty()) out.pop_back();
  }
  return out;
}

bool match_segments(const std::vector<Segment>& pat, size_t pi, const std::vector<std::string>& path, size_t si) {
  if (pi == pat.size()) return si == path.size();
  const Segment& seg = pat[pi];
  if (!seg.literal && seg.text == "**") {
    for (size_t k = si; k <= path.size(); ++k)
      if (match_segments(pat, pi + 1, path, k)) return true;
    return false;
  }
  if (si == path.size()) return false;
  // Wildcards are applied within a single name here, so "*" cannot reach across a folder boundary
  // as it can in a URL pattern.
  bool same = seg.literal ? seg.text == path[si] : glob_text(seg.text, path[si]);
  return same && match_segments(pat, pi + 1, path, si + 1);
}

// The folder a pattern variable stands for, or nullopt when the variable is
// unknown or cannot be resolved (the entry then matches nothing).
std::optional<std::string> variable_folder(std::string_view name, const shell::PathService& paths) {
  // Just a starting value: each known variable below replaces it, and an unknown name returns
  // before it is read.
  Outcome<std::string> dir = Error{""};
  if (name == "HOME") dir = paths.home_dir();
  else if (name == "APPDATA") dir = paths.app_data_dir();
  else if (name == "DOCUMENT") dir = paths.document_dir();
  else if (name == "DOWNLOAD") dir = paths.download_dir();
  else return std::nullopt;
  // The pattern will be compared with absolute paths, so a failed lookup, an empty folder or a
  // relative one cannot be used.
  if (!dir || dir->empty() || (*dir)[0] != '/') return std::nullopt;
  return *dir;
}

// The segments of an absolute path pattern; nullopt for a pattern that can
// match no absolute path here (a drive pattern, an unresolved variable).
std::optional<std::vector<Segment>> path_pattern_segments(std::string_view pattern, const shell::PathService& paths) {
  std::vector<Segment> out;
  std::string_view rest = pattern;
  if (!rest.empty() && rest[0] == '$') {
    size_t end = rest.find('/');
    auto folder = variable_folder(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1), paths);
    if (!folder) return std::nullopt;
    for (auto& name : normal_segments(*folder)) out.push_back({name, true});
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  } else if (rest.empty() || rest[0] != '/') {
    return std::nullopt;
  }
  for (std::string_view name : path_names(rest)) out.push_back({std::string(name), false});
  return out;
}

bool path_matches(const Json& entry, const shell::PathService& paths, const std::vector<std::string>& path) {
  const Json* pattern = nullptr;
  // Scope entries come in two shapes, a bare string for "fs" and an object with "path" for
  // open_path. An entry of another shape matches nothing.
  if (entry.is_string()) pattern = &entry;
  else if (entry.is_object() && entry.contains("path") && entry["path"].is_string()) pattern = &entry["path"];
  if (!pattern) return false;
  auto segments = path_pattern_segments(pattern->get_ref<const std::string&>(), paths);
  return segments && match_segments(*segments, 0, path, 0);
}

bool url_matches(const Json& entry, std::string_view url) {
  if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string()) return false;
  return glob_match_text(entry["url"].get_ref<const std::string&>(), url);
}

bool grant_matches(const CommandGrant& grant, const Caller& caller) {
  // Local and remote grants do not overlap: a grant with a remote address needs a remote caller
  // whose URL fits, and one without it needs a local caller.
  bool origin_ok = grant.remote_url ? !caller.origin_is_local && glob_match_text(*grant.remote_url, caller.origin_url)
                                    : caller.origin_is_local;
  if (!origin_ok) return false;
  for (const auto& p : grant.window_patterns)
    if (glob_match_text(p, caller.window)) return true;
  // The shell gives each window one web view carrying the window's label.
  for (const auto& p : grant.webview_patterns)
    if (glob_match_text(p, caller.window)) return true;
  return false;
}

std::vector<const CommandGrant*> matching(const std::map<std::string, std::vector<CommandGrant>>& table,
                                          const Caller& caller, std::string_view key) {
  // The pointers lead into the table passed in, so they must not be kept after it changes or goes
  // away. Keys are looked up exactly; patterns apply to windows and addresses, not to command
  // names.
  std::vector<const CommandGrant*> out;
  auto it = table.find(std::string(key));
  if (it == table.end()) return out;
  for (const auto& grant : it->second)
    if (grant_matches(grant, caller)) out.push_back(&grant);
  return out;
}

// "plugin:fs|read_dir" → "fs".
std::string_view plugin_of(std::string_view key) {
  if (!key.starts_with(kPluginPrefix)) return {};
  key.remove_prefix(kPluginPrefix.size());
  return key.substr(0, key.find('|'));
}

// The URL with its scheme in lower case (schemes are case-insensitive).
std::string lower_scheme(std::string_view url) {
  std::string out(url);
  size_t colon = out.find(':');
  if (colon == std::string::npos) return out;
  for (size_t i = 0; i < colon; ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
  return out;
}

}  // namespace

PermissionGrants build_permission_grants() {
  PermissionGrants grants;
  for (const auto& area : granted_areas()) {
    for (const char* command : area.commands) {
      std::string key = std::string(kPluginPrefix) + area.area + "|" + command;
      auto& list = grants.commands[key];
      list.push_back(main_window_grant());
      // Both entries are the same at this point; open_url's second one is addressed by index
      // further down and gets its scope there.
      if (twice_granted().count(key)) list.push_back(main_window_grant());
    }
  }
  // open_url: the first grant without scope, the second with the capture
  // apps' schemes; open_path with the folders.
  grants.commands["plugin:opener|open_url"][1].scope_id = 1;
  // The index relies on the loop above having created the grant. operator[] would make an empty
  // list for a misspelt key, and indexing that is undefined behaviour.
  grants.commands["plugin:opener|open_path"][0].scope_id = 2;

  grants.command_scopes[1].allow = {url_entry("cubicasa://**"), url_entry("aircontrol://**"),
                                    url_entry("matterport://**"), url_entry("zillow3dhome://**")};
  for (const auto& p : path_patterns()) {
    grants.command_scopes[2].allow.push_back(path_entry(p));
    grants.global_scopes["fs"].allow.push_back(Json(p));
  }
  grants.global_scopes["opener"].allow = {url_entry("mailto:*"), url_entry("tel:*"), url_entry("http://*"),
                                          url_entry("https://*")};
  return grants;
}

const PermissionGrants& permission_grants() {
  // Built on the first call and then shared for the life of the process. C++ makes this
  // initialisation thread-safe, and pointers taken into the table stay valid because it is const.
  static const PermissionGrants grants = build_permission_grants();
  return grants;
}

Status admit(const PermissionGrants& grants, const Caller& caller, std::string_view command_key) {
  // A key without the plug-in prefix is admitted at once unless the table asks for such commands
  // to be checked as well.
  if (!command_key.starts_with(kPluginPrefix) && !grants.check_app_commands) return {};
  Error refused{"Command " + std::string(command_key) + " not allowed by ACL"};
  // Denials are looked up first, so one matching denial refuses the command however many grants it
  // has.
  if (!matching(grants.denied_commands, caller, command_key).empty()) return refused;
  if (matching(grants.commands, caller, command_key).empty()) return refused;
  return {};
}

Status admit(const PermissionGrants& grants, std::string_view window_label, bool origin_is_local,
             std::string_view command_key) {
  // A shorthand without an origin address, which is enough for local callers, since their grants
  // do not look at it.
  return admit(grants, Caller{window_label, origin_is_local, {}}, command_key);
}

CallScopes scopes_of_call(const PermissionGrants& grants, const Caller& caller, std::string_view command_key) {
  CallScopes scopes;
  std::set<uint64_t> seen;
  for (const CommandGrant* grant : matching(grants.commands, caller, command_key)) {
    // Grants without a scope add no list, and a scope shared by several grants is added once. For
    // open_url the first grant is skipped and the second adds scope 1; with the global "opener"
    // scope that makes two lists.
    if (!grant->scope_id || !seen.insert(*grant->scope_id).second) continue;
    auto it = grants.command_scopes.find(*grant->scope_id);
    if (it != grants.command_scopes.end()) scopes.lists.push_back(&it->second);
  }
  auto global = grants.global_scopes.find(std::string(plugin_of(command_key)));
  // The lists are borrowed from the grants, so the result must not outlive them.
  if (global != grants.global_scopes.end()) scopes.lists.push_back(&global->second);
  return scopes;
}

bool url_in_scope(const CallScopes& scopes, std::string_view url) {
  std::string text = lower_scheme(url);
  bool allowed = false;
  for (const ScopeLists* lists : scopes.lists) {
    for (const auto& entry : lists->deny)
      if (url_matches(entry, text)) return false;
    // There is no early return on a match, because a deny entry in a later list must still be able
    // to refuse the URL. Without any matching allow entry the answer stays false.
    for (const auto& entry : lists->allow) allowed = allowed || url_matches(entry, text);
  }
  return allowed;
}

bool path_in_scope(const CallScopes& scopes, const shell::PathService& paths, std::string_view path) {
  // Relative and empty paths are refused outright, as patterns describe absolute paths only.
  if (path.empty() || path[0] != '/') return false;
  auto segments = normal_segments(path);
  bool allowed = false;
  for (const ScopeLists* lists : scopes.lists) {
    for (const auto& entry : lists->deny)
      if (path_matches(entry, paths, segments)) return false;
    for (const auto& entry : lists->allow) allowed = allowed || path_matches(entry, paths, segments);
  }
  return allowed;
}

bool glob_match_text(std::string_view pattern, std::string_view text) { return glob_text(pattern, text); }

}  // namespace quell::config
