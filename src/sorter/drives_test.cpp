// The Linux drive commands: the mount table, labels, ejection through a
// stand-in udisksctl, and the fake drives of the browser tests.
#include "sorter/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

// An escape is a backslash and exactly three octal digits: \040 is 4 * 8 = 32, a space. The last
// three cases stay untouched: \04 has only two digits, 8 and 9 in \089 are not octal, and the
// final backslash has nothing after it.
TEST(MountTable, EscapesAreDecoded) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(/media/al/MY\040CARD)", "/media/al/MY CARD"},
      {R"(/media/al/a\011b\012c)", "/media/al/a\tb\nc"},
      {R"(/media/al/back\134slash)", "/media/al/back\\slash"},
      {R"(/media/al/short\04)", R"(/media/al/short\04)"},
      {R"(/media/al/not\089)", R"(/media/al/not\089)"},
      {R"(trailing\)", R"(trailing\)"},
  };
  for (const auto& [field, decoded] : cases) EXPECT_EQ(decode_mount_escapes(field), decoded) << field;
}

// Two of the nine lines survive. The tmpfs row is mounted on /media itself, not below it, and
// /mediastuff shares only the leading letters, so the prefix has to match with its closing slash.
// The repeated CARD row, the empty line and the line with a single field add nothing.
TEST(MountTable, OnlyVolumesBelowMediaAndRunMediaOnce) {
  const char* table =
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "tmpfs /media tmpfs rw 0 0\n"
      "/dev/sdb1 /media/alice/CARD vfat rw,nosuid 0 0\n"
      "/dev/sdc1 /run/media/bob/My\\040Disk exfat rw 0 0\n"
      "/dev/sdd1 /mediastuff ext4 rw 0 0\n"
      "/dev/sde1 /mnt/backup ext4 rw 0 0\n"
      "/dev/sdb1 /media/alice/CARD vfat rw,nosuid 0 0\n"
      "\n"
      "broken-line\n";
  auto volumes = removable_volumes(table);
  // The count is asserted, not just expected, because the lines below index both elements.
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].device, "/dev/sdb1");
  EXPECT_EQ(volumes[0].mount_point, "/media/alice/CARD");
  EXPECT_EQ(volumes[1].device, "/dev/sdc1");
  EXPECT_EQ(volumes[1].mount_point, "/run/media/bob/My Disk");
}

TEST(VolumeLabel, TheByLabelLinkThatResolvesToTheDevice) {
  TempDir dir;
  dir.write("dev/sdb1", "");
  dir.write("dev/sdc1", "");
  dir.write("dev/sdd1", "");
  fs::create_directories(dir / "by-label");
  // The link targets are relative, as udev writes them, so they resolve from the by-label folder
  // and not from the working directory.
  fs::create_symlink("../dev/sdc1", dir / "by-label/OTHER");
  // The doubled backslash puts a literal \x20 in the link's file name; the decoded label has a
  // space there.
  fs::create_symlink("../dev/sdb1", dir / "by-label/MY\\x20CARD");
  EXPECT_EQ(volume_label(dir / "dev/sdb1", dir / "by-label"), "MY CARD");
  EXPECT_EQ(volume_label(dir / "dev/sdc1", dir / "by-label"), "OTHER");
  // No label is an empty string, not an error: sdd1 exists without a link, the next device does
  // not exist, and the last call has no folder to search.
  EXPECT_EQ(volume_label(dir / "dev/sdd1", dir / "by-label"), "");
  EXPECT_EQ(volume_label(dir / "dev/missing", dir / "by-label"), "");
  EXPECT_EQ(volume_label(dir / "dev/sdb1", dir / "no-such-dir"), "");
}

// A udisksctl that records its arguments and answers as told.
std::string fake_udisksctl(const TempDir& dir, const std::string& on_unmount, const std::string& on_power_off) {
  std::string log = dir / "calls.log";
  // The script logs before it runs the given snippet, so a call that fails is recorded too.
  // Appending keeps both calls in order, and "$*" joins each call's arguments into one line.
  std::string script = dir.write("udisksctl",
                                 "#!/bin/sh\n"
                                 "echo \"$*\" >> '" + log + "'\n"
                                 "case \"$1\" in\n"
                                 "  unmount) " + on_unmount + " ;;\n"
                                 "  power-off) " + on_power_off + " ;;\n"
                                 "esac\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

TEST(EjectVolume, UnmountsThenPowersOffAndTheUnmountDecides) {
  const MountedVolume card{"/dev/sdb1", "/media/alice/CARD"};
  {
    TempDir dir;
    EXPECT_TRUE(eject_volume(card, fake_udisksctl(dir, "exit 0", "exit 0")).ok());
    // The whole log is compared, which pins the order, the flags and the device; the mount point
    // is not passed.
    EXPECT_EQ(read_file(dir / "calls.log"),
              "unmount --no-user-interaction --block-device /dev/sdb1\n"
              "power-off --no-user-interaction --block-device /dev/sdb1\n");
  }
  {
    TempDir dir;
    // The error is the program's stderr text without the newline that echo adds.
    auto busy = eject_volume(card, fake_udisksctl(dir, "echo 'Error unmounting /dev/sdb1: target is busy' >&2; exit 1",
                                                  "exit 0"));
    EXPECT_EQ(busy.error(), "Error unmounting /dev/sdb1: target is busy");
    // A failed unmount ends the ejection: power-off never reaches the log.
    EXPECT_EQ(read_file(dir / "calls.log"), "unmount --no-user-interaction --block-device /dev/sdb1\n");
  }
  {
    TempDir dir;
    // With nothing on stderr, the error text is built from the exit status instead.
    EXPECT_EQ(eject_volume(card, fake_udisksctl(dir, "exit 3", "exit 0")).error(),
              "udisksctl unmount ended with status 3");
  }
  {
    TempDir dir;
    // The volume is already unmounted here, so a failing power-off still counts as success.
    EXPECT_TRUE(eject_volume(card, fake_udisksctl(dir, "exit 0", "echo 'cannot power off' >&2; exit 1")).ok());
  }
  {
    TempDir dir;
    // A program that cannot be started reports the system's error, here ENOENT, which is 2 on
    // Linux.
    EXPECT_EQ(eject_volume(card, dir / "missing-udisksctl").error(), "No such file or directory (os error 2)");
  }
}

class FakeDrives : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so both variables are removed lest later tests
  // see fake drives.
  void TearDown() override {
    ::unsetenv("QUELLSTONE_TEST_HOOKS");
    ::unsetenv("QUELLSTONE_TEST_DRIVES");
  }
  void use(const std::string& roots, const char* hooks = "1") {
    ::setenv("QUELLSTONE_TEST_HOOKS", hooks, 1);
    ::setenv("QUELLSTONE_TEST_DRIVES", roots.c_str(), 1);
  }
  TempDir dir;
};

TEST_F(FakeDrives, TheNamedRootsAreTheDrivesAndEjectingOneRemovesIt) {
  std::string card = dir / "CARD", usb = dir / "USB STICK";
  // The list has an empty piece between the two colons and names the card twice; neither yields an
  // extra drive.
  use(card + "::" + usb + ":" + card);
  EXPECT_EQ(get_connected_drives(), (Json{card, usb}));
  EXPECT_EQ(get_local_drives(), (Json{{{"name", "CARD"}, {"path", card}}, {{"name", "USB STICK"}, {"path", usb}}}));

  // The path must equal a listed root exactly: a trailing slash, a folder inside the drive and an
  // empty path are all refused.
  for (const std::string& unlisted : {dir / "OTHER", card + "/", card + "/DCIM", std::string()})
    EXPECT_EQ(eject_drive(unlisted).error(), "Drive ejection is not supported on this platform") << unlisted;
  EXPECT_TRUE(eject_drive(card).ok());
  EXPECT_EQ(get_connected_drives(), (Json{usb}));
  // The card left the list with the first ejection, so a second one fails like any unknown path.
  EXPECT_EQ(eject_drive(card).error(), "Drive ejection is not supported on this platform");
}

TEST_F(FakeDrives, IgnoredWithoutTheTestHooks) {
  std::string card = dir / "CARD";
  use(card, "0");
  // With the hooks off the real mount table answers, and the machine may have volumes of its own,
  // so only the fake path's absence is checked, not an empty list.
  for (const auto& path : get_connected_drives()) EXPECT_NE(path, card);
  EXPECT_EQ(eject_drive(card).error(), "Drive ejection is not supported on this platform");
}

}  // namespace
}  // namespace quell::sorter
