#pragma once
// The core area "app": the application's identity for the page.
//
// Page calls (no arguments unless named):
//   "plugin:app|version"       → "4.2.0" (the configured version)
//   "plugin:app|name"          → "Quellstone"
//   "plugin:app|identifier"    → "com.quell.stone"
//   "plugin:app|shell_version" → the version of this shell
//   "plugin:app|bundle_type"   → null (this platform installs no bundle)
//   "plugin:app|register_listener" {event, handler} and
//   "plugin:app|remove_listener" {event, id} → null: this platform sends
//   no application-level events (no back button, no deep links).
#include <string>

#include "shell/plugin.h"

namespace quell::shell::plugins {

inline constexpr const char* kShellVersion = "1.0.0";

struct AppIdentity {
  std::string name;
  std::string identifier;
  std::string version;
};

class AppArea : public Plugin {
 public:
  explicit AppArea(AppIdentity identity) : identity_(std::move(identity)) {}
  std::string_view id() const override { return "app"; }
  void handle(std::string_view command, CommandRequest&& request) override;

 private:
  AppIdentity identity_;
};

}  // namespace quell::shell::plugins
