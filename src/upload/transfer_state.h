#pragma once
// The two managed states of the FTP transfer. Every cell is shared on its
// own so that a watchdog or a running transfer can keep it alive.
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/poison_mutex.h"

namespace quell::upload {

class FtpSession;  // a held connection with its connection lock (ftp client)

// The session lock and the current handle it guards.
struct SessionSlot {
  PoisonMutex lock;
  std::shared_ptr<FtpSession> handle;
};

struct FtpState {
  std::shared_ptr<SessionSlot> session = std::make_shared<SessionSlot>();
  std::shared_ptr<std::atomic<uint64_t>> last_activity;
  std::shared_ptr<std::atomic<bool>> connected_flag = std::make_shared<std::atomic<bool>>(false);

  // No session, the activity time set to now, not connected.
  static std::shared_ptr<FtpState> create();
};

struct UploadState {
  std::shared_ptr<std::atomic<bool>> cancel_flag = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<uint64_t>> session_counter = std::make_shared<std::atomic<uint64_t>>(0);
  std::shared_ptr<std::atomic<uint64_t>> upload_limit = std::make_shared<std::atomic<uint64_t>>(0);
  std::shared_ptr<std::atomic<uint64_t>> download_limit = std::make_shared<std::atomic<uint64_t>>(0);

  static std::shared_ptr<UploadState> create() { return std::make_shared<UploadState>(); }
};

// Whole seconds since the UNIX epoch.
uint64_t unix_now();

}  // namespace quell::upload
