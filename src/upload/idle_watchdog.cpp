#include "upload/idle_watchdog.h"

#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>

#include "shell/runtime.h"
#include "upload/ftp_session.h"

namespace quell::upload {

namespace {

class Watchdog : public std::enable_shared_from_this<Watchdog> {
 public:
  Watchdog(shell::AppHandle app, const FtpState& state, Clock now)
      : timer_(shell::Runtime::get().io()),
        session_(state.session),
        last_activity_(state.last_activity),
        connected_(state.connected_flag),
        app_(std::move(app)),
        now_(std::move(now)) {}

  void next() {
    if (!connected_->load()) return;
    timer_.expires_after(std::chrono::seconds(1));
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
      if (ec) return;
      self->check();
      self->next();
    });
  }

 private:
  void check() {
    // Declared before the guard: a dropped connection closes after the
    // session lock is released.
    std::shared_ptr<FtpSession> dropped;
    // An unusable session lock does not stop the drop: taking the handle
    // out cannot build on half-updated state.
    auto guard = session_->lock.lock();
    // Read under the session lock, so a connect that has just written the
    // activity time and swapped in its session is never dropped.
    uint64_t now = now_();
    uint64_t last = last_activity_->load();
    uint64_t idle = now > last ? now - last : 0;
    if (idle <= kIdleLimitSeconds || !session_->handle) return;
    dropped = std::move(session_->handle);
    connected_->store(false);
    std::printf("⏰ [Core] Connection timed out (5m inactivity)\n");
    std::fflush(stdout);
    (void)app_->emit("logged-out", nullptr);
  }

  boost::asio::steady_timer timer_;
  std::shared_ptr<SessionSlot> session_;
  std::shared_ptr<std::atomic<uint64_t>> last_activity_;
  std::shared_ptr<std::atomic<bool>> connected_;
  shell::AppHandle app_;
  Clock now_;
};

}  // namespace

void start_idle_watchdog(shell::AppHandle app, const FtpState& state, Clock now) {
  std::make_shared<Watchdog>(std::move(app), state, std::move(now))->next();
}

}  // namespace quell::upload
