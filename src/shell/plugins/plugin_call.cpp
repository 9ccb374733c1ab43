/*
 * Reads a plug-in command's JSON arguments, keeps the first thing wrong with them, and sends the
 * command's answer to its resolver as JSON text. After a failed read the remaining readers return
 * false without looking at the arguments, so a command can chain reads and call reject_args once.
 * The free functions move work between threads: a call handed to the blocking pool is answered
 * from there.
 */
#include "shell/plugins/plugin_call.h"

#include <cmath>
#include <memory>

#include "common/nul_check.h"
#include "shell/events.h"
#include "shell/main_thread.h"
#include "shell/runtime.h"

namespace quell::shell::plugins {

PluginCall::PluginCall(std::string_view command, CommandRequest&& request)
    : command_(command), request_(std::move(request)) {}

// Returns false so a reader can end with `return fail(...)`. The first reason wins: with "rid"
// absent from "close" the page reads "invalid args `rid` for command `close`: missing required key
// rid", whatever is read afterwards.
bool PluginCall::fail(std::string_view key, const std::string& reason) {
  if (!failed_) {
    failed_ = true;
    rejection_ = "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason;
  }
  return false;
}

// Walks a dotted key one object at a time: "options.directory" first finds "options", then
// "directory" inside it. The pointer returned points into request_, so use it before the call is
// moved.
const json* PluginCall::lookup(std::string_view key, bool required) {
  if (failed_) return nullptr;
  const json* at = request_.args ? &*request_.args : nullptr;
  std::string_view rest = key;
  while (at) {
    size_t dot = rest.find('.');
    std::string part(rest.substr(0, dot));
    // A parent that is a string, a number or a list has no members, so the key counts as absent
    // rather than as a wrong type.
    if (!at->is_object()) {
      at = nullptr;
      break;
    }
    auto it = at->find(part);
    at = it == at->end() || it->is_null() ? nullptr : &*it;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (!at && required) fail(key, "missing required key " + std::string(key));
  return at;
}

namespace {
std::string expected(const json& v, std::string_view what) {
  return "expected " + std::string(what) + ", found " + std::string(v.type_name());
}
}  // namespace

bool PluginCall::string(std::string_view key, std::string& out) {
  const json* v = lookup(key, true);
  if (!v) return false;
  if (!v->is_string()) return fail(key, expected(*v, "a string"));
  out = v->get<std::string>();
  return true;
}

bool PluginCall::optional_typed(std::string_view key, bool (*fits)(const json&), const char* what,
                                const json*& found) {
  found = lookup(key, false);
  // A null `found` can mean an absent key or a call that had already failed; failed_ tells the two
  // apart.
  if (failed_) return false;
  if (found && !fits(*found)) return fail(key, expected(*found, what));
  return true;
}

bool PluginCall::optional_string(std::string_view key, std::optional<std::string>& out) {
  out.reset();
  const json* v = nullptr;
  if (!optional_typed(key, [](const json& j) { return j.is_string(); }, "a string", v)) return false;
  if (v) out = v->get<std::string>();
  return true;
}

bool PluginCall::path(std::string_view key, std::string& out) {
  if (!string(key, out)) return false;
  if (has_nul(out)) {
    // This text has its own form, so it bypasses fail(). No earlier reason can be overwritten,
    // because string() has just succeeded.
    failed_ = true;
    rejection_ = command_ + ": " + std::string(kNulInPathText);
    return false;
  }
  return true;
}

bool PluginCall::boolean_or(std::string_view key, bool fallback, bool& out) {
  // Set before the lookup, so `out` holds the fallback even when the read fails.
  out = fallback;
  const json* v = nullptr;
  if (!optional_typed(key, [](const json& j) { return j.is_boolean(); }, "a boolean", v)) return false;
  if (v) out = v->get<bool>();
  return true;
}

bool PluginCall::number_or(std::string_view key, double fallback, double& out) {
  out = fallback;
  const json* v = nullptr;
  if (!optional_typed(key, [](const json& j) { return j.is_number(); }, "a number", v)) return false;
  if (v) out = v->get<double>();
  return true;
}

bool PluginCall::index(std::string_view key, uint32_t& out) {
  const json* v = lookup(key, true);
  if (!v) return false;
  if (!v->is_number()) return fail(key, expected(*v, "a whole number"));
  double d = v->get<double>();
  // The range is checked before the cast, since converting an out-of-range double to uint32_t is
  // undefined. 3.0 passes as 3; -1, 2.5 and 4294967296 are refused.
  if (d < 0 || d > 4294967295.0 || std::floor(d) != d) return fail(key, "expected a whole number from 0 to 4294967295");
  out = static_cast<uint32_t>(d);
  return true;
}

bool PluginCall::string_list(std::string_view key, std::vector<std::string>& out) {
  const json* v = lookup(key, true);
  if (!v) return false;
  if (!v->is_array()) return fail(key, expected(*v, "a list of strings"));
  out.clear();
  for (const auto& item : *v) {
    // A bad item stops the read with the earlier ones already in `out`: ["a", 3] fails and leaves
    // "a".
    if (!item.is_string()) return fail(key, expected(item, "a list of strings"));
    out.push_back(item.get<std::string>());
  }
  return true;
}

// Takes the key whole, so a dot in it does not lead into a nested object as it does in lookup().
bool PluginCall::value(std::string_view key, Json& out) {
  if (failed_) return false;
  // A stored null is a value here: look the key up without the null rule.
  const json* args = request_.args ? &*request_.args : nullptr;
  if (!args || !args->is_object() || !args->contains(std::string(key)))
    return fail(key, "missing required key " + std::string(key));
  // The contains check must come first: indexing a const object requires the key to exist.
  out = Json((*args)[std::string(key)]);
  return true;
}

bool PluginCall::optional_value(std::string_view key, std::optional<json>& out) {
  out.reset();
  const json* v = lookup(key, false);
  if (failed_) return false;
  if (v) out = *v;
  return true;
}

void PluginCall::reject_args() { reject(rejection_); }

void PluginCall::reject_unknown(std::string_view plugin_id) {
  reject("plugin " + std::string(plugin_id) + " has no command " + command_);
}

void PluginCall::resolve(const Json& value) {
  if (request_.resolver) request_.resolver->resolve(encode_lossy(value));
}

void PluginCall::reject(const std::string& error_text) {
  if (request_.resolver) request_.resolver->reject(encode_lossy(Json(error_text)));
}

void PluginCall::answer(const Outcome<Json>& outcome) {
  if (outcome) resolve(*outcome);
  else reject(outcome.error());
}

void PluginCall::answer(const Status& status) {
  if (status) resolve(nullptr);
  else reject(status.error());
}

config::CallScopes scopes_of(const PluginCall& call, std::string_view plugin_id) {
  config::Caller caller;
  caller.window = call.window();
  return config::scopes_of_call(config::permission_grants(), caller,
                                "plugin:" + std::string(plugin_id) + "|" + call.command());
}

void answer_from_pool(PluginCall&& call, std::function<Outcome<Json>()> job) {
  // PluginCall can only be moved; holding it by shared_ptr keeps the lambda copyable.
  auto shared = std::make_shared<PluginCall>(std::move(call));
  Runtime::get().spawn_blocking([shared, job = std::move(job)] {
    try {
      shared->answer(job());
    } catch (...) {
      shared->reject("Thread error: " + describe_job_failure(std::current_exception()));
    }
  });
}

// The task may still be waiting when this returns, so a caller must not count on its effects.
void on_main(std::function<void()> task) {
  if (on_main_thread()) task();
  else post_to_main(std::move(task));
}

std::string page_invoke_helper() {
  return "  function invoke(command, args) {\n"
         "    var bridge = window.__QUELL__;\n"
         "    if (!bridge || typeof bridge.invoke !== 'function') {\n"
         "      return Promise.reject(new Error('the command bridge is not ready'));\n"
         "    }\n"
         "    return bridge.invoke(command, args);\n"
         "  }\n";
}

std::string js_literal(const Json& value) { return script_safe_json(encode_lossy(value)); }

}  // namespace quell::shell::plugins
