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

  // Starts a detached task on a runtime worker.
  void spawn(std::function<void()> task);

  // Queues `job` on the blocking pool (not the runtime workers).
  void spawn_blocking(std::function<void()> job);

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

 private:
  Runtime();
  struct Pools;
  boost::asio::io_context io_;
  Pools* pools_;
};

// Text describing why a blocking job ended without a value.
std::string describe_job_failure(std::exception_ptr failure);

// Runs `job` on the blocking pool and waits for it. A job that throws yields
// a join failure whose text is its reason; the process goes on.
template <class F>
auto run_blocking(F&& job) -> Outcome<decltype(job())> {
  using T = decltype(job());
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
