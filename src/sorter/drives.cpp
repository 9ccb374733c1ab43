/*
 * Lists mounted removable drives and ejects one by its mount point. The public drive functions
 * start from `current_drives`, which reads the mount table anew on each call or, under the test
 * variables, builds a list of fake drives. Ejecting accepts only a path that is in this list, then
 * unmounts and powers off through `udisksctl`. For a fake drive it just adds the path to a shared
 * set, guarded by a mutex, which later lists leave out.
 */
#include "sorter/drives.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "common/hex_digit.h"
#include "common/nul_check.h"
#include "common/os_error.h"
#include "sorter/file_ops.h"
#include "sorter/path_parts.h"

// POSIX leaves it to the program to declare this; it gives the spawned child the same environment.
extern char** environ;

namespace quell::sorter {
namespace {

constexpr const char* kNotSupported = "Drive ejection is not supported on this platform";

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// udev writes unsafe bytes of a label as "\xHH".
std::string decode_udev_escapes(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // The length test precedes the indexing, so an escape cut off at the end is copied as it
    // stands. "\x20" gives 2 * 16 + 0 = 32, a space.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex_digit_value(name[i + 2]) >= 0 &&
        hex_digit_value(name[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hex_digit_value(name[i + 2]) * 16 + hex_digit_value(name[i + 3])));
      i += 3;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

bool below_removable_root(const std::string& mount_point) {
  for (std::string_view root : {"/media/", "/run/media/"}) {
    // The strict size comparison refuses the root itself: "/media/" is no drive, "/media/x" is.
    if (mount_point.size() > root.size() && mount_point.compare(0, root.size(), root) == 0) return true;
  }
  return false;
}

// A file that cannot be opened gives an empty text, which the mount table parser turns into no
// volumes.
std::string read_text_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> real_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

// The fake drive roots of the browser tests, or none outside them.
std::optional<std::vector<std::string>> test_drive_roots() {
  const char* hooks = std::getenv("QUELLSTONE_TEST_HOOKS");
  const char* drives = std::getenv("QUELLSTONE_TEST_DRIVES");
  // A drives variable that is set but empty gives an empty list rather than no list, so real
  // drives stay hidden in a test run.
  if (!hooks || std::string_view(hooks) != "1" || !drives) return std::nullopt;
  std::vector<std::string> roots;
  std::string_view rest(drives);
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view root = rest.substr(0, colon);
    // Empty pieces are dropped: "/a::/b" gives two roots.
    if (!root.empty()) roots.emplace_back(root);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return roots;
}

// Fake drives ejected so far: eject runs on a runtime worker, the lists on
// the main thread.
std::mutex ejected_mutex;
// Entries are only added, so a fake drive stays ejected until the process ends.
std::set<std::string> ejected_test_drives;

struct DriveList {
  bool fake = false;
  std::vector<MountedVolume> volumes;
};

DriveList current_drives() {
  DriveList list;
  if (auto roots = test_drive_roots()) {
    list.fake = true;
    // Held while the whole list is built, so an eject on another thread falls either before or
    // after it.
    std::lock_guard lock(ejected_mutex);
    std::set<std::string> seen;
    for (const auto& root : *roots)
      if (!ejected_test_drives.count(root) && seen.insert(root).second) list.volumes.push_back({"", root});
    return list;
  }
  list.volumes = removable_volumes(read_text_file("/proc/self/mounts"));
  return list;
}

// `posix_spawn` does not search PATH, so the program has to be located first. An empty PATH entry
// stands for the current directory.
std::optional<std::string> find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest(path ? path : "/usr/bin:/bin");
  while (true) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    std::string candidate = join_path(dir.empty() ? "." : dir, program);
    // Directories pass an X_OK check as well, hence the test for a regular file.
    if (is_regular_file(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    rest = rest.substr(colon + 1);
  }
}

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string output;
};

// Runs `argv` without a shell, stdin from /dev/null, stdout and stderr
// gathered. A failure to start is an OS error text.
Outcome<RunResult> run_program(const std::vector<std::string>& argv) {
  int fds[2];
  // Close-on-exec keeps both pipe ends from leaking into the child; the copies made by `dup2`
  // below do not carry the flag and stay open there.
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // The argument array must end in a null pointer. The other entries point into `argv`, which
  // outlives the call.
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error number is returned, not put in `errno`, so the failure branch below uses `err`.
  int err = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (err != 0) {
    ::close(fds[0]);
    return fail(os_error_text(err));
  }
  RunResult result;
  char buffer[4096];
  ssize_t n;
  // End of file comes only when all write ends are closed, which is why the parent closed its own
  // before this loop. Reading before `waitpid` matters too: a child that filled the pipe would
  // block and never exit.
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) result.output.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1, so it cannot pass for a success with status 0.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string trimmed(std::string text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  size_t start = text.find_first_not_of(" \t\r\n");
  // For blank text both searches find nothing, so testing `end` covers `start` as well.
  return end == std::string::npos ? "" : text.substr(start, end - start + 1);
}

}  // namespace

std::string decode_mount_escapes(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Mount tables write a space as "\040": 0 * 64 + 4 * 8 + 0 = 32. Anything short of three octal
    // digits is copied unchanged.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
        is_octal(field[i + 3])) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<MountedVolume> removable_volumes(std::string_view mount_table) {
  std::vector<MountedVolume> volumes;
  std::set<std::string> seen;
  std::istringstream lines{std::string(mount_table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mount_point;
    if (!(fields >> device >> mount_point)) continue;
    // Decoding has to follow the split into fields: "/media/My\040Disk" decoded earlier would be
    // cut at its space.
    MountedVolume volume{decode_mount_escapes(device), decode_mount_escapes(mount_point)};
    // The first line for a mount point wins; later mounts on the same point are dropped.
    if (below_removable_root(volume.mount_point) && seen.insert(volume.mount_point).second)
      volumes.push_back(std::move(volume));
  }
  return volumes;
}

std::string volume_label(const std::string& device, const std::string& by_label_dir) {
  auto target = real_path(device);
  if (!target) return "";
  std::string label;
  list_folder(by_label_dir, [&](const std::string& name) {
    // Both sides are resolved, as the directory entries are links to devices. An entry that does
    // not resolve cannot match, because `target` is known to hold a value here.
    if (real_path(join_path(by_label_dir, name)) == target) {
      label = decode_udev_escapes(name);
      return false;
    }
    return true;
  });
  return label;
}

// The order is fixed: a failed unmount returns before any power-off. The tool's own trimmed output
// is the preferred error text, with the status number used only when it printed nothing.
Status eject_volume(const MountedVolume& volume, const std::string& udisksctl) {
  auto unmounted = run_program({udisksctl, "unmount", "--no-user-interaction", "--block-device", volume.device});
  if (!unmounted) return fail(unmounted.error());
  if (unmounted->status != 0) {
    std::string said = trimmed(unmounted->output);
    return fail(said.empty() ? "udisksctl unmount ended with status " + std::to_string(unmounted->status) : said);
  }
  // The volume is safe to pull once unmounted; a drive that cannot be powered
  // off (a card reader, a loop device) still counts as ejected.
  run_program({udisksctl, "power-off", "--no-user-interaction", "--block-device", volume.device});
  return {};
}

Json get_connected_drives() {
  Json out = Json::array();
  // The loop binds to a data member of the returned temporary, which keeps the whole list alive
  // until the loop ends.
  for (const auto& volume : current_drives().volumes) out.push_back(volume.mount_point);
  return out;
}

Json get_local_drives() {
  DriveList list = current_drives();
  Json out = Json::array();
  for (const auto& volume : list.volumes) {
    // Fake drives have no device to look up. The name falls back from the label to the last part
    // of the mount point, then to the full mount point.
    std::string name = list.fake ? "" : volume_label(volume.device, "/dev/disk/by-label");
    if (name.empty()) name = file_name(volume.mount_point).value_or(volume.mount_point);
    out.push_back(Json{{"name", name}, {"path", volume.mount_point}});
  }
  return out;
}

// The path must equal a listed mount point exactly, so a trailing slash is enough to miss it. A
// path with a NUL, an unlisted path and an absent `udisksctl` all give the same text.
Status eject_drive(const std::string& drive_path) {
  if (has_nul(drive_path)) return fail(kNotSupported);
  DriveList list = current_drives();
  // Points into `list.volumes`, so `list` must stay alive and unchanged until `eject_volume` has
  // returned.
  const MountedVolume* volume = nullptr;
  for (const auto& candidate : list.volumes)
    if (candidate.mount_point == drive_path) volume = &candidate;
  if (!volume) return fail(kNotSupported);
  if (list.fake) {
    std::lock_guard lock(ejected_mutex);
    // The next list omits this path, so ejecting the same fake drive again fails as unlisted.
    ejected_test_drives.insert(drive_path);
    return {};
  }
  auto udisksctl = find_on_path("udisksctl");
  if (!udisksctl) return fail(kNotSupported);
  return eject_volume(*volume, *udisksctl);
}

}  // namespace quell::sorter
