#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/wstring.h"

// One mounted file system as /proc/self/mountinfo describes it, with its
// octal escapes ("\040") decoded.
struct MountEntry {
  std::string mountPoint;
  std::string fsType;
  std::string source;
};

// The mounts of real file systems in the text of a mountinfo file: pseudo and
// memory file systems (proc, sysfs, tmpfs, devtmpfs, cgroup, overlay,
// squashfs and the like) are left out. In file order.
std::vector<MountEntry> ParseRealMounts(std::string_view mountinfo);

// The drive roots: "/" first, then the mount points of the real file systems
// that are folders, sorted, each ending in "/".
std::vector<CWString> ListDriveRoots();
// The same from a given mountinfo text.
std::vector<CWString> DriveRootsFrom(std::string_view mountinfo);

// The file system label of the drive mounted at `root` ("" when it has none),
// from the links in /dev/disk/by-label.
CWString DriveLabel(const CWString& root);
// The same from a given mountinfo text and folder of label links.
CWString DriveLabelFrom(const CWString& root, std::string_view mountinfo,
                        const std::string& byLabelFolder);
