#pragma once
// For the window and serve backends only, which link the configuration and
// the start-up: the Invoker of the built application with the configured
// grant table and the shell's core areas. Header-only so that the shell
// core itself stays below the configuration.
#include <memory>

#include "config/permissions.h"
#include "lib/plugins.h"
#include "shell/invoke.h"
#include "shell/page_bridge.h"

namespace quell::shell {

// Admission by the grant table of the application's configuration.
class ConfiguredGrants : public Admission {
 public:
  Status admit(const Caller& caller, std::string_view key) const override {
    return config::admit(config::permission_grants(), config::Caller{caller.window, caller.origin_is_local, caller.origin},
                         key);
  }
};

// An Invoker with a fresh per-launch key.
inline std::shared_ptr<Invoker> make_app_invoker(std::shared_ptr<Application> application) {
  return std::make_shared<Invoker>(std::move(application), lib::make_core_areas(), std::make_shared<ConfiguredGrants>(),
                                   make_launch_key());
}

}  // namespace quell::shell
