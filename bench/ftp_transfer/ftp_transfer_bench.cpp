// FTP transfers of the upload worker and the download beside curl doing the
// same transfers to the same vsftpd on loopback, in clear and with
// explicit TLS at 1.2 and at 1.3 (both clients at the same version, and
// ours at 1.3 beside curl at 1.2 in the same rounds); the live throttle at
// 8 and 80 Mbps; and a soak run of uploads whose data
// connections drop at random offsets, some also losing the control
// connection so that the upload reconnects.
//
// Usage: ftp_transfer_bench [throughput|throttle|soak|all] [rounds] [big|tree] [clear|tls12|tls13]
// Needs root (vsftpd sessions), vsftpd, curl and python3-pyftpdlib.
#include <fcntl.h>
#include <openssl/ssl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/ftp/ftp_servers.h"
#include "tests/ftp/session_helpers.h"
#include "tests/support/temp_dir.h"
#include "upload/download_worker.h"
#include "upload/listing.h"
#include "upload/remote_operations.h"
#include "upload/session_commands.h"
#include "upload/transfer_control.h"
#include "upload/upload_worker.h"

namespace {

namespace fs = std::filesystem;
namespace ftp = quell::testing::ftp;
using namespace quell::upload;
using quell::Status;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kBigFile = 512ull << 20;

// Where the report goes: the real standard output, which the worker's
// console lines no longer reach.
FILE* g_report = stdout;

__attribute__((format(printf, 1, 2))) void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(g_report, format, args);
  va_end(args);
  std::fflush(g_report);
}
constexpr int kSmallFiles = 2000;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void write_random_file(const std::string& path, uint64_t bytes, uint64_t seed) {
  fs::create_directories(fs::path(path).parent_path());
  std::vector<uint64_t> block(1 << 17);
  std::ofstream out(path, std::ios::binary);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (uint64_t written = 0; written < bytes;) {
    for (auto& word : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      word = x;
    }
    uint64_t n = std::min<uint64_t>(bytes - written, block.size() * 8);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
    written += n;
  }
}

bool same_files(const std::string& a, const std::string& b) {
  return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

bool same_trees(const std::string& a, const std::string& b) {
  return std::system(("diff -r -q '" + a + "' '" + b + "' >/dev/null").c_str()) == 0;
}

// Runs curl with its arguments; its exit status.
int run_curl(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    static std::string curl = "curl";
    argv.push_back(curl.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("curl", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How both clients talk to the server: in clear, or explicit TLS capped at
// one version.
enum class Security { Clear, Tls12, Tls13 };

const char* security_name(Security s) {
  return s == Security::Clear ? "clear" : s == Security::Tls12 ? "TLS 1.2" : "TLS 1.3";
}

struct Peer {
  ftp::Vsftpd& server;
  Security security;
  std::string netrc;  // the login for curl, never on its command line

  bool tls() const { return security != Security::Clear; }
  std::string mode() const { return tls() ? "explicit" : "plain"; }
  std::string url(const std::string& relative) const {
    return "ftp://127.0.0.1:" + std::to_string(server.port()) + "/" + relative;
  }
  std::vector<std::string> curl_base() const {
    std::vector<std::string> a = {"-sS", "--fail", "--netrc-file", netrc, "--ftp-pasv"};
    if (tls()) a.insert(a.end(), {"--ssl-reqd", "--cacert", ftp::test_certificates().ca_file});
    if (security == Security::Tls12) a.insert(a.end(), {"--tlsv1.2", "--tls-max", "1.2"});
    if (security == Security::Tls13) a.insert(a.end(), {"--tlsv1.3", "--tls-max", "1.3"});
    return a;
  }
};

class Ours {
 public:
  explicit Ours(const Peer& peer) : peer_(peer) {
    options_.ftp = ftp::test_options();
    options_.ftp.timeouts.data = std::chrono::milliseconds(60000);
    options_.ftp.timeouts.final_reply = std::chrono::milliseconds(120000);
    if (peer.security == Security::Tls12) options_.ftp.tls_max_version = TLS1_2_VERSION;
    connect();
  }
  // A slow curl run can leave our session idle long enough for the idle
  // watchdog to drop it; it is opened again before ours is timed.
  void connect_if_dropped() {
    if (auto held = is_connected(*state_); !held || !*held) connect();
  }
  ~Ours() { (void)disconnect_ftp(*state_); }

  void upload(const std::string& local, const std::string& remote_folder, bool is_dir, double mbps = 0) {
    UploadRequest r{local,
                    remote_folder,
                    is_dir,
                    "overwrite",
                    "127.0.0.1",
                    peer_.server.port(),
                    peer_.server.user(),
                    peer_.server.password(),
                    peer_.mode(),
                    mbps};
    Status done = upload_file_ftp(app_, *state_, *upload_, r, options_);
    if (!done) throw std::runtime_error("upload: " + done.error());
  }
  void download(const std::string& remote, const std::string& local_dir, bool is_dir, double mbps = 0) {
    auto done = ftp_download(app_, *state_, *upload_, {remote, local_dir, is_dir, mbps}, options_);
    if (!done) throw std::runtime_error("download: " + done.error());
  }
  void mkdir(const std::string& remote) { (void)ftp_make_directory(*state_, remote, options_.ftp); }

 private:
  void connect() {
    auto up = connect_ftp(app_, *state_, ftp::request_for(peer_.server, peer_.mode()), options_.ftp);
    if (!up) throw std::runtime_error("connect: " + up.error());
  }

  const Peer& peer_;
  quell::shell::AppHandle app_ = std::make_shared<quell::shell::App>();  // events built, no page listens
  std::shared_ptr<FtpState> state_ = FtpState::create();
  std::shared_ptr<UploadState> upload_ = UploadState::create();
  TransferOptions options_;
};

// One transfer's timed runs, round by round, for both clients.
struct Row {
  std::string what;
  double bytes;
  std::vector<double> ours_s;
  std::vector<double> curl_s;
};

void print_rows(const std::vector<Row>& rows) {
  report("\n%-34s %12s %12s %10s\n", "transfer", "ours MB/s", "curl MB/s", "ours/curl");
  for (const Row& r : rows) {
    double ours = r.bytes / median(r.ours_s) / 1048576.0, curl = r.bytes / median(r.curl_s) / 1048576.0;
    // Runs of one round are close in time: the median of their ratios is
    // steadier than the ratio of the medians on a machine whose speed drifts.
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(r.ours_s.size(), r.curl_s.size()); ++i) ratios.push_back(r.curl_s[i] / r.ours_s[i]);
    report("%-34s %12.1f %12.1f %10.2f\n", r.what.c_str(), ours, curl, median(ratios));
  }
  report(
      "goal: every row at least 1.00 of curl, both clients at the same TLS version; the last rows put ours\n"
      "as shipped (TLS 1.3) beside curl at TLS 1.2, in the same rounds. vsftpd requires TLS session reuse\n"
      "except at 1.3, where curl could not store more than a file or two with it. Under TLS curl fetches the\n"
      "tree without SIZE (with SIZE it waits 200 ms a file on vsftpd). The ratio is the median of the rounds'\n"
      "ratios; the clients take turns going first.\n");
}

// One file of 512 MiB and 2,000 small files in 20 folders, uploaded and
// downloaded by both clients; rounds take turns and medians count.
// What a throughput run covers; everything unless narrowed on the command
// line ("big", "tree", "clear", "tls12", "tls13", "tls" for both).
struct Scope {
  bool big = true, tree = true, clear = true, tls12 = true, tls13 = true;
  bool covers(Security s) const { return s == Security::Clear ? clear : s == Security::Tls12 ? tls12 : tls13; }
};

void throughput(int rounds, Scope scope) {
  quell::testing::TempDir work;
  std::string big = work / "local/big.bin";
  if (scope.big) write_random_file(big, kBigFile, 1);
  std::string tree = work / "local/tree";
  double tree_bytes = 0;
  std::mt19937_64 sizes(7);
  for (int i = 0; scope.tree && i < kSmallFiles; ++i) {
    uint64_t n = 2048 + sizes() % (60 * 1024);
    char name[64];
    std::snprintf(name, sizeof name, "/f%02d/img_%04d.jpg", i / 100, i);
    write_random_file(tree + name, n, uint64_t(i) + 10);
    tree_bytes += double(n);
  }
  std::vector<Row> rows, across;
  for (Security security : {Security::Clear, Security::Tls12, Security::Tls13}) {
    if (!scope.covers(security)) continue;
    const bool tls = security != Security::Clear;
    // curl resumes a TLS 1.3 session on one data connection only, and
    // vsftpd refuses the next ones when it requires reuse: at 1.3 both
    // clients meet a vsftpd that does not (ours still resumes every time).
    ftp::Vsftpd server(tls ? ftp::Tls::Explicit : ftp::Tls::None, ftp::test_certificates().server, 0,
                       security != Security::Tls13);
    std::string netrc =
        work.write("netrc", "machine 127.0.0.1 login " + server.user() + " password " + server.password() + "\n");
    chmod(netrc.c_str(), 0600);
    Peer peer{server, security, netrc};
    // Beside ours as shipped (TLS 1.3), curl at its best, TLS 1.2.
    Peer peer12{server, Security::Tls12, netrc};
    const bool also_12 = security == Security::Tls13;
    Ours ours(peer);
    const std::string remote = server.remote_root();
    const char* kind = security_name(security);
    auto row = [&](const char* what, double bytes) {
      return Row{std::string(what) + ", " + kind, bytes, {}, {}};
    };
    Row up = row("upload 512 MiB", double(kBigFile)), down = row("download 512 MiB", double(kBigFile));
    Row tup = row("upload 2,000 files", tree_bytes), tdown = row("download 2,000 files", tree_bytes);
    std::vector<double> up12, down12, tup12, tdown12;

    // curl's per-file lists for the tree (one process, one connection):
    // curl at 1.2 beside ours at 1.3 has folders of its own.
    auto lists = [&](const std::string& name) {
      std::string up_list = work / (name + "-up.cfg"), down_list = work / (name + "-down.cfg");
      std::ofstream up_cfg(up_list), down_cfg(down_list);
      if (!scope.tree) return std::pair{up_list, down_list};
      for (const auto& e : fs::recursive_directory_iterator(tree)) {
        if (!e.is_regular_file()) continue;
        std::string rel = e.path().string().substr(tree.size() + 1);
        up_cfg << "upload-file = \"" << e.path().string() << "\"\nurl = \"" << peer.url(name + "/tree/" + rel)
               << "\"\n";
        down_cfg << "url = \"" << peer.url(name + "/tree/" + rel) << "\"\noutput = \"" << work.path() << "/" << name
                 << "-down/tree/" << rel << "\"\n";
      }
      return std::pair{up_list, down_list};
    };
    auto [up_list, down_list] = lists("curl");
    auto [up_list12, down_list12] = lists("curl12");

    for (int round = 0; round < rounds; ++round) {
      fs::remove_all(work / "ours-down");
      for (const char* folder : {"ours-down", "curl-down", "curl12-down"}) {
        fs::remove_all(work / folder);
        fs::create_directories(work / folder);
      }
      ours.connect_if_dropped();
      ours.mkdir(remote + "/ours");

      // Our call and curl with `args` (and at 1.3 curl at 1.2 too), each
      // timed; who goes first takes turns by round, so that none always
      // meets another's leftovers.
      auto contest = [&](Row& into, std::vector<double>& curl12_runs, const std::function<void()>& call,
                         const std::vector<std::string>& args, const std::vector<std::string>& args12,
                         const char* what) {
        auto curl_run = [&](const Peer& p, std::vector<double>& runs, const std::vector<std::string>& args) {
          return [&p, &runs, &args, what] {
            auto curl_args = p.curl_base();
            curl_args.insert(curl_args.end(), args.begin(), args.end());
            auto t = Clock::now();
            if (run_curl(curl_args) != 0) throw std::runtime_error(std::string("curl failed: ") + what);
            runs.push_back(seconds_since(t));
          };
        };
        std::vector<std::function<void()>> runs = {[&] {
                                                      ours.connect_if_dropped();
                                                      auto t = Clock::now();
                                                      call();
                                                      into.ours_s.push_back(seconds_since(t));
                                                    },
                                                    curl_run(peer, into.curl_s, args)};
        if (also_12) runs.push_back(curl_run(peer12, curl12_runs, args12));
        for (size_t i = 0; i < runs.size(); ++i) runs[(size_t(round) + i) % runs.size()]();
      };
      if (scope.big) {
        contest(
            up, up12, [&] { ours.upload(big, remote + "/ours", false); },
            {"--ftp-create-dirs", "-T", big, peer.url("curl/big.bin")},
            {"--ftp-create-dirs", "-T", big, peer.url("curl12/big.bin")}, "upload");
        contest(
            down, down12, [&] { ours.download(remote + "/ours/big.bin", work / "ours-down", false); },
            {"-o", work / "curl-down/big.bin", peer.url("curl/big.bin")},
            {"-o", work / "curl12-down/big.bin", peer.url("curl/big.bin")}, "download");
        if (!same_files(big, work / "ours-down/big.bin") || !same_files(big, work / "curl-down/big.bin")) {
          throw std::runtime_error("a downloaded copy of the big file differs");
        }
      }
      if (scope.tree) {
        contest(
            tup, tup12, [&] { ours.upload(tree, remote + "/ours", true); }, {"--ftp-create-dirs", "--config", up_list},
            {"--ftp-create-dirs", "--config", up_list12}, "tree upload");
        // curl's status is that of its last transfer: compare what arrived.
        if (!same_trees(tree, server.root() + "/ours/tree") || !same_trees(tree, server.root() + "/curl/tree") ||
            (also_12 && !same_trees(tree, server.root() + "/curl12/tree"))) {
          throw std::runtime_error("an uploaded copy of the tree differs");
        }
        // Under TLS curl sends SIZE while its new data connection waits for
        // the handshake, and vsftpd answers 200 ms later, for every file:
        // curl gets the tree without SIZE there, at its best.
        std::vector<std::string> down_args = {"--create-dirs", "--config", down_list};
        std::vector<std::string> down_args12 = {"--create-dirs", "--config", down_list12};
        if (tls) down_args.push_back("--ignore-content-length");
        if (tls) down_args12.push_back("--ignore-content-length");
        contest(
            tdown, tdown12, [&] { ours.download(remote + "/ours/tree", work / "ours-down", true); }, down_args,
            down_args12, "tree download");
        if (!same_trees(tree, work / "ours-down/tree") || !same_trees(tree, work / "curl-down/tree") ||
            (also_12 && !same_trees(tree, work / "curl12-down/tree"))) {
          throw std::runtime_error("a downloaded copy of the tree differs");
        }
      }
      for (const char* folder : {"/ours", "/curl", "/curl12"}) fs::remove_all(server.root() + folder);
      report("round %d (%s) done\n", round + 1, kind);
    }
    std::vector<std::pair<Row*, std::vector<double>*>> measured;
    if (scope.big) measured.insert(measured.end(), {{&up, &up12}, {&down, &down12}});
    if (scope.tree) measured.insert(measured.end(), {{&tup, &tup12}, {&tdown, &tdown12}});
    for (auto [r, at12] : measured) {
      rows.push_back(*r);
      if (also_12) {
        across.push_back({r->what.substr(0, r->what.find(", ")) + ", ours 1.3 / curl 1.2", r->bytes, r->ours_s, *at12});
      }
    }
    print_rows(rows);
  }
  if (!across.empty()) {
    rows.insert(rows.end(), across.begin(), across.end());
    print_rows(rows);
  }
}

// The rate a transfer keeps under a limit, from the size and the time.
void throttle() {
  quell::testing::TempDir work;
  ftp::Vsftpd server(ftp::Tls::None);
  Peer peer{server, Security::Clear, ""};
  Ours ours(peer);
  report("\n%-24s %14s %14s %10s\n", "throttle", "limit B/s", "measured B/s", "deviation");
  for (double mbps : {8.0, 80.0}) {
    uint64_t limit = mbps_to_bytes_per_second(mbps);
    uint64_t bytes = limit * 6;  // six seconds at the limit
    std::string file = work / ("t" + std::to_string(int(mbps)) + ".bin");
    write_random_file(file, bytes, uint64_t(mbps));
    auto t = Clock::now();
    ours.upload(file, server.remote_root(), false, mbps);
    double up = double(bytes) / seconds_since(t);
    fs::create_directories(work / "down");
    t = Clock::now();
    ours.download(server.remote_root() + "/" + fs::path(file).filename().string(), work / "down", false, mbps);
    double down = double(bytes) / seconds_since(t);
    for (auto [what, rate] : {std::pair{"upload", up}, std::pair{"download", down}}) {
      std::string label = std::string(what) + " at " + std::to_string(int(mbps)) + " Mbps";
      report("%-24s %14llu %14.0f %+9.1f%%\n", label.c_str(), (unsigned long long)limit, rate,
             (rate / double(limit) - 1) * 100);
    }
  }
  report("goal: within ±5%% of the limit.\n");
}

// Uploads whose data connections drop at random offsets, and every third
// one also losing its control connection at a resumed STOR (a reconnect
// loop): each must end byte-identical, and the session must be free after.
void soak(int uploads) {
  std::mt19937_64 rng(std::random_device{}());
  quell::testing::TempDir work;
  int drops = 0, hang_ups = 0;
  auto sink = std::make_shared<ftp::RecordingSink>();
  for (int i = 0; i < uploads; ++i) {
    uint64_t size = (2u << 20) + rng() % (6u << 20);
    std::vector<uint64_t> offsets;
    for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k) offsets.push_back(1 + rng() % (size / 2));
    drops += int(offsets.size());
    std::vector<std::string> hang_up;
    if (i % 3 == 2) hang_up = {"STOR 2"};
    hang_ups += int(hang_up.size());
    ftp::ScriptedServer server(
        {.tls = i % 2 ? ftp::Tls::Explicit : ftp::Tls::None, .drop_stor_after = offsets, .hang_up = hang_up});
    std::string file = work / ("soak" + std::to_string(i) + ".bin");
    write_random_file(file, size, rng());
    auto app = std::make_shared<quell::shell::App>();
    app->events().add_sink(sink);
    auto state = FtpState::create();
    auto upload = UploadState::create();
    TransferOptions options;
    options.ftp = ftp::test_options();
    options.wait = [](std::chrono::milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    std::string mode = i % 2 ? "explicit" : "plain";
    if (!connect_ftp(app, *state, ftp::request_for(server, mode), options.ftp)) throw std::runtime_error("connect");
    UploadRequest r{file, "/", false, "overwrite", "127.0.0.1", server.port(), server.user(), server.password(),
                    mode, 0};
    Status done = upload_file_ftp(app, *state, *upload, r, options);
    bool same = done && same_files(file, server.root() + "/" + fs::path(file).filename().string());
    auto listed = list_ftp_files(*state, "/", options.ftp);  // answers "busy" if anything kept the lock
    report("upload %2d: %7llu bytes, drops at", i + 1, (unsigned long long)size);
    for (uint64_t o : offsets) report(" %llu", (unsigned long long)o);
    if (!hang_up.empty()) report(", control connection lost at the second STOR");
    report(": %s\n", !done ? done.error().c_str() : !same ? "DIFFERS" : !listed ? listed.error().c_str() : "identical");
    (void)disconnect_ftp(*state);
    if (!done || !same || !listed) throw std::runtime_error("soak failed");
  }
  int failed = 0;
  for (const std::string& e : sink->events()) failed += e.find("\"Attempt ") != std::string::npos;
  report(
      "soak: %d uploads, %d drops and %d lost control connections asked for, %d attempts failed and were "
      "resumed; every file byte-identical, nothing left locked\n",
      uploads, drops, hang_ups, failed);
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "all";
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  Scope scope;
  if (argc > 3) {
    scope = {false, false, false, false, false};
    for (int i = 3; i < argc; ++i) {
      std::string part = argv[i];
      scope.big |= part == "big";
      scope.tree |= part == "tree";
      scope.clear |= part == "clear";
      scope.tls12 |= part == "tls12" || part == "tls";
      scope.tls13 |= part == "tls13" || part == "tls";
    }
    if (!scope.big && !scope.tree) scope.big = scope.tree = true;
    if (!scope.clear && !scope.tls12 && !scope.tls13) scope.clear = scope.tls12 = scope.tls13 = true;
  }
  if (auto why = ftp::Vsftpd::unavailable(); why && what != "soak") {
    std::fprintf(stderr, "ftp_transfer_bench: %s\n", why->c_str());
    return 1;
  }
  // Files live in memory unless TMPDIR says otherwise: the disk's
  // write-back would time the disk, not the transfers.
  if (!std::getenv("TMPDIR") && fs::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
  // The worker's console lines would drown the tables.
  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null, 1);
  close(null);
  g_report = fdopen(saved, "w");
  try {
    if (what == "throughput" || what == "all") throughput(rounds, scope);
    if (what == "throttle" || what == "all") throttle();
    if (what == "soak" || what == "all") soak(20);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ftp_transfer_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
