// Runs one of the FTP test peers of tests/ftp for the browser tests, which
// cannot link the C++ fixtures:
//
//   ftp_test_peer scripted [--tls explicit|implicit]
//   ftp_test_peer vsftpd [--tls explicit|implicit|none] [--port N]
//
// Prints one JSON line {port, user, password, root, remote_root, ca_file}
// once the server accepts connections, and stops it on SIGTERM, SIGINT or
// when standard input ends (the test that started it went away). Exits
// with 77 and the reason when vsftpd cannot run on this machine.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "common/json.h"
#include "tests/ftp/ftp_servers.h"

namespace ftp = quell::testing::ftp;

namespace {

ftp::Tls tls_named(const std::string& name) {
  if (name == "explicit") return ftp::Tls::Explicit;
  if (name == "implicit") return ftp::Tls::Implicit;
  if (name == "none") return ftp::Tls::None;
  throw std::runtime_error("unknown --tls " + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: ftp_test_peer scripted|vsftpd [--tls MODE] [--port N]\n";
    return 2;
  }
  // Every thread inherits the blocked signals; the main thread takes them with sigwait.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stop_signals, s);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    std::string kind = argv[1];
    ftp::Tls tls = kind == "vsftpd" ? ftp::Tls::Explicit : ftp::Tls::None;
    uint16_t port = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
      std::string flag = argv[i];
      if (flag == "--tls") tls = tls_named(argv[i + 1]);
      else if (flag == "--port") port = static_cast<uint16_t>(std::stoi(argv[i + 1]));
      else throw std::runtime_error("unknown option " + flag);
    }
    std::unique_ptr<ftp::TestFtpServer> server;
    if (kind == "scripted") {
      server = std::make_unique<ftp::ScriptedServer>(ftp::ScriptedOptions{.tls = tls});
    } else if (kind == "vsftpd") {
      if (auto why = ftp::Vsftpd::unavailable()) {
        std::cerr << *why << "\n";
        return 77;
      }
      server = std::make_unique<ftp::Vsftpd>(tls, ftp::test_certificates().server, port);
    } else {
      throw std::runtime_error("unknown peer " + kind);
    }
    quell::json ready = {{"port", server->port()},
                         {"user", server->user()},
                         {"password", server->password()},
                         {"root", server->root()},
                         {"remote_root", server->remote_root()},
                         {"ca_file", ftp::test_certificates().ca_file}};
    std::cout << ready.dump() << std::endl;

    std::thread([] {
      char buffer[256];
      while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
      }
      kill(getpid(), SIGTERM);
    }).detach();
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    server.reset();
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "ftp_test_peer: " << error.what() << "\n";
    return 1;
  }
}
