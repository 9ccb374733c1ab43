#pragma once
// A mutex that is marked unusable when a holder leaves it by an exception,
// so that later holders can report the broken state instead of trusting
// half-updated data.
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>

namespace quell {

class PoisonMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept : mu_(other.mu_), exceptions_(other.exceptions_) { other.mu_ = nullptr; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (!mu_) return;
      if (std::uncaught_exceptions() > exceptions_) mu_->poisoned_.store(true);
      mu_->mu_.unlock();
    }
    // True when an earlier holder left by an exception.
    bool poisoned() const { return mu_->poisoned_.load(); }

   private:
    friend class PoisonMutex;
    explicit Guard(PoisonMutex* mu) : mu_(mu), exceptions_(std::uncaught_exceptions()) {}
    PoisonMutex* mu_;
    int exceptions_;
  };

  Guard lock() {
    mu_.lock();
    return Guard(this);
  }

  // A guard when the mutex was free, else nullopt (it is held elsewhere).
  std::optional<Guard> try_lock() {
    if (!mu_.try_lock()) return std::nullopt;
    return Guard(this);
  }

  bool poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mu_;
  std::atomic<bool> poisoned_{false};
};

}  // namespace quell
