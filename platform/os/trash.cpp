/*
 * Moves an entry to a trash folder by renaming it, which works only within one file system, so the
 * entry's device number decides which trash is used. MoveToTrash checks the path and picks the
 * trash; MoveInto writes the info record and then makes the move. The record comes first because
 * creating it reserves the name, and it is removed again when the move fails.
 */
#include "platform/os/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/os/absolute_path.h"
#include "platform/os/percent_encoding.h"

namespace {

// An entry directly under the root has "/" as its parent, which is where the climb in TopDir ends.
std::string Parent(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
}

std::string BaseName(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      // EEXIST is accepted even if the part is a file; the stat below rejects a path that does not
      // end up as a folder.
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty when neither variable holds an absolute path.
std::string HomeTrash() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
    return std::string(x) + "/Trash";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::string();
  return std::string(home) + "/.local/share/Trash";
}

// The top folder of the file system that holds `path` (its parent's device).
std::string TopDir(const std::string& path, dev_t dev) {
  // Climbs while the parent is still on `dev`. For /mnt/usb/a/b.txt on a stick mounted at /mnt/usb
  // it starts at /mnt/usb/a and stops at /mnt/usb, because /mnt lies on another device.
  std::string dir = Parent(path);
  while (dir != "/") {
    std::string up = Parent(dir);
    struct stat st;
    if (stat(up.c_str(), &st) != 0 || st.st_dev != dev) break;
    dir = up;
  }
  return dir;
}

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

// Reserves a name in info/ with O_EXCL, moves the entry into files/ under it.
bool MoveInto(const std::string& trash, const std::string& path, const std::string& recorded) {
  std::string files = trash + "/files";
  std::string info = trash + "/info";
  if (!MakeDirs(files) || !MakeDirs(info)) return false;
  std::string base = BaseName(path);
  std::string body = "[Trash Info]\nPath=" + PercentEncode(recorded, PercentSet::kPath) +
                     "\nDeletionDate=" + LocalTimeText() + "\n";
  for (int n = 1; n < 10000; ++n) {
    // Tries "a.txt", then "a.txt.2", "a.txt.3" and so on up to 9999. The record and the entry must
    // share the name.
    std::string name = n == 1 ? base : base + "." + std::to_string(n);
    std::string infoPath = info + "/" + name + ".trashinfo";
    int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // A short write, as on a full disk, counts as failure. fsync also brings out errors that show
    // only when the data reaches the disk.
    bool written = write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    written = fsync(fd) == 0 && written;
    close(fd);
    std::string target = files + "/" + name;
    struct stat st;
    // rename would silently replace an existing file, so the target is looked up first. lstat
    // makes a dangling link count as taken too.
    if (written && lstat(target.c_str(), &st) == 0) {
      // The name is taken in files/ without a record of its own: next one.
      unlink(infoPath.c_str());
      continue;
    }
    if (written && rename(path.c_str(), target.c_str()) == 0) return true;
    unlink(infoPath.c_str());
    return false;
  }
  return false;
}

}  // namespace

bool MoveToTrash(const CWString& pathText) {
  if (pathText.IsEmpty()) return false;  // never the working folder
  std::string path = AbsolutePath(pathText.ToUtf8());
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") return false;
  std::string base = BaseName(path);
  if (base == "." || base == "..") return false;
  struct stat st;
  // Looks at a link itself, so one that points nowhere can still be moved.
  if (lstat(path.c_str(), &st) != 0) return false;

  std::string home = HomeTrash();
  if (!home.empty()) {
    MakeDirs(home);
    struct stat hs;
    if (stat(home.c_str(), &hs) == 0 && hs.st_dev == st.st_dev) return MoveInto(home, path, path);
  }
  // Another file system: its own per-user trash at its top, with the path
  // recorded relative to that top.
  std::string top = TopDir(path, st.st_dev);
  std::string trash = (top == "/" ? "" : top) + "/.Trash-" + std::to_string(getuid());
  // With the top /mnt/usb, 8 characters long, /mnt/usb/a/b.txt is cut at index 9 and "a/b.txt" is
  // recorded. The top "/" already ends in its slash, so there the cut is at 1.
  std::string relative = path.substr(top == "/" ? 1 : top.size() + 1);
  return MoveInto(trash, path, relative);
}
