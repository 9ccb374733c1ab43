#pragma once
// The "auth-session" plug-in: the system's web sign-in sheet of the phone
// platforms. This platform signs in through the loopback flow instead, so
// the plug-in is registered and granted but opens nothing (no second
// window either).
//
// Page calls:
//   "plugin:auth-session|start" {authUrl, callbackUrlScheme} → rejects with
//   "auth-session is not available on this platform".
#include "shell/plugin.h"

namespace quell::shell::plugins {

inline constexpr const char* kAuthSessionUnavailable = "auth-session is not available on this platform";

class AuthSessionPlugin : public Plugin {
 public:
  std::string_view id() const override { return "auth-session"; }
  void handle(std::string_view command, CommandRequest&& request) override;
};

}  // namespace quell::shell::plugins
