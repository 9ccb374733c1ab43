#pragma once
// A plain-socket HTTP client for tests of the loopback servers: it writes
// raw bytes (malformed ones included) and reads answers with Beast's parser.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace quell::testing {

// Every read gives up after five seconds, so a server that hangs fails the
// test instead of stalling it.
class RawHttpClient {
 public:
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  explicit RawHttpClient(uint16_t port);
  ~RawHttpClient();
  RawHttpClient(const RawHttpClient&) = delete;
  RawHttpClient& operator=(const RawHttpClient&) = delete;

  bool connect();
  // Sends every byte; false when the server stopped taking them.
  bool send(const std::string& raw);
  // Reads one answer; `head` for the answer to a HEAD request, whose
  // Content-Length announces no body. Nothing when the answer is incomplete.
  std::optional<Response> read(bool head = false);
  // Up to `limit` bytes; empty when the server closed or nothing came.
  std::string receive(size_t limit);
  // True when the server has closed its side (end of stream, not timeout).
  bool server_closed();
  // Closes at once; with `reset` unread data is thrown away with a reset.
  void close(bool reset = false);
  // Connects when needed, sends `raw` and reads one answer.
  std::optional<Response> exchange(const std::string& raw, bool head = false);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  bool connected_ = false;
  std::string pending_;
};

}  // namespace quell::testing
