#pragma once
// What needs a person at the page: in serve mode the browser that shows the
// page answers dialogs, opens links and shows notifications, never a native
// window. Backend-neutral, so plug-ins reach it through the App handle.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace quell::shell {

class PageAsker {
 public:
  using Done = std::function<void(std::optional<json>)>;
  virtual ~PageAsker() = default;
  // Sends `request` (an object with "type") to page `page` and calls `done`
  // once, from any thread: with the page's answer, or with nullopt when the
  // request was dismissed (no such page, no open socket, or the socket
  // closed before an answer). There is no timer: a person may take long.
  virtual void ask(std::string_view page, Json request, Done done) = 0;
};

}  // namespace quell::shell
