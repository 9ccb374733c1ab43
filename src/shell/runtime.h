#pragma once
// The asynchronous runtime (worker threads over one io_context, created on
// first use) and the separate pool for blocking work.
#include <boost/asio/io_context.hpp>
#include <exception>
#include <functional>
#include <future>
#include <string>

#include "common/outcome.h"

namespace quell::shell {

class Runtime {
 public:
  // The process-wide runtime; its threads start on the first call.
  static Runtime& get();

  boost::asio::io_context& io() { return io_; }

  // Starts a detached task on a runtime worker. Runtime tasks must not
  // wait: a worker held by a wait stalls every task queued behind it.
  void spawn(std::function<void()> task);

  // Queues `job` on the blocking pool (not the runtime workers).
  void spawn_blocking(std::function<void()> job);

  // Queues a task that waits (on HTTPS, on the main thread, on a held
  // connection) on a bounded pool of its own; beyond its threads such tasks
  // queue up there, never on the runtime workers.
  void spawn_waiting(std::function<void()> task);

  // The number of runtime workers: max(4, cores).
  unsigned worker_count() const { return workers_; }

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

 private:
  Runtime();
  struct Pools;
  boost::asio::io_context io_;
  Pools* pools_;
  unsigned workers_;
};

// True on a thread of the blocking pool.
bool on_blocking_pool();

// Text describing why a blocking job ended without a value.
std::string describe_job_failure(std::exception_ptr failure);

// Runs `job` on the blocking pool and waits for it. A job that throws yields
// a join failure whose text is its reason; the process goes on. Called on
// the pool itself (a command that runs there as a whole), it runs `job` in
// place: a pool thread never waits for another.
template <class F>
auto run_blocking(F&& job) -> Outcome<decltype(job())> {
  using T = decltype(job());
  if (on_blocking_pool()) {
    try {
      return job();
    } catch (...) {
      return Error{describe_job_failure(std::current_exception())};
    }
  }
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  Runtime::get().spawn_blocking([promise, job = std::forward<F>(job)]() mutable {
    try {
      promise->set_value(job());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  try {
    return future.get();
  } catch (...) {
    return Error{describe_job_failure(std::current_exception())};
  }
}

}  // namespace quell::shell
