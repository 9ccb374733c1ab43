#pragma once
// File-system steps shared by the media commands. Failures are errno values
// or texts in the "<description> (os error N)" form.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/outcome.h"

namespace quell::sorter {

// mkdir -p with 0777 before umask; an existing folder is no error, an
// existing file is (EEXIST). Returns 0 or the errno of the failure.
int create_dir_all(const std::string& path);

// Calls `visit` with each entry name of a folder ("." and ".." left out) in
// listing order until it returns false. Returns 0, or the errno of opening
// the folder; an entry that cannot be read ends the listing quietly.
int list_folder(const std::string& path, const std::function<bool(const std::string& name)>& visit);

// stat (links followed) and lstat (the entry itself); nullopt on failure.
std::optional<struct stat> stat_of(const std::string& path);
std::optional<struct stat> own_stat_of(const std::string& path);
bool is_dir(const std::string& path);
bool is_regular_file(const std::string& path);

// Whole milliseconds / seconds since the UNIX epoch of a modification time;
// nullopt before the epoch.
std::optional<uint64_t> modified_ms(const struct stat& st);
std::optional<uint64_t> modified_seconds(const struct stat& st);

// True when both name one file (same device and inode).
bool same_file(const struct stat& a, const struct stat& b);

// rename(2) that never replaces an existing target. Returns 0 or errno.
int move_no_replace(const std::string& source, const std::string& target);

inline constexpr size_t kCopyChunkBytes = 8 * 1024 * 1024;

// The buffer of plain reads, where the kernel cannot copy: allocated on the
// first read that returns bytes, then reused by every file of one import.
class CopyBuffer {
 public:
  char* data();
  static constexpr size_t size() { return kCopyChunkBytes; }
  bool allocated() const { return bytes_ != nullptr; }

 private:
  std::unique_ptr<char[]> bytes_;
};

struct CopyOptions {
  // Create the target with O_EXCL (a move must not replace anything);
  // otherwise an existing target file is emptied and rewritten.
  bool exclusive = false;
  // Give the target the source's permission bits (a moved file stays as it was).
  bool keep_mode = false;
  // Checked before each chunk is read; true stops the copy with "CANCELLED".
  std::function<bool()> cancelled;
  // Called with the byte count after each chunk is written.
  std::function<void(uint64_t)> chunk_written;
  // Shared by the files of one import; the copy uses one of its own when null.
  CopyBuffer* buffer = nullptr;
};

enum class CopyResult { kCopied, kSkipped };

inline constexpr const char* kCancelledText = "CANCELLED";

// Copies the regular file `source` (links followed) to `target` in chunks of
// up to 8 MiB (inside the kernel when it can), keeping the source's
// modification time. A FIFO, socket or
// device source is skipped without being opened; a folder fails as a read
// of a folder; a target that is the source itself fails before any byte is
// changed. The target's close is checked.
Outcome<CopyResult> copy_file_contents(const std::string& source, const std::string& target,
                                       const CopyOptions& options);

}  // namespace quell::sorter
