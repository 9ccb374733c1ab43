// Bracket grouping as a pure function over images in file-name order.
#include "sorter/bracket_grouping.h"

#include <gtest/gtest.h>

#include <map>

namespace quell::sorter {
namespace {

// With a nonzero capture time on both neighbours the gap comes from it, and the modification time
// of 0 plays no part.
ScannedImage at(const std::string& name, uint64_t capture_seconds, double exposure) {
  return {0, "/s/" + name, name, exposure, capture_seconds};
}

// No capture time: grouped by modification time.
ScannedImage by_mtime(const std::string& name, uint64_t modified_ms, double exposure = 0.0) {
  // The default exposure of 0.0 means unknown, which turns off the repeat check for that image and
  // brings in the 2 s gap rule.
  return {modified_ms, "/s/" + name, name, exposure, 0};
}

// Seconds since midnight, so 23:59:50 is 86390. Midnight itself gives 0, which the grouping reads
// as no capture time.
uint64_t hms(int h, int m, int s) { return uint64_t(h * 3600 + m * 60 + s); }

// Keeps the nesting but only the names, so expected groups can be written as short lists.
std::vector<std::vector<std::string>> names_of(const std::vector<std::vector<ScannedImage>>& groups) {
  std::vector<std::vector<std::string>> out;
  for (const auto& g : groups) {
    out.emplace_back();
    for (const auto& image : g) out.back().push_back(image.name);
  }
  return out;
}

using Groups = std::vector<std::vector<std::string>>;

struct GroupCase {
  const char* what;
  std::vector<ScannedImage> images;
  Groups expected;
};

// In the worked example B and C follow at 1 s with ratios of about 4.2 and 3.75 to their
// neighbours, so they stay. D comes 8 s after C, above 0.125 + 0.008 + 3.5 = 3.633, and splits by
// gap. E is only 1 s after D but has the same exposure, so it splits as a repeat.
TEST(GroupBrackets, Table) {
  // Rules 1, 2 and 3 are the checks of `starts_new_group` in their order: gap above the limit, gap
  // above 2 s with unknown exposure, repeated exposure. In the 29 s case B's gap of 30 s is within
  // 5 + 29 + 3.5 = 37.5; C's 60 s is above 36.5 and splits by gap; D's 30 s is within 36.5 but
  // repeats 28 s. The boundary ratio uses 1.0 as divisor, so the quotient is exactly the literal
  // 1.15 and the strict comparison leaves the pair together.
  const GroupCase cases[] = {
      {"worked example",
       {at("A", hms(10, 0, 0), 1.0 / 125), at("B", hms(10, 0, 1), 1.0 / 30), at("C", hms(10, 0, 2), 1.0 / 8),
        at("D", hms(10, 0, 10), 1.0 / 125), at("E", hms(10, 0, 11), 1.0 / 125)},
       {{"A", "B", "C"}, {"D"}, {"E"}}},
      {"no images", {}, {}},
      {"one image", {at("A", hms(9, 0, 0), 0.01)}, {{"A"}}},
      {"gap across midnight wraps to 15 s, within 4 + 8 + 3.5",
       {at("A", hms(23, 59, 50), 4.0), at("B", hms(0, 0, 5), 8.0)},
       {{"A", "B"}}},
      {"same time of day on different dates is a gap of 0",
       {at("A", hms(12, 0, 0), 0.01), at("B", hms(12, 0, 0), 0.04)},
       {{"A", "B"}}},
      {"gap equal to the limit keeps the image (1 + 0.5 + 3.5 = 5)",
       {at("A", hms(8, 0, 0), 1.0), at("B", hms(8, 0, 5), 0.5)},
       {{"A", "B"}}},
      {"gap above the limit splits", {at("A", hms(8, 0, 0), 1.0), at("B", hms(8, 0, 6), 0.5)}, {{"A"}, {"B"}}},
      {"the previous exposure counts at most 5 s: 5 + 0.5 + 3.5 = 9 keeps 9 s",
       {at("A", hms(8, 0, 0), 8.0), at("B", hms(8, 0, 9), 0.5)},
       {{"A", "B"}}},
      {"the previous exposure counts at most 5 s: 10 s splits",
       {at("A", hms(8, 0, 0), 8.0), at("B", hms(8, 0, 10), 0.5)},
       {{"A"}, {"B"}}},
      {"modification-time gap equal to the limit (0.5 + 0.25 + 3.5 = 4.25 s)",
       {by_mtime("A", 1'000'000, 0.5), by_mtime("B", 1'004'250, 0.25), by_mtime("C", 1'008'501, 0.5)},
       {{"A", "B"}, {"C"}}},
      {"without EXIF 2.0 s stays, 2.5 s splits by rule 2",
       {by_mtime("A", 5'000), by_mtime("B", 7'000), by_mtime("C", 9'500)},
       {{"A", "B"}, {"C"}}},
      {"modification times 90,000 s apart wrap to -3600 s: only rule 3 separates",
       {by_mtime("A", 0), by_mtime("B", 90'000'000), by_mtime("C", 180'000'000, 0.01),
        by_mtime("D", 270'000'000, 0.01)},
       {{"A", "B", "C"}, {"D"}}},
      {"a ratio of exactly 1.15 does not split", {at("A", hms(7, 0, 0), 1.0), at("B", hms(7, 0, 1), 1.15)},
       {{"A", "B"}}},
      {"a ratio below 1.15 splits", {at("A", hms(7, 0, 0), 1.0), at("B", hms(7, 0, 1), 1.14)}, {{"A"}, {"B"}}},
      {"1/60 and 1/50 share, 1/60 and 1/64 do not",
       {at("A", hms(7, 0, 0), 1.0 / 60), at("B", hms(7, 0, 1), 1.0 / 50), at("C", hms(7, 0, 2), 1.0 / 64)},
       {{"A", "B"}, {"C"}}},
      {"rule 3 looks at every member of the open group, the first included",
       {at("A", hms(7, 0, 0), 0.01), at("B", hms(7, 0, 1), 0.04), at("C", hms(7, 0, 2), 0.0105)},
       {{"A", "B"}, {"C"}}},
      {"29 s exposures skip rule 3, 28 s ones do not",
       {at("A", hms(6, 0, 0), 29.0), at("B", hms(6, 0, 30), 29.0), at("C", hms(6, 1, 30), 28.0),
        at("D", hms(6, 2, 0), 28.0)},
       {{"A", "B"}, {"C"}, {"D"}}},
      {"a 30 s exposure is never split off by rule 3",
       {at("A", hms(6, 0, 0), 30.0), at("B", hms(6, 0, 10), 30.0)},
       {{"A", "B"}}},
      {"one capture time missing: the gap comes from modification times",
       {{1'000, "/s/A", "A", 0.01, hms(10, 0, 0)}, {1'500, "/s/B", "B", 0.04, 0}},
       {{"A", "B"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(names_of(group_brackets(c.images)), c.expected) << c.what;
}

// For 0.25, 0.001 and 1/60 the sorted order is image 1, 2, 0, and index 3 / 2 = 1 selects "/s/2".
// With two images index 1 is the longer one, whichever came first.
TEST(PickPrimaryExposure, MedianByExposureWithStableTies) {
  const std::pair<std::vector<double>, std::string> cases[] = {
      {{0.25, 0.001, 1.0 / 60}, "/s/2"},        // the 1/60 s image
      {{1.0 / 125, 1.0 / 30, 1.0 / 8}, "/s/1"},  // the worked example's B
      {{0.01, 0.1}, "/s/1"},                    // of two, the longer
      {{0.1, 0.01}, "/s/0"},
      {{0.0, 0.0, 0.0}, "/s/1"},  // equal times keep the given order
      {{0.5}, "/s/0"},
  };
  for (const auto& [exposures, expected] : cases) {
    std::vector<std::string> paths;
    std::map<std::string, double> table;
    // Each path is named after its input position, so an expected "/s/2" means the third exposure
    // of the row.
    for (size_t i = 0; i < exposures.size(); ++i) {
      paths.push_back("/s/" + std::to_string(i));
      table[paths.back()] = exposures[i];
    }
    // `table.at` throws for a path that was not supplied, so the lookup can be asked only about
    // the given paths.
    EXPECT_EQ(pick_primary_exposure(paths, [&](const std::string& p) { return table.at(p); }), expected)
        << exposures.size();
  }
}

}  // namespace
}  // namespace quell::sorter
