#pragma once
// A way of showing the application: a window with a web view, or the
// loopback HTTP server of serve mode. Each runs the GLib main loop on the
// calling (main) thread and never returns while the application runs.
#include <cstdint>
#include <memory>

#include "shell/builder.h"

namespace quell::shell {

class Backend {
 public:
  virtual ~Backend() = default;
  // Creates window "main" (or the server), starts loading the page, then
  // runs the setup step, then the main loop. Returns the exit status.
  virtual int run(std::shared_ptr<Application> application) = 0;
};

std::unique_ptr<Backend> make_window_backend();
std::unique_ptr<Backend> make_serve_backend(uint16_t port);

}  // namespace quell::shell
