#pragma once
// The drive commands on Linux: mounted removable volumes (mount points below
// /media and /run/media), their labels, and ejection through udisks2.
//
// With QUELLSTONE_TEST_HOOKS=1, QUELLSTONE_TEST_DRIVES names fake drive roots
// (paths separated by ":") that replace the mount table; ejecting one takes it
// off the list for the rest of the process.
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"

namespace quell::sorter {

struct MountedVolume {
  std::string device;       // the mounted block device, "/dev/sdb1"
  std::string mount_point;  // where it is mounted, escapes decoded
};

// The mount table's "\ooo" escapes (space, tab, newline, backslash) decoded.
std::string decode_mount_escapes(std::string_view field);

// The volumes of a mount table text (/proc/self/mounts form) mounted below
// /media/ or /run/media/, in table order; a point mounted twice is listed once.
std::vector<MountedVolume> removable_volumes(std::string_view mount_table);

// The label udev gives `device` under `by_label_dir` (its "\xHH" escapes
// decoded), or "" when none names it.
std::string volume_label(const std::string& device, const std::string& by_label_dir);

// Unmounts the volume and powers its drive off with the udisksctl program at
// `udisksctl`; the unmount decides the outcome, its error text is udisksctl's.
Status eject_volume(const MountedVolume& volume, const std::string& udisksctl);

// The commands: drive root paths; {name, path} per drive; ejection of a
// drive that get_connected_drives lists at this moment.
Json get_connected_drives();
Json get_local_drives();
Status eject_drive(const std::string& drive_path);

}  // namespace quell::sorter
