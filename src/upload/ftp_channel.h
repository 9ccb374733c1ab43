#pragma once
// One TCP connection of an FTP session, clear or TLS. Every wait on the
// network ends at a time-out, so a stalled server cannot hold the
// connection lock for ever.
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/outcome.h"
#include "upload/tls_client.h"

namespace quell::upload {

using Millis = std::chrono::milliseconds;

// "timed out after 60 s <what>": the description of a time-out.
std::string timed_out_text(Millis timeout, const std::string& what);

class Channel {
 public:
  Channel() = default;
  Channel(Channel&& other) noexcept;
  Channel& operator=(Channel&& other) noexcept;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  // Closes at once; a TLS close alert is sent when the socket takes it.
  ~Channel();

  // Resolves `host` with the system resolver and tries each address in
  // turn; each attempt waits at most `timeout`.
  static Outcome<Channel> connect(const std::string& host, uint16_t port, Millis timeout);
  // Connects to one address (a data connection's).
  static Outcome<Channel> connect(const sockaddr_storage& address, Millis timeout);

  // Client handshake over this connection, checking the server as `host`.
  // It offers a session from `tickets` for reuse when there is one, and
  // adds the sessions it receives there.
  Status start_tls(const TlsClient& tls, const std::string& host, std::shared_ptr<SessionTickets> tickets,
                   Millis timeout);
  // The same handshake in two steps: `send_client_hello` sends the first
  // flight without waiting for the server, `complete_tls` does the rest (or
  // reports why the first step failed).
  void send_client_hello(const TlsClient& tls, const std::string& host, std::shared_ptr<SessionTickets> tickets);
  Status complete_tls(Millis timeout);

  // Up to `n` bytes, or 0 when the peer ended the stream. A TLS stream that
  // ends without its close alert is an error (the data may be cut short).
  Outcome<size_t> read_some(char* buf, size_t n, Millis timeout);
  // All `n` bytes; `timeout` bounds each wait without progress.
  Status write_all(const char* buf, size_t n, Millis timeout);
  // Ends the sending side: the TLS close alert, then the TCP end of stream;
  // then waits (up to `timeout`) for the peer to end its side, so that
  // nothing sent is lost to a reset, or until `answer_on` (when given) has
  // something to read.
  Status finish_sending(Millis timeout, const Channel* answer_on = nullptr);

  // Lets TLS read more than one record per system call (a data
  // connection's; a control connection's poll must see every reply).
  void read_ahead();

  bool is_open() const { return fd_ >= 0; }
  bool is_secure() const { return ssl_ != nullptr; }
  // Whether the TLS handshake resumed the offered session.
  bool session_reused() const;
  // The address this connection reached.
  const sockaddr_storage& peer() const { return peer_; }

 private:
  void close();
  Status wait(short events, std::chrono::steady_clock::time_point deadline, Millis timeout);
  // Waits until this connection or `other` can be read; true when only
  // `other` can.
  Outcome<bool> wait_either(const Channel* other, std::chrono::steady_clock::time_point deadline, Millis timeout);
  // How tls_call words the failure `err` of a TLS step.
  std::string step_failure(int err) const;
  // Runs one TLS step until it completes or fails.
  template <class Step>
  Outcome<int> tls_call(Step step, std::chrono::steady_clock::time_point deadline, Millis timeout,
                        bool progress_resets);

  int fd_ = -1;
  SSL* ssl_ = nullptr;
  std::optional<std::string> hello_failed_;  // why send_client_hello failed
  std::shared_ptr<SessionTickets> tickets_;  // outlives ssl_, which points to it
  sockaddr_storage peer_{};
};

}  // namespace quell::upload
