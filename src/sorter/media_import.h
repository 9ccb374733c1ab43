#pragma once
// Copying media from source folders (cards, drives, any local folder) into a
// working folder, with "import_progress" events and cancellation.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "shell/app.h"

namespace quell::sorter {

// The process-wide cancel flag of running copies: cleared by copy_media when
// it starts, set by cancel_import, read (relaxed) before each source, each
// folder entry and each chunk.
extern std::atomic<bool> IMPORT_CANCELLED;

// Sets IMPORT_CANCELLED; a running copy stops at its next check with
// "CANCELLED" and leaves what it wrote.
void cancel_import();

// Copies each source (file or folder, links followed) into `destination`
// (created when missing), emitting "import_progress" through `app` after
// each chunk of up to 8 MiB. Refuses a folder whose target is the folder
// itself or lies inside it, and any file whose target is the file itself.
// FIFOs, sockets and devices are skipped. The first failure ends the call.
Status copy_media(shell::App& app, const std::vector<std::string>& sources, const std::string& destination);

// Bytes in a folder tree (links followed, each folder counted once).
uint64_t dir_size(const std::string& folder);

}  // namespace quell::sorter
