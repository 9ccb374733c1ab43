#pragma once
// Real FTP servers for the transfer tests, on 127.0.0.1, each started and
// stopped by the test that owns it: the scripted server (pyftpdlib, for
// odd listings, refused and unanswered commands) and vsftpd (explicit TLS
// that requires session reuse, and implicit TLS).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/ftp/child_process.h"
#include "tests/ftp/test_certificates.h"
#include "tests/support/temp_dir.h"

namespace quell::testing::ftp {

enum class Tls { None, Explicit, Implicit };

// Polls `done` until it holds or `limit` has passed; whether it held.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit);

class TestFtpServer {
 public:
  virtual ~TestFtpServer() = default;
  uint16_t port() const { return port_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // The folder the login lands in.
  const std::string& root() const { return root_; }
  // What the server logged of the commands it received (the password never).
  virtual std::string log_text() const = 0;
  // The absolute remote path of root(): vsftpd sessions are not jailed in
  // their folder, the scripted server's are.
  virtual std::string remote_root() const { return "/"; }

 protected:
  TempDir dir_;
  uint16_t port_ = 0;
  std::string user_;
  std::string password_;
  std::string root_;
};

struct ScriptedOptions {
  Tls tls = Tls::None;
  CertificatePair certificate = test_certificates().server;
  std::vector<std::string> refuse{};  // commands answered with 550
  std::vector<std::string> stall{};   // commands never answered
  std::string listing{};              // bytes sent for every LIST instead of the folder's
  bool stall_list_data = false;       // LIST answered 150, its data never sent
  std::string pasv_address{};         // the address PASV replies name
  bool multiline = false;             // multi-line greeting and login replies
  bool silent_greeting = false;       // accepts and never greets
  // Commands whose first use is answered with 550.
  std::vector<std::string> refuse_once{};
  // Each value serves one STOR, in order: that many bytes are stored, then
  // the data connection is dropped (426).
  std::vector<uint64_t> drop_stor_after{};
  int logins = -1;  // logins accepted before every later one is refused (530); -1: all
  bool echo_refusals = false;  // refusals repeat the command line, the password included
  // "CMD n": the nth use of CMD (over all sessions) closes the control
  // connection unanswered, as a lost link does.
  std::vector<std::string> hang_up{};
};

class ScriptedServer : public TestFtpServer {
 public:
  explicit ScriptedServer(ScriptedOptions options = {});
  std::string log_text() const override;
  // The command lines it received, the password masked, with "<closed>"
  // wherever a control connection ended.
  std::vector<std::string> commands() const;
  // Waits until `line` is among the commands.
  bool wait_for(const std::string& line, int timeout_ms = 5000) const;

 private:
  std::unique_ptr<ChildProcess> process_;
};

class Vsftpd : public TestFtpServer {
 public:
  // Why vsftpd cannot run on this machine, or nothing when it can.
  static std::optional<std::string> unavailable();
  // Tls::None turns TLS off (AUTH TLS is refused); Explicit also admits
  // clear sessions. `port` 0 lets the fixture choose a free one. TLS data
  // connections must resume the control connection's session unless
  // `require_reuse` is false.
  explicit Vsftpd(Tls tls, CertificatePair certificate = test_certificates().server, uint16_t port = 0,
                  bool require_reuse = true);
  std::string log_text() const override;
  std::string remote_root() const override { return root_; }

 private:
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace quell::testing::ftp
