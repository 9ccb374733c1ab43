#pragma once
#include <string>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"
#include "shell/paths.h"

namespace quell::settings {

struct ChangelogEntry {
  std::string version;  // the file's stem
  std::string content;  // the whole file, unchanged
};

Json to_json(const ChangelogEntry& entry);

// The stem of a file name: the whole name when it has no dot, or begins with
// a dot and has no other; otherwise the part before the last dot.
std::string file_stem(const std::string& name);

// The release notes under <resources>/changelogs, newest version first by
// byte order of the version text (stable for equal versions).
Outcome<std::vector<ChangelogEntry>> get_changelogs(const shell::PathService& paths);

}  // namespace quell::settings
