#pragma once
// A watch of files and folders on inotify that reports what changed at
// most once per delay: the first change opens a window of `delay`, and at
// its end every change seen in it is reported in one call.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/outcome.h"

namespace quell::shell::plugins {

struct WatchChange {
  std::string kind;  // "create", "modify", "remove" or "any" (changes were lost)
  std::string path;
};

class FolderWatch {
 public:
  using Report = std::function<void(std::vector<WatchChange>)>;

  // Starts watching every path (a folder with its entries, and with
  // `recursive` every folder below it, also folders made later; or a file).
  // `report` runs on the watch's own thread. Fails with
  // "failed to watch <path>: <os error>".
  static Outcome<std::unique_ptr<FolderWatch>> start(const std::vector<std::string>& paths, bool recursive,
                                                     std::chrono::milliseconds delay, Report report);

  // Stops the watch and waits for its thread; no report runs afterwards.
  ~FolderWatch();
  void stop();

  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  struct State;
  explicit FolderWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quell::shell::plugins
