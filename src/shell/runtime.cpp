/*
 * Runs queued functions on three sets of threads: workers that share one io_context, a pool for
 * blocking jobs and a smaller one for tasks that wait. The spawn functions only post and return,
 * and run_guarded logs what a task throws.
 */
#include "shell/runtime.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace quell::shell {

namespace {

constexpr unsigned kWaitingThreads = 16;
// Set by each blocking job and never cleared, as those threads belong to that pool alone.
// run_blocking reads it to run nested jobs in place.
thread_local bool t_on_blocking_pool = false;

// A task that throws must not take its thread down with it.
void run_guarded(const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    std::fprintf(stderr, "🛑 [Core] runtime task failed: %s\n", describe_job_failure(std::current_exception()).c_str());
  }
}

}  // namespace

struct Runtime::Pools {
  // Keeps io_.run() from returning while the queue is empty; without it the workers would end at
  // once.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  std::vector<std::thread> workers;
  boost::asio::thread_pool blocking;
  boost::asio::thread_pool waiting;

  explicit Pools(boost::asio::io_context& io) : work(io.get_executor()), blocking(64), waiting(kWaitingThreads) {}
};

bool on_blocking_pool() { return t_on_blocking_pool; }

Runtime& Runtime::get() {
  // Never destroyed: tasks may still run while the process exits.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

// io_ is declared before pools_, so it exists when Pools takes its executor. Two cores give 4
// workers, as does a hardware_concurrency() of 0, meaning unknown.
Runtime::Runtime() : pools_(new Pools(io_)), workers_(std::max(4u, std::thread::hardware_concurrency())) {
  for (unsigned i = 0; i < workers_; ++i) {
    pools_->workers.emplace_back([this] { io_.run(); });
    pools_->workers.back().detach();
  }
}

void Runtime::spawn(std::function<void()> task) {
  boost::asio::post(io_, [task = std::move(task)] { run_guarded(task); });
}

void Runtime::spawn_blocking(std::function<void()> job) {
  boost::asio::post(pools_->blocking, [job = std::move(job)] {
    t_on_blocking_pool = true;
    run_guarded(job);
  });
}

void Runtime::spawn_waiting(std::function<void()> task) {
  boost::asio::post(pools_->waiting, [task = std::move(task)] { run_guarded(task); });
}

std::string describe_job_failure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return std::string("task panicked with message \"") + e.what() + "\"";
  } catch (...) {
    return "task panicked";
  }
}

}  // namespace quell::shell
