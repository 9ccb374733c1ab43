/*
 * Carries bytes over one non-blocking TCP socket, in plain or through OpenSSL once TLS has been
 * started, with a deadline on the waits. connect makes the socket; start_tls, or send_client_hello
 * followed by complete_tls, adds encryption; from then on read_some and write_all take the TLS
 * path because ssl_ is set. OpenSSL calls run through tls_call, which repeats a step after waiting
 * in poll for the direction OpenSSL asks for. finish_sending ends our side in an orderly way and
 * waits for the server, while close drops the connection at once. Failures come back as text.
 */
#include "upload/ftp_channel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/number_text.h"
#include "common/os_error.h"

namespace quell::upload {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kClosedInHandshake = "the server closed the connection during the TLS handshake";

// A socket BIO that sends with MSG_NOSIGNAL: a server that drops the
// connection must give an error, not a SIGPIPE that ends the process.
struct SocketBio {
  int fd;
  bool eof = false;
};

// Returns 1 with the count, or 0. The retry flag is how OpenSSL tells a full socket from a real
// error, so it is cleared on entry and set only for errors that pass.
int bio_write(BIO* b, const char* data, size_t len, size_t* written) {
  auto* s = static_cast<SocketBio*>(BIO_get_data(b));
  BIO_clear_retry_flags(b);
  ssize_t n = ::send(s->fd, data, len, MSG_NOSIGNAL);
  if (n >= 0) {
    *written = static_cast<size_t>(n);
    return 1;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(b);
  return 0;
}

int bio_read(BIO* b, char* data, size_t len, size_t* read_bytes) {
  auto* s = static_cast<SocketBio*>(BIO_get_data(b));
  BIO_clear_retry_flags(b);
  ssize_t n = ::recv(s->fd, data, len, 0);
  if (n > 0) {
    *read_bytes = static_cast<size_t>(n);
    return 1;
  }
  // End of stream sets no retry flag; it is remembered so that BIO_CTRL_EOF can report it.
  if (n == 0) {
    s->eof = true;
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    BIO_set_retry_read(b);
  }
  return 0;
}

long bio_ctrl(BIO* b, int cmd, long, void*) {
  auto* s = static_cast<SocketBio*>(BIO_get_data(b));
  switch (cmd) {
    // OpenSSL flushes during the handshake and takes 0 as a failure, so this must succeed although
    // nothing is buffered here.
    case BIO_CTRL_FLUSH:
      return 1;
    case BIO_CTRL_EOF:
      return s && s->eof ? 1 : 0;
    default:
      return 0;
  }
}

// Frees only the small state object; the descriptor belongs to Channel, which closes it after
// SSL_free.
int bio_destroy(BIO* b) {
  delete static_cast<SocketBio*>(BIO_get_data(b));
  BIO_set_data(b, nullptr);
  return 1;
}

BIO* new_socket_bio(int fd) {
  // One method table serves the whole process; a static local is initialised once even when
  // several threads arrive together.
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "ftp socket");
    BIO_meth_set_write_ex(m, bio_write);
    BIO_meth_set_read_ex(m, bio_read);
    BIO_meth_set_ctrl(m, bio_ctrl);
    BIO_meth_set_destroy(m, bio_destroy);
    return m;
  }();
  BIO* bio = BIO_new(method);
  if (!bio) return nullptr;
  BIO_set_data(bio, new SocketBio{fd});
  BIO_set_init(bio, 1);
  return bio;
}

std::string address_text(const sockaddr_storage& a) {
  char buf[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (a.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
    port = ntohs(v4->sin_port);
    return std::string(buf) + ":" + std::to_string(port);
  }
  auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
  inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
  port = ntohs(v6->sin6_port);
  return "[" + std::string(buf) + "]:" + std::to_string(port);
}

// Rounded up, so that a wait never ends before its deadline.
int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::ceil<Millis>(deadline - Clock::now()).count();
  // A negative timeout would make poll wait without limit, so a deadline already past gives 0.
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

std::string timed_out_text(Millis timeout, const std::string& what) {
  return "timed out after " + display_number(static_cast<double>(timeout.count()) / 1000.0) + " s " + what;
}

// The source must be emptied, or both channels would release the same socket and SSL object. The
// SSL object needs no rewiring: its BIO holds the descriptor's number, not a pointer to the
// channel.
Channel::Channel(Channel&& other) noexcept
    : fd_(other.fd_),
      ssl_(other.ssl_),
      hello_failed_(std::move(other.hello_failed_)),
      tickets_(std::move(other.tickets_)),
      peer_(other.peer_) {
  other.fd_ = -1;
  other.ssl_ = nullptr;
}

Channel& Channel::operator=(Channel&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    ssl_ = other.ssl_;
    hello_failed_ = std::move(other.hello_failed_);
    tickets_ = std::move(other.tickets_);
    peer_ = other.peer_;
    other.fd_ = -1;
    other.ssl_ = nullptr;
  }
  return *this;
}

Channel::~Channel() { close(); }

void Channel::close() {
  // TLS goes first because its close alert still needs the socket. Resetting both members makes a
  // second call do nothing.
  if (ssl_) {
    SSL_shutdown(ssl_);  // one try; the socket is non-blocking
    SSL_free(ssl_);
    ssl_ = nullptr;
    ERR_clear_error();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Outcome<Channel> Channel::connect(const sockaddr_storage& address, Millis timeout) {
  Channel ch;
  ch.peer_ = address;
  socklen_t len = address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  // Non-blocking from the start, so that waiting is left to poll and its deadline. On an early
  // return ch's destructor closes the socket.
  ch.fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (ch.fd_ < 0) return fail(os_error_text(errno));
  int one = 1;
  setsockopt(ch.fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string where = address_text(address);
  if (::connect(ch.fd_, reinterpret_cast<const sockaddr*>(&address), len) != 0) {
    if (errno != EINPROGRESS) return fail(where + ": " + os_error_text(errno));
    Status ready = ch.wait(POLLOUT, Clock::now() + timeout, timeout);
    if (!ready) return fail(where + ": " + timed_out_text(timeout, "connecting"));
    // Writable means only that the attempt has ended, for better or worse; SO_ERROR tells which.
    int err = 0;
    socklen_t err_len = sizeof err;
    getsockopt(ch.fd_, SOL_SOCKET, SO_ERROR, &err, &err_len);
    if (err != 0) return fail(where + ": " + os_error_text(err));
  }
  return ch;
}

Outcome<Channel> Channel::connect(const std::string& host, uint16_t port, Millis timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    std::string why = rc == EAI_SYSTEM ? os_error_text(errno) : gai_strerror(rc);
    return fail("cannot resolve " + host + ": " + why);
  }
  // The timeout counts per address: two silent addresses at 10 s take up to 20 s. Of several
  // failures only the last is reported.
  std::string last = "no address found for " + host;
  for (addrinfo* ai = found; ai; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    sockaddr_storage address{};
    std::memcpy(&address, ai->ai_addr, ai->ai_addrlen);
    auto ch = connect(address, timeout);
    if (ch) {
      freeaddrinfo(found);
      return std::move(*ch);
    }
    last = ch.error();
  }
  freeaddrinfo(found);
  return fail(last);
}

// Success includes error and hang-up events; the caller's next socket call finds out what
// happened. The deadline is a fixed point in time, so interrupted polls do not lengthen the wait.
Status Channel::wait(short events, Clock::time_point deadline, Millis timeout) {
  for (;;) {
    pollfd p{fd_, events, 0};
    int rc = ::poll(&p, 1, remaining_ms(deadline));
    if (rc > 0) return {};
    if (rc == 0) {
      if (Clock::now() >= deadline) return fail(timed_out_text(timeout, "waiting for the server"));
      continue;
    }
    if (errno != EINTR) return fail(os_error_text(errno));
  }
}

// Must run right after the failed step, while errno and OpenSSL's error queue still describe it.
// An errno of 0 can mean "no system error" because callers clear it before the step.
std::string Channel::step_failure(int err) const {
  if (err != SSL_ERROR_SYSCALL) return tls_error_text(ssl_);
  if (errno != 0) return os_error_text(errno);
  return "the server closed the connection during TLS: " + tls_error_text(ssl_);
}

// Repeats one OpenSSL step until it is done: a positive result is passed on, 0 means the server
// sent its close alert, and other outcomes are errors. Without progress_resets the deadline covers
// the whole call. With it each wait gets the full timeout, so at 30 s a long write may last
// minutes if no single wait exceeds 30 s.
template <class Step>
Outcome<int> Channel::tls_call(Step step, Clock::time_point deadline, Millis timeout, bool progress_resets) {
  for (;;) {
    // SSL_get_error also looks at the thread's error queue, so an old entry would turn a harmless
    // retry into a failure.
    ERR_clear_error();
    errno = 0;
    int rc = step();
    if (rc > 0) return rc;
    int err = SSL_get_error(ssl_, rc);
    switch (err) {
      case SSL_ERROR_ZERO_RETURN:
        return 0;
      case SSL_ERROR_WANT_READ:
      case SSL_ERROR_WANT_WRITE: {
        if (progress_resets) deadline = Clock::now() + timeout;
        // The direction comes from OpenSSL, not from the operation: a write may first have to
        // read, and a read to write.
        Status ready = wait(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline, timeout);
        if (!ready) return Error{ready.error()};
        break;
      }
      default:
        return fail(step_failure(err));
    }
  }
}

Status Channel::start_tls(const TlsClient& tls, const std::string& host, std::shared_ptr<SessionTickets> tickets,
                          Millis timeout) {
  send_client_hello(tls, host, std::move(tickets));
  return complete_tls(timeout);
}

// Starts the handshake without waiting for the answer. A failure is kept in hello_failed_ and
// reported by complete_tls, which has to follow. `tickets` must not be null.
void Channel::send_client_hello(const TlsClient& tls, const std::string& host,
                                std::shared_ptr<SessionTickets> tickets) {
  hello_failed_.reset();
  tickets_ = std::move(tickets);
  auto made = tls.new_connection(host, tickets_.get());
  if (!made) {
    hello_failed_ = made.error();
    return;
  }
  BIO* bio = new_socket_bio(fd_);
  if (!bio) {
    SSL_free(*made);
    hello_failed_ = tls_error_text(nullptr);
    return;
  }
  ssl_ = *made;
  SSL_set_bio(ssl_, bio, bio);
  // With partial writes SSL_write_ex may return after a single record, and write_all then moves on
  // by what was taken.
  SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // take() hands over a reference and SSL_set_session adds its own, so ours is released here.
  if (SSL_SESSION* resume = tickets_->take()) {
    SSL_set_session(ssl_, resume);
    SSL_SESSION_free(resume);
  }
  SSL_set_connect_state(ssl_);
  // One step: the hello leaves, and the answer is awaited by complete_tls.
  ERR_clear_error();
  errno = 0;
  int rc = SSL_connect(ssl_);
  int err = rc > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, rc);
  if (err == SSL_ERROR_ZERO_RETURN) {
    hello_failed_ = std::string(kClosedInHandshake);
  } else if (err != SSL_ERROR_NONE && err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) {
    hello_failed_ = step_failure(err);
  }
  // step_failure reads ssl_, so the object is freed only after the text has been made.
  if (hello_failed_) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
}

Status Channel::complete_tls(Millis timeout) {
  if (hello_failed_) return fail(*hello_failed_);
  if (!ssl_) return fail("the TLS handshake was not started");
  auto done = tls_call([this] { return SSL_connect(ssl_); }, Clock::now() + timeout, timeout, false);
  if (!done || *done == 0) {
    std::string text = done ? std::string(kClosedInHandshake) : done.error();
    SSL_free(ssl_);
    ssl_ = nullptr;
    return fail(text);
  }
  if (int group = SSL_get_negotiated_group(ssl_); group > 0) tickets_->set_key_share_group(group);
  return {};
}

// A result of 0 means end of stream, which under TLS is the server's close alert; a timeout is an
// error. One deadline covers the whole call.
Outcome<size_t> Channel::read_some(char* buf, size_t n, Millis timeout) {
  if (fd_ < 0) return fail("the connection is closed");
  auto deadline = Clock::now() + timeout;
  if (ssl_) {
    size_t got = 0;
    auto rc = tls_call([&] { return SSL_read_ex(ssl_, buf, n, &got); }, deadline, timeout, false);
    if (!rc) return Error{rc.error()};
    return *rc == 0 ? 0 : got;
  }
  for (;;) {
    ssize_t got = ::recv(fd_, buf, n, 0);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(os_error_text(errno));
    Status ready = wait(POLLIN, deadline, timeout);
    if (!ready) return Error{ready.error()};
  }
}

Status Channel::write_all(const char* buf, size_t n, Millis timeout) {
  if (fd_ < 0) return fail("the connection is closed");
  size_t done = 0;
  while (done < n) {
    if (ssl_) {
      size_t wrote = 0;
      // `done` moves only after a success, so a retry inside tls_call offers the same bytes again,
      // as OpenSSL requires.
      auto rc = tls_call([&] { return SSL_write_ex(ssl_, buf + done, n - done, &wrote); }, Clock::now() + timeout,
                         timeout, true);
      if (!rc) return Error{rc.error()};
      if (*rc == 0) return fail("the server closed the connection");
      done += wrote;
      continue;
    }
    ssize_t wrote = ::send(fd_, buf + done, n - done, MSG_NOSIGNAL);
    if (wrote >= 0) {
      done += static_cast<size_t>(wrote);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(os_error_text(errno));
    // Each wait gets a fresh deadline: a slow receiver may take long in total, but a stalled one
    // fails.
    Status ready = wait(POLLOUT, Clock::now() + timeout, timeout);
    if (!ready) return ready;
  }
  return {};
}

// Ends our sending side, then waits for the server, with one deadline for all steps. Incoming data
// is thrown away, so whatever the caller still needs must be read before. With a null `answer_on`,
// only this connection is watched.
Status Channel::finish_sending(Millis timeout, const Channel* answer_on) {
  if (fd_ < 0) return fail("the connection is closed");
  auto deadline = Clock::now() + timeout;
  if (ssl_) {
    // 1 or 0 both mean our close alert went out.
    auto rc = tls_call([this] { return SSL_shutdown(ssl_) >= 0 ? 1 : -1; }, deadline, timeout, false);
    if (!rc) return Error{rc.error()};
  }
  // Comes after the close alert, which could not be sent any more otherwise. ENOTCONN means that
  // the connection has already gone, so nothing is left to shut down.
  if (::shutdown(fd_, SHUT_WR) != 0 && errno != ENOTCONN) return fail(os_error_text(errno));
  if (ssl_) {
    // Read on to the server's close alert: what comes before it may hold
    // the session ticket that the next data connection resumes.
    char ignored[4096];
    size_t got = 0;
    auto read_on = [&] {
      return tls_call([&] { return SSL_read_ex(ssl_, ignored, sizeof ignored, &got); }, deadline, timeout, false);
    };
    auto read = read_on();
    while (read && *read > 0) read = read_on();
    ERR_clear_error();
  }
  // Closing with unread bytes would reset the connection, and the peer
  // could lose data it has not read yet: wait for its end of stream. The
  // close alert alone is not enough: leaving on it, before the server's end
  // of stream, delayed vsftpd's final reply by 200 ms for about one file in
  // thirty under TLS 1.3.
  char scratch[4096];
  for (;;) {
    ssize_t got = ::recv(fd_, scratch, sizeof scratch, 0);
    if (got == 0) return {};
    if (got > 0) continue;
    if (errno == EINTR) continue;
    // Other errors, a reset for example, also mean that nothing more will come, and count as
    // success.
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {};
    auto ready = wait_either(answer_on, deadline, timeout);
    if (!ready) return Error{ready.error()};
    // An answer on the other connection means the server is done here.
    if (*ready) return {};
  }
}

// True only if the other connection is ready and this one is quiet. If both are ready the answer
// is false, so the caller reads this one on before it looks at the other again.
Outcome<bool> Channel::wait_either(const Channel* other, Clock::time_point deadline, Millis timeout) {
  if (!other || other->fd_ < 0) {
    Status ready = wait(POLLIN, deadline, timeout);
    if (!ready) return Error{ready.error()};
    return false;
  }
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {other->fd_, POLLIN, 0}};
    int rc = ::poll(p, 2, remaining_ms(deadline));
    if (rc > 0) return p[0].revents == 0 && p[1].revents != 0;
    if (rc == 0) {
      if (Clock::now() >= deadline) return fail(timed_out_text(timeout, "waiting for the server"));
      continue;
    }
    if (errno != EINTR) return fail(os_error_text(errno));
  }
}

// Lets OpenSSL fetch more per recv than the record part it needs next, which saves system calls.
// Without a TLS object it does nothing, so call it after TLS has been started.
void Channel::read_ahead() {
  if (ssl_) SSL_set_read_ahead(ssl_, 1);
}

bool Channel::session_reused() const { return ssl_ && SSL_session_reused(ssl_) == 1; }

}  // namespace quell::upload
