/*
 * Finds the user's standard folders and sets the label of a mounted drive. Folder lookups combine
 * environment variables with user-dirs.dirs, and AsFolder lets through only folders that exist. A
 * label change goes to the installed setter if there is one; otherwise the mount table gives the
 * device for the root, and gdbus asks UDisks to relabel it.
 */
#include "platform/os/known_folders.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/mount_points.h"
#include "platform/os/process_launcher.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() { return Env("HOME"); }

// $XDG_x_HOME when absolute, else $HOME + fallback.
std::string XdgBase(const char* name, const char* fallback) {
  std::string v = Env(name);
  if (!v.empty() && v[0] == '/') return v;
  std::string home = Home();
  return home.empty() || home[0] != '/' ? std::string() : home + fallback;
}

// A file that cannot be opened gives "", which UserDirFrom treats as naming no folder. Reading to
// the end, without asking for the size, also suits files under /proc, which report a size of 0.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The folder with a trailing "/", or "" when it is no existing folder.
CWString AsFolder(std::string path) {
  if (path.empty() || path[0] != '/') return CWString();
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return CWString();
  if (path.back() != '/') path += '/';
  return CWString::FromUtf8(path);
}

CWString UserDir(const char* name, const char* fallback) {
  std::string home = Home();
  // HOME must be absolute even when XDG_CONFIG_HOME is set, since "$HOME" in the file and the
  // fallback both rest on it.
  if (home.empty() || home[0] != '/') return CWString();
  std::string config = XdgBase("XDG_CONFIG_HOME", "/.config");
  CWString dir = UserDirFrom(ReadText(config + "/user-dirs.dirs"), name, CWString::FromUtf8(home));
  // The fallback applies when the file names no usable folder. A folder that is named but does not
  // exist gives "" and not the fallback.
  std::string path = dir.IsEmpty() ? home + "/" + fallback : dir.ToUtf8();
  return AsFolder(path);
}

std::mutex& SetterLock() {
  // A local static is built on first use, so a setter can be installed even while other static
  // objects are being initialised. Setter() below works the same way and is to be used only under
  // this lock.
  static std::mutex lock;
  return lock;
}

DriveLabelSetter& Setter() {
  static DriveLabelSetter setter;
  return setter;
}

std::string StripSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

CWString UserDirFrom(std::string_view text, std::string_view name, const CWString& home) {
  std::istringstream lines{std::string(text)};
  std::string line;
  std::string value;
  bool found = false;
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // The "=" must follow at once, so that XDG_DESKTOP_DIR does not match a line for
    // XDG_DESKTOP_DIR_OLD.
    if (line.compare(start, name.size(), name) != 0 || line.size() <= start + name.size() ||
        line[start + name.size()] != '=')
      continue;
    std::string rest = line.substr(start + name.size() + 1);
    // The value is one double-quoted text; "\" escapes the next character.
    if (rest.empty() || rest[0] != '"') continue;
    std::string v;
    size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      v += rest[i];
    }
    // No closing quote was found: the line is skipped and a value from an earlier line stands.
    if (i >= rest.size()) continue;
    value = v;
    found = true;  // the last line naming it wins
  }
  if (!found) return CWString();
  // "$HOME" counts only alone or before a slash: "$HOME/Docs" becomes the home folder plus
  // "/Docs", while "$HOMEX/Docs" falls through and is refused as not absolute.
  if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
    return home + CWString::FromUtf8(value.substr(5));
  if (value.empty() || value[0] != '/') return CWString();
  return CWString::FromUtf8(value);
}

CWString GetSpecialFolder(int number) {
  switch (number) {
    case 1:
      return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case 3:
      return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case 4:
      return AsFolder(XdgBase("XDG_DATA_HOME", "/.local/share") + "/fonts");
    case 5:
    case 6:
      return AsFolder(XdgBase("XDG_DATA_HOME", "/.local/share") + "/applications");
    case 7:
      return AsFolder(XdgBase("XDG_CONFIG_HOME", "/.config") + "/autostart");
    case 8:
      return AsFolder(XdgBase("XDG_DATA_HOME", "/.local/share"));
    case 9:
      return AsFolder("/");
    case 10:
      return AsFolder("/usr/bin");
    case 11: {
      std::string tmp = Env("TMPDIR");
      // A relative TMPDIR is passed over for /tmp; an absolute one that does not exist gives "".
      return AsFolder(!tmp.empty() && tmp[0] == '/' ? tmp : "/tmp");
    }
    default:  // 2, favourites, and unknown numbers
      return CWString();
  }
}

bool IsDriveReady(const CWString& root) {
  if (root.IsEmpty() || root[0] != u'/') return false;
  struct statvfs st;
  // Ready means that the file system at the path answers; the path need not be a mount point.
  return statvfs(root.ToUtf8().c_str(), &st) == 0;
}

std::string UdisksObjectPath(const std::string& device) {
  size_t slash = device.rfind('/');
  std::string name = slash == std::string::npos ? device : device.substr(slash + 1);
  std::string out = "/org/freedesktop/UDisks2/block_devices/";
  // UDisks names its objects after the last part of the device path, with other bytes as "_" and
  // two hex digits: "/dev/dm-0" ends in "dm_2d0". The unsigned type keeps bytes of 0x80 and more
  // at two digits, which `hex` has just room for.
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "_%02x", c);
      out += hex;
    }
  }
  return out;
}

std::string GVariantStringLiteral(const std::string& utf8) {
  std::string out = "'";
  for (char c : utf8) {
    // gdbus parses its arguments as GVariant text, so a quote in the label would end the string
    // early: Bob's is sent as 'Bob\'s'.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

bool SetDriveLabelFrom(const CWString& root, const CWString& label, std::string_view mountinfo) {
  if (root.IsEmpty() || root[0] != u'/' || label.View().find(u'\0') != std::u16string_view::npos)
    return false;
  // Both sides lose their trailing slashes, so "/media/usb/" matches the mount point "/media/usb";
  // "/" itself stays.
  std::string want = StripSlashes(root.ToUtf8());
  std::string device;
  for (const MountEntry& m : ParseRealMounts(mountinfo)) {
    if (StripSlashes(m.mountPoint) == want) device = m.source;  // the last mount wins
  }
  // Sources such as tmpfs or a network share have no block device to relabel. An empty `device`,
  // when nothing is mounted at the root, ends here too.
  if (device.rfind("/dev/", 0) != 0) return false;
  char resolved[4096];
  // Names under /dev/mapper are usually links to nodes such as /dev/dm-0, and the object path
  // needs the node's name. If resolving fails, the name from the mount table is kept.
  if (realpath(device.c_str(), resolved)) device = resolved;
  std::vector<std::string> argv = {"gdbus",
                                   "call",
                                   "--system",
                                   "--dest",
                                   "org.freedesktop.UDisks2",
                                   "--object-path",
                                   UdisksObjectPath(device),
                                   "--method",
                                   "org.freedesktop.UDisks2.Filesystem.SetLabel",
                                   GVariantStringLiteral(label.ToUtf8()),
                                   "{'auth.no_user_interaction': <true>}"};
  // The option in the arguments asks UDisks not to prompt for a password, so a change that needs
  // one fails. Only exit status 0 counts as done.
  return ProcessLauncher().Run(argv, 30000) == 0;
}

bool SetDriveLabel(const CWString& root, const CWString& label) {
  DriveLabelSetter setter;
  {
    // Copied under the lock and called outside it, so that a slow setter does not block
    // SetDriveLabelSetter.
    std::lock_guard<std::mutex> guard(SetterLock());
    setter = Setter();
  }
  if (setter) return setter(root, label);
  return SetDriveLabelFrom(root, label, ReadText("/proc/self/mountinfo"));
}

void SetDriveLabelSetter(DriveLabelSetter setter) {
  std::lock_guard<std::mutex> guard(SetterLock());
  // An empty setter brings back the UDisks route.
  Setter() = std::move(setter);
}
