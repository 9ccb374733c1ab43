#pragma once
// The one road of a page call into the native core, shared by the window
// and serve backends: the per-launch key, the sender check of the
// application's own commands, plug-in admission, the event commands, the
// plug-ins and core areas, and the dispatcher.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "shell/builder.h"
#include "shell/command_request.h"
#include "shell/events.h"
#include "shell/permissions.h"
#include "shell/plugin.h"

namespace quell::shell {

// One call as a backend received it.
struct PageCall {
  std::string command;          // the name exactly as sent
  std::optional<json> args;     // nullopt when the body was raw bytes
  RepeatedKeys repeated_keys;   // the objects of `args` that named a key twice
  std::string unreadable_args;  // why the body was not JSON; empty when it was
  std::string key;              // the per-launch key as sent
  Caller caller;                // origin_is_local is decided by the Invoker
  // The sending page's listeners; null when the page has no event channel.
  std::shared_ptr<ListenerTable> listeners;
  std::shared_ptr<Resolver> resolver;
  std::string page;             // serve mode: the Quell-Page id as sent
};

class Invoker {
 public:
  // `core_areas` answer "plugin:<id>|…" for shell areas that are not
  // registered plug-ins ("app", "path", "resources"); "event" is answered
  // here. `admission` decides plug-in commands.
  Invoker(std::shared_ptr<Application> application, std::vector<std::unique_ptr<Plugin>> core_areas,
          std::shared_ptr<const Admission> admission, std::string launch_key);

  // Runs on the main thread. Answers `call` exactly once, at once or later
  // from a worker: a wrong key, a refused sender or grant, or an unknown
  // name is rejected here; anything else goes to its plug-in or command.
  void invoke(PageCall&& call) const;

  const std::string& launch_key() const { return launch_key_; }
  const Application& application() const { return *application_; }

 private:
  void invoke_plugin(PageCall&& call, CommandRequest&& request) const;
  void invoke_event(std::string_view command, const PageCall& call, const std::optional<json>& sent) const;

  std::shared_ptr<Application> application_;
  std::vector<std::unique_ptr<Plugin>> core_areas_;
  std::shared_ptr<const Admission> admission_;
  std::string launch_key_;
};

// Fills the arguments of `call` from a request body: raw bytes (no
// arguments) for an octet-stream body, {} for an empty one, otherwise the
// parsed JSON or the reason it could not be read.
void read_call_arguments(PageCall& call, std::string_view content_type, std::string_view body);

// A JSON string holding `text`, as error values travel.
std::string error_value(std::string_view text);

// Answers a call exactly once through `deliver(ok, json_text)`, from any
// thread. A call released without an answer is rejected on destruction
// with "the command ended without an answer": the page never waits forever.
class OnceResolver : public Resolver {
 public:
  using Deliver = std::function<void(bool ok, std::string json_text)>;
  explicit OnceResolver(Deliver deliver) : deliver_(std::move(deliver)) {}
  ~OnceResolver() override;
  void resolve(std::string json_text) override { settle(true, std::move(json_text)); }
  void reject(std::string json_text) override { settle(false, std::move(json_text)); }

 private:
  void settle(bool ok, std::string json_text);
  Deliver deliver_;
  std::atomic<bool> done_{false};
};

}  // namespace quell::shell
