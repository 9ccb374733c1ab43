/*
 * Admits a command only when its full key is one of four event commands and the caller is a local
 * page in window "main"; otherwise the Error names the key.
 */
#include "shell/permissions.h"

#include <array>

namespace quell::shell {

std::string not_allowed_text(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }

bool is_plugin_key(std::string_view key) { return key.starts_with("plugin:"); }

Status EventGrants::admit(const Caller& caller, std::string_view key) const {
  static constexpr std::array<std::string_view, 4> kGranted = {
      "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to"};
  if (caller.window == "main" && caller.origin_is_local) {
    // The comparison is exact, so "plugin:event|listen2" is refused.
    for (auto granted : kGranted)
      if (granted == key) return {};
  }
  return Error{not_allowed_text(key)};
}

}  // namespace quell::shell
