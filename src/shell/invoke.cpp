/*
 * Takes a page call from its raw request towards its answer. read_call_arguments records either
 * the arguments or the reason they could not be read, and Invoker::invoke then checks the launch
 * key, works out whether the origin is the application's own and routes by name. Plug-in keys pass
 * admission and go on to the event commands, a core area or a plug-in; other names go to the
 * application's handler. Body errors are reported only after the sender has passed its check, so a
 * refused sender gets the refusal instead.
 */
#include "shell/invoke.h"

#include <cstdint>
#include <cstdio>

#include "common/reader_text.h"
#include "shell/page_bridge.h"

namespace quell::shell {

std::string error_value(std::string_view text) { return encode_lossy(Json(std::string(text))); }

OnceResolver::~OnceResolver() {
  // The members are still alive in the destructor body, so deliver_ can be called here.
  if (!done_) settle(false, error_value("the command ended without an answer"));
}

void OnceResolver::settle(bool ok, std::string json_text) {
  // The exchange is atomic: of two threads answering together just one sees false and delivers,
  // and later answers are dropped silently.
  if (done_.exchange(true)) return;
  deliver_(ok, std::move(json_text));
}

namespace {

// Page text in a console line: quoted and escaped, so a name cannot forge
// or break lines.
std::string console_text(std::string_view text) { return encode_lossy(Json(std::string(text))); }

void reject(const PageCall& call, std::string_view text) { call.resolver->reject(error_value(text)); }

// Refuses a call whose body was not JSON; true when it did.
bool refuse_unreadable(const PageCall& call) {
  // A raw-bytes body also has no arguments but leaves this text empty, so it passes here and the
  // command itself decides.
  if (call.unreadable_args.empty()) return false;
  reject(call, "invalid args for command `" + call.command + "`: " + call.unreadable_args);
  return true;
}

bool is_event_name(std::string_view name) {
  if (name.empty()) return false;
  // Works byte by byte, so non-ASCII letters are turned down along with spaces and dots.
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Argument readers of the event commands, with the bridge's texts.
class EventArgs {
 public:
  EventArgs(std::string_view command, const std::optional<json>& args) : command_(command), args_(args) {}

  bool event_name(std::string& out) {
    const json* v = require("event");
    // require has already recorded the failure when it returns null.
    if (!v) return false;
    if (!v->is_string()) return fail("event", reader_text::invalid_type(*v, "a string"));
    out = v->get<std::string>();
    if (!is_event_name(out))
      return fail("event", reader_text::invalid_value(*v, "an event name of letters, digits, '-', '/', ':' and '_'"));
    return true;
  }

  bool id(std::string_view key, uint32_t& out) {
    const json* v = require(key);
    if (!v) return false;
    // 1.5 is reported as a wrong type, while -1 and 4294967296 are integers with a wrong value;
    // 4294967295 still passes.
    if (!v->is_number_integer()) return fail(key, reader_text::invalid_type(*v, "u32"));
    // Negative integers are stored signed, the others unsigned.
    if (!v->is_number_unsigned() || v->get<uint64_t>() > UINT32_MAX)
      return fail(key, reader_text::invalid_value(*v, "u32"));
    out = static_cast<uint32_t>(v->get<uint64_t>());
    return true;
  }

  // Any JSON value; null when absent.
  Json payload() const {
    if (!args_ || !args_->is_object()) return nullptr;
    auto it = args_->find("payload");
    // The arguments are json and the emission takes Json, so the value crosses over as text.
    return it == args_->end() ? Json(nullptr) : Json::parse(it->dump());
  }

  const std::string& failure() const { return failure_; }

 private:
  const json* require(std::string_view key) {
    if (!failure_.empty()) return nullptr;
    if (!args_) {
      fail(key, "command " + command_ + " expected a value for key " + std::string(key) +
                    " but the IPC call used a bytes payload");
      return nullptr;
    }
    if (args_->is_object()) {
      auto it = args_->find(std::string(key));
      if (it != args_->end()) return &*it;
    }
    fail(key, "command " + command_ + " missing required key " + std::string(key));
    return nullptr;
  }

  bool fail(std::string_view key, const std::string& text) {
    // Keeps the first failure, so the page is told about the earliest argument that was wrong.
    if (failure_.empty())
      failure_ = "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + text;
    return false;
  }

  std::string command_;
  // Held by reference, so the arguments must outlive this reader.
  const std::optional<json>& args_;
  std::string failure_;
};

}  // namespace

void read_call_arguments(PageCall& call, std::string_view content_type, std::string_view body) {
  call.unreadable_args.clear();
  // A prefix test, so parameters after the media type do not matter.
  if (content_type.starts_with("application/octet-stream")) {
    call.args = std::nullopt;
    return;
  }
  if (body.empty()) {
    call.args = json::object();
    return;
  }
  auto parsed = parse_arguments(body);
  if (!parsed) {
    call.args = std::nullopt;
    // Without this text the missing arguments would look like a raw-bytes body.
    call.unreadable_args = parsed.error();
    return;
  }
  call.args = std::move(parsed->value);
  call.repeated_keys = std::move(parsed->repeated);
}

Invoker::Invoker(std::shared_ptr<Application> application, std::vector<std::unique_ptr<Plugin>> core_areas,
                 std::shared_ptr<const Admission> admission, std::string launch_key)
    : application_(std::move(application)),
      core_areas_(std::move(core_areas)),
      admission_(std::move(admission)),
      launch_key_(std::move(launch_key)) {}

void Invoker::invoke(PageCall&& call) const {
  const std::string& name = call.command;
  // Comes before any routing, so a wrong key gets the same answer whether or not the command
  // exists. The console line names the command but not the key.
  if (!keys_match(launch_key_, call.key)) {
    std::fprintf(stderr, "🛑 [Core] Refused command %s: the per-launch key did not match\n", console_text(name).c_str());
    return reject(call, "Command " + name + " refused: the per-launch key did not match");
  }
  const AppHandle& app = application_->app;
  // Overwrites whatever the backend put there and reads the page origin anew on each call. The
  // empty test keeps a call without an origin from matching a page origin that is itself empty.
  call.caller.origin_is_local = !call.caller.origin.empty() && call.caller.origin == app->page_origin();
  // Arguments move into the request, while the call keeps its name, resolver and unreadable_args
  // for the refusals below.
  CommandRequest request{name, std::move(call.args), std::move(call.repeated_keys), app, call.caller.window,
                         call.resolver, call.page};

  if (is_plugin_key(name)) return invoke_plugin(std::move(call), std::move(request));

  // The application's own commands carry no grants: only its own page in
  // window "main" may send them.
  if (call.caller.window != "main" || !call.caller.origin_is_local) {
    std::fprintf(stderr, "🛑 [Core] Refused command %s from %s in window %s: not the application's page\n",
                 console_text(name).c_str(), console_text(call.caller.origin).c_str(), console_text(call.caller.window).c_str());
    return reject(call, not_allowed_text(name));
  }
  if (refuse_unreadable(call)) return;
  // A handler returning false must have left the call unanswered. The resolver is shared with the
  // request, so the call can still be rejected after the request was handed over.
  if (!application_->handler || !application_->handler(std::move(request)))
    reject(call, "Command " + name + " not found");
}

void Invoker::invoke_plugin(PageCall&& call, CommandRequest&& request) const {
  const std::string& name = call.command;
  // Admission comes before the plug-in is looked up, so an unknown plug-in
  // is refused the same way as an ungranted command.
  if (auto admitted = admission_->admit(call.caller, name); !admitted) return reject(call, admitted.error());
  if (refuse_unreadable(call)) return;
  // "plugin:dialog|message" loses its first 7 characters, the bar is then found at index 6, and
  // the parts are "dialog" and "message". Only the first bar splits; a later one stays in the
  // command.
  std::string_view rest = std::string_view(name).substr(std::string_view("plugin:").size());
  size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return reject(call, "Command " + name + " not found");
  std::string_view id = rest.substr(0, bar);
  // A view into call.command: a plug-in that finishes the work later, on a worker, must copy it.
  std::string_view command = rest.substr(bar + 1);

  if (id == "event") return invoke_event(command, call, request.args);
  // Core areas are asked before registered plug-ins, so on a shared identifier the core area
  // answers.
  for (const auto& area : core_areas_)
    if (area->id() == id) return area->handle(command, std::move(request));
  if (Plugin* plugin = application_->plugin(id)) return plugin->handle(command, std::move(request));
  reject(call, "Command " + name + " not found");
}

void Invoker::invoke_event(std::string_view command, const PageCall& call, const std::optional<json>& sent) const {
  EventArgs args(command, sent);
  std::string event;
  if (command == "listen") {
    uint32_t handler = 0;
    // The event is read first and a failure stops there, so a call with both arguments wrong
    // reports the event.
    if (!args.event_name(event) || !args.id("handler", handler)) return reject(call, args.failure());
    if (!call.listeners) return reject(call, "the page has no event channel");
    return call.resolver->resolve(encode_lossy(Json(call.listeners->listen(event, handler))));
  }
  if (command == "unlisten") {
    uint32_t id = 0;
    if (!args.event_name(event) || !args.id("eventId", id)) return reject(call, args.failure());
    // Without an event channel there is nothing to remove, so unlisten still succeeds where listen
    // is refused.
    if (call.listeners) call.listeners->unlisten(event, id);
    return call.resolver->resolve("null");
  }
  if (command == "emit" || command == "emit_to") {
    // One window holds every page, so emit_to reaches the same listeners.
    if (!args.event_name(event)) return reject(call, args.failure());
    // The sinks have been called by the time the page gets its "null".
    auto emitted = application_->app->emit(event, args.payload());
    if (!emitted) return reject(call, emitted.error());
    return call.resolver->resolve("null");
  }
  reject(call, "Command " + call.command + " not found");
}

}  // namespace quell::shell
