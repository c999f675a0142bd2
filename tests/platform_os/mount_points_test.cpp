/*
 * Feeds hand-written mount tables, in the mountinfo layout of Linux, to the parser and to the
 * functions that use it, so most results do not depend on the machine's own mounts. The parse test
 * checks which records survive, the roots test adds checks against real folders in a temporary
 * directory, and the label test joins a mount point to its device and the device to a link that
 * names it. The last test asks the running system and can therefore check only the first entry.
 */
#include "platform/os/mount_points.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/common/test_env.h"

namespace {

// The point goes in as given, so callers write a space as the escape \040. The "shared:1" field is
// optional in this layout, which is why the type and source have to be found from the lone "-" and
// not by a fixed position.
std::string Line(const std::string& point, const std::string& type, const std::string& source) {
  return "36 25 8:1 / " + point + " rw,relatime shared:1 - " + type + " " + source + " rw\n";
}

TEST(MountPointsTest, ParseKeepsRealFileSystems) {
  std::string info = Line("/", "ext4", "/dev/sda1") + Line("/proc", "proc", "proc") +
                     Line("/sys", "sysfs", "sysfs") + Line("/dev", "devtmpfs", "udev") +
                     Line("/run", "tmpfs", "tmpfs") +
                     Line("/snap/core/1", "squashfs", "/dev/loop0") +
                     Line("/sys/fs/cgroup", "cgroup2", "cgroup2") +
                     Line("/var/lib/docker/x", "overlay", "overlay") +
                     Line("/media/My\\040Disk", "vfat", "/dev/sdb1") +
                     // No optional fields before the separator.
                     "40 25 8:3 / /home rw - xfs /dev/sda3 rw\n" + "garbage line\n" +
                     Line("/mnt/nas", "nfs4", "nas:/export");
  std::vector<MountEntry> mounts = ParseRealMounts(info);
  std::vector<std::string> points;
  for (const auto& m : mounts) points.push_back(m.mountPoint);
  // Twelve records give four entries in table order. The kernel and memory file systems, the
  // squashfs image, the overlay and the garbage line drop out, and \040 has become a space.
  EXPECT_EQ(points, (std::vector<std::string>{"/", "/media/My Disk", "/home", "/mnt/nas"}));
  EXPECT_EQ(mounts[1].fsType, "vfat");
  EXPECT_EQ(mounts[1].source, "/dev/sdb1");
}

TEST(MountPointsTest, RootsStartWithSlashThenSorted) {
  std::string dir = MakeTempDir("lumitra-mounts");
  // The empty files are there only to make their folders exist, since a root must be a real
  // folder.
  WriteFileBytes(dir + "/zeta/keep", "");
  WriteFileBytes(dir + "/Alpha disk/keep", "");
  WriteFileBytes(dir + "/hosts", "a file");
  std::string info = Line(dir + "/zeta", "ext4", "/dev/sdc1") + Line("/", "overlay", "overlay") +
                     Line(dir + "/Alpha\\040disk", "btrfs", "/dev/sdd1") +
                     Line(dir + "/hosts", "ext4", "/dev/sda1") +  // a bind-mounted file
                     Line(dir + "/zeta", "ext4", "/dev/sdc1") +   // mounted twice
                     Line(dir + "/gone", "ext4", "/dev/sde1") +   // no such folder
                     Line(dir + "/tmp", "tmpfs", "tmpfs");
  std::vector<CWString> roots = DriveRootsFrom(info);
  CWString base = CWString::FromUtf8(dir);
  // The table lists zeta before Alpha, yet the result is sorted after "/", holds zeta once and
  // ends each root in a slash.
  EXPECT_EQ(roots, (std::vector<CWString>{u"/", base + u"/Alpha disk/", base + u"/zeta/"}));
  // The root is listed even when the table is empty, so callers have at least one drive.
  EXPECT_EQ(DriveRootsFrom(""), (std::vector<CWString>{u"/"}));
}

TEST(MountPointsTest, LabelsFromLabelLinks) {
  std::string dir = MakeTempDir("lumitra-labels");
  WriteFileBytes(dir + "/dev/sdb1", "");
  WriteFileBytes(dir + "/dev/sdc1", "");
  WriteFileBytes(dir + "/by-label/.keep", "");
  // The relative target is resolved from the by-label folder, so it reaches dir/dev/sdb1. The link
  // name holds a literal backslash and "x20", which the lookup must decode to a space.
  ASSERT_EQ(symlink("../dev/sdb1", (dir + "/by-label/My\\x20Disk").c_str()), 0);
  std::string info = Line("/media/usb", "vfat", dir + "/dev/sdb1") +
                     Line("/media/other", "ext4", dir + "/dev/sdc1") +
                     Line("/mnt/nas", "nfs4", "nas:/export");
  // A root matches with or without its final slash. The label is empty for a device with no link,
  // for a network source and for a folder that is not in the table.
  struct Case {
    CWString root;
    CWString label;
  } cases[] = {{u"/media/usb/", u"My Disk"},
               {u"/media/usb", u"My Disk"},
               {u"/media/other/", u""},
               {u"/mnt/nas/", u""},
               {u"/nowhere/", u""}};
  for (const auto& c : cases) {
    EXPECT_EQ(DriveLabelFrom(c.root, info, dir + "/by-label"), c.label) << c.root;
  }
  // The same drive that had a label above gets an empty one when the link folder cannot be read.
  EXPECT_EQ(DriveLabelFrom(u"/media/usb/", info, dir + "/missing"), u"");
}

TEST(MountPointsTest, SystemListStartsAtRoot) {
  std::vector<CWString> roots = ListDriveRoots();
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots[0], u"/");
}

}  // namespace
