#pragma once
// What a plug-in command works with: its arguments, the application handle
// and the resolver that answers it once. Movable, so a command can take it
// to the blocking pool or the main thread and answer from there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"
#include "config/permissions.h"
#include "shell/command_request.h"

namespace quell::shell::plugins {

class PluginCall {
 public:
  PluginCall(std::string_view command, CommandRequest&& request);
  PluginCall(PluginCall&&) = default;
  PluginCall& operator=(PluginCall&&) = default;

  const std::string& command() const { return command_; }
  const AppHandle& app() const { return request_.app; }
  const std::string& window() const { return request_.window; }
  // Serve mode: the page that sent the call (empty in a window).
  const std::string& page() const { return request_.page; }

  // Readers. Each returns false after recording the first failure; later
  // reads then fail too, so a command can chain them. Optional readers take
  // an absent key or null as "no value". A key "options.directory" reads a
  // member of a nested object (an absent or null object has no members).
  // Paths are checked for NUL here.
  bool string(std::string_view key, std::string& out);
  bool optional_string(std::string_view key, std::optional<std::string>& out);
  bool path(std::string_view key, std::string& out);
  bool boolean_or(std::string_view key, bool fallback, bool& out);
  bool number_or(std::string_view key, double fallback, double& out);
  bool index(std::string_view key, uint32_t& out);  // a whole number 0 … 2^32-1
  bool string_list(std::string_view key, std::vector<std::string>& out);
  // Any JSON value, required.
  bool value(std::string_view key, Json& out);
  // Any JSON value; nullopt when absent.
  bool optional_value(std::string_view key, std::optional<json>& out);

  bool failed() const { return failed_; }
  void reject_args();
  // "plugin <id> has no command <command>", as the shell's default answer.
  void reject_unknown(std::string_view plugin_id);

  void resolve(const Json& value);
  void reject(const std::string& error_text);
  void answer(const Outcome<Json>& outcome);
  void answer(const Status& status);

 private:
  const json* lookup(std::string_view key, bool required);
  // An optional key: `found` is null when absent; false when it does not fit.
  bool optional_typed(std::string_view key, bool (*fits)(const json&), const char* what, const json*& found);
  bool fail(std::string_view key, const std::string& reason);

  std::string command_;
  CommandRequest request_;
  bool failed_ = false;
  std::string rejection_;
};

// The scopes granted to this call of "plugin:<plugin_id>|<command>" from
// the caller's window (only the application's own pages reach a plug-in).
config::CallScopes scopes_of(const PluginCall& call, std::string_view plugin_id);

// Runs `job` on the blocking pool and answers the call with its outcome; a
// job that throws answers "Thread error: " and the reason.
void answer_from_pool(PluginCall&& call, std::function<Outcome<Json>()> job);

// Runs `task` on the main thread: at once when already there, else posted.
void on_main(std::function<void()> task);

// The page-side helper every plug-in script starts with: `invoke(command,
// args)` through the bridge's `window.__QUELL__.invoke`, looked up at call
// time because the bridge may be installed after the plug-in scripts.
std::string page_invoke_helper();

// `value` as a JavaScript literal (JSON with U+2028 and U+2029 escaped).
std::string js_literal(const Json& value);

}  // namespace quell::shell::plugins
