/*
 * Turns the entries of one folder into a time-ordered list of stacks. While listing, folders and
 * videos become stacks at once, and still images are set aside with their exposure data.
 * Afterwards annotated images get a stack each, and the rest are sorted by name and passed to
 * group_brackets, one stack per group. The last sort is stable, so stacks of equal time stay in
 * that order: folders and videos, annotated images, brackets.
 */
#include "sorter/media_scan.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "common/nul_check.h"
#include "common/os_error.h"
#include "common/utf8.h"
#include "sorter/bracket_grouping.h"
#include "sorter/exif_reader.h"
#include "sorter/file_ops.h"
#include "sorter/path_parts.h"

namespace quell::sorter {
namespace {

enum class MediaKind { kNone, kVideo, kStill };

// Decides by the extension alone, ignoring ASCII case: "shot.Cr3" gives "cr3", a still. Names
// without an extension, with one that is not UTF-8 or with one not listed give kNone, and the scan
// leaves them out.
MediaKind kind_of(const std::string& name) {
  auto ext = extension(name);
  if (!ext || !is_valid_utf8(*ext)) return MediaKind::kNone;
  std::string lower = *ext;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const char* v : {"mp4", "mov", "avi", "mkv"})
    if (lower == v) return MediaKind::kVideo;
  for (const char* s : {"jpg", "jpeg", "arw", "cr2", "cr3", "nef", "dng"})
    if (lower == s) return MediaKind::kStill;
  return MediaKind::kNone;
}

// The underscore and the dot are both part of the match: "Kitchen_ANNOTATED.jpg" counts,
// "annotated.jpg" does not.
bool is_annotated(const std::string& name) {
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower.find("_annotated.") != std::string::npos;
}

// The one path is both the primary and the only exposure. Milliseconds are cut to whole seconds,
// so 2999 becomes 2.
AssetItem single_stack(AssetType type, const std::string& path, const std::string& name, uint64_t modified_ms) {
  AssetItem item;
  item.id = new_stack_id();
  item.primary_path = path;
  item.all_exposures = {path};
  item.room_label = "Unsorted";
  item.timestamp = modified_ms / 1000;
  item.asset_type = type;
  item.name = name;
  return item;
}

double exposure_of(const std::string& path) { return read_exposure_info(path).exposure_time; }

}  // namespace

std::string new_stack_id() {
  std::array<uint8_t, 16> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from `filled` until all 16 are there.
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n > 0) filled += size_t(n);
    else if (errno != EINTR) break;  // does not happen on a running system
  }
  // The high half becomes the version digit 4 and the low half stays random: 0xAB turns into 0x4B.
  bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
  // The top two bits become 10, the UUID variant, so this group starts with 8, 9, a or b: 0xFF
  // turns into 0xBF.
  bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[bytes[i] >> 4];
    id += kHex[bytes[i] & 0x0F];
  }
  return id;
}

Outcome<std::vector<AssetItem>> scan_media_folder(const std::string& folder_path) {
  // Checked first because system calls end a path at its first NUL and would look at a different,
  // shorter path.
  if (has_nul(folder_path)) return Error{std::string(kNulInPathText)};
  if (!is_dir(folder_path)) return Error{"Path is not a valid directory"};

  std::vector<AssetItem> stacks;
  std::vector<ScannedImage> images;
  int err = list_folder(folder_path, [&](const std::string& entry) {
    std::string path = join_path(folder_path, entry);
    std::string name = utf8_lossy(file_name(path).value_or(""));
    if (!name.empty() && name[0] == '.') return true;
    // The time comes from the entry itself and the kind from what it leads to, so a link to a
    // video is a video stack with the link's own time. A time that cannot be read counts as 0.
    auto own = own_stat_of(path);
    uint64_t modified = own ? modified_ms(*own).value_or(0) : 0;
    auto st = stat_of(path);
    // A link whose target is gone ends here; returning true goes on with the next entry.
    if (!st) return true;
    if (S_ISDIR(st->st_mode)) {
      stacks.push_back(single_stack(AssetType::kFolder, utf8_lossy(path), name, modified));
    } else if (S_ISREG(st->st_mode)) {
      // Uses the raw entry name: in the lossy one, invalid bytes are already replaced and the
      // UTF-8 check in kind_of could not see them.
      MediaKind kind = kind_of(entry);
      if (kind == MediaKind::kVideo) {
        stacks.push_back(single_stack(AssetType::kVideo, utf8_lossy(path), name, modified));
      } else if (kind == MediaKind::kStill) {
        ExposureInfo info = read_exposure_info(path);
        images.push_back({modified, path, name, info.exposure_time, info.capture_seconds});
      }
    }
    return true;
  });
  // A listing error discards the stacks collected so far, so callers never get a partial result.
  if (err) return Error{os_error_text(err)};

  std::vector<ScannedImage> plain;
  for (const auto& image : images) {
    if (is_annotated(image.name)) {
      stacks.push_back(single_stack(AssetType::kBracket, utf8_lossy(image.path), image.name, image.modified_ms));
    } else {
      plain.push_back(image);
    }
  }
  // Grouping receives the images in byte order of their names, where "IMG_10" comes before "IMG_9"
  // and capitals before small letters.
  std::stable_sort(plain.begin(), plain.end(),
                   [](const ScannedImage& a, const ScannedImage& b) { return a.name < b.name; });

  for (const auto& group : group_brackets(plain)) {
    AssetItem item;
    item.id = new_stack_id();
    for (const auto& image : group) item.all_exposures.push_back(utf8_lossy(image.path));
    item.primary_path = pick_primary_exposure(item.all_exposures, exposure_of);
    item.room_label = "Unsorted";
    // The time of the last image by name, which need not be the latest one. front() and back()
    // rely on group_brackets giving no empty group.
    item.timestamp = group.back().modified_ms / 1000;
    item.asset_type = AssetType::kBracket;
    item.name = group.front().name;
    stacks.push_back(std::move(item));
  }
  std::stable_sort(stacks.begin(), stacks.end(),
                   [](const AssetItem& a, const AssetItem& b) { return a.timestamp < b.timestamp; });
  return stacks;
}

}  // namespace quell::sorter
