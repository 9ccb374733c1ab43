/*
 * Runs the FTP client against live local servers, a scripted one and vsftpd, and feeds the
 * passive-reply reader plain strings. The helpers start a server, connect to it and move whole
 * files, so the test bodies read as sequences of session calls. A transfer is started, read or
 * written, then finished or aborted, which keeps replies on the control connection matched to
 * their commands. Results are checked from both ends: what the client returns, and what the
 * server's root directory or recorded commands show. Errors are compared as text, so rewording a
 * message in the client breaks tests here.
 */
#include "upload/ftp_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/ftp/ftp_servers.h"
#include "tests/ftp/session_helpers.h"
#include "tests/support/temp_dir.h"
#include "upload/listing.h"

namespace quell::upload {
namespace {

using testing::read_file;
using testing::ftp::ScriptedOptions;
using testing::ftp::ScriptedServer;
using testing::ftp::test_certificates;
using testing::ftp::test_options;
using testing::ftp::TestFtpServer;
using testing::ftp::Tls;
using testing::ftp::Vsftpd;

using Connection = std::unique_ptr<FtpConnection>;

// Connects by numeric address, so no name lookup takes part. Tests that need a host name, other
// credentials or a closed port call connect_ftp_session themselves.
Outcome<Connection> connect_to(const TestFtpServer& server, const std::string& mode,
                               const FtpOptions& options = test_options()) {
  return connect_ftp_session("127.0.0.1", server.port(), server.user(), server.password(), mode, options);
}

// Does not check that vsftpd is installed; the caller must have done so, as EveryPeer::SetUp does
// before the test body runs.
std::unique_ptr<TestFtpServer> start(bool vsftpd, Tls tls) {
  if (vsftpd) return std::make_unique<Vsftpd>(tls);
  return std::make_unique<ScriptedServer>(ScriptedOptions{.tls = tls});
}

// Bytes that a server in ASCII mode would rewrite, long enough for many
// writes and reads.
std::string photo_bytes() {
  // Multiples of 7 become CR and other multiples of 11 become LF, so both appear alone and beside
  // other bytes: i = 7 gives CR, 11 gives LF, 77 gives CR again, and 255 stays 0xFF.
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i % 7 == 0 ? '\r' : i % 11 == 0 ? '\n' : i % 256);
  return bytes;
}

// Sends `bytes` as one transfer starting at `offset` in the remote file. `reused` is written only
// once the data connection has opened, so after a failed start it keeps its earlier value.
Status store(FtpConnection& c, const std::string& name, std::string_view bytes, uint64_t offset, bool* reused,
             bool passive_next = false) {
  auto data = c.start_store(name, offset);
  if (!data) return Error{data.error()};
  *reused = (*data)->session_reused();
  // 300000 bytes take 37 writes, the last one of 5088 bytes. Empty input skips the loop, but the
  // transfer is still opened and finished, which is what creates an empty file.
  for (size_t at = 0; at < bytes.size(); at += 8192) {
    Status wrote = (*data)->write(bytes.data() + at, std::min<size_t>(8192, bytes.size() - at));
    if (!wrote) return wrote;
  }
  // The data connection is handed over here, so nothing may touch `data` afterwards. The optional
  // passive command goes out ahead of the next transfer, saving that transfer a round trip.
  return c.finish_transfer(std::move(*data), passive_next ? std::vector<std::string>{c.passive_command()}
                                                          : std::vector<std::string>{});
}

// Reads from `offset` to the end of the file. The commands in `ahead` are sent while this transfer
// finishes, and their replies wait for the calls that follow.
Outcome<std::string> retrieve(FtpConnection& c, const std::string& name, uint64_t offset, bool* reused,
                              const std::vector<std::string>& ahead = {}) {
  auto data = c.start_retrieve(name, offset);
  if (!data) return Error{data.error()};
  *reused = (*data)->session_reused();
  std::string bytes;
  char buf[8192];
  for (;;) {
    auto got = (*data)->read(buf, sizeof buf);
    if (!got) return Error{got.error()};
    // A read of zero bytes is the end of the data, not an error. It does not yet prove success:
    // the bytes are returned only if finish_transfer succeeds too.
    if (*got == 0) break;
    bytes.append(buf, *got);
  }
  Status done = c.finish_transfer(std::move(*data), ahead);
  if (!done) return Error{done.error()};
  return bytes;
}

// Lines that parse_list_line cannot read are dropped silently, so the tests compare names or their
// count to notice a lost entry. The order is the listing's own.
std::vector<std::string> names_in(FtpConnection& c) {
  std::vector<std::string> names;
  for (const auto& line : read_list_lines(c)) {
    if (auto entry = parse_list_line(line)) names.push_back(entry->name);
  }
  return names;
}

// One row of the parameter table: which server to start, the TLS it offers, the mode the client
// asks for and the kind of connection that must result. `tls` and `mode` are separate because a
// server offering TLS can still be used in clear.
struct Peer {
  const char* name;
  bool vsftpd;
  Tls tls;
  const char* mode;
  FtpConnection::Kind kind;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a parameter; without it
// a failure would show the struct's raw bytes.
void PrintTo(const Peer& peer, std::ostream* os) { *os << peer.name; }

class EveryPeer : public ::testing::TestWithParam<Peer> {
 protected:
  // Skipping in SetUp keeps the test body from running, so a machine without vsftpd reports these
  // rows as skipped with the reason and still runs the scripted ones.
  void SetUp() override {
    if (GetParam().vsftpd) {
      if (auto why = Vsftpd::unavailable()) GTEST_SKIP() << *why;
    }
  }
};

// Every operation, over clear and TLS connections of both servers. The
// scripted server starts in ASCII mode, so SIZE, REST and the unchanged
// bytes prove TYPE I; vsftpd refuses TLS data connections that do not
// reuse the control connection's session.
TEST_P(EveryPeer, EveryOperationWorks) {
  const Peer& peer = GetParam();
  auto server = start(peer.vsftpd, peer.tls);
  auto made = connect_to(*server, peer.mode);
  ASSERT_TRUE(made) << made.error();
  FtpConnection& c = **made;
  EXPECT_EQ(c.kind(), peer.kind);
  // Data connections must resume a TLS session exactly when the control connection is secure. On
  // plain peers the same checks demand that no reuse is reported.
  bool resumes = peer.kind == FtpConnection::Kind::Secure;

  ASSERT_TRUE(c.make_directory("shoot"));
  EXPECT_FALSE(c.make_directory("shoot"));  // exists
  ASSERT_TRUE(c.change_directory("shoot"));

  std::string bytes = photo_bytes();
  bool reused = false;
  Status stored = store(c, "a.bin", bytes, 0, &reused);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(reused, resumes);
  // Compared with EXPECT_TRUE rather than EXPECT_EQ so that a mismatch does not print two
  // 300000-byte strings.
  EXPECT_TRUE(read_file(server->root() + "/shoot/a.bin") == bytes);
  auto size = c.size("a.bin");
  ASSERT_TRUE(size) << size.error();
  EXPECT_EQ(*size, bytes.size());

  auto back = retrieve(c, "a.bin", 0, &reused);
  ASSERT_TRUE(back) << back.error();
  EXPECT_TRUE(*back == bytes);
  EXPECT_EQ(reused, resumes);

  // A store resumed at an offset and a retrieval from one.
  size_t half = bytes.size() / 2;
  Status first_half = store(c, "b.bin", std::string_view(bytes).substr(0, half), 0, &reused);
  ASSERT_TRUE(first_half) << first_half.error();
  // The offset equals the length already stored, 150000, so the second half must land right behind
  // the first. A server that ignored the offset would leave only the second half or overwrite the
  // start.
  Status second_half = store(c, "b.bin", std::string_view(bytes).substr(half), half, &reused);
  ASSERT_TRUE(second_half) << second_half.error();
  EXPECT_TRUE(read_file(server->root() + "/shoot/b.bin") == bytes);
  // Starting at 299900 must give exactly the last 100 bytes.
  auto tail = retrieve(c, "b.bin", bytes.size() - 100, &reused);
  ASSERT_TRUE(tail) << tail.error();
  EXPECT_TRUE(*tail == bytes.substr(bytes.size() - 100));

  // A retrieval dropped half-way leaves the control connection in step.
  auto dropped = c.start_retrieve("a.bin");
  ASSERT_TRUE(dropped) << dropped.error();
  char some[100];
  // At most 100 of the 300000 bytes are read, so the transfer is cut off with data still pending.
  // The result of the abort is ignored; the SIZE that follows is the real check, since a leftover
  // transfer reply would be taken for its answer.
  ASSERT_TRUE((*dropped)->read(some, sizeof some));
  (void)c.abort_transfer(std::move(*dropped));
  auto size_after = c.size("a.bin");
  ASSERT_TRUE(size_after) << size_after.error();
  EXPECT_EQ(*size_after, bytes.size());

  ASSERT_TRUE(c.rename("a.bin", "c.bin"));
  // The comparison is ordered, so the listing has to give b.bin before c.bin. It also shows that
  // a.bin is gone.
  EXPECT_EQ(names_in(c), (std::vector<std::string>{"b.bin", "c.bin"}));
  // A refused rename must leave the session usable, which the successful delete after it confirms.
  EXPECT_FALSE(c.rename("missing.bin", "d.bin"));
  ASSERT_TRUE(c.delete_file("c.bin"));
  EXPECT_FALSE(c.delete_file("c.bin"));
  EXPECT_FALSE(c.size("c.bin"));

  ASSERT_TRUE(c.change_directory(".."));
  EXPECT_FALSE(c.remove_directory("shoot"));  // not empty
  ASSERT_TRUE(c.delete_file("shoot/b.bin"));
  ASSERT_TRUE(c.remove_directory("shoot"));
  EXPECT_FALSE(std::filesystem::exists(server->root() + "/shoot"));

  // A batch of small files, one of them empty, each sending the next PASV
  // before its final reply: every data connection still resumes a session
  // (a server may take each TLS 1.3 ticket only once), and the PASV left
  // after the last one serves the listing.
  ASSERT_TRUE(c.make_directory("batch"));
  ASSERT_TRUE(c.change_directory("batch"));
  // File i holds i bytes, so small0 is the empty one and small11 the longest. The final `true`
  // makes store send the next passive command ahead each time.
  for (int i = 0; i < 12; ++i) {
    std::string name = "small" + std::to_string(i);
    Status small = store(c, name, std::string(static_cast<size_t>(i), 'x'), 0, &reused, true);
    ASSERT_TRUE(small) << name << ": " << small.error();
    EXPECT_EQ(reused, resumes) << name;
    EXPECT_EQ(read_file(server->root() + "/batch/" + name), std::string(static_cast<size_t>(i), 'x'));
  }
  EXPECT_EQ(names_in(c).size(), 12u);
  // A PASV sent ahead and followed by another command is dropped, in step.
  ASSERT_TRUE(store(c, "small12", "abc", 0, &reused, true));
  auto twelfth = c.size("small12");
  ASSERT_TRUE(twelfth) << twelfth.error();
  EXPECT_EQ(*twelfth, 3u);
  EXPECT_EQ(names_in(c).size(), 13u);
  // Two sent ahead: the first taken, the second serving the next transfer;
  // then the first dropped and the second taken; then both dropped.
  const std::vector<std::string> ahead = {"SIZE small5", c.passive_command()};
  ASSERT_TRUE(retrieve(c, "small12", 0, &reused, ahead));
  auto fifth = c.size("small5");
  ASSERT_TRUE(fifth) << fifth.error();
  EXPECT_EQ(*fifth, 5u);
  // The passive reply left from the previous retrieval opens this one, while the same two commands
  // are queued again. The listing below must then drop the SIZE reply and use the passive one.
  auto again = retrieve(c, "small5", 0, &reused, ahead);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, "xxxxx");
  EXPECT_EQ(names_in(c).size(), 13u);
  ASSERT_TRUE(retrieve(c, "small12", 0, &reused, ahead));
  // CWD matches neither waiting reply, so both are discarded. Leaving and re-entering the
  // directory, then counting 13 entries again, shows that no reply was shifted onto the wrong
  // command.
  ASSERT_TRUE(c.change_directory(".."));
  ASSERT_TRUE(c.change_directory("batch"));
  EXPECT_EQ(names_in(c).size(), 13u);

  EXPECT_TRUE(c.quit());
  // After quit, calls fail with this fixed text instead of a network error.
  EXPECT_EQ(c.change_directory("/").error(), "the session has ended");
}

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// only characters GoogleTest accepts there. VsftpdPlain deliberately pairs a TLS-capable server
// with a client that stays in clear.
INSTANTIATE_TEST_SUITE_P(
    Connections, EveryPeer,
    ::testing::Values(Peer{"ScriptedPlain", false, Tls::None, "plain", FtpConnection::Kind::Plain},
                      Peer{"ScriptedExplicit", false, Tls::Explicit, "explicit", FtpConnection::Kind::Secure},
                      Peer{"ScriptedImplicit", false, Tls::Implicit, "implicit", FtpConnection::Kind::Secure},
                      Peer{"VsftpdPlain", true, Tls::Explicit, "plain", FtpConnection::Kind::Plain},
                      Peer{"VsftpdExplicit", true, Tls::Explicit, "explicit", FtpConnection::Kind::Secure},
                      Peer{"VsftpdImplicit", true, Tls::Implicit, "implicit", FtpConnection::Kind::Secure}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the exact text "plain" stays in clear; other spellings upgrade.
TEST(ConnectFtpSession, OnlyExactPlainStaysInClear) {
  // One server takes all the connections in turn; each session is destroyed at the end of its pass
  // through the loop.
  ScriptedServer server({.tls = Tls::Explicit});
  for (std::string mode : {"explicit", "PLAIN", "", "Plain", "ftps"}) {
    auto made = connect_to(server, mode);
    ASSERT_TRUE(made) << mode << ": " << made.error();
    EXPECT_EQ((*made)->kind(), FtpConnection::Kind::Secure) << mode;
  }
}

// "localhost" may resolve to ::1 first, where nothing listens: the next
// address is tried, and the certificate is checked against the name.
TEST(ConnectFtpSession, ChecksTheHostName) {
  ScriptedServer good({.tls = Tls::Explicit});
  auto made = connect_ftp_session("localhost", good.port(), good.user(), good.password(), "explicit", test_options());
  ASSERT_TRUE(made) << made.error();
  EXPECT_TRUE((*made)->is_secure());

  ScriptedServer other({.tls = Tls::Explicit, .certificate = test_certificates().wrong_host});
  // Only the certificate differs from the accepted case above, so the refusal comes from the name
  // check. The exact text pins both the step's prefix and the reason.
  auto refused =
      connect_ftp_session("localhost", other.port(), other.user(), other.password(), "explicit", test_options());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Explicit TLS Upgrade failed: certificate verify failed (hostname mismatch)");
}

// Table of failing connections. Each row starts its own server, connects once and checks that the
// error begins with the step that failed, contains the expected detail and does not leak the
// server's password.
TEST(ConnectFtpSession, FailuresCarryTheirStepsPrefix) {
  const auto& certs = test_certificates();
  auto vsftpd_missing = Vsftpd::unavailable();
  // Only the vsftpd rows are left out, not the whole test, so the scripted rows still run on a
  // machine without it.
  if (vsftpd_missing) std::printf("vsftpd rows skipped: %s\n", vsftpd_missing->c_str());
  struct Case {
    const char* what;
    bool vsftpd;
    // A factory rather than a server, so that a server starts only when its row is reached and
    // skipped rows start none.
    std::function<std::unique_ptr<TestFtpServer>()> start;
    std::string mode;
    std::string password;  // empty: the server's
    std::string prefix;
    std::string inside;
    // Last and defaulted, so that only the timeout rows need to set it: 500 there yields the "0.5
    // s" in their messages.
    int reply_ms = 10000;
  };
  // Both helpers capture their arguments by value, because the returned factory runs long after
  // those arguments have gone out of scope.
  auto scripted = [](ScriptedOptions o) { return [o] { return std::make_unique<ScriptedServer>(o); }; };
  auto vsftpd = [](Tls tls, testing::ftp::CertificatePair cert) {
    return [tls, cert] { return std::make_unique<Vsftpd>(tls, cert); };
  };
  // The bool must agree with the factory beside it, since it alone decides whether the row is
  // skipped when vsftpd is unavailable.
  std::vector<Case> cases = {
      {"wrong password", false, scripted({}), "plain", "not-it", "FTP Login failed: ", "530"},
      {"wrong password over TLS", true, vsftpd(Tls::Explicit, certs.server), "explicit", "not-it",
       "FTP Login failed: ", "530"},
      {"certificate for another host", false, scripted({.tls = Tls::Explicit, .certificate = certs.wrong_host}),
       "explicit", "", "Explicit TLS Upgrade failed: ", "certificate verify failed"},
      {"certificate for another host", true, vsftpd(Tls::Explicit, certs.wrong_host), "explicit", "",
       "Explicit TLS Upgrade failed: ", "certificate verify failed"},
      {"untrusted certificate", false, scripted({.tls = Tls::Implicit, .certificate = certs.self_signed}), "implicit",
       "", "Implicit TLS Upgrade failed: ", "certificate verify failed"},
      {"certificate for another host", true, vsftpd(Tls::Implicit, certs.wrong_host), "implicit", "",
       "Implicit TLS Upgrade failed: ", "certificate verify failed"},
      {"AUTH refused", false, scripted({.tls = Tls::Explicit, .refuse = {"AUTH"}}), "explicit", "",
       "Explicit TLS Upgrade failed: ", "550 AUTH refused"},
      {"AUTH refused", true, vsftpd(Tls::None, certs.server), "", "", "Explicit TLS Upgrade failed: ", ""},
      {"PBSZ refused", false, scripted({.tls = Tls::Implicit, .refuse = {"PBSZ"}}), "implicit", "",
       "Implicit TLS Upgrade failed: ", "550 PBSZ refused"},
      {"PROT refused", false, scripted({.tls = Tls::Explicit, .refuse = {"PROT"}}), "explicit", "",
       "Explicit TLS Upgrade failed: ", "550 PROT refused"},
      {"implicit TLS against a clear server", false, scripted({}), "implicit", "", "Implicit TLS Upgrade failed: ", ""},
      {"no greeting", false, scripted({.silent_greeting = true}), "plain", "",
       "FTP Connect failed: ", "timed out after 0.5 s waiting for the server's reply", 500},
      {"no greeting", false, scripted({.silent_greeting = true}), "explicit", "",
       "FTPS TCP Connect failed: ", "timed out after 0.5 s waiting for the server's reply", 500},
      {"USER refused", false, scripted({.refuse = {"USER"}}), "plain", "", "FTP Login failed: ", "550 USER"},
      {"a refusal that repeats the password", false, scripted({.logins = 0, .echo_refusals = true}), "plain", "",
       "FTP Login failed: ", "530 Login incorrect: PASS ********"},
  };
  for (const Case& c : cases) {
    if (c.vsftpd && vsftpd_missing) continue;
    auto server = c.start();
    auto options = test_options();
    options.timeouts.reply = std::chrono::milliseconds(c.reply_ms);
    auto made = connect_ftp_session("127.0.0.1", server->port(), server->user(),
                                    c.password.empty() ? server->password() : c.password, c.mode, options);
    ASSERT_FALSE(made) << c.what;
    // rfind with position 0 can match only at the start, so this is a "begins with" test.
    EXPECT_EQ(made.error().rfind(c.prefix, 0), 0u) << c.what << ": " << made.error();
    EXPECT_NE(made.error().find(c.inside), std::string::npos) << c.what << ": " << made.error();
    // Matters above all for the row whose server repeats the PASS line in its refusal: the error
    // must show asterisks in place of the password.
    EXPECT_EQ(made.error().find(server->password()), std::string::npos) << c.what;
  }
}

TEST(ConnectFtpSession, NothingListensOrSftp) {
  uint16_t closed;
  {
    // Borrows a port number from a server that is destroyed at the end of this block, leaving a
    // port where connections are refused.
    ScriptedServer gone;
    closed = gone.port();
  }
  auto plain = connect_ftp_session("127.0.0.1", closed, "u", "p", "plain", test_options());
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().rfind("FTP Connect failed: 127.0.0.1:", 0), 0u) << plain.error();
  // 111 is ECONNREFUSED on Linux, so this expectation is tied to that platform.
  EXPECT_NE(plain.error().find("(os error 111)"), std::string::npos) << plain.error();
  auto tls = connect_ftp_session("127.0.0.1", closed, "u", "p", "implicit", test_options());
  ASSERT_FALSE(tls);
  EXPECT_EQ(tls.error().rfind("FTPS TCP Connect failed: ", 0), 0u) << tls.error();
  // The .invalid top-level domain is reserved and never resolves, so the lookup fails on any
  // network.
  auto unresolved = connect_ftp_session("no-such-host.invalid", 21, "u", "p", "plain", test_options());
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error().rfind("FTP Connect failed: cannot resolve no-such-host.invalid", 0), 0u);
  // The port is the closed one again, yet the error has no connect prefix: the mode is rejected
  // without a connection being attempted.
  auto sftp = connect_ftp_session("127.0.0.1", closed, "u", "p", "sftp", test_options());
  ASSERT_FALSE(sftp);
  EXPECT_EQ(sftp.error(), "SFTP is not supported on mobile devices. Please use FTPS.");
}

// Multi-line replies whose inner lines look like replies, and a PASV reply
// naming an address that is not the server's.
TEST(ConnectFtpSession, ReadsMultiLineRepliesAndIgnoresThePassiveAddress) {
  ScriptedServer server({.pasv_address = "192.0.2.1", .multiline = true});
  auto made = connect_to(server, "plain");
  ASSERT_TRUE(made) << made.error();
  ASSERT_TRUE((*made)->make_directory("after-login"));
  EXPECT_EQ(names_in(**made), std::vector<std::string>{"after-login"});
  EXPECT_TRUE(std::filesystem::is_directory(server.root() + "/after-login"));
}

TEST(ConnectFtpSession, SendsTypeImageAfterLogin) {
  ScriptedServer server;
  ASSERT_TRUE(connect_to(server, "plain"));
  auto seen = server.commands();
  // Must stop the test when it fails, because begin() + 3 below would run past the end of a
  // shorter list. Only the first three commands are compared, so later ones do not matter.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
            (std::vector<std::string>{"USER photographer", "PASS ******", "TYPE I"}));
}

TEST(ConnectFtpSession, ARefusedTypeIsIgnored) {
  // The refusal must not fail the login, and its reply must still be consumed so that the MKD
  // below gets its own answer.
  ScriptedServer server({.refuse = {"TYPE"}});
  auto made = connect_to(server, "plain");
  ASSERT_TRUE(made) << made.error();
  EXPECT_TRUE((*made)->make_directory("still-usable"));
}

// Names that would end the command line and start another are refused
// before anything reaches the server.
TEST(FtpConnection, RefusesLineBreaksAndNulInNames) {
  ScriptedServer server;
  auto made = connect_to(server, "plain");
  ASSERT_TRUE(made) << made.error();
  FtpConnection& c = **made;
  using namespace std::string_literals;
  // The `s` suffix keeps the whole literal: built from a plain char pointer, the last name would
  // end at its NUL and become a harmless "a". CR and LF are also tried singly, since either alone
  // has to be refused.
  for (const std::string& name : {"a\r\nDELE victim"s, "a\nDELE victim"s, "a\rDELE victim"s, "a\0DELE victim"s}) {
    std::string expected = "Invalid file name: " + name;
    EXPECT_EQ(c.change_directory(name).error(), expected);
    EXPECT_EQ(c.make_directory(name).error(), expected);
    EXPECT_EQ(c.delete_file(name).error(), expected);
    EXPECT_EQ(c.remove_directory(name).error(), expected);
    EXPECT_EQ(c.size(name).error(), expected);
    // Both names of a rename are checked before RNFR goes out; otherwise a bad second name would
    // leave the server waiting for RNTO.
    EXPECT_EQ(c.rename(name, "ok").error(), expected);
    EXPECT_EQ(c.rename("ok", name).error(), expected);
    EXPECT_EQ(c.start_store(name).error(), expected);
    EXPECT_EQ(c.start_retrieve(name).error(), expected);
    EXPECT_EQ(c.command("NOOP" + name).error(), "Invalid file name: NOOP" + name);
  }
  // Still only the login commands, which proves that every call in the loop failed locally.
  EXPECT_EQ(server.commands(), (std::vector<std::string>{"USER photographer", "PASS ******", "TYPE I"}));

  auto injected = connect_ftp_session("127.0.0.1", server.port(), "photographer\r\nDELE x", "p", "plain");
  ASSERT_FALSE(injected);
  EXPECT_EQ(injected.error(), "FTP Login failed: the user name or password holds a line break or NUL byte");
}

TEST(FtpConnection, AStalledReplyTimesOutAndLeavesTheConnectionUnusable) {
  ScriptedServer server({.stall = {"CWD"}});
  auto options = test_options();
  // 400 ms is long enough for the login and short enough to keep the test quick; it appears in the
  // message as 0.4 s.
  options.timeouts.reply = std::chrono::milliseconds(400);
  auto made = connect_to(server, "plain", options);
  ASSERT_TRUE(made) << made.error();
  Status cwd = (*made)->change_directory("anywhere");
  EXPECT_EQ(cwd.error(), "timed out after 0.4 s waiting for the server's reply");
  // A late reply would be taken for the next command's: nothing more is sent.
  EXPECT_EQ((*made)->make_directory("x").error(), cwd.error());
  // Waits a while before concluding that the command never arrived, since an immediate look could
  // miss one still on its way.
  EXPECT_FALSE(server.wait_for("MKD x", 300));
}

TEST(FtpConnection, StalledListDataTimesOut) {
  ScriptedServer server({.stall_list_data = true});
  auto options = test_options();
  // Both limits are equal, so the message says 0.3 s whichever wait gives up first.
  options.timeouts.data = std::chrono::milliseconds(300);
  options.timeouts.reply = std::chrono::milliseconds(300);
  auto made = connect_to(server, "plain", options);
  ASSERT_TRUE(made) << made.error();
  auto started = std::chrono::steady_clock::now();
  auto listed = (*made)->list();
  ASSERT_FALSE(listed);
  EXPECT_NE(listed.error().find("timed out after 0.3 s"), std::string::npos) << listed.error();
  // Ten times a single limit: room for several waits in a row and a slow machine, yet enough to
  // catch a hang.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST(PassivePort, ReadsOnlyThePort) {
  struct Case {
    std::string text;
    bool extended;
    std::optional<uint16_t> port;
  };
  // The port is p1 * 256 + p2, so 195,80 gives 50000 and 4,1 gives 1025. A part of 256 does not
  // fit in a byte, and five numbers are one too few. For 229 replies the delimiter may be another
  // character, as in (!!!21!), but it must appear three times before the port, and 70000 exceeds
  // 65535.
  for (const auto& c : std::vector<Case>{
           {"227 Entering Passive Mode (127,0,0,1,195,80).", false, 195 * 256 + 80},
           {"227 Entering Passive Mode (10,9,8,7,0,21)", false, 21},
           {"227 =192,0,2,1,4,1", false, 1025},
           {"227 Entering Passive Mode (127,0,0,1,256,1)", false, std::nullopt},
           {"227 Entering Passive Mode (127,0,0,1,4)", false, std::nullopt},
           {"227 Passive", false, std::nullopt},
           {"229 Entering Extended Passive Mode (|||6446|)", true, 6446},
           {"229 Entering Extended Passive Mode (!!!21!)", true, 21},
           {"229 Entering Extended Passive Mode (|||70000|)", true, std::nullopt},
           {"229 Entering Extended Passive Mode (||6446|)", true, std::nullopt},
           {"229 Entering Extended Passive Mode", true, std::nullopt},
           {"", false, std::nullopt},  // shorter than a reply code (found by fuzzing)
           {"22", false, std::nullopt},
           {"", true, std::nullopt},
       }) {
    EXPECT_EQ(passive_port(c.text, c.extended), c.port) << c.text;
  }
}

}  // namespace
}  // namespace quell::upload
