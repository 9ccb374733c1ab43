/*
 * Sends raw request bytes to a server on the loopback interface and parses the replies with Beast.
 * One socket serves the object's whole life, and exchange() connects it on first use, sends, then
 * reads. Bytes received past the end of one response stay in pending_ for the next read(), so
 * pipelined replies can be read one by one.
 */
#include "tests/support/raw_http_client.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

namespace quell::testing {

namespace http = boost::beast::http;

RawHttpClient::RawHttpClient(uint16_t port) : port_(port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval timeout{5, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

RawHttpClient::~RawHttpClient() { close(); }

bool RawHttpClient::connect() {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port_);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  return connected_;
}

bool RawHttpClient::send(const std::string& raw) {
  size_t sent = 0;
  while (sent < raw.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the process.
    ssize_t n = ::send(fd_, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::optional<RawHttpClient::Response> RawHttpClient::read(bool head) {
  http::response_parser<http::string_body> parser;
  parser.body_limit(boost::none);
  parser.eager(true);
  // A reply to HEAD may carry a Content-Length with no body, so without this the parser would wait
  // for it.
  if (head) parser.skip(true);
  for (;;) {
    if (!pending_.empty()) {
      boost::system::error_code ec;
      size_t used = parser.put(boost::asio::buffer(pending_), ec);
      pending_.erase(0, used);
      // need_more only means an incomplete piece; the unused bytes stay in pending_ and are parsed
      // again with the next chunk.
      if (ec && ec != http::error::need_more) return std::nullopt;
      if (parser.is_done()) return parser.release();
      if (used > 0 && !ec) continue;
    }
    std::string chunk = receive(64 * 1024);
    if (chunk.empty()) return std::nullopt;
    pending_ += chunk;
  }
}

std::string RawHttpClient::receive(size_t limit) {
  std::string buf(limit, '\0');
  ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
  // Timeout, error and orderly close all become an empty string, which ends read() with nullopt.
  buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buf;
}

bool RawHttpClient::server_closed() {
  if (!pending_.empty()) return false;
  char byte;
  // Only an orderly close gives 0; a reset, or five seconds of silence, gives -1 and so false.
  return ::recv(fd_, &byte, 1, 0) == 0;
}

void RawHttpClient::close(bool reset) {
  if (fd_ < 0) return;
  if (reset) {
    // Lingering on with zero seconds makes close() send RST instead of FIN.
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  ::close(fd_);
  fd_ = -1;
}

std::optional<RawHttpClient::Response> RawHttpClient::exchange(const std::string& raw, bool head) {
  if (!connected_ && !connect()) return std::nullopt;
  if (!send(raw)) return std::nullopt;
  return read(head);
}

}  // namespace quell::testing
