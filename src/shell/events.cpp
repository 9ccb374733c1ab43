/*
 * Carries events from native code to pages in two halves. EventHub encodes a payload once and
 * passes the same text to each registered sink, while ListenerTable keeps the callbacks one page
 * asked for and build_event_script turns the matching entries into JavaScript calls. Each class
 * guards its list with its own mutex and works on or returns a copy, so no lock is held while a
 * sink runs or a script is built.
 */
#include "shell/events.h"

#include <algorithm>

namespace quell::shell {

void EventHub::add_sink(std::shared_ptr<EventSink> sink) {
  std::lock_guard lock(mu_);
  sinks_.push_back(std::move(sink));
}

void EventHub::remove_sink(const std::shared_ptr<EventSink>& sink) {
  std::lock_guard lock(mu_);
  std::erase(sinks_, sink);
}

Status EventHub::emit(std::string_view event, const Json& payload) {
  auto text = encode_strict(payload);
  if (!text) return Error{"failed to serialize event payload: invalid UTF-8"};
  // The copied pointers keep each sink alive and let deliver add or remove sinks without deadlock;
  // a sink removed meanwhile may still get this event.
  std::vector<std::shared_ptr<EventSink>> sinks;
  {
    std::lock_guard lock(mu_);
    sinks = sinks_;
  }
  std::string name(event);
  for (auto& sink : sinks) sink->deliver(name, *text);
  return {};
}

uint32_t ListenerTable::listen(std::string event, uint32_t handler) {
  std::lock_guard lock(mu_);
  uint32_t id = next_id_++;
  listeners_.push_back({id, std::move(event), handler});
  return id;
}

void ListenerTable::unlisten(std::string_view event, uint32_t id) {
  std::lock_guard lock(mu_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.event == event; });
}

void ListenerTable::clear() {
  std::lock_guard lock(mu_);
  listeners_.clear();
}

std::vector<ListenerTable::Listener> ListenerTable::listeners_of(std::string_view event) const {
  std::lock_guard lock(mu_);
  std::vector<Listener> out;
  for (const auto& l : listeners_)
    if (l.event == event) out.push_back(l);
  return out;
}

std::string script_safe_json(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size());
  for (size_t i = 0; i < json_text.size(); ++i) {
    // U+2028 and U+2029 are E2 80 A8 / E2 80 A9 in UTF-8.
    if (i + 2 < json_text.size() && json_text[i] == '\xE2' && json_text[i + 1] == '\x80' &&
        (json_text[i + 2] == '\xA8' || json_text[i + 2] == '\xA9')) {
      out += json_text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Together with the loop's ++i this passes over all three bytes of the character.
      i += 2;
    } else {
      out += json_text[i];
    }
  }
  return out;
}

std::string build_event_script(std::string_view event, std::string_view payload_json,
                               const std::vector<ListenerTable::Listener>& listeners,
                               std::string_view call_prefix) {
  if (listeners.empty()) return {};
  // The replace handler keeps dump from throwing when the name holds invalid UTF-8.
  std::string name = script_safe_json(Json(std::string(event)).dump(-1, ' ', false, Json::error_handler_t::replace));
  // All handlers share the one object p, so a handler that changes its payload changes it for
  // those called after it.
  std::string script = "(function(){var e=" + name + ";var p=" + script_safe_json(payload_json) + ";";
  for (const auto& l : listeners) {
    script += std::string(call_prefix) + "(" + std::to_string(l.handler) + ",{event:e,payload:p,id:" +
              std::to_string(l.id) + "});";
  }
  script += "})();";
  return script;
}

}  // namespace quell::shell
