/*
 * Runs the fake as a child process and gives tests access to what it received. The constructor
 * writes the seed, starts the child and polls for its port file; afterwards the request methods
 * reread the child's log on each call. Both sides meet only through files in `dir_`.
 */
#include "tests/fake_google/fake_google_process.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quell::testing {

FakeGoogleServer::FakeGoogleServer(const json& seed, ftp::CertificatePair certificate) {
  std::string seed_file = dir_.write("seed.json", seed.dump());
  process_ = std::make_unique<ftp::ChildProcess>(
      std::vector<std::string>{QUELL_FAKE_GOOGLE_EXE, "--cert", certificate.cert, "--key", certificate.key, "--seed",
                               seed_file, "--log", dir_ / "requests.jsonl", "--port-file", dir_ / "port"},
      dir_ / "output.log");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text = read_file(dir_ / "port");
    if (!text.empty()) {
      port_ = static_cast<uint16_t>(std::stoi(text));
      return;
    }
    // A child that exits early ends the wait at once; the exception then carries its output.
    if (!process_->running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  throw std::runtime_error("fake_google did not start: " + read_file(dir_ / "output.log"));
}

std::string FakeGoogleServer::origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

std::vector<json> FakeGoogleServer::requests() const {
  std::vector<json> out;
  std::istringstream lines(read_file(dir_ / "requests.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    // Lines that do not parse are skipped.
    if (auto v = parse_json(line)) out.push_back(*v);
  }
  return out;
}

std::vector<json> FakeGoogleServer::requests_to(const std::string& suffix) const {
  std::vector<json> out;
  for (auto& r : requests()) {
    std::string path = r["path"];
    // Compares the end of the path, without the query: "/token" matches suffix "token".
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace quell::testing
