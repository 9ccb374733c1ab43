// Serve mode: the application without a window, for headless browsers.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/app_invoker.h"
#include "shell/backend.h"
#include "shell/main_thread.h"
#include "shell/serve/serve_server.h"

namespace quell::shell {
namespace {

gboolean quit_loop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

class ServeBackend : public Backend {
 public:
  explicit ServeBackend(uint16_t port) : port_(port) {}

  int run(std::shared_ptr<Application> application) override {
    mark_main_thread();
    serve::ServeOptions options;
    options.port = port_;
    const char* hooks = std::getenv("QUELLSTONE_TEST_HOOKS");
    options.test_hooks = hooks && std::strcmp(hooks, "1") == 0;

    auto server = serve::ServeServer::start(make_app_invoker(application), application->context, options);
    if (!server) {
      std::fprintf(stderr, "Failed to setup app: %s\n", server.error().c_str());
      return 1;
    }
    // The video server admits the page's own origin only.
    application->app->set_page_origin((*server)->origin());
    // What needs a person is shown by the page, never by a native window.
    application->app->set_page_asker((*server)->page_asker());
    std::printf("Serving Quellstone at %s\n", (*server)->address().c_str());
    std::fflush(stdout);

    // Requests that arrive meanwhile wait on the main loop, which runs
    // only after the setup step has stored the video server's port.
    if (auto set_up = application->setup(application->app); !set_up) {
      std::fprintf(stderr, "Failed to setup app: %s\n", set_up.error().c_str());
      return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, quit_loop, loop);
    g_unix_signal_add(SIGINT, quit_loop, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
  }

 private:
  uint16_t port_;
};

}  // namespace

std::unique_ptr<Backend> make_serve_backend(uint16_t port) { return std::make_unique<ServeBackend>(port); }

}  // namespace quell::shell
