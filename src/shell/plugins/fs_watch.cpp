/*
 * Turns inotify events on a set of paths into batches of created, removed and modified paths.
 * `start` fills a `State` with descriptors, watches and settings and only then starts the thread,
 * so `run` can use the folder map without a lock. `run` polls inotify together with an eventfd,
 * translates events through the descriptor map, and collects distinct changes until the window
 * ends. `stop` writes to the eventfd, which ends that loop.
 */
#include "shell/plugins/fs_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "common/os_error.h"

namespace quell::shell::plugins {

namespace {
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                           IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// Renaming a.txt to b.txt inside a watched folder gives "remove" for a.txt and "create" for b.txt.
// What matches neither test, such as IN_ATTRIB or IN_CLOSE_WRITE, counts as "modify".
const char* kind_of(uint32_t mask) {
  if (mask & (IN_CREATE | IN_MOVED_TO)) return "create";
  if (mask & (IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF)) return "remove";
  return "modify";
}
}  // namespace

struct FolderWatch::State {
  int inotify = -1;
  int wake = -1;
  bool recursive = false;
  std::chrono::milliseconds delay{0};
  Report report;
  std::map<int, std::string> folders;  // watch descriptor → watched path
  std::vector<std::string> roots;
  std::thread thread;
  bool stopped = false;

  // Also runs when `start` fails early, hence the tests for descriptors that were never opened.
  ~State() {
    if (inotify >= 0) ::close(inotify);
    if (wake >= 0) ::close(wake);
  }

  // Adds one path; errno on failure.
  int add(const std::string& path) {
    int wd = ::inotify_add_watch(inotify, path.c_str(), kMask);
    if (wd < 0) return errno;
    // inotify returns the same descriptor for something it already watches, so adding a path twice
    // replaces the entry instead of doubling its events.
    folders[wd] = path;
    return 0;
  }

  // Adds `folder` and, when recursive, every folder below it (not through
  // links). Folders that vanish meanwhile are skipped.
  int add_tree(const std::string& folder, bool is_root) {
    // The folder is watched before it is listed, so a subfolder made in between is found by the
    // listing or arrives as an event.
    if (int err = add(folder); err) return is_root ? err : 0;
    if (!recursive) return 0;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) add(it->path().string());
    }
    return 0;
  }

  void run() {
    std::vector<WatchChange> pending;
    std::set<std::pair<std::string, std::string>> seen;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    alignas(struct inotify_event) char buf[64 * 1024];
    for (;;) {
      int timeout = -1;
      if (deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        // Clamped because poll takes a negative timeout as no limit. With 30 ms of a 50 ms window
        // gone, it waits 20.
        timeout = static_cast<int>(std::max<long long>(0, left.count()));
      }
      struct pollfd fds[2] = {{inotify, POLLIN, 0}, {wake, POLLIN, 0}};
      int n = ::poll(fds, 2, timeout);
      if (n < 0 && errno != EINTR) return;
      // Tested before the events and the deadline, so changes still pending at a stop are dropped,
      // not reported.
      if (fds[1].revents) return;
      if (n > 0 && (fds[0].revents & POLLIN)) {
        ssize_t len = ::read(inotify, buf, sizeof buf);
        for (ssize_t off = 0; len > 0 && off < len;) {
          auto* ev = reinterpret_cast<struct inotify_event*>(buf + off);
          off += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
          std::string kind, path;
          // An overflow event carries descriptor -1, so it has to be handled before the lookup,
          // which would skip it.
          if (ev->mask & IN_Q_OVERFLOW) {
            kind = "any";
            path = roots.empty() ? "" : roots.front();
          } else {
            auto folder = folders.find(ev->wd);
            if (folder == folders.end()) continue;
            if (ev->mask & IN_IGNORED) {
              folders.erase(folder);
              continue;
            }
            path = ev->len ? folder->second + "/" + ev->name : folder->second;
            kind = kind_of(ev->mask);
            // A folder made or moved in below a recursive watch is watched too.
            if (recursive && (ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO))) add_tree(path, false);
          }
          // Deleting /data/sub under a recursive watch on /data can arrive from the folder itself
          // and from its parent, both as "remove" of the same path; the set lets one through.
          if (seen.insert({kind, path}).second) pending.push_back({kind, path});
          // Later changes leave the deadline alone: with a delay of 100 ms, changes at 0, 60 and
          // 90 ms go out together at about 100.
          if (!deadline) deadline = std::chrono::steady_clock::now() + delay;
        }
      }
      if (deadline && std::chrono::steady_clock::now() >= *deadline) {
        if (!pending.empty()) report(std::move(pending));
        pending.clear();
        seen.clear();
        deadline.reset();
      }
    }
  }
};

FolderWatch::FolderWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

FolderWatch::~FolderWatch() { stop(); }

void FolderWatch::stop() {
  if (!state_ || state_->stopped) return;
  state_->stopped = true;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(state_->wake, &one, sizeof one);
  if (state_->thread.joinable()) {
    if (state_->thread.get_id() == std::this_thread::get_id()) state_->thread.detach();
    else state_->thread.join();
  }
}

Outcome<std::unique_ptr<FolderWatch>> FolderWatch::start(const std::vector<std::string>& paths, bool recursive,
                                                         std::chrono::milliseconds delay, Report report) {
  auto state = std::make_unique<State>();
  state->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  state->wake = ::eventfd(0, EFD_CLOEXEC);
  if (state->inotify < 0 || state->wake < 0) return Error{"failed to watch: " + os_error_text(errno)};
  state->recursive = recursive;
  state->delay = delay;
  state->report = std::move(report);
  for (const auto& path : paths) {
    struct stat st {};
    int err = ::stat(path.c_str(), &st) != 0 ? errno : 0;
    if (!err) err = S_ISDIR(st.st_mode) ? state->add_tree(path, true) : state->add(path);
    if (err) return Error{"failed to watch " + path + ": " + os_error_text(err)};
    state->roots.push_back(path);
  }
  // The State object stays where it is when the unique_ptr moves, so the thread's raw pointer
  // remains valid.
  State* raw = state.get();
  raw->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<FolderWatch>(new FolderWatch(std::move(state)));
}

}  // namespace quell::shell::plugins
