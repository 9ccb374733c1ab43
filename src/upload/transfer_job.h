#pragma once
// What the blocking routines of the FTP commands share: their settings
// (the FTP options, the wait between upload attempts, the throttle's
// clock) and how they take the connection lock.
#include <chrono>
#include <functional>
#include <thread>

#include "upload/ftp_connection.h"
#include "upload/ftp_session.h"
#include "upload/progress_reader.h"

namespace quell::upload {

struct TransferOptions {
  FtpOptions ftp = ftp_options();
  // The upload worker's waits after a failed attempt or reconnect (5 s).
  std::function<void(Millis)> wait = [](Millis d) { std::this_thread::sleep_for(d); };
  Pacer pacer = Pacer::real();
};

// Waits for the connection lock of `session`. A lock that an earlier
// holder left by an exception makes the routine fail abnormally (it
// throws), which the command reports as its thread error.
FtpSession::Held hold_connection(FtpSession& session);

}  // namespace quell::upload
