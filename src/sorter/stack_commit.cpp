/*
 * Moves labelled files into a delivery folder tree, renames them in place and deletes them. Commit
 * and rename first turn their input into a list of source and target pairs, check the whole list
 * against itself and the disk, and only then move files. The check also marks pairs whose target
 * already is the source, and the move steps pass over these. Commit falls back to copy and unlink
 * when a rename fails, while rename reports that error at once. Paths with a NUL byte are refused
 * before they reach a system call, which would read them as ending there.
 */
#include "sorter/stack_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "common/nul_check.h"
#include "common/os_error.h"
#include "common/utf8.h"
#include "sorter/file_ops.h"
#include "sorter/path_parts.h"

namespace quell::sorter {
namespace {

struct PlannedMove {
  std::string source, target;
  bool in_place = false;  // the target is the source itself: nothing to do
};

bool any_nul(const std::vector<std::string>& paths) {
  for (const auto& p : paths)
    if (has_nul(p)) return true;
  return false;
}

// Two names typed alike, swapped names or a chain of renames would make one
// move replace a file another move still needs; refuse those before
// anything moves.
Status refuse_conflicting_targets(std::vector<PlannedMove>& moves) {
  std::set<std::string> seen;
  for (auto& move : moves) {
    // Catches two moves onto one name even when nothing exists there yet: a/IMG_1.jpg and
    // b/IMG_1.jpg bound for one folder give the same target, and the second insert fails.
    if (!seen.insert(lexical_form(move.target)).second) return Error{"Target already exists: " + move.target};
    auto there = own_stat_of(move.target);
    // A target that cannot be looked up counts as free here; the no-replace move still has the
    // last word when it runs.
    if (!there) continue;
    auto source = own_stat_of(move.source);
    if (source && same_file(*source, *there)) {
      move.in_place = true;
      continue;
    }
    return Error{"Target already exists: " + move.target};
  }
  return {};
}

// A move within one file system is a rename; across file systems the file
// is copied (never over an existing one) and the source removed.
Status move_file(const PlannedMove& move) {
  // Any failed rename leads to the copy, not just one across file systems, so a missing source is
  // reported as "Copy failed".
  if (move.in_place || move_no_replace(move.source, move.target) == 0) return {};
  CopyOptions options;
  options.exclusive = true;
  options.keep_mode = true;
  auto copied = copy_file_contents(move.source, move.target, options);
  if (!copied) return Error{"Copy failed: " + copied.error()};
  // A skipped copy must count as a failure, or the unlink below would remove the sole copy of the
  // file.
  if (*copied == CopyResult::kSkipped) return Error{"Copy failed: " + os_error_text(EINVAL)};
  // When the source cannot be removed the finished copy stays, so the file then exists in both
  // places.
  if (::unlink(move.source.c_str()) != 0) return Error{"Delete failed: " + os_error_text(errno)};
  return {};
}

struct RoomFolders {
  std::string extras, aerials, videos, aerial_videos, sun_cover, reference;
};

// Picks an existing folder by suffix or else a default path that may not exist yet; nothing is
// created here, so room folders no stack uses don't appear.
RoomFolders resolve_room_folders(const std::string& output_folder) {
  auto found_or = [&](const char* suffix, const char* fallback) {
    return find_dir_with_suffix(output_folder, suffix).value_or(join_path(output_folder, fallback));
  };
  RoomFolders f;
  f.extras = found_or("_Extras", "Extras");
  f.aerials = found_or("_Aerials", "Aerials");
  f.videos = found_or("_Videos", "Videos");
  f.sun_cover = found_or("sunCover", "sunCover");
  f.reference = found_or("reference", "reference");
  // Built from the resolved videos folder, so it must follow that assignment: with
  // 123_MainSt_Videos present it becomes 123_MainSt_Videos/Aerials.
  f.aerial_videos = join_path(f.videos, "Aerials");
  return f;
}

// Labels match by exact case, and any other label, "extras" included, lands in the output folder
// itself. The result refers into `f` or `output_folder`, so both must outlive it.
const std::string& room_folder(const RoomFolders& f, const std::string& label, const std::string& output_folder) {
  if (label == "Extras") return f.extras;
  if (label == "Aerials") return f.aerials;
  if (label == "Videos") return f.videos;
  if (label == "Aerial Videos") return f.aerial_videos;
  if (label == "Sun Cover") return f.sun_cover;
  if (label == "Reference") return f.reference;
  return output_folder;
}

// The new file name of one rename: the new name's stem with its extension,
// or the old file's extension when the new name has none.
std::string renamed(const std::string& new_name, const std::string& old_path, bool dot_always) {
  std::string stem = file_stem(new_name).value_or("");
  std::string ext = extension(new_name).value_or("");
  if (ext.empty()) ext = extension(old_path).value_or("");
  // With no extension on either side, "named" stays "named", or becomes "named." when `dot_always`
  // is set.
  if (ext.empty() && !dot_always) return utf8_lossy(stem);
  return utf8_lossy(stem + "." + ext);
}

// Removes a folder tree below `parent_fd` without following any link.
int remove_tree_at(int parent_fd, const std::string& name) {
  // O_NOFOLLOW makes the open fail on a link, and O_DIRECTORY on a plain file; both are then
  // unlinked as entries. Working from open descriptors keeps the walk in the folder it opened even
  // if a path changes meanwhile.
  int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOTDIR || errno == ELOOP) return ::unlinkat(parent_fd, name.c_str(), 0) == 0 ? 0 : errno;
    return errno;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    // Saved before the close, which may overwrite errno. Here `fd` is still ours to close; after a
    // successful fdopendir it belongs to `dir`, and closedir closes it.
    int err = errno;
    ::close(fd);
    return err;
  }
  int err = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string child = entry->d_name;
    if (child == "." || child == "..") continue;
    bool folder = entry->d_type == DT_DIR;
    // Some file systems don't report the entry type, so ask without following links. If that fails
    // too, the entry is treated as a file and the unlink gives the error.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      folder = ::fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    err = folder ? remove_tree_at(fd, child) : (::unlinkat(fd, child.c_str(), 0) == 0 ? 0 : errno);
    // Stops at the first error, because removing the non-empty folder would fail as well and hide
    // the real cause.
    if (err) break;
  }
  ::closedir(dir);
  if (err) return err;
  return ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int remove_tree(const std::string& path) {
  auto parent = parent_path(path);
  auto name = file_name(path);
  if (!name) return EINVAL;
  // A bare relative name has no parent part, so it is looked up in the current folder.
  std::string dir = parent && !parent->empty() ? *parent : ".";
  int parent_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return errno;
  int err = remove_tree_at(parent_fd, *name);
  ::close(parent_fd);
  return err;
}

}  // namespace

std::optional<std::string> find_dir_with_suffix(const std::string& folder, const std::string& suffix) {
  std::optional<std::string> found;
  list_folder(folder, [&](const std::string& name) {
    // The length test must come first: for a name shorter than the suffix the unsigned subtraction
    // would wrap. Returning true goes on with the listing, false ends it.
    if (!is_valid_utf8(name) || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      return true;
    std::string path = join_path(folder, name);
    if (!is_dir(path)) return true;
    found = path;
    return false;
  });
  return found;
}

Status commit_sorted_stacks(const std::vector<AssetItem>& stacks, const std::string& output_folder) {
  if (has_nul(output_folder)) return Error{std::string(kNulInPathText)};
  // The whole list is checked before any folder is created, so a bad last stack leaves the disk
  // untouched.
  for (const auto& stack : stacks) {
    if (any_nul(stack.all_exposures) || has_nul(stack.name)) return Error{std::string(kNulInPathText)};
    // A video's name becomes its file name in the delivery folder: it must
    // not lead anywhere else.
    if (stack.asset_type == AssetType::kVideo && !is_plain_name(stack.name))
      return Error{"Invalid video name: " + stack.name};
  }

  if (!stat_of(output_folder)) {
    if (int err = create_dir_all(output_folder)) return Error{os_error_text(err)};
  }
  RoomFolders folders = resolve_room_folders(output_folder);

  // One stack's slice of `moves`, from `first` for `count` entries: stacks of 2 and 1 files give
  // (0, 2) and (2, 1). The flat list lets the conflict check see all stacks together.
  struct StackMoves {
    std::string folder;
    size_t first, count;
  };
  std::vector<PlannedMove> moves;
  std::vector<StackMoves> plan;
  for (const auto& stack : stacks) {
    StackMoves entry{room_folder(folders, stack.room_label, output_folder), moves.size(), 0};
    for (const auto& path : stack.all_exposures) {
      auto own_name = file_name(path);
      if (!own_name) continue;
      // Each file of a video stack gets the same name, so a video with two files is refused as a
      // conflict.
      std::string name = stack.asset_type == AssetType::kVideo ? stack.name : utf8_lossy(*own_name);
      moves.push_back({path, join_path(entry.folder, name)});
      ++entry.count;
    }
    plan.push_back(entry);
  }
  if (auto refused = refuse_conflicting_targets(moves); !refused) return refused;

  for (const auto& entry : plan) {
    // Anything at this path counts as present, even a plain file; the moves into it then fail.
    if (!stat_of(entry.folder)) {
      if (int err = create_dir_all(entry.folder)) return Error{os_error_text(err)};
    }
    for (size_t i = entry.first; i < entry.first + entry.count; ++i) {
      if (auto moved = move_file(moves[i]); !moved) return moved;
    }
  }
  return {};
}

Status rename_asset(const AssetItem& stack, const std::vector<std::string>& new_names) {
  if (has_nul(stack.primary_path) || any_nul(stack.all_exposures) || any_nul(new_names))
    return Error{std::string(kNulInPathText)};
  auto folder = parent_path(stack.primary_path);
  if (!folder) return Error{"No parent directory"};

  std::vector<PlannedMove> moves;
  if (stack.asset_type == AssetType::kBracket) {
    if (new_names.size() != stack.all_exposures.size())
      return Error{"Number of new names does not match number of exposures."};
    for (size_t i = 0; i < new_names.size(); ++i) {
      // The target folder is that of the primary path, even for an exposure that lies elsewhere.
      std::string target = join_path(*folder, renamed(new_names[i], stack.all_exposures[i], true));
      moves.push_back({stack.all_exposures[i], target});
    }
  } else {
    if (new_names.empty()) return Error{"No new name provided"};
    moves.push_back({stack.primary_path, join_path(*folder, renamed(new_names[0], stack.primary_path, false))});
  }
  if (auto refused = refuse_conflicting_targets(moves); !refused) return refused;

  for (const auto& move : moves) {
    if (move.in_place) continue;
    // Renames done before a failure are not undone.
    if (int err = move_no_replace(move.source, move.target)) return Error{os_error_text(err)};
  }
  return {};
}

Status delete_asset(const AssetItem& stack) {
  if (stack.asset_type == AssetType::kFolder) {
    std::string prefix = "Failed to delete directory '" + stack.name + "': ";
    if (has_nul(stack.primary_path)) return Error{prefix + std::string(kNulInPathText)};
    // A path that is missing or is not a folder counts as success, and nothing is removed.
    if (!is_dir(stack.primary_path)) return {};
    if (int err = remove_tree(stack.primary_path)) return Error{prefix + os_error_text(err)};
    return {};
  }

  // Without exposures the primary path is deleted instead, and a failure is reported under the
  // stack's name rather than its path.
  bool by_primary = stack.all_exposures.empty();
  const std::vector<std::string> paths = by_primary ? std::vector<std::string>{stack.primary_path} : stack.all_exposures;
  std::string failures;
  auto add_failure = [&](const std::string& path, const std::string& text) {
    if (!failures.empty()) failures += " | ";
    failures += "Failed to delete '" + (by_primary ? stack.name : path) + "': " + text;
  };
  for (const auto& path : paths) {
    if (has_nul(path)) {
      add_failure(path, std::string(kNulInPathText));
      continue;
    }
    // Missing files and folders are passed over without being reported as failures.
    if (!is_regular_file(path)) continue;
    if (::unlink(path.c_str()) != 0) add_failure(path, os_error_text(errno));
  }
  if (!failures.empty()) return Error{failures};
  return {};
}

}  // namespace quell::sorter
