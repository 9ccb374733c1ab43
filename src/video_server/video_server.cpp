/*
 * Opens a loopback listener and accepts connections in a coroutine on the shared runtime.
 * start_video_server binds and listens synchronously, so the port is known before the router is
 * built from it and before the caller gets it. The accept loop then owns the acceptor and hands
 * each socket, with the one shared router, to serve_connection.
 */
#include "video_server/video_server.h"

#include <signal.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/os_error.h"
#include "shell/runtime.h"
#include "video_server/connection.h"
#include "video_server/router.h"

namespace quell::video_server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// A client that leaves mid-body must cost one failed write, not the process.
void ignore_broken_pipes() {
  struct sigaction current {};
  // Only the default disposition is replaced, so a handler installed earlier stays in place.
  if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
}

bool out_of_resources(const boost::system::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == boost::system::errc::too_many_files_open_in_system;
}

// Accepts connections for the rest of the process's life, each served on
// a strand of its own. Running out of descriptors pauses accepting briefly
// instead of ending the server.
asio::awaitable<void> run_video_server(tcp::acceptor acceptor, std::shared_ptr<const Router> router) {
  auto io = acceptor.get_executor();
  asio::steady_timer pause(io);
  for (;;) {
    // A fresh strand for each socket keeps the handlers of one connection from running at the same
    // time, while different connections may run in parallel.
    tcp::socket socket(asio::make_strand(io));
    auto [ec] = co_await acceptor.async_accept(socket, asio::as_tuple(asio::use_awaitable));
    if (!ec) {
      serve_connection(std::move(socket), router);
      continue;
    }
    if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) {
      std::fprintf(stderr, "🛑 [Core] Video server stopped: %s\n", os_error_text(ec).c_str());
      co_return;
    }
    if (out_of_resources(ec)) {
      // The waiting connection stays in the queue, so retrying at once would fail again in a tight
      // loop.
      pause.expires_after(std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
    }
  }
}

}  // namespace

uint16_t start_video_server(const VideoServerOptions& options) {
  ignore_broken_pipes();
  auto& io = shell::Runtime::get().io();
  tcp::acceptor acceptor(io);
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  uint16_t port = 0;
  // The bind asked for port 0, so the real number has to be read back from the socket.
  if (!ec) port = acceptor.local_endpoint(ec).port();
  if (ec) {
    std::fprintf(stderr, "Failed to start the video server: %s\n", os_error_text(ec).c_str());
    std::exit(101);
  }
  auto router = std::make_shared<const Router>(options, port);
  asio::co_spawn(io, run_video_server(std::move(acceptor), std::move(router)),
                 [](std::exception_ptr failure) { log_task_failure(failure, "Video server stopped"); });
  return port;
}

}  // namespace quell::video_server
