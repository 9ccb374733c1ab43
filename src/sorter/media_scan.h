#pragma once
// One shoot folder turned into the stacks the sorter workspace shows:
// sub-folders and videos one stack each, annotated copies one each, and the
// other still images grouped into brackets.
#include <string>
#include <vector>

#include "common/outcome.h"
#include "sorter/asset_item.h"

namespace quell::sorter {

// Scans one folder (not its sub-folders) and answers its stacks sorted by
// timestamp; nothing on disk changes. Fails with "Path is not a valid
// directory" when `folder_path` is not a folder (links followed), or with
// the system's text when it cannot be listed.
Outcome<std::vector<AssetItem>> scan_media_folder(const std::string& folder_path);

// A fresh version-4 UUID from the system's random source, lower-case
// 8-4-4-4-12 hexadecimal.
std::string new_stack_id();

}  // namespace quell::sorter
