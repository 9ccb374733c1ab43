#pragma once
// The delivery folder tree of a shoot: committing labelled stacks into it,
// renaming a stack's files in place and deleting a stack.
#include <optional>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "sorter/asset_item.h"

namespace quell::sorter {

// Moves every file of `stacks` into `output_folder` and its room-group
// folders (found by name suffix, else the default names), creating folders
// as needed. Refuses before the first move when two files would land on one
// name or a target exists that is not the file itself; no move replaces a
// file. Stops at the first failure; what moved stays moved.
Status commit_sorted_stacks(const std::vector<AssetItem>& stacks, const std::string& output_folder);

// Renames the files of one stack inside the folder of its primary path, by
// the same no-replace rules as the commit.
Status rename_asset(const AssetItem& stack, const std::vector<std::string>& new_names);

// Deletes a stack: a "Folder" stack's folder with everything in it (links
// inside are removed, never followed), or every regular file of a bracket or
// video, reporting every failure joined by " | ".
Status delete_asset(const AssetItem& stack);

// The first sub-folder (listing order, links followed) of `folder` whose
// name ends with `suffix`.
std::optional<std::string> find_dir_with_suffix(const std::string& folder, const std::string& suffix);

}  // namespace quell::sorter
