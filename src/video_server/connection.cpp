#include "video_server/connection.h"

#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/http_refusal.h"
#include "video_server/http_date.h"

namespace quell::video_server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr auto kIdleTimeout = 60s;    // waiting for the next request
constexpr auto kStallTimeout = 120s;  // a client that takes no bytes at all
constexpr size_t kHeaderLimit = 16 * 1024;
// Bytes handed to the kernel per call: a cold read from a slow card must not
// hold a runtime worker for long.
constexpr size_t kChunk = 512 * 1024;

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// The Date of every answer, formatted once a second per worker.
const std::string& current_date() {
  thread_local std::time_t second = 0;
  thread_local std::string text;
  std::time_t now = std::time(nullptr);
  if (now != second) {
    second = now;
    text = format_http_date(now);
  }
  return text;
}

std::string serialize_head(const http::response_header<>& head) {
  std::string out;
  out.reserve(512);
  out += head.version() == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out += std::to_string(head.result_int());
  out += ' ';
  out += head.reason();
  out += "\r\n";
  for (const auto& field : head) {
    out += field.name_string();
    out += ": ";
    out += field.value();
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<const Router> router)
      : socket_(std::move(socket)), watchdog_(socket_.get_executor()), router_(std::move(router)) {}

  void start() {
    boost::system::error_code ec;
    socket_.native_non_blocking(true, ec);
    socket_.set_option(tcp::no_delay(true), ec);
    deadline_ = std::chrono::steady_clock::now() + kIdleTimeout;
    auto logged = [](std::exception_ptr failure) { log_task_failure(failure, "Video connection failed"); };
    asio::co_spawn(socket_.get_executor(), [self = shared_from_this()] { return self->serve(); }, logged);
    asio::co_spawn(socket_.get_executor(), [self = shared_from_this()] { return self->watch(); }, logged);
  }

 private:
  // Read a request, answer it, and again while the client keeps the
  // connection.
  asio::awaitable<void> serve() {
    for (;;) {
      deadline_ = std::chrono::steady_clock::now() + kIdleTimeout;
      http::request_parser<http::empty_body> parser;
      parser.header_limit(kHeaderLimit);
      auto [ec, n] = co_await http::async_read_header(socket_, buffer_, parser, kTuple);
      if (ec) {
        if (auto status = read_failure_status(ec)) {
          Reply reply = text_reply(*status);
          reply.head.set(http::field::connection, "close");
          reply.head.set(http::field::date, current_date());
          co_await send(reply);
        }
        break;
      }
      const Request& request = parser.get();
      // No route reads a body, so a request that carries one ends the
      // connection after its answer instead of leaving it out of step.
      bool keep_alive = request.keep_alive() && parser.is_done();
      Reply reply = router_->answer(request);
      reply.head.version(request.version() == 10 ? 10 : 11);
      if (reply.head.version() == 11 && !keep_alive) reply.head.set(http::field::connection, "close");
      if (reply.head.version() == 10 && keep_alive) reply.head.set(http::field::connection, "keep-alive");
      reply.head.set(http::field::date, current_date());
      if (!co_await send(reply)) break;
      if (!keep_alive) {
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        break;
      }
    }
    close();
  }

  // The header and text body, then the file span straight from the kernel's
  // page cache. False when the client is gone or the file cannot keep the
  // promised length; the connection then ends.
  asio::awaitable<bool> send(Reply& reply) {
    const int sock = socket_.native_handle();
    const std::string head = serialize_head(reply.head) + reply.body;
    const int more = reply.file.valid() ? MSG_MORE : 0;
    size_t sent = 0;
    while (sent < head.size()) {
      ssize_t n = ::send(sock, head.data() + sent, head.size() - sent, MSG_NOSIGNAL | more);
      if (n >= 0) {
        sent += static_cast<size_t>(n);
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!co_await writable()) co_return false;
      } else if (errno != EINTR) {
        co_return false;
      }
    }
    if (!reply.file.valid()) co_return true;
    off_t offset = static_cast<off_t>(reply.offset);
    uint64_t left = reply.length;
    while (left > 0) {
      ssize_t n = ::sendfile(sock, reply.file.get(), &offset, std::min<uint64_t>(left, kChunk));
      if (n > 0) {
        left -= static_cast<uint64_t>(n);
      } else if (n == 0) {
        co_return false;  // the file shrank while being served
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!co_await writable()) co_return false;
      } else if (errno != EINTR) {
        co_return false;
      }
    }
    reply.file.reset();
    co_return true;
  }

  asio::awaitable<bool> writable() {
    deadline_ = std::chrono::steady_clock::now() + kStallTimeout;
    auto [ec] = co_await socket_.async_wait(tcp::socket::wait_write, kTuple);
    co_return !ec;
  }

  // Closes the socket once the deadline has passed; a pending read or wait
  // then ends with an error and serve() finishes.
  asio::awaitable<void> watch() {
    while (socket_.is_open()) {
      watchdog_.expires_at(deadline_);
      co_await watchdog_.async_wait(kTuple);
      if (!socket_.is_open()) break;
      if (std::chrono::steady_clock::now() >= deadline_) {
        boost::system::error_code ignored;
        socket_.close(ignored);
      }
    }
  }

  void close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    watchdog_.cancel();
  }

  tcp::socket socket_;
  asio::steady_timer watchdog_;
  std::chrono::steady_clock::time_point deadline_;
  boost::beast::flat_buffer buffer_;
  std::shared_ptr<const Router> router_;
};

}  // namespace

void log_task_failure(std::exception_ptr failure, const char* what) {
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "🛑 [Core] %s: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "🛑 [Core] %s\n", what);
  }
}

void serve_connection(tcp::socket socket, std::shared_ptr<const Router> router) {
  std::make_shared<Connection>(std::move(socket), std::move(router))->start();
}

}  // namespace quell::video_server
