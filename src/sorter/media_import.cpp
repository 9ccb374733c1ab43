/*
 * Copies files and folder trees into a destination while reporting progress and watching for
 * cancellation. copy_media first adds up the sizes, then creates the destination, refuses any
 * folder that would be copied into itself, and only then copies the sources in order. An ImportRun
 * travels through the copy functions and gathers the byte count, the skipped entries and the
 * reused buffer. The first error ends the import, while entries that are not regular files are
 * noted and reported at the end.
 */
#include "sorter/media_import.h"

#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>
#include <thread>

#include "common/console_text.h"
#include "common/nul_check.h"
#include "common/os_error.h"
#include "common/utf8.h"
#include "sorter/file_ops.h"
#include "sorter/path_parts.h"

namespace quell::sorter {

// One flag for the whole process: cancel_import sets it, copy_media clears it on entry and the
// copy loops poll it. Relaxed order is enough because no other data is published through it.
std::atomic<bool> IMPORT_CANCELLED{false};

namespace {

using FolderId = std::pair<dev_t, ino_t>;
using Clock = std::chrono::steady_clock;

bool cancel_requested() { return IMPORT_CANCELLED.load(std::memory_order_relaxed); }

// The browser tests slow a copy down (QUELLSTONE_TEST_COPY_CHUNK_MS after
// each chunk, test hooks only) so that its progress and cancel can be seen.
std::chrono::milliseconds test_chunk_pause() {
  const char* hooks = std::getenv("QUELLSTONE_TEST_HOOKS");
  const char* pause = std::getenv("QUELLSTONE_TEST_COPY_CHUNK_MS");
  if (!hooks || std::string_view(hooks) != "1" || !pause) return std::chrono::milliseconds(0);
  // Text that is not a number parses as 0, which means no pause.
  return std::chrono::milliseconds(std::strtoul(pause, nullptr, 10));
}

// One copy_media call: its running total, start time and event target,
// what it copied and skipped, and its read buffer.
struct ImportRun {
  shell::App& app;
  uint64_t total_bytes = 0;
  uint64_t bytes_copied = 0;
  // Set again just before copying begins, so the time spent adding up sizes does not lower the
  // reported speed.
  Clock::time_point start = Clock::now();
  uint64_t files_copied = 0;
  std::vector<std::string> skipped;  // FIFOs, sockets, devices and links to them
  CopyBuffer buffer;

  void report(const std::string& current_file) {
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Json payload = Json::object();
    payload["current_file"] = current_file;
    payload["bytes_copied"] = bytes_copied;
    payload["total_bytes"] = total_bytes;
    // The average since the start, not the current speed: 50,000,000 bytes after 2 seconds report
    // 25,000,000. The test avoids a division by zero when the clock has not moved yet.
    payload["bytes_per_second"] = elapsed > 0.0 ? static_cast<double>(bytes_copied) / elapsed : 0.0;
    app.emit("import_progress", payload);  // a failed emission never stops the copy
  }
};

// Visited folders are known by device and inode, because links can reach one folder under several
// paths. The set is shared by the whole recursion, so such a folder is counted once.
uint64_t dir_size_walk(const std::string& folder, std::set<FolderId>& visited) {
  uint64_t total = 0;
  list_folder(folder, [&](const std::string& name) {
    std::string path = join_path(folder, name);
    auto st = stat_of(path);
    // An entry that cannot be examined, such as a broken link, adds nothing to the total and does
    // not stop the walk.
    if (!st) return true;
    if (S_ISDIR(st->st_mode)) {
      // A link back into the tree would otherwise be walked without end.
      if (visited.insert({st->st_dev, st->st_ino}).second) total += dir_size_walk(path, visited);
    } else {
      total += static_cast<uint64_t>(st->st_size);
    }
    return true;
  });
  return total;
}

Status copy_file_with_progress(ImportRun& run, const std::string& source, const std::string& target) {
  std::string current_file = utf8_lossy(file_name(source).value_or(""));
  CopyOptions options;
  options.buffer = &run.buffer;
  options.cancelled = cancel_requested;
  // n is the size of one chunk, not a running total, so it is added up here. The pause is read
  // when the callback is built, once per file instead of once per chunk.
  options.chunk_written = [&, pause = test_chunk_pause()](uint64_t n) {
    run.bytes_copied += n;
    run.report(current_file);
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  };
  auto copied = copy_file_contents(source, target, options);
  if (!copied) return Error{copied.error()};
  // A skipped entry is no failure: the import goes on, and report_skipped decides at the end what
  // it means.
  if (*copied == CopyResult::kSkipped) run.skipped.push_back(source);
  else ++run.files_copied;
  return {};
}

Status copy_dir_with_progress(ImportRun& run, const std::string& source, const std::string& target) {
  // A target folder that already exists is kept, and the source's entries are copied into it.
  if (!stat_of(target)) {
    if (int err = create_dir_all(target)) return Error{os_error_text(err)};
  }
  // The callback can only answer go on or stop, so the reason for stopping is carried out through
  // this variable.
  Status result;
  int err = list_folder(source, [&](const std::string& name) {
    if (cancel_requested()) {
      result = Error{kCancelledText};
      return false;
    }
    std::string from = join_path(source, name), to = join_path(target, name);
    auto own = own_stat_of(from);
    if (!own) {
      result = Error{os_error_text(errno)};
      return false;
    }
    // Links to folders are not descended (they fail as a read of a folder),
    // so the walk cannot loop.
    result = S_ISDIR(own->st_mode) ? copy_dir_with_progress(run, from, to) : copy_file_with_progress(run, from, to);
    return result.ok();
  });
  if (err) return Error{os_error_text(err)};
  return result;
}

// Resolves links and relative parts. The buffer comes from malloc inside realpath, so it has to be
// released with free; a path that cannot be resolved gives an empty string.
std::string real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), ::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// A folder copied onto itself or into itself would empty its own files or
// grow without end.
Status refuse_copy_into_itself(const std::string& source, const std::string& target) {
  std::string from = real_path(source);
  if (from.empty()) return {};
  std::string to = real_path(target);
  // A target that does not exist yet cannot be resolved, so its parent is resolved and the name
  // appended. An empty parent means a bare relative name, whose folder is ".".
  if (to.empty()) {
    auto parent = parent_path(target);
    auto name = file_name(target);
    std::string folder = parent ? real_path(parent->empty() ? "." : *parent) : std::string();
    if (folder.empty() || !name) return {};
    to = join_path(folder, *name);
  }
  // Copying /a/b to /a/b/c makes the target /a/b/c/b, which begins with /a/b followed by a slash
  // and is refused. /a/bc shares the same letters but has no slash there, so it passes. The root
  // already ends in its slash and needs its own test.
  if (to == from || (to.size() > from.size() && to.compare(0, from.size(), from) == 0 &&
                     (from == "/" || to[from.size()] == '/')))
    return Error{"Cannot copy a folder into itself: " + source};
  return {};
}

std::string target_of(const std::string& source, const std::string& destination) {
  auto name = file_name(source);
  // A source without a final name has its content copied straight into the destination.
  return name ? join_path(destination, *name) : destination;
}

// An import that copied nothing but skipped entries fails naming the
// first; otherwise each skipped entry gets its console line.
Status report_skipped(const ImportRun& run) {
  if (run.skipped.empty()) return {};
  if (run.files_copied == 0) return Error{"Nothing was imported: " + run.skipped.front() + " is not a regular file"};
  for (const auto& path : run.skipped)
    std::printf("⚠️ [Core] Skipped %s: not a regular file\n", console_escape(path).c_str());
  std::fflush(stdout);
  return {};
}

}  // namespace

// Only raises the flag; the running copy notices it at its next check and returns kCancelledText.
void cancel_import() { IMPORT_CANCELLED.store(true, std::memory_order_relaxed); }

uint64_t dir_size(const std::string& folder) {
  std::set<FolderId> visited;
  // The starting folder is entered first, so a link inside it that points back to it is not
  // counted again.
  if (auto st = stat_of(folder)) visited.insert({st->st_dev, st->st_ino});
  return dir_size_walk(folder, visited);
}

Status copy_media(shell::App& app, const std::vector<std::string>& sources, const std::string& destination) {
  // Cleared before anything else, so a cancel left over from an earlier import cannot stop this
  // one, while one that arrives during the size walk still counts.
  IMPORT_CANCELLED.store(false, std::memory_order_relaxed);
  if (has_nul(destination)) return Error{std::string(kNulInPathText)};
  for (const auto& source : sources)
    if (has_nul(source)) return Error{std::string(kNulInPathText)};

  ImportRun run{app};
  for (const auto& source : sources) {
    if (is_dir(source)) {
      run.total_bytes += dir_size(source);
    } else if (auto st = stat_of(source)) {
      run.total_bytes += static_cast<uint64_t>(st->st_size);
    }
  }

  // The destination has to exist before the check below, which resolves a missing target through
  // its parent folder.
  if (!stat_of(destination)) {
    if (int err = create_dir_all(destination)) return Error{os_error_text(err)};
  }
  // Every folder is checked before the first byte is copied, so a refusal for the last source does
  // not leave the earlier ones half imported.
  for (const auto& source : sources) {
    if (!is_dir(source)) continue;
    if (auto refused = refuse_copy_into_itself(source, target_of(source, destination)); !refused) return refused;
  }

  run.start = Clock::now();
  for (const auto& source : sources) {
    if (cancel_requested()) return Error{kCancelledText};
    std::string target = target_of(source, destination);
    // is_dir follows links, so a chosen source that is itself a link to a folder is copied as a
    // folder, unlike such links found inside a tree.
    Status copied = is_dir(source) ? copy_dir_with_progress(run, source, target)
                                   : copy_file_with_progress(run, source, target);
    if (!copied) return copied;
  }
  return report_skipped(run);
}

}  // namespace quell::sorter
