#pragma once
// The TLS client settings of FTPS connections: the system's root
// certificates (plus an optional extra CA file), TLS 1.2 or later, and the
// standard certificate checks. Nothing here turns verification off.
#include <openssl/ssl.h>

#include <deque>
#include <memory>
#include <string>

#include "common/outcome.h"

namespace quell::upload {

// The TLS sessions that a control connection and its data connections
// receive, kept for the next data connection to resume. Under TLS 1.3 a
// server may accept each ticket once, so every data connection takes a
// fresh one while there are several, and hands back the one it receives.
class SessionTickets {
 public:
  SessionTickets() = default;
  ~SessionTickets();
  SessionTickets(const SessionTickets&) = delete;
  SessionTickets& operator=(const SessionTickets&) = delete;

  // Keeps `session` (takes over the reference).
  void add(SSL_SESSION* session);
  // The session to offer next (a new reference the caller frees), or null.
  SSL_SESSION* take();

  // The key-exchange group the last handshake settled on (0 for none yet),
  // offered first by the next one.
  int key_share_group() const { return key_share_group_; }
  void set_key_share_group(int group) { key_share_group_ = group; }

 private:
  std::deque<SSL_SESSION*> sessions_;
  int key_share_group_ = 0;
};

class TlsClient {
 public:
  // Settings trusting the system roots and, when `extra_ca_file` is not
  // empty, the certificates of that PEM file as well; `max_version`
  // (TLS1_2_VERSION, say) caps the version offered, 0 leaves the highest.
  static Outcome<std::shared_ptr<TlsClient>> create(const std::string& extra_ca_file, int max_version = 0);

  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  // A new TLS connection object that checks the peer against `host` (a
  // name, or an IPv4/IPv6 address literal matched against IP entries) and
  // puts the sessions it receives into `tickets`, which must outlive it.
  // Its first key share is for the group `tickets` last settled on.
  Outcome<SSL*> new_connection(const std::string& host, SessionTickets* tickets) const;

 private:
  explicit TlsClient(SSL_CTX* ctx) : ctx_(ctx) {}
  SSL_CTX* ctx_;
};

// The OpenSSL error queue (and the certificate check result of `ssl`, when
// it failed) as one text; the queue is emptied.
std::string tls_error_text(SSL* ssl);

}  // namespace quell::upload
