#pragma once
// Who may use the serve-mode server: a request must name the server by
// its loopback address (Host), come from the served page itself (Origin,
// when sent) and carry the session cookie, which a browser gets once by
// opening the printed address with its one-time token.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quell::shell::serve {

// The value of `name` in a Cookie header, or nullopt.
std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name);

// The value of `key` in the query of a request target, percent-decoded.
std::optional<std::string> query_value(std::string_view target, std::string_view key);

// The path of a request target (no query, no fragment).
std::string_view target_path(std::string_view target);

class ServeGate {
 public:
  // `token` is the one-time token of the printed address, `session` the
  // cookie value it is exchanged for.
  ServeGate(uint16_t port, std::string token, std::string session);

  struct Request {
    std::string_view target;
    std::string_view host;
    std::optional<std::string_view> origin;
    std::optional<std::string_view> cookie;  // the Cookie header
  };

  enum class Verdict {
    kAdmitted,
    kWrongHost,
    kForeignOrigin,
    kExchanged,     // token taken: set the cookie and send the browser to "/"
    kHasSession,    // the token address again with a valid cookie: send it to "/"
    kNoSession,     // no valid cookie, no valid token
  };

  // Decides one request. The token is spent by the first exchange. Not
  // thread-safe: the server calls it from its one thread.
  Verdict check(const Request& request);

  // "http://127.0.0.1:PORT"
  const std::string& origin() const { return origin_; }
  // The address to print: origin + "/?token=" + token.
  std::string address() const;
  // The Set-Cookie header value of the session.
  std::string session_cookie() const;

  static constexpr std::string_view kCookieName = "quell_session";

 private:
  uint16_t port_;
  std::string origin_;
  std::string token_;
  std::string session_;
  bool token_spent_ = false;
};

}  // namespace quell::shell::serve
