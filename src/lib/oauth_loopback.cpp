/*
 * Waits for the browser's sign-in redirect on a local port and hands its request target to a
 * callback. The port is bound first, then the page is opened, and only then do the deadline and
 * the accept start. From there control passes through accept, reads until a full first line, the
 * fixed reply and the finish, each step starting the next. All steps share one strand, so the
 * members need no lock. The pending handlers hold shared pointers to the listener and so keep it
 * alive until the last of them has run.
 */
#include "lib/oauth_loopback.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <cstring>
#include <functional>
#include <memory>

#include "common/os_error.h"
#include "common/unicode_text.h"
#include "common/utf8.h"
#include "shell/runtime.h"

namespace quell::lib {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// There is no Content-Length header, so the browser learns where the page ends from the closing of
// the connection.
const char* const kLoopbackReply =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<!DOCTYPE html><html><head><title>Auth Success</title><style>body{font-family:sans-serif;display:flex;"
    "flex-direction:column;align-items:center;justify-content:center;height:100vh;background-color:#1e1e1e;"
    "color:#fff;}</style></head><body><h2>Authentication Successful!</h2><p>You can safely close this tab and "
    "return to the app.</p><script>setTimeout(() => window.close(), 2000);</script></body></html>";

namespace {

// Fixed text: it says 5 minutes even when the options set another timeout.
constexpr const char* kTimedOutText = "Authentication timed out after 5 minutes.";
// Limits both the read buffer and the total bytes kept from a connection.
constexpr size_t kMaxLine = 4096;

// The second piece of the first line of what arrived.
std::string request_target(const std::string& received) {
  // Invalid bytes are replaced before the split, so the splitter gets valid UTF-8. The string must
  // outlive the views taken from it below.
  std::string text = utf8_lossy(received);
  std::string_view line = text;
  if (auto lf = line.find('\n'); lf != std::string_view::npos) {
    line = line.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  auto pieces = split_unicode_space(line);
  // Copied out, because the pieces point into the local text. "GET /cb HTTP/1.1" gives "/cb", and
  // "HELLO" gives an empty string.
  return pieces.size() < 2 ? std::string() : std::string(pieces[1]);
}

// One listener and its one connection on the runtime's io_context. Each
// step is asynchronous; the deadline timer cancels whatever step is pending.
class LoopbackListener : public std::enable_shared_from_this<LoopbackListener> {
 public:
  LoopbackListener()
      : acceptor_(shell::Runtime::get().io()), socket_(shell::Runtime::get().io()), timer_(shell::Runtime::get().io()) {}

  // Binds 127.0.0.1:port; the OS error text on failure.
  Status bind(uint16_t port) {
    boost::system::error_code ec;
    tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), port);
    acceptor_.open(at.protocol(), ec);
    // Lets the port be bound again soon after an earlier sign-in, while old connections on it
    // still linger in TIME_WAIT.
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(at, ec);
    // Listening begins before the page is opened, so a quick redirect waits in the backlog until
    // the accept starts.
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail(os_error_text(ec.value()));
    return {};
  }

  // The wait counts from here and bounds the read as well as the accept, so
  // a connection that sends nothing cannot hold the port.
  void start(std::chrono::milliseconds timeout, LoopbackDone done) {
    auto self = shared_from_this();
    // Every step runs on the one strand of this listener.
    asio::dispatch(strand_, [self, timeout, done = std::move(done)]() mutable {
      // Must be set before any step can end, since finish does nothing while done_ is empty.
      self->done_ = std::move(done);
      self->timer_.expires_after(timeout);
      self->timer_.async_wait(asio::bind_executor(self->strand_, [self](boost::system::error_code ec) {
        // A cancelled timer arrives here with an error code and is ignored; only a real expiry
        // ends the wait.
        if (!ec) self->finish(fail(kTimedOutText));
      }));
      self->acceptor_.async_accept(self->socket_, asio::bind_executor(self->strand_, [self](boost::system::error_code ec) {
        // Closing the acceptor on a timeout also lands here, but done_ is empty by then and finish
        // drops this second outcome.
        if (ec) return self->finish(fail("Failed to accept connection: " + os_error_text(ec.value())));
        self->read_more();
      }));
    });
  }

  // Makes pending operations complete with an error. It also serves the early failures, before
  // start, when none are pending.
  void close() {
    boost::system::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
    acceptor_.close(ignored);
  }

 private:
  // Reads until the first line feed, 4,096 bytes or the end of input.
  void read_more() {
    auto self = shared_from_this();
    // Asks only for the room left under the limit: with 4,000 bytes received, at most 96 more. The
    // size is above zero, because reading goes on only below the limit.
    socket_.async_read_some(asio::buffer(buf_, kMaxLine - received_.size()),
                            asio::bind_executor(strand_, [self](boost::system::error_code ec, size_t n) {
                              self->received_.append(self->buf_, n);
                              // End of input is no failure: whatever has arrived is parsed and
                              // answered, even when it is nothing.
                              if (ec && ec != asio::error::eof) return self->finish(fail(os_error_text(ec.value())));
                              if (!ec && self->received_.find('\n') == std::string::npos &&
                                  self->received_.size() < kMaxLine) {
                                return self->read_more();
                              }
                              self->reply();
                            }));
  }

  void reply() {
    auto self = shared_from_this();
    // A failed write is ignored, as the target has already been received. The reply text is a
    // constant, so it outlives the asynchronous write.
    asio::async_write(socket_, asio::buffer(kLoopbackReply, std::strlen(kLoopbackReply)),
                      asio::bind_executor(strand_, [self](boost::system::error_code, size_t) {
                        boost::system::error_code ignored;
                        self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                        self->finish(request_target(self->received_));
                      }));
  }

  // The first outcome wins; the listener is closed before it is handed on.
  void finish(Outcome<std::string> outcome) {
    // An empty done_ means that an outcome was already delivered.
    if (!done_) return;
    close();
    auto done = std::move(done_);
    // A moved-from std::function has no specified state, so it is emptied explicitly for the check
    // above.
    done_ = nullptr;
    done(std::move(outcome));
  }

  asio::strand<asio::io_context::executor_type> strand_{shell::Runtime::get().io().get_executor()};
  tcp::acceptor acceptor_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  LoopbackDone done_;
  std::string received_;
  // A member, because the buffer must last until the asynchronous read completes.
  char buf_[kMaxLine];
};

}  // namespace

void start_oauth_loopback(const std::string& auth_url, const LoopbackOptions& options, LoopbackDone done) {
  auto listener = std::make_shared<LoopbackListener>();
  // Binding first means that a taken port fails before any browser page appears.
  if (auto bound = listener->bind(options.port); !bound) {
    listener->close();
    return done(fail("Failed to bind to port " + std::to_string(options.port) + ": " + bound.error()));
  }
  // A missing opener is treated as a failed opening, since calling an empty std::function would
  // throw.
  Status opened = options.open_url ? options.open_url(auth_url) : fail("No opener is available");
  if (!opened) {
    listener->close();
    return done(fail(opened.error()));
  }
  // The deadline starts only after the opener has returned, so time spent inside it does not
  // count.
  listener->start(options.timeout, std::move(done));
}

}  // namespace quell::lib
