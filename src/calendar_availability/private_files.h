#pragma once
// Reading and writing the small files of the configuration folder that
// hold tokens and the client secret.
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace quell::calendar {

// The whole file, or its OS error text.
Outcome<std::string> read_file_text(const std::string& path);

// Writes `text` to a new temporary file beside `path` with mode 0600 and
// then puts it in place, so no reader ever sees half a file. With
// `replace` an existing file is replaced; without it the file is put in
// place only when nothing is there (an existing one is kept as it is).
// Returns 0 or the errno value of the failure.
int write_private_file(const std::string& path, std::string_view text, bool replace);

// True when something exists at `path` (a file, a folder, ...).
bool path_exists(const std::string& path);

}  // namespace quell::calendar
