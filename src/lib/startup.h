#pragma once
// The native start-up: native_main, run_app and the setup step.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/builder.h"

namespace quell::lib {

struct LaunchOptions {
  bool serve = false;  // --serve: no window, a loopback HTTP server
  uint16_t serve_port = 0;
};

// Reads "--serve" and "--port N"; unknown words are an error text.
Outcome<LaunchOptions> parse_launch_options(int argc, char** argv);

// Routes standard output and standard error to the log (line-buffered) and
// runs the application. Returns only the process's exit status.
int native_main(const LaunchOptions& options);

// Installs the TLS provider, registers the plug-ins, the managed states, the
// setup step and the dispatcher, builds the configuration on its own thread
// and runs the application.
int run_app(const LaunchOptions& options);

// The registrations of run_app, in their fixed order.
shell::AppBuilder make_builder();

// Runs `make` on a one-shot thread with an 8 MiB stack and joins it. Stops
// the program when the thread cannot be created; exits with status 101 when
// `make` fails.
std::shared_ptr<const shell::AppContext> build_context_on_thread(
    const std::function<std::shared_ptr<const shell::AppContext>()>& make);

// The setup step: blocks until the video server is bound and stores its
// port once as VideoServerPort.
Status app_setup(const shell::AppHandle& app);

}  // namespace quell::lib
