#pragma once
// A process a test starts and stops itself, by its process id: it runs in
// a process group of its own, so the processes it forks (a server's
// sessions) end with it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quell::testing::ftp {

class ChildProcess {
 public:
  // Starts `argv` with standard output and error appended to `output_file`
  // and `extra_env` ("NAME=value") added to the environment. The process
  // also ends when the thread that started it ends (the test was killed).
  ChildProcess(const std::vector<std::string>& argv, const std::string& output_file,
               const std::vector<std::string>& extra_env = {});
  // Stops the process group: SIGTERM, then SIGKILL after two seconds.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // False once the process has ended (its status is collected).
  bool running();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Runs `argv` to its end with `input` on standard input; its exit status,
// or -1 when it could not start. Output goes to `output_file`.
int run_to_end(const std::vector<std::string>& argv, const std::string& output_file, const std::string& input = "");

}  // namespace quell::testing::ftp
