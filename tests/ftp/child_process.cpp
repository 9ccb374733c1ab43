/*
 * Starts programs with posix_spawn, either as a child that an object owns and later stops, or as a
 * command run to its end with text on standard input. Both ways pass through one helper that
 * builds the argument and environment arrays and redirects the standard streams. The owning object
 * keeps the process id and whether its status was collected, so that the polling check and the
 * destructor never wait twice for the same process.
 */
#include "tests/ftp/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quell::testing::ftp {

namespace {

// A negative `stdin_fd` gives the child /dev/null as input. Answers the process id, or -1 when
// posix_spawn reports an error.
pid_t spawn(const std::vector<std::string>& argv, const std::string& output_file,
            const std::vector<std::string>& extra_env, int stdin_fd, bool own_group) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  for (const auto& e : extra_env) env_text.push_back(e);
  std::vector<char*> env;
  // Pointers are taken only once env_text is complete, since a growing vector may move its strings
  // and leave them dangling.
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the opening of descriptor 1: standard error then shares that open file with
  // standard output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (own_group) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own id the group id, which lets the destructor signal -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& output_file,
                           const std::vector<std::string>& extra_env) {
  // A test program that is killed cannot stop its servers: they get
  // SIGTERM when the thread that started them ends.
  std::vector<std::string> guarded = {"/usr/bin/setpriv", "--pdeathsig", "TERM", "--"};
  guarded.insert(guarded.end(), argv.begin(), argv.end());
  // setpriv replaces itself with the program, so pid_ is the program's own id. A missing program
  // does not throw here, because setpriv itself did start; it shows as running() turning false.
  pid_ = spawn(guarded, output_file, extra_env, -1, true);
  if (pid_ < 0) throw std::runtime_error("cannot start " + argv[0]);
}

bool ChildProcess::running() {
  if (reaped_) return false;
  int status;
  // With WNOHANG waitpid answers 0 while the process lives. Once it answers the id, the status is
  // gone and the id may be reused, hence the flag.
  if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

ChildProcess::~ChildProcess() {
  if (pid_ < 0) return;
  kill(-pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The group may outlive its leader (forked sessions): end it as well.
  kill(-pid_, SIGKILL);
  if (!reaped_) waitpid(pid_, nullptr, 0);
}

int run_to_end(const std::vector<std::string>& argv, const std::string& output_file, const std::string& input) {
  int fds[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
  // open and never see it end.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = spawn(argv, output_file, {}, fds[0], false);
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return -1;
  }
  (void)!write(fds[1], input.data(), input.size());
  // Closing the last write end is what gives the child end of input.
  close(fds[1]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // An exit status of 3 answers 3; death by a signal answers -1, just like a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quell::testing::ftp
