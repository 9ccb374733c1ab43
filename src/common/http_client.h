#pragma once
// The one HTTPS client of the native core (Google Calendar, the census
// services). Each client owns its own connection handle; nothing is shared
// between clients, so calls that run at once share no connection or state.
// Server certificates are always verified against the system roots; a test
// CA file can be trusted in addition, never instead of verification.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"

namespace quell::http {

struct Timeouts {
  std::chrono::milliseconds connect{15000};
  // A transfer that moves less than one byte per second for this long
  // (waiting for the answer included) fails; counted in whole seconds.
  std::chrono::milliseconds stall{30000};
};

struct ClientOptions {
  Timeouts timeouts;
  // A PEM file of extra trusted roots (the deployment's "test_ca_file");
  // empty for none.
  std::string extra_ca_file;
};

struct Request {
  std::string method = "GET";
  std::string url;
  // "Name: value" lines.
  std::vector<std::string> headers;
  // Sent as the request body when `has_body` holds (an empty text too).
  std::string body;
  bool has_body = false;
};

struct Response {
  long status = 0;
  std::string body;
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Sends one request over HTTPS, following redirects, and reads the whole
  // answer. A failure to connect, verify, send or receive gives the
  // client's description of it, which may name the host but never holds
  // the request's path, query, headers or body.
  Outcome<Response> send(const Request& request);

 private:
  ClientOptions options_;
  void* handle_;
};

// "404 Not Found": the code and its standard reason phrase, or
// "<unknown status code>" for a code that has none.
std::string status_text(long code);

// Every byte but the RFC 3986 unreserved characters (ASCII letters and
// digits, "-", ".", "_", "~") as "%" and two upper-case hexadecimal digits.
std::string percent_encode(std::string_view bytes);

}  // namespace quell::http
