#pragma once
// The serve-mode server: the application's page over HTTP on 127.0.0.1.
//
//   GET  /?token=T        exchanges the printed one-time token for the
//                         session cookie and redirects to "/"
//   GET  /<asset>         the embedded assets, with the page's policy; the
//                         start page gets the start script tag added
//   GET  /__quell/init.js the start values (per-launch key, page id,
//                         deployment) and the plug-ins' page scripts
//   POST /ipc/<command>   one command call (headers of page_bridge.h)
//   GET  /events?page=ID  WebSocket of the events for that page: text
//                         frames {event, payload, listeners: [[id, handler]…]},
//                         and the page's requests and answers (page_requests.h)
//   POST /__quell/test/emit {event, payload}: emits the event from a
//                         runtime worker; only with QUELLSTONE_TEST_HOOKS=1
//
// Every request must pass the ServeGate. Commands are handed to the main
// thread; the server's own work runs on one thread of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "common/outcome.h"
#include "shell/context.h"
#include "shell/invoke.h"
#include "shell/page_asker.h"

namespace quell::shell::serve {

struct ServeOptions {
  uint16_t port = 0;          // 0: the system chooses
  bool test_hooks = false;    // enables /__quell/test/emit
};

class ServeServer {
 public:
  // Binds 127.0.0.1:`port` and starts serving. Fails with the OS's text.
  static Outcome<std::unique_ptr<ServeServer>> start(std::shared_ptr<Invoker> invoker,
                                                      std::shared_ptr<const AppContext> context,
                                                      const ServeOptions& options);
  ~ServeServer();

  uint16_t port() const;
  // "http://127.0.0.1:PORT"
  std::string origin() const;
  // The address to open, with the one-time token.
  std::string address() const;
  // The pages that answer what needs a person (page_requests.h).
  std::shared_ptr<PageAsker> page_asker() const;

  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;

  struct Impl;

 private:
  explicit ServeServer(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

// The start page with the start script tag put first in its head.
std::string with_start_script(std::string page);

// The configured policy plus what the served page needs to reach its own
// server: its WebSocket origin in connect-src.
std::vector<CspDirective> serve_policy(const std::vector<CspDirective>& configured, uint16_t port);

}  // namespace quell::shell::serve
