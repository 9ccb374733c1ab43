#pragma once
// The FTP control connection of a session, Plain or Secure, its passive
// data connections, and `connect_ftp_session`, which opens and logs in one.
// Every operation exists for both cases; all of them block and belong on
// the blocking pool, under the session's connection lock.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"
#include "upload/clock.h"
#include "upload/ftp_channel.h"
#include "upload/ftp_reply.h"
#include "upload/tls_client.h"

namespace quell::upload {

// How long each network step may take before it fails.
struct FtpTimeouts {
  Millis connect{15000};       // each TCP connect, and each TLS handshake
  Millis reply{60000};         // each control reply
  Millis data{60000};          // each data read or write without progress
  Millis final_reply{300000};  // the reply after the data of STOR or RETR
};

// What the FTP commands take from outside: trust, time-outs and the clock.
struct FtpOptions {
  std::string extra_ca_file;  // a PEM file trusted besides the system roots
  int tls_max_version = 0;    // the highest TLS version offered (TLS1_2_VERSION, say); 0: the newest
  FtpTimeouts timeouts;
  Clock now = system_clock();
};

// The options of the running application: the extra CA file is the
// deployment value "test_ca_file" (empty in production).
FtpOptions ftp_options();

// "Invalid file name: " + name when `name` holds CR, LF or NUL, which
// would end the command line and start another.
Status check_ftp_name(std::string_view name);



// One passive data connection of a transfer (LIST, STOR or RETR),
// protected when the control connection is Secure. Reads and writes fail
// after the data time-out without progress.
class DataConnection {
 public:
  DataConnection(Channel channel, Millis timeout, Millis final_reply)
      : channel_(std::move(channel)), timeout_(timeout), final_reply_(final_reply) {}
  // Up to `n` bytes into `buf`; 0 at the end of the data. A clear
  // connection is read in large pieces, so that small reads cost no system
  // call each.
  Outcome<size_t> read(char* buf, size_t n);
  Status write(const char* buf, size_t n) {
    wrote_ = true;
    return channel_.write_all(buf, n, timeout_);
  }
  // Ends the data connection in order: TLS close alert, end of stream, and
  // the server's end of stream awaited (or its reply on `control`).
  Status finish(const Channel& control) { return channel_.finish_sending(timeout_, &control); }
  // Whether TLS reused the control connection's session (Secure only).
  bool session_reused() const { return channel_.session_reused(); }
  // How long the server may take to answer once the data has ended.
  Millis final_reply_timeout() const { return final_reply_; }
  bool wrote() const { return wrote_; }

 private:
  Channel channel_;
  Millis timeout_;
  Millis final_reply_;
  bool wrote_ = false;
  std::unique_ptr<char[]> in_;  // read from the connection; [start, end) not yet taken
  size_t in_start_ = 0;
  size_t in_end_ = 0;
};

class FtpConnection {
 public:
  enum class Kind { Plain, Secure };

  FtpConnection(FtpConnection&&) = delete;
  FtpConnection(const FtpConnection&) = delete;
  FtpConnection& operator=(const FtpConnection&) = delete;
  // Closes the connection without QUIT.
  ~FtpConnection();

  Kind kind() const { return kind_; }
  bool is_secure() const { return kind_ == Kind::Secure; }

  // The operations. A refusal fails with the server's reply text; a name
  // holding CR, LF or NUL fails with "Invalid file name: " before anything
  // is sent. After a network failure or time-out the control connection is
  // out of step, and every later operation fails with that first failure.
  Status change_directory(const std::string& path);               // CWD, 250 (or 200)
  // Whether the last folder change entered the absolute folder `path`
  // (compared as written), so that a CWD to it would change nothing.
  bool is_in_folder(const std::string& path) const { return folder_ && *folder_ == path; }
  Status make_directory(const std::string& name);                 // MKD, 257
  Status rename(const std::string& from, const std::string& to);  // RNFR 350, RNTO 250
  Status delete_file(const std::string& name);                    // DELE, 250
  Status remove_directory(const std::string& name);               // RMD, 250
  Outcome<uint64_t> size(const std::string& name);                // SIZE, 213
  Status quit();                                                  // QUIT, 221

  // LIST without an argument: the raw bytes of the listing.
  Outcome<std::string> list();

  // Starts a store or a retrieval: PASV (EPSV over IPv6), the data connection
  // to the control connection's peer, REST `offset` when it is above 0 as
  // the last command before STOR or RETR, then the command and its 125 or
  // 150 reply. The caller moves the bytes and ends with finish_transfer.
  // `rest_refused`, when given, is set when the server answered REST with a
  // refusal (nothing was stored then), so the caller can store from 0.
  Outcome<std::unique_ptr<DataConnection>> start_store(const std::string& name, uint64_t offset = 0,
                                                       bool* rest_refused = nullptr);
  Outcome<std::unique_ptr<DataConnection>> start_retrieve(const std::string& name, uint64_t offset = 0);
  // Ends the data connection in order and awaits the 226 or 250 reply (up
  // to the final-reply time-out): a store ends here once its bytes are
  // written, a retrieval once it has read the end of the data. The
  // `next_commands` are sent before the reply is awaited: a later command
  // with the very line of the first takes its answer, any other drops it
  // first (and so on down the list).
  Status finish_transfer(std::unique_ptr<DataConnection> data, const std::vector<std::string>& next_commands = {});
  // The command that asks for a passive address on this connection.
  std::string passive_command() const;
  // Drops the data connection at once (a failed or cancelled copy) and
  // reads the server's answer, which keeps the control connection in step;
  // gives that answer's failure or nothing.
  Status abort_transfer(std::unique_ptr<DataConnection> data);

  // Sends one command line and reads its reply (lower level; `line` must not
  // hold CR, LF or NUL).
  Outcome<FtpReply> command(const std::string& line);

 private:
  friend Outcome<std::unique_ptr<FtpConnection>> connect_ftp_session(const std::string&, uint16_t, const std::string&,
                                                                     const std::string&, const std::string&,
                                                                     const FtpOptions&);
  FtpConnection(Channel control, std::string host, FtpTimeouts timeouts);

  Outcome<FtpReply> read_reply(Millis timeout);
  // Sends one command line without reading its reply.
  Status send_line(const std::string& line);

  Outcome<FtpReply> expect(const std::string& line, std::initializer_list<int> codes);
  Status expect_ok(const std::string& verb, const std::string& arg, std::initializer_list<int> codes);
  Status upgrade_to_tls(const TlsClient& tls);
  Outcome<std::unique_ptr<DataConnection>> open_data(const std::string& verb, const std::string& arg, uint64_t offset,
                                                     Millis final_reply, bool* rest_refused = nullptr);
  Outcome<sockaddr_storage> passive_address();
  Status broken(std::string text);
  // Server text fit for an error: the password masked.
  std::string masked(std::string server_text) const;

  Channel control_;
  Kind kind_ = Kind::Plain;
  std::string host_;
  FtpTimeouts timeouts_;
  std::shared_ptr<TlsClient> tls_;
  std::shared_ptr<SessionTickets> tickets_ = std::make_shared<SessionTickets>();
  std::string in_;  // bytes read past the last reply line
  std::optional<std::string> broken_;
  std::optional<std::string> folder_;  // the absolute folder the last CWD entered
  std::deque<std::string> ahead_;      // commands sent ahead, in order; their answers are unread
  std::string password_;  // masked wherever server text enters an error
};

// Opens and logs in one session (the tlsMode rules: "sftp" is refused,
// "plain" stays in clear, "implicit" starts TLS at connect, anything else
// upgrades with AUTH TLS). Sends TYPE I after login (a refusal is ignored).
// Failures carry the mode's prefix ("FTP Connect failed: ", "FTPS TCP
// Connect failed: ", "Explicit/Implicit TLS Upgrade failed: ", "FTP Login
// failed: "); a half-open connection is closed first. The password is
// never part of a failure text.
Outcome<std::unique_ptr<FtpConnection>> connect_ftp_session(const std::string& host, uint16_t port,
                                                            const std::string& username, const std::string& password,
                                                            const std::string& tls_mode,
                                                            const FtpOptions& options = ftp_options());

}  // namespace quell::upload
