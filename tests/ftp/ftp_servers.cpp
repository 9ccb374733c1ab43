/*
 * Brings up the two FTP servers as child processes and returns from their constructors only when a
 * client can use them. The scripted server gets its options as command line flags and reports its
 * port through a file; vsftpd gets a written configuration and is probed by connecting to it. Both
 * fill in the port, login and folder held by the base class, and throw with the server's output
 * when it does not come up. The vsftpd login is a system account shared by all test programs on
 * the machine, so its creation is serialised by a file lock.
 */
#include "tests/ftp/ftp_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quell::testing::ftp {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The vsftpd login: a local user made for these tests, its password made
// at random when the user is made and kept readable by root alone.
constexpr const char* kTestUser = "quellftp";
// A fixed path rather than a test's own folder, because the account and its password are reused by
// later and parallel test programs.
constexpr const char* kTestUserDir = "/var/lib/quellstone-tests";

// Gives two digits for each byte, so 16 bytes become 32 characters.
std::string random_hex(size_t bytes) {
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  std::string raw(bytes, '\0');
  urandom.read(raw.data(), static_cast<std::streamsize>(bytes));
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The unsigned type matters: a negative char would index before the table. Byte 0xA7 gives 10
  // and 7, so "a7".
  for (unsigned char c : raw) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// Makes a real connection and drops it at once, so a server being probed sees a short session
// without commands.
bool accepts_connections(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// sin_port stays zero, which asks the system for an unused port; getsockname then reads back which
// one it was. Closing the socket releases the port again, so the answer is not a reservation.
uint16_t free_port() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A non-empty environment variable wins over the built-in path; an empty one counts as unset.
std::string source_dir() {
  const char* env = std::getenv("QUELLSTONE_SOURCE_DIR");
  return env && *env ? env : QUELL_SOURCE_DIR;
}

[[noreturn]] void failed_to_start(const std::string& what, const std::string& output_file) {
  throw std::runtime_error(what + " did not start:\n" + read_file(output_file));
}

// Makes the test user when it is missing and answers its password. Test
// programs run side by side, so this happens under a lock file.
std::string test_user_password() {
  fs::create_directories(kTestUserDir);
  // Mode 0711 lets the test user pass through to its home below without being able to list this
  // folder.
  chmod(kTestUserDir, 0711);
  std::string lock_path = std::string(kTestUserDir) + "/.lock";
  int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  flock(lock, LOCK_EX);
  std::string password_file = std::string(kTestUserDir) + "/ftp-password";
  std::string home = std::string(kTestUserDir) + "/ftp-home";
  // Read under the lock, so a program that waited here finds the password the previous holder
  // stored.
  std::string password = read_file(password_file);
  std::string log = std::string(kTestUserDir) + "/setup.log";
  if (!getpwnam(kTestUser)) {
    fs::create_directories(home);
    run_to_end({"/usr/sbin/useradd", "-M", "-d", home, "-s", "/bin/sh", kTestUser}, log);
    // A password file left from an earlier account does not fit the new one, so a fresh password
    // is forced below.
    password.clear();
  }
  // The user is looked up again because useradd may have failed; without an account there is
  // nothing to set a password for.
  if (password.empty() && getpwnam(kTestUser)) {
    password = random_hex(16);
    // The password travels on standard input, which keeps it out of the process list.
    if (run_to_end({"/usr/sbin/chpasswd"}, log, std::string(kTestUser) + ":" + password + "\n") == 0) {
      // Stored only after chpasswd accepted it, so the file does not come to hold a password that
      // was refused.
      int fd = open(password_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      (void)!write(fd, password.data(), password.size());
      close(fd);
    } else {
      password.clear();
    }
  }
  // Released before the failure below is thrown, so waiting programs can go on.
  flock(lock, LOCK_UN);
  close(lock);
  if (password.empty())
    throw std::runtime_error("cannot make the test user " + std::string(kTestUser) + "; see " + log);
  return password;
}

}  // namespace

// The condition is checked before the clock, so it runs at least once even with a zero limit, and
// once more after the last sleep.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

ScriptedServer::ScriptedServer(ScriptedOptions options) {
  user_ = "photographer";
  password_ = random_hex(12);
  root_ = dir_ / "root";
  fs::create_directories(root_);
  std::string port_file = dir_ / "port";
  std::string output = dir_ / "server.out";
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   source_dir() + "/tests/ftp/scripted_server.py",
                                   "--root",
                                   root_,
                                   "--user",
                                   user_,
                                   "--port-file",
                                   port_file,
                                   "--log",
                                   dir_ / "commands.log"};
  if (options.tls != Tls::None) {
    argv.insert(argv.end(), {"--tls", options.tls == Tls::Explicit ? "explicit" : "implicit", "--cert",
                             options.certificate.cert, "--key", options.certificate.key});
  }
  // List options repeat their flag once per entry: two refused commands give two --refuse pairs.
  // For --drop-stor-after the order of the pairs carries the meaning.
  for (const auto& c : options.refuse) argv.insert(argv.end(), {"--refuse", c});
  for (const auto& c : options.stall) argv.insert(argv.end(), {"--stall", c});
  // The listing goes through a file, so its bytes need not fit into a command line argument.
  if (!options.listing.empty()) argv.insert(argv.end(), {"--listing", dir_.write("listing.txt", options.listing)});
  if (options.stall_list_data) argv.push_back("--stall-list-data");
  if (!options.pasv_address.empty()) argv.insert(argv.end(), {"--pasv-address", options.pasv_address});
  if (options.multiline) argv.push_back("--multiline");
  if (options.silent_greeting) argv.push_back("--silent-greeting");
  for (const auto& c : options.refuse_once) argv.insert(argv.end(), {"--refuse-once", c});
  for (uint64_t n : options.drop_stor_after) argv.insert(argv.end(), {"--drop-stor-after", std::to_string(n)});
  for (const auto& c : options.hang_up) argv.insert(argv.end(), {"--hang-up", c});
  // Zero is a real value here and is passed on; only a negative number leaves the flag out.
  if (options.logins >= 0) argv.insert(argv.end(), {"--logins", std::to_string(options.logins)});
  if (options.echo_refusals) argv.push_back("--echo-refusals");

  // The password goes through the environment because command lines are visible to other local
  // users.
  process_ = std::make_unique<ChildProcess>(argv, output, std::vector<std::string>{"QUELL_FTP_PASSWORD=" + password_});
  // A server that has already exited also ends the wait, so a crash at start is reported at once
  // instead of after 15 seconds. That is why the port file is checked again below.
  bool up = eventually([&] { return fs::exists(port_file) || !process_->running(); }, 15s);
  if (!up || !fs::exists(port_file)) failed_to_start("the scripted FTP server", output);
  port_ = static_cast<uint16_t>(std::stoi(read_file(port_file)));
}

std::string ScriptedServer::log_text() const { return read_file(dir_ / "commands.log"); }

// Reads the whole log anew on each call, which is what lets wait_for see lines added meanwhile.
std::vector<std::string> ScriptedServer::commands() const {
  std::vector<std::string> lines;
  std::istringstream in(log_text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, and a line logged before the call counts too.
bool ScriptedServer::wait_for(const std::string& line, int timeout_ms) const {
  return eventually(
      [&] {
        auto seen = commands();
        return std::find(seen.begin(), seen.end(), line) != seen.end();
      },
      std::chrono::milliseconds(timeout_ms));
}

std::string Vsftpd::log_text() const { return read_file(dir_ / "vsftpd.log"); }

// Names only the first obstacle found.
std::optional<std::string> Vsftpd::unavailable() {
  if (access("/usr/sbin/vsftpd", X_OK) != 0) return "vsftpd is not installed (scripts/setup installs it)";
  if (geteuid() != 0) return "vsftpd needs root to start sessions";
  if (access("/usr/sbin/useradd", X_OK) != 0 || access("/usr/sbin/chpasswd", X_OK) != 0) {
    return "useradd and chpasswd are needed to make the vsftpd test user";
  }
  return std::nullopt;
}

Vsftpd::Vsftpd(Tls tls, CertificatePair certificate, uint16_t port, bool require_reuse) {
  user_ = kTestUser;
  password_ = test_user_password();
  // Sessions run as the test user: it must reach and write its folder.
  chmod(dir_.path().c_str(), 0755);
  root_ = dir_ / "root";
  fs::create_directories(root_);
  struct passwd* pw = getpwnam(kTestUser);
  // The folder was created by root, so it is handed to the account whose sessions write in it.
  if (!pw || chown(root_.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("cannot hand the folder over");
  fs::create_directories("/var/run/vsftpd/empty");

  std::string config = dir_ / "vsftpd.conf";
  std::string output = dir_ / "vsftpd.out";
  // The port is chosen before vsftpd binds it; a test program beside this
  // one may take it first, so a server that cannot start tries another
  // (a port the caller fixed is tried once).
  for (int attempt = 0; attempt < (port ? 1 : 3); ++attempt) {
    port_ = port ? port : free_port();
    // Opening truncates the file, so each attempt starts from a clean configuration with its own
    // port.
    std::ofstream out(config);
    // background=NO keeps vsftpd the direct child, so that running() and the group signal at the
    // end reach the real server. The certificate lines are written even with TLS off, where
    // ssl_enable=NO stands.
    for (const std::string& line :
         std::vector<std::string>{"listen=YES",
                                  "listen_address=127.0.0.1",
                                  "listen_port=" + std::to_string(port_),
                                  "background=NO",
                                  "anonymous_enable=NO",
                                  "local_enable=YES",
                                  "write_enable=YES",
                                  "local_umask=022",
                                  "delay_failed_login=0",
                                  "pam_service_name=vsftpd",
                                  "secure_chroot_dir=/var/run/vsftpd/empty",
                                  "local_root=" + root_,
                                  "seccomp_sandbox=NO",
                                  "isolate=NO",
                                  "isolate_network=NO",
                                  "connect_from_port_20=NO",
                                  "pasv_enable=YES",
                                  std::string("ssl_enable=") + (tls == Tls::None ? "NO" : "YES"),
                                  std::string("implicit_ssl=") + (tls == Tls::Implicit ? "YES" : "NO"),
                                  "rsa_cert_file=" + certificate.cert,
                                  "rsa_private_key_file=" + certificate.key,
                                  "ssl_ciphers=HIGH",
                                  std::string("require_ssl_reuse=") + (require_reuse ? "YES" : "NO"),
                                  "allow_anon_ssl=NO",
                                  "force_local_logins_ssl=NO",
                                  "force_local_data_ssl=NO",
                                  "ssl_sslv2=NO",
                                  "ssl_sslv3=NO",
                                  "xferlog_enable=YES",
                                  "xferlog_std_format=NO",
                                  "log_ftp_protocol=YES",
                                  "vsftpd_log_file=" + (dir_ / "vsftpd.log"),
                                  "syslog_enable=NO"}) {
      out << line << "\n";
    }
    // Closed before the start, so that vsftpd reads a complete file and not one still partly in
    // the stream's buffer.
    out.close();
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/sbin/vsftpd", config}, output);
    bool up = eventually([&] { return accepts_connections(port_) || !process_->running(); }, 10s);
    // An accepted connection alone proves little: it may come from another program that took the
    // port, while this vsftpd failed to bind and exited.
    if (up && process_->running()) return;
    process_.reset();
  }
  // Reached only when every attempt failed. Output is appended, so the message covers all of them.
  failed_to_start("vsftpd", output);
}

}  // namespace quell::testing::ftp
