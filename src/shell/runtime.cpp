#include "shell/runtime.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace quell::shell {

struct Runtime::Pools {
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  std::vector<std::thread> workers;
  boost::asio::thread_pool blocking;

  explicit Pools(boost::asio::io_context& io)
      : work(io.get_executor()), blocking(64) {}
};

Runtime& Runtime::get() {
  // Never destroyed: tasks may still run while the process exits.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

Runtime::Runtime() : pools_(new Pools(io_)) {
  unsigned n = std::max(4u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < n; ++i) {
    pools_->workers.emplace_back([this] { io_.run(); });
    pools_->workers.back().detach();
  }
}

void Runtime::spawn(std::function<void()> task) {
  // A task that throws must not take its worker thread down with it.
  boost::asio::post(io_, [task = std::move(task)] {
    try {
      task();
    } catch (...) {
      std::fprintf(stderr, "🛑 [Core] runtime task failed: %s\n", describe_job_failure(std::current_exception()).c_str());
    }
  });
}

void Runtime::spawn_blocking(std::function<void()> job) { boost::asio::post(pools_->blocking, std::move(job)); }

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
