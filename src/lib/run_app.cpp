// native_main and run_app: the parts of start-up that need a backend and
// the generated configuration, kept apart so the rest links into tests.
#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>

#include "config/context.h"
#include "config/embedded_assets.h"
#include "lib/startup.h"
#include "shell/backend.h"
#include "sorter/render_slot.h"

namespace quell::lib {

int native_main(const LaunchOptions& options) {
  // The system log of this platform is the journal behind standard output:
  // keep lines whole and in order.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setvbuf(stderr, nullptr, _IOLBF, 0);
  // Before any thread allocates: each would otherwise keep an arena.
  sorter::bound_allocator_arenas();
  return run_app(options);
}

int run_app(const LaunchOptions& options) {
  // Installing the TLS provider twice is harmless; a failure is not fatal.
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);

  shell::AppBuilder builder = make_builder();
  auto context = build_context_on_thread([] { return config::generate_context(config::embedded_assets()); });

  auto built = builder.build(context);
  if (!built) {
    std::fprintf(stderr, "error while building the application: %s\n", built.error().c_str());
    std::abort();
  }
  auto backend = options.serve ? shell::make_serve_backend(options.serve_port) : shell::make_window_backend();
  return backend->run(*built);
}

}  // namespace quell::lib
