#pragma once
// Event emission from any thread, and the page listeners of one web view.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"

namespace quell::shell {

// Something that shows events to one page (a web view, a WebSocket client).
// deliver may be called on any thread; the sink hands the work to the main
// thread itself. `payload_json` is valid JSON text.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void deliver(const std::string& event, const std::string& payload_json) = 0;
};

class EventHub {
 public:
  void add_sink(std::shared_ptr<EventSink> sink);
  void remove_sink(const std::shared_ptr<EventSink>& sink);

  // Serialises `payload` and delivers {event, payload} to every sink. Fails
  // when the payload holds text that is not valid UTF-8.
  Status emit(std::string_view event, const Json& payload);

 private:
  std::mutex mu_;
  std::vector<std::shared_ptr<EventSink>> sinks_;
};

// The listeners that one page registered through "plugin:event|listen".
class ListenerTable {
 public:
  struct Listener {
    uint32_t id;
    std::string event;
    uint32_t handler;  // the page's callback identifier
  };

  // Registers a handler for `event`; returns the listener identifier.
  uint32_t listen(std::string event, uint32_t handler);
  void unlisten(std::string_view event, uint32_t id);
  // Drops every listener (the page was reloaded).
  void clear();
  std::vector<Listener> listeners_of(std::string_view event) const;

 private:
  mutable std::mutex mu_;
  uint32_t next_id_ = 1;
  std::vector<Listener> listeners_;
};

// Text of `json_text` safe to embed in a script: U+2028 and U+2029 escaped.
std::string script_safe_json(std::string_view json_text);

// The script that calls each listener's handler with {event, payload, id}.
// `call_prefix` names the page function that runs a callback by identifier
// (for example "window.__QUELL__.callback"). Empty when nobody listens.
std::string build_event_script(std::string_view event, std::string_view payload_json,
                               const std::vector<ListenerTable::Listener>& listeners,
                               std::string_view call_prefix);

}  // namespace quell::shell
