#pragma once
// Whole-file reads and replacing writes for the store and fs plug-ins.
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace quell::shell::plugins {

// The file's bytes, or the OS error text with its errno in `err`.
Outcome<std::string> read_whole_file(const std::string& path, int& err);

// Writes `bytes` as the new content of `path` so that a failure leaves the
// old content whole: a temporary file beside it, synced, then renamed over
// it (keeping the old file's mode; a symbolic link is followed). A device
// or pipe is written in place. Fails with the OS error text.
Status replace_file(const std::string& path, std::string_view bytes);

}  // namespace quell::shell::plugins
