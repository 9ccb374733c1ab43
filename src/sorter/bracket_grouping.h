#pragma once
// Grouping of a shoot's still images into brackets by capture-time gap and
// exposure ratio, and the choice of a bracket's representative exposure.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quell::sorter {

// One still image during a scan.
struct ScannedImage {
  uint64_t modified_ms = 0;      // the entry's own modification time; 0 when unknown
  std::string path;
  std::string name;
  double exposure_time = 0.0;    // seconds; 0.0 when unknown
  uint64_t capture_seconds = 0;  // time of day of the capture; 0 when unknown
};

// Splits `images` (in file-name order) into brackets, each a non-empty run
// of consecutive images; no images give no groups.
std::vector<std::vector<ScannedImage>> group_brackets(const std::vector<ScannedImage>& images);

// The median exposure of a non-empty bracket: the paths sorted stably by
// `exposure_of`, then the one at index n / 2 (for two, the longer one).
std::string pick_primary_exposure(const std::vector<std::string>& paths,
                                  const std::function<double(const std::string&)>& exposure_of);

}  // namespace quell::sorter
