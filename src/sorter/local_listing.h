#pragma once
// Local folder listing for the media import panel and the sorter workspace.
#include <string>

#include "common/json.h"
#include "common/outcome.h"

namespace quell::sorter {

// The visible entries of a folder as LocalEntry objects {name, path, is_dir,
// modified_at}: folders first, then by name bytes. An unreadable folder
// gives an empty array.
Json list_directory(const std::string& path);

// True when the folder tree holds a regular file whose name does not start
// with "." (hidden folders are searched too). Every problem gives false.
bool check_directory_has_files(const std::string& path);

}  // namespace quell::sorter
