#pragma once
// Local folder listing for the media import panel and the sorter workspace,
// and the drive commands of this platform.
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

// This platform lists no drives and ejects none.
Json get_connected_drives();
Json get_local_drives();
Status eject_drive(const std::string& drive_path);

}  // namespace quell::sorter
