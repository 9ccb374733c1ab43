/*
 * Drives the client side of an FTP session: login, folder and file commands, and one passive data
 * connection per transfer. Command lines leave through send_line or in a batch from
 * finish_transfer, and answers come back through read_reply, so requests and replies must stay
 * paired one to one. `ahead_` lists commands already sent whose answers are unread, and command()
 * settles that list before it sends anything new. A lost pairing or network failure on the control
 * connection is kept in `broken_`, which makes later operations fail at once. A transfer runs from
 * open_data to finish_transfer or abort_transfer, which read the server's closing reply.
 */
#include "upload/ftp_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "shell/deployment.h"
#include "upload/decimal.h"
#include "upload/password_mask.h"

namespace quell::upload {

namespace {

// 64 MiB, or 67,108,864 bytes: list() holds the whole listing in memory, so this bounds what a
// server can make it store.
constexpr size_t kMaxListing = 64u << 20;
constexpr size_t kDataReadBuffer = 256u << 10;
// Counts the extra reads after the first greeting, so at most six replies are read before login
// goes on or fails.
constexpr int kMaxPreliminaryGreetings = 5;

bool in(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// An IPv4 address mapped into IPv6 counts as IPv4 here, so such a connection uses PASV and not
// EPSV.
bool is_ipv6_peer(const sockaddr_storage& peer) {
  if (peer.ss_family != AF_INET6) return false;
  auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer);
  return !IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr);
}

// Compares the verb without regard to case: "cwd /a" gives "CWD". A line without a space is taken
// whole, because find then returns npos. REIN is included because it resets the login, and the
// current folder with it.
bool changes_folder(std::string_view line) {
  std::string verb(line.substr(0, line.find(' ')));
  for (char& ch : verb) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return verb == "CWD" || verb == "CDUP" || verb == "XCWD" || verb == "XCUP" || verb == "REIN";
}

// Works on a copy, so the control connection's stored peer address keeps its own port. A mapped
// IPv4 address still has family AF_INET6 and takes the second branch.
sockaddr_storage with_port(sockaddr_storage address, uint16_t port) {
  if (address.ss_family == AF_INET)
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port);
  else
    reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(port);
  return address;
}

}  // namespace

// On a clear connection bytes are served from `in_`: if 5000 bytes arrive and the caller asks for
// 1000, it gets 1000, `in_start_` becomes 1000 and the next four such calls need no system call.
// `n` must be above 0, since a result of 0 means the end of the data.
Outcome<size_t> DataConnection::read(char* buf, size_t n) {
  // TLS reads a record at a time, ahead of what is asked: a buffer of ours
  // would only add a copy.
  if (channel_.is_secure()) return channel_.read_some(buf, n, timeout_);
  if (in_start_ == in_end_) {
    // Allocated at the first clear read, so stores and TLS transfers do not pay for it; the bytes
    // are left uninitialised because read_some fills them before they are used.
    if (!in_) in_ = std::make_unique_for_overwrite<char[]>(kDataReadBuffer);
    in_start_ = in_end_ = 0;
    auto got = channel_.read_some(in_.get(), kDataReadBuffer, timeout_);
    // Both indexes are 0 here, so after a failure or the end of the stream the buffer counts as
    // empty and no stale bytes are handed out.
    if (!got || *got == 0) return got;
    in_end_ = *got;
  }
  size_t k = std::min(n, in_end_ - in_start_);
  std::memcpy(buf, in_.get() + in_start_, k);
  in_start_ += k;
  return k;
}

FtpOptions ftp_options() {
  FtpOptions options;
  options.extra_ca_file = shell::deployment_text("test_ca_file");
  return options;
}

Status check_ftp_name(std::string_view name) {
  // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the view
  // would stop before it.
  if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return fail("Invalid file name: " + std::string(name));
  }
  return {};
}

// Leaves the object connected but not logged in. connect_ftp_session fills in the TLS client,
// password and kind, then runs the greeting and login.
FtpConnection::FtpConnection(Channel control, std::string host, FtpTimeouts timeouts)
    : control_(std::move(control)), host_(std::move(host)), timeouts_(timeouts) {}

FtpConnection::~FtpConnection() = default;

std::string FtpConnection::masked(std::string server_text) const {
  return mask_password(std::move(server_text), password_);
}

// Stores only the first failure, which later operations repeat, but returns the present one. The
// text is copied before it is moved, so the order of these two lines matters.
Status FtpConnection::broken(std::string text) {
  if (!broken_) broken_ = text;
  return fail(std::move(text));
}

// Reads one whole reply, which may span several lines, under a single deadline: with 60 s allowed,
// a first line after 50 s leaves 10 s for the rest. Bytes past the reply stay in `in_` for the
// next call, which matters when answers to commands sent ahead arrive together.
Outcome<FtpReply> FtpConnection::read_reply(Millis timeout) {
  if (broken_) return fail(*broken_);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto next_line = [&]() -> Outcome<std::string> {
    for (;;) {
      auto lf = in_.find('\n');
      if (lf != std::string::npos) {
        std::string line = in_.substr(0, lf);
        in_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // Reached only when `in_` holds no line end, so a server that sends none cannot make the
      // buffer grow without limit.
      if (in_.size() > kMaxReplyLine) return Error{broken("the server sent a reply line that is too long").error()};
      // Rounding up keeps a remainder of, say, 0.4 ms as a 1 ms wait; rounding down would report a
      // time-out too early.
      auto left = std::chrono::ceil<Millis>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return Error{broken(timed_out_text(timeout, "waiting for the server's reply")).error()};
      }
      char buf[4096];
      auto got = control_.read_some(buf, sizeof buf, left);
      if (!got) {
        // read_some was given only the time left, so a late failure is worded again with the full
        // time-out.
        bool late = std::chrono::steady_clock::now() >= deadline;
        return Error{broken(late ? timed_out_text(timeout, "waiting for the server's reply") : got.error()).error()};
      }
      if (*got == 0) return Error{broken("the server closed the connection").error()};
      in_.append(buf, *got);
    }
  };

  auto reply = assemble_reply(next_line, [this](std::string text) { return masked(std::move(text)); });
  // Failures from next_line have already set `broken_`. What remains is a reply that could not be
  // assembled, after which the start of the next reply is unknown, so the connection is given up
  // as well.
  if (!reply && !broken_) return Error{broken(reply.error()).error()};
  return reply;
}

// The caller owes one read_reply for each line sent here. A failed write may have sent part of the
// line, so the connection is marked broken and not retried.
Status FtpConnection::send_line(const std::string& line) {
  if (broken_) return fail(*broken_);
  if (Status named = check_ftp_name(line); !named) return named;
  // A folder change sent as a raw line leaves the remembered folder unknown.
  if (changes_folder(line)) folder_.reset();
  std::string wire = line + "\r\n";
  Status sent = control_.write_all(wire.data(), wire.size(), timeouts_.reply);
  if (!sent) return broken(sent.error());
  return {};
}

Outcome<FtpReply> FtpConnection::command(const std::string& line) {
  if (broken_) return fail(*broken_);
  if (Status named = check_ftp_name(line); !named) return Error{named.error()};
  // Answers arrive in the order the lines were sent. With "CWD /a" and "PASV" sent ahead,
  // command("PASV") reads and drops the CWD answer, then returns the PASV answer without sending
  // anything. The match is on the exact text, so "pasv" would drop both answers and be sent as a
  // new line.
  while (!ahead_.empty()) {
    bool same = ahead_.front() == line;
    ahead_.pop_front();
    // The line already went out: its answer is the next reply.
    if (same) return read_reply(timeouts_.reply);
    // Another command comes first: the answer sent ahead is dropped (a
    // passive listener is left to the server, which drops it at the next PASV).
    if (auto dropped = read_reply(timeouts_.reply); !dropped) return dropped;
  }
  if (Status sent = send_line(line); !sent) return Error{sent.error()};
  return read_reply(timeouts_.reply);
}

Outcome<FtpReply> FtpConnection::expect(const std::string& line, std::initializer_list<int> codes) {
  auto reply = command(line);
  if (!reply) return reply;
  // An unwanted code is a refusal, not a broken connection: its reply has been read in full, so
  // the next command can follow.
  if (!in(reply->code, codes)) return fail(masked(reply->text));
  return reply;
}

Status FtpConnection::expect_ok(const std::string& verb, const std::string& arg, std::initializer_list<int> codes) {
  // command() would also reject the line, but checking the argument first makes the error show the
  // name alone, without the verb.
  if (Status named = check_ftp_name(arg); !named) return named;
  auto reply = expect(verb + " " + arg, codes);
  if (!reply) return Error{reply.error()};
  return {};
}

Status FtpConnection::change_directory(const std::string& path) {
  // Forgotten before the command, so a refused or failed CWD leaves the folder unknown. send_line
  // does not run when the CWD was sent ahead, so its own reset is not enough.
  folder_.reset();
  Status entered = expect_ok("CWD", path, {250, 200});
  // A relative path depends on the folder it started from, so only an absolute one is remembered.
  if (entered && path.starts_with('/')) folder_ = path;
  return entered;
}

Status FtpConnection::make_directory(const std::string& name) { return expect_ok("MKD", name, {257}); }

Status FtpConnection::rename(const std::string& from, const std::string& to) {
  // Both names are checked before RNFR, so nothing is half sent.
  if (Status named = check_ftp_name(to); !named) return named;
  // RNTO is valid only right after an accepted RNFR, so a refusal ends the rename here.
  if (Status first = expect_ok("RNFR", from, {350}); !first) return first;
  return expect_ok("RNTO", to, {250});
}

Status FtpConnection::delete_file(const std::string& name) { return expect_ok("DELE", name, {250}); }

Status FtpConnection::remove_directory(const std::string& name) { return expect_ok("RMD", name, {250}); }

Outcome<uint64_t> FtpConnection::size(const std::string& name) {
  if (Status named = check_ftp_name(name); !named) return Error{named.error()};
  auto reply = expect("SIZE " + name, {213});
  if (!reply) return Error{reply.error()};
  // Skips the three-digit code and its separator: "213 1024" gives "1024". A reply of four
  // characters or fewer gives an empty value.
  std::string value = reply->text.size() > 4 ? reply->text.substr(4) : "";
  while (!value.empty() && value.back() == ' ') value.pop_back();
  auto n = read_decimal(value);
  if (!n) return fail("the server sent an unreadable SIZE reply: " + masked(reply->text));
  return *n;
}

Status FtpConnection::quit() {
  auto reply = expect("QUIT", {221});
  // Set whatever the server answered, so that no further command is tried on this object.
  broken_ = "the session has ended";
  if (!reply) return Error{reply.error()};
  return {};
}

// passive_address sends this same string, so a caller can list it in finish_transfer's
// `next_commands` and the next transfer will pick up the answer.
std::string FtpConnection::passive_command() const { return is_ipv6_peer(control_.peer()) ? "EPSV" : "PASV"; }

Outcome<sockaddr_storage> FtpConnection::passive_address() {
  // The reply names an address of the server's choosing; only the port is
  // taken, the address is the one this control connection reached.
  bool v6 = is_ipv6_peer(control_.peer());
  auto reply = expect(passive_command(), {v6 ? 229 : 227});
  if (!reply) return Error{reply.error()};
  auto port = passive_port(reply->text, v6);
  if (!port) return fail("the server sent an unreadable passive reply: " + masked(reply->text));
  return with_port(control_.peer(), *port);
}

// On success the server's closing reply is still to come, so the caller must pass the result to
// finish_transfer or abort_transfer; otherwise the next command would read that reply as its own.
// On an early return the local channel closes the data connection.
Outcome<std::unique_ptr<DataConnection>> FtpConnection::open_data(const std::string& verb, const std::string& arg,
                                                                  uint64_t offset, Millis final_reply,
                                                                  bool* rest_refused) {
  if (broken_) return fail(*broken_);
  if (Status named = check_ftp_name(arg); !named) return Error{named.error()};
  auto address = passive_address();
  if (!address) return Error{address.error()};
  // Connects before REST goes out, because REST has to be directly followed by the transfer
  // command.
  auto channel = Channel::connect(*address, timeouts_.connect);
  if (!channel) return fail("cannot open the data connection: " + channel.error());
  if (offset > 0) {
    auto rest = expect("REST " + std::to_string(offset), {350});
    if (!rest) {
      // Set only when the control connection still works, so a time-out or lost connection is not
      // taken for a server that lacks REST.
      if (rest_refused && !broken_) *rest_refused = true;
      return Error{rest.error()};
    }
  }
  if (Status sent = send_line(arg.empty() ? verb : verb + " " + arg); !sent) return Error{sent.error()};
  // The TLS hello goes out with the command: the server reads it once it
  // has answered, a round trip sooner than after the answer. Servers that
  // insist on it refuse a data connection that does not resume the control
  // connection's TLS session.
  if (kind_ == Kind::Secure) channel->send_client_hello(*tls_, host_, tickets_);
  auto started = read_reply(timeouts_.reply);
  // Any other code is the server's full answer to the command: no transfer began, so there is no
  // closing reply to read.
  if (started && !in(started->code, {125, 150})) started = fail(masked(started->text));
  if (!started) return Error{started.error()};
  if (kind_ == Kind::Secure) {
    Status secured = channel->complete_tls(timeouts_.connect);
    if (!secured) {
      *channel = Channel();
      // The server answers the failed transfer; reading it keeps the
      // control connection in step.
      auto answer = read_reply(timeouts_.reply);
      std::string text = "TLS on the data connection failed: " + secured.error();
      if (answer) text += " (" + masked(answer->text) + ")";
      return fail(text);
    }
    channel->read_ahead();
  }
  return std::make_unique<DataConnection>(std::move(*channel), timeouts_.data, final_reply);
}

Outcome<std::unique_ptr<DataConnection>> FtpConnection::start_store(const std::string& name, uint64_t offset,
                                                                    bool* rest_refused) {
  return open_data("STOR", name, offset, timeouts_.final_reply, rest_refused);
}

Outcome<std::unique_ptr<DataConnection>> FtpConnection::start_retrieve(const std::string& name, uint64_t offset) {
  return open_data("RETR", name, offset, timeouts_.final_reply);
}

Status FtpConnection::finish_transfer(std::unique_ptr<DataConnection> data,
                                      const std::vector<std::string>& next_commands) {
  // Both values are taken now because `data` is destroyed before they are needed.
  Millis timeout = data->final_reply_timeout();
  bool stored = data->wrote();
  // A failure here is held back until the server's reply has been read; returning now would leave
  // that reply for the next command.
  Status ended = data->finish(control_);
  data.reset();
  // The next commands wait in the server's input while it ends this
  // transfer, saving a round trip each.
  std::optional<std::string> ahead_failed;
  std::string wire;
  for (const std::string& line : next_commands) {
    // Stops at the first unusable line, so what is sent stays an unbroken run from the start of
    // the list, in the order `ahead_` records.
    if (broken_ || !check_ftp_name(line)) break;
    if (changes_folder(line)) folder_.reset();
    wire += line + "\r\n";
    ahead_.push_back(line);
  }
  if (!wire.empty()) {
    Status sent = control_.write_all(wire.data(), wire.size(), timeouts_.reply);
    if (!sent) ahead_failed = sent.error();
  }
  // This is the transfer's own reply, which comes before the answers to the lines just sent;
  // command() collects those later.
  auto reply = read_reply(timeout);
  // A failed send shows in the reply first; the connection is out of step after it.
  if (ahead_failed) (void)broken(*ahead_failed);
  if (!reply) return Error{reply.error()};
  if (!in(reply->code, {226, 250})) return fail(masked(reply->text));
  // The server's reply alone does not show that a store's bytes all left.
  if (stored && !ended) return ended;
  return {};
}

Status FtpConnection::abort_transfer(std::unique_ptr<DataConnection> data) {
  // Closing first makes the server end the transfer and answer; while the connection stayed open,
  // the read below could wait until its time-out.
  data.reset();
  auto reply = read_reply(timeouts_.reply);
  if (!reply) return Error{reply.error()};
  if (!in(reply->code, {226, 250})) return fail(masked(reply->text));
  return {};
}

Outcome<std::string> FtpConnection::list() {
  // A listing uses the ordinary reply time-out for its closing reply, 60 s by default, in place of
  // the 300 s allowed after STOR and RETR.
  auto data = open_data("LIST", "", 0, timeouts_.reply);
  if (!data) return Error{data.error()};
  std::string bytes;
  Status read_all;
  char buf[16384];
  for (;;) {
    auto got = (*data)->read(buf, sizeof buf);
    if (!got) {
      read_all = Error{got.error()};
      break;
    }
    if (*got == 0) break;
    // Checked before appending, so the limit is not passed even briefly: 67,100,000 bytes held
    // plus 16,384 read makes 67,116,384, above 67,108,864, and the listing fails.
    if (bytes.size() + *got > kMaxListing) {
      read_all = fail("the listing is larger than 64 MiB");
      break;
    }
    bytes.append(buf, *got);
  }
  if (!read_all) {
    (void)abort_transfer(std::move(*data));
    return Error{read_all.error()};
  }
  // The bytes are returned only after the server confirms the transfer, so a listing it reports as
  // failed is not passed on as complete.
  Status finished = finish_transfer(std::move(*data));
  if (!finished) return Error{finished.error()};
  return bytes;
}

Status FtpConnection::upgrade_to_tls(const TlsClient& tls) {
  auto auth = expect("AUTH TLS", {234});
  if (!auth) return Error{auth.error()};
  // `tickets_` collects the sessions from this handshake; open_data offers them when it secures a
  // data connection.
  Status secured = control_.start_tls(tls, host_, tickets_, timeouts_.connect);
  // The server already expects TLS after its 234, so a failed handshake leaves no way back to
  // clear commands.
  if (!secured) return broken(secured.error());
  kind_ = Kind::Secure;
  return {};
}

Outcome<std::unique_ptr<FtpConnection>> connect_ftp_session(const std::string& host, uint16_t port,
                                                            const std::string& username, const std::string& password,
                                                            const std::string& tls_mode, const FtpOptions& options) {
  if (tls_mode == "sftp") return fail("SFTP is not supported on mobile devices. Please use FTPS.");
  const bool plain = tls_mode == "plain";
  const bool implicit = tls_mode == "implicit";
  const std::string connect_failed = plain ? "FTP Connect failed: " : "FTPS TCP Connect failed: ";
  const std::string upgrade_failed = implicit ? "Implicit TLS Upgrade failed: " : "Explicit TLS Upgrade failed: ";
  const std::string login_failed = "FTP Login failed: ";
  // Checked here because check_ftp_name puts the offending text in its error, which for a PASS
  // line would reveal the password.
  if (!check_ftp_name(username) || !check_ftp_name(password)) {
    return fail(login_failed + "the user name or password holds a line break or NUL byte");
  }

  std::shared_ptr<TlsClient> tls;
  if (!plain) {
    // Made before connecting, so a TLS set-up failure is reported without contacting the server.
    auto made = TlsClient::create(options.extra_ca_file, options.tls_max_version);
    if (!made) return fail(upgrade_failed + made.error());
    tls = *made;
  }

  auto channel = Channel::connect(host, port, options.timeouts.connect);
  if (!channel) return fail(connect_failed + channel.error());
  // The constructor is private and open to this friend function, which std::make_unique is not.
  // From here on, an early return destroys `conn` and closes the connection.
  std::unique_ptr<FtpConnection> conn(new FtpConnection(std::move(*channel), host, options.timeouts));
  conn->tls_ = tls;
  // Set before the first reply is read, so masked() covers server text from the greeting on.
  conn->password_ = password;

  if (implicit) {
    // An implicit-TLS server sends nothing in clear: handshake first.
    Status secured = conn->control_.start_tls(*tls, host, conn->tickets_, options.timeouts.connect);
    if (!secured) return fail(upgrade_failed + secured.error());
    conn->kind_ = FtpConnection::Kind::Secure;
  }

  auto greeting = conn->read_reply(options.timeouts.reply);
  // A 1xx greeting such as 120 means the server is not ready yet: 120, 120, 220 takes two rounds
  // and ends with 220. If the rounds run out, the check for 220 below fails.
  for (int i = 0; greeting && greeting->code / 100 == 1 && i < kMaxPreliminaryGreetings; ++i) {
    greeting = conn->read_reply(options.timeouts.reply);
  }
  if (!greeting) return fail(connect_failed + greeting.error());
  if (greeting->code != 220) return fail(connect_failed + conn->masked(greeting->text));

  if (!plain) {
    // An implicit session is already secure and skips AUTH TLS, but both modes need PBSZ and then
    // PROT P, in that order, to have data connections protected.
    Status upgraded = implicit ? Status{} : conn->upgrade_to_tls(*tls);
    if (upgraded) upgraded = conn->expect_ok("PBSZ", "0", {200});
    if (upgraded) upgraded = conn->expect_ok("PROT", "P", {200});
    if (!upgraded) return fail(upgrade_failed + upgraded.error());
  }

  auto user = conn->expect("USER " + username, {230, 331});
  if (!user) return fail(login_failed + user.error());
  // A 230 to USER means the server wants no password, so PASS is sent only after 331.
  if (user->code == 331) {
    auto pass = conn->expect("PASS " + password, {230});
    if (!pass) return fail(login_failed + pass.error());
  }

  // Servers that start in ASCII mode would rewrite line ends in photos and
  // refuse SIZE and REST; a server that refuses TYPE I keeps its default.
  (void)conn->command("TYPE I");
  return conn;
}

}  // namespace quell::upload
