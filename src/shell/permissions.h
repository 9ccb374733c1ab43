#pragma once
// Admission of one page call: who sent it, and whether that sender may run
// the command. The grant table itself lives with the application's
// configuration; the shell asks it through `Admission`.
#include <memory>
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace quell::shell {

// The page that sent a call, as the backend established it.
struct Caller {
  std::string window = "main";
  std::string webview = "main";
  // The sending page's origin ("app://localhost", "http://127.0.0.1:PORT").
  std::string origin;
  // Whether `origin` is the application's own page origin.
  bool origin_is_local = false;
};

// "Command <key> not allowed by ACL".
std::string not_allowed_text(std::string_view key);

// Whether `key` names a plug-in command ("plugin:<id>|<command>").
bool is_plugin_key(std::string_view key);

// Decides whether a caller may run a plug-in command. Thread-safe.
class Admission {
 public:
  virtual ~Admission() = default;
  // Passes or fails with not_allowed_text(key).
  virtual Status admit(const Caller& caller, std::string_view key) const = 0;
};

// The grants the event plumbing needs: "plugin:event|listen", "unlisten",
// "emit" and "emit_to" for window "main" from the application's own pages.
class EventGrants : public Admission {
 public:
  Status admit(const Caller& caller, std::string_view key) const override;
};

}  // namespace quell::shell
