/*
 * Splits a sequence of images into brackets in one pass and picks the middle exposure of a
 * bracket. Each image is compared with the one just before it for the time gap, and with all
 * exposures of the open group for a repeat. Either test can close the group, and a closed group is
 * not revisited, so the result depends on the input order.
 */
#include "sorter/bracket_grouping.h"

#include <algorithm>
#include <cmath>

namespace quell::sorter {
namespace {

// Seconds between two neighbours: by capture time when both have one, else
// by modification time; a gap across midnight wraps.
double gap_seconds(const ScannedImage& previous, const ScannedImage& current) {
  double gap;
  if (previous.capture_seconds != 0 && current.capture_seconds != 0) {
    uint64_t a = previous.capture_seconds, b = current.capture_seconds;
    gap = static_cast<double>(a > b ? a - b : b - a);
  } else {
    uint64_t a = previous.modified_ms, b = current.modified_ms;
    gap = static_cast<double>(a > b ? a - b : b - a) / 1000.0;
  }
  // 23:59:50 to 00:00:05 differs by 86385 s and becomes 15 s. Modification times wrap too: 90000 s
  // becomes -3600 s, which passes both gap checks.
  if (gap > 80000.0) gap = 86400.0 - gap;
  return gap;
}

// A nearly equal exposure means the camera repeated the shot rather than
// bracketing it; a 29 s or longer exposure never splits that way.
bool repeats_an_exposure(double current, const std::vector<double>& group_exposures) {
  // Written as a negation so that a NaN exposure also returns false.
  if (!(current > 0.0 && current < 29.0)) return false;
  for (double e : group_exposures) {
    // Unknown exposures are stored as 0.0 and must be skipped before the division.
    if (e > 0.0 && std::max(current, e) / std::min(current, e) < 1.15) return true;
  }
  return false;
}

bool starts_new_group(const ScannedImage& previous, const ScannedImage& current,
                      const std::vector<double>& group_exposures) {
  double gap = gap_seconds(previous, current);
  double limit = std::min(previous.exposure_time, 5.0) + (current.exposure_time + 3.5);
  if (gap > limit) return true;
  if (gap > 2.0 && current.exposure_time <= 0.0) return true;
  return repeats_an_exposure(current.exposure_time, group_exposures);
}

}  // namespace

std::vector<std::vector<ScannedImage>> group_brackets(const std::vector<ScannedImage>& images) {
  std::vector<std::vector<ScannedImage>> groups;
  // Holds the exposures of `groups.back()` only, so it is cleared whenever a group is opened.
  std::vector<double> exposures;
  for (size_t i = 0; i < images.size(); ++i) {
    if (i == 0 || starts_new_group(images[i - 1], images[i], exposures)) {
      groups.emplace_back();
      exposures.clear();
    }
    groups.back().push_back(images[i]);
    exposures.push_back(images[i].exposure_time);
  }
  return groups;
}

std::string pick_primary_exposure(const std::vector<std::string>& paths,
                                  const std::function<double(const std::string&)>& exposure_of) {
  // Stores pointers into `paths` and asks for each exposure once, not on each comparison.
  std::vector<std::pair<double, const std::string*>> timed;
  timed.reserve(paths.size());
  for (const auto& path : paths) timed.emplace_back(exposure_of(path), &path);
  std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return *timed[timed.size() / 2].second;
}

}  // namespace quell::sorter
