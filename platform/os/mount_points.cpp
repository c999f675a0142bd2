/*
 * Turns the text of mountinfo into drive roots and finds the label of the file system mounted at a
 * root. Both paths go through ParseRealMounts, which splits each line into fields, skips malformed
 * lines and pseudo file systems, and decodes the octal escapes. The functions without a text
 * argument read the live system and hand the text to their From variants, which hold the logic.
 * Nothing is cached, so a call sees the mounts of that moment.
 */
#include "platform/os/mount_points.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace {

// File systems that hold no user's files.
const std::set<std::string_view>& PseudoFileSystems() {
  static const std::set<std::string_view> kTypes = {
      "autofs",        "binfmt_misc", "bpf",       "cgroup",   "cgroup2",         "configfs",
      "debugfs",       "devpts",      "devtmpfs",  "efivarfs", "fusectl",         "hugetlbfs",
      "mqueue",        "nsfs",        "overlay",   "proc",     "pstore",          "ramfs",
      "rpc_pipefs",    "securityfs",  "selinuxfs", "squashfs", "sysfs",           "tmpfs",
      "tracefs",       "nfsd",        "rootfs",    "devfs",    "fuse.gvfsd-fuse", "fuse.portal",
      "fuse.snapfuse", "zram"};
  return kTypes;
}

// mountinfo writes blanks, tabs, newlines and backslashes as "\ooo".
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      char a = s[i + 1], b = s[i + 2], c = s[i + 3];
      // The first digit stops at 3 so that the value fits one byte: "\040" gives 0 * 64 + 4 * 8 +
      // 0 = 32, a blank. A backslash before anything else is copied as it stands.
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// /dev/disk/by-label escapes unsafe bytes as "\xHH".
std::string UnescapeHex(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits are checked first because std::stoi throws when it finds no number. "\x20"
    // becomes byte 32, a blank.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
      continue;
    }
    out += s[i];
  }
  return out;
}

// Splits at blanks; a run of them counts as one, so no field is empty. The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> f;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) f.push_back(line.substr(start, i - start));
  }
  return f;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

std::string ReadMountInfo() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An empty path becomes "/".
std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

std::string RealPath(const std::string& p) {
  // Given a null buffer, realpath allocates the result, which free must release. A path that
  // cannot be resolved comes back unchanged.
  std::unique_ptr<char, decltype(&free)> r(realpath(p.c_str(), nullptr), &free);
  return r ? std::string(r.get()) : p;
}

}  // namespace

std::vector<MountEntry> ParseRealMounts(std::string_view text) {
  // id parent major:minor root mountpoint options [optional...] - type source super
  std::vector<MountEntry> mounts;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    // Split before decoding, or an escaped blank inside a mount point would cut its field in two.
    std::vector<std::string_view> f = Fields(text.substr(pos, nl - pos));
    pos = nl + 1;
    // The optional fields vary in number, so type and source are located from the lone dash. In
    // "36 35 98:0 / /mnt rw - ext4 /dev/sda1 rw" the dash has index 6, the least allowed; the
    // mount point is f[4], and the type and source are the two fields after the dash.
    auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    if (f.size() < 5 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    MountEntry m{Unescape(f[4]), Unescape(*(dash + 1)), Unescape(*(dash + 2))};
    if (PseudoFileSystems().count(m.fsType) != 0) continue;
    mounts.push_back(std::move(m));
  }
  return mounts;
}

std::vector<CWString> DriveRootsFrom(std::string_view mountinfo) {
  // The set sorts the roots and merges a folder that was mounted over more than once.
  std::set<std::string> points;
  for (const MountEntry& m : ParseRealMounts(mountinfo)) {
    // The root is added below in first place, whether or not the text lists it.
    if (m.mountPoint == "/" || m.mountPoint.empty() || m.mountPoint[0] != '/') continue;
    points.insert(WithSlash(m.mountPoint));
  }
  std::vector<CWString> roots{CWString(u"/")};
  for (const std::string& p : points) {
    struct stat st;
    // Bind mounts of single files (a container's /etc/hosts) are no drives.
    if (stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    roots.push_back(CWString::FromUtf8(p));
  }
  return roots;
}

std::vector<CWString> ListDriveRoots() { return DriveRootsFrom(ReadMountInfo()); }

CWString DriveLabelFrom(const CWString& root, std::string_view mountinfo,
                        const std::string& byLabelFolder) {
  std::string want = WithSlash(root.ToUtf8());
  std::string source;
  for (const MountEntry& m : ParseRealMounts(mountinfo)) {
    // Both sides get the slash, so "/mnt" and "/mnt/" name the same root.
    if (WithSlash(m.mountPoint) == want) source = m.source;  // the last mount wins
  }
  // A source that is no absolute path, such as "host:/dir" of a network mount, has no device file
  // to compare.
  if (source.empty() || source[0] != '/') return CWString();
  std::string device = RealPath(source);
  std::unique_ptr<DIR, DirCloser> d(opendir(byLabelFolder.c_str()));
  if (!d) return CWString();
  while (const dirent* e = readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // The links are named after the labels. Source and link are both resolved, so a source that is
    // itself a link still matches the device node.
    if (RealPath(byLabelFolder + "/" + name) == device) {
      return CWString::FromUtf8(UnescapeHex(name));
    }
  }
  return CWString();
}

CWString DriveLabel(const CWString& root) {
  return DriveLabelFrom(root, ReadMountInfo(), "/dev/disk/by-label");
}
