#include "lib/oauth_loopback.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <cstring>
#include <functional>
#include <optional>

#include "common/os_error.h"
#include "common/unicode_text.h"
#include "common/utf8.h"

namespace quell::lib {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

const char* const kLoopbackReply =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<!DOCTYPE html><html><head><title>Auth Success</title><style>body{font-family:sans-serif;display:flex;"
    "flex-direction:column;align-items:center;justify-content:center;height:100vh;background-color:#1e1e1e;"
    "color:#fff;}</style></head><body><h2>Authentication Successful!</h2><p>You can safely close this tab and "
    "return to the app.</p><script>setTimeout(() => window.close(), 2000);</script></body></html>";

namespace {

constexpr const char* kTimedOutText = "Authentication timed out after 5 minutes.";
constexpr size_t kMaxLine = 4096;

// The second piece of the first line of what arrived.
std::string request_target(const std::string& received) {
  std::string text = utf8_lossy(received);
  std::string_view line = text;
  if (auto lf = line.find('\n'); lf != std::string_view::npos) {
    line = line.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  auto pieces = split_unicode_space(line);
  return pieces.size() < 2 ? std::string() : std::string(pieces[1]);
}

// One listener and its one connection, each step bounded by the deadline.
class LoopbackListener {
 public:
  LoopbackListener() : acceptor_(io_), socket_(io_), timer_(io_) {}

  void set_deadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  // Binds 127.0.0.1:port; the OS error text on failure.
  Status bind(uint16_t port) {
    boost::system::error_code ec;
    tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), port);
    acceptor_.open(at.protocol(), ec);
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(at, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail(os_error_text(ec.value()));
    return {};
  }

  // Waits for the connection; nullopt when the deadline passed first.
  std::optional<boost::system::error_code> accept() {
    std::optional<boost::system::error_code> result;
    acceptor_.async_accept(socket_, [&](boost::system::error_code ec) { result = ec; });
    if (!run_until_done(result)) return std::nullopt;
    return result;
  }

  // Reads until the first line feed, 4,096 bytes or the end of input;
  // nullopt when the deadline passed first.
  std::optional<boost::system::error_code> read_first_line(std::string& received) {
    std::optional<boost::system::error_code> result;
    char buf[kMaxLine];
    std::function<void()> next = [&] {
      socket_.async_read_some(asio::buffer(buf, kMaxLine - received.size()),
                              [&](boost::system::error_code ec, size_t n) {
                                received.append(buf, n);
                                if (ec == asio::error::eof) {
                                  result = boost::system::error_code();
                                } else if (ec || received.find('\n') != std::string::npos ||
                                           received.size() >= kMaxLine) {
                                  result = ec;
                                } else {
                                  next();
                                }
                              });
    };
    next();
    if (!run_until_done(result)) return std::nullopt;
    return result;
  }

  void reply() {
    boost::system::error_code ignored;
    asio::write(socket_, asio::buffer(kLoopbackReply, std::strlen(kLoopbackReply)), ignored);
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
  }

  ~LoopbackListener() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    acceptor_.close(ignored);
  }

 private:
  // Runs the pending step until it completes or the deadline passes; in the
  // second case the step is cancelled and false returned.
  bool run_until_done(std::optional<boost::system::error_code>& result) {
    bool timed_out = false;
    timer_.expires_at(deadline_);
    timer_.async_wait([&](boost::system::error_code ec) {
      if (ec || result) return;
      timed_out = true;
      boost::system::error_code ignored;
      acceptor_.cancel(ignored);
      socket_.cancel(ignored);
    });
    io_.restart();
    while (!result && !timed_out && io_.run_one() > 0) {
    }
    timer_.cancel();
    // Let the cancelled handlers run before their buffers go away.
    io_.restart();
    io_.run();
    return !timed_out;
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

Outcome<std::string> start_oauth_loopback(const std::string& auth_url, const LoopbackOptions& options) {
  LoopbackListener listener;
  if (auto bound = listener.bind(options.port); !bound) {
    return fail("Failed to bind to port " + std::to_string(options.port) + ": " + bound.error());
  }
  Status opened = options.open_url ? options.open_url(auth_url) : fail("No opener is available");
  if (!opened) return fail(opened.error());

  // The wait counts from here and bounds the read as well as the accept, so
  // a connection that sends nothing cannot hold the port.
  listener.set_deadline(std::chrono::steady_clock::now() + options.timeout);
  auto accepted = listener.accept();
  if (!accepted) return fail(kTimedOutText);
  if (*accepted) return fail("Failed to accept connection: " + os_error_text(accepted->value()));

  std::string received;
  auto read = listener.read_first_line(received);
  if (!read) return fail(kTimedOutText);
  if (*read) return fail(os_error_text(read->value()));

  std::string target = request_target(received);
  listener.reply();
  return target;
}

}  // namespace quell::lib
