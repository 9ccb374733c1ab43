/*
 * Formats a crash report and appends it to a log file, giving up quietly at whichever step fails.
 * The message and stack go in unescaped, so their line breaks stay in the record.
 */
#include "settings/crash_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "common/private_dir.h"

namespace quell::settings {

std::string crash_record(uint64_t unix_seconds, const std::string& message, const std::string& stack) {
  return "[Timestamp: " + std::to_string(unix_seconds) + "] FRONTEND CRASH\nMessage: " + message +
         "\nStack: " + stack + "\n-----------------------------------\n";
}

void log_frontend_error(const shell::PathService& paths, const std::string& message, const std::string& stack) {
  auto dir = paths.app_config_dir();
  if (!dir) return;
  make_private_dirs(*dir);
  std::string file = *dir + "/frontend_crashes.log";
  // O_APPEND puts each write at the current end of the file, so earlier records are kept.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  // A clock set before 1970 gives a negative count, which would wrap to a huge unsigned number; it
  // is logged as 0.
  std::string record = crash_record(secs < 0 ? 0 : static_cast<uint64_t>(secs), message, stack);
  const char* p = record.data();
  size_t left = record.size();
  // write may take just part of the record, so the loop continues from the first unwritten byte
  // and repeats an interrupted call.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace quell::settings
