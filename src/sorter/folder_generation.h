#pragma once
// The folder of one booked shoot with its extras, aerials and videos folders.
#include <string>

#include "common/outcome.h"
#include "shell/paths.h"

namespace quell::sorter {

// The extras/aerials/videos sub-folder name of a shoot folder:
// 1_9am_123_MainSt_JohnSmith with "Extras" gives 123_MainSt_Extras; names
// that do not follow the shoot pattern give `base` alone.
std::string shoot_subfolder_name(const std::string& shoot_folder, const std::string& base);

// Creates the shoot folder named by `output_dir` and its sub-folders and
// answers the path it used. "__AERIAL" and "__VIDEO" in the path ask for the
// aerials and videos folders and are removed. A relative path (the
// "MOBILE_SANDBOX" base) keeps its last two folder names under Documents;
// an absolute one (a folder the photographer chose) stays where it is.
Outcome<std::string> generate_folders(const shell::PathService& paths, const std::string& output_dir,
                                      bool include_extras, bool auto_create_aerials, bool auto_create_videos);

}  // namespace quell::sorter
