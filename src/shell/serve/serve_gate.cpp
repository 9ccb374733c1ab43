/*
 * Judges a request by its target, Host, Origin and Cookie, and holds the text helpers that pull
 * those values apart. The checks run in a fixed order, Host, Origin, then cookie and token, so a
 * request refused by an earlier check leaves the token unspent. After construction the only state
 * that changes is the flag that marks the token as spent.
 */
#include "shell/serve/serve_gate.h"

#include "common/percent_decoding.h"
#include "common/key_compare.h"

namespace quell::shell::serve {

namespace {
std::string_view trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}
}  // namespace

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  // Each turn cuts one pair off the front, and the first pair with the name wins. Names are
  // compared whole, so "ab=1" does not answer for "a".
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view pair = trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view{} : header.substr(semi + 1);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) return std::string(trim(pair.substr(eq + 1)));
  }
  return std::nullopt;
}

std::string_view target_path(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

std::optional<std::string> query_value(std::string_view target, std::string_view key) {
  // The fragment is cut off first, so a '?' behind a '#' does not start a query.
  target = target.substr(0, target.find('#'));
  size_t q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    size_t eq = pair.find('=');
    // Without '=' eq is npos and the substr yields the whole pair, so a bare "page" matches and
    // gives "".
    if (pair.substr(0, eq) == key) return eq == std::string_view::npos ? "" : percent_decode(pair.substr(eq + 1));
  }
  return std::nullopt;
}

ServeGate::ServeGate(uint16_t port, std::string token, std::string session)
    : port_(port), origin_("http://127.0.0.1:" + std::to_string(port)), token_(std::move(token)),
      session_(std::move(session)) {}

std::string ServeGate::address() const { return origin_ + "/?token=" + token_; }

std::string ServeGate::session_cookie() const {
  return std::string(kCookieName) + "=" + session_ + "; HttpOnly; SameSite=Strict; Path=/";
}

ServeGate::Verdict ServeGate::check(const Request& request) {
  // A page under another host name (DNS rebinding) must not reach us.
  std::string port = ":" + std::to_string(port_);
  if (request.host != "127.0.0.1" + port && request.host != "localhost" + port) return Verdict::kWrongHost;
  if (request.origin && *request.origin != origin_) return Verdict::kForeignOrigin;

  auto cookie = request.cookie ? cookie_value(*request.cookie, kCookieName) : std::nullopt;
  bool has_session = cookie && keys_match(session_, *cookie);
  auto token = target_path(request.target) == "/" ? query_value(request.target, "token") : std::nullopt;
  // A valid cookie is settled before the token is compared, so the token address opened again does
  // not spend the token.
  if (has_session) return token ? Verdict::kHasSession : Verdict::kAdmitted;
  if (token && !token_spent_ && keys_match(token_, *token)) {
    token_spent_ = true;
    return Verdict::kExchanged;
  }
  return Verdict::kNoSession;
}

}  // namespace quell::shell::serve
