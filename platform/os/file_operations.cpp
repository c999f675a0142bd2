#include "platform/os/file_operations.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The UTF-8 path, or "" when it is not absolute or holds a NUL.
std::string Native(const CWString& path) {
  // A C string ends at the first NUL, so such a path would name a different file.
  if (path.IsEmpty() || path[0] != u'/' || path.View().find(u'\0') != std::u16string_view::npos)
    return std::string();
  return path.ToUtf8();
}

std::string Parent(const std::string& p) {
  size_t end = p.size();
  while (end > 1 && p[end - 1] == '/') --end;
  // The search starts at the last character that is no trailing slash: for "/a/b//" `end` is 4,
  // the slash found is at 2, and the result is "/a".
  size_t slash = p.rfind('/', end - 1);
  return slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
}

bool Rename2(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors lead to the fallback. Others, such as EEXIST and EXDEV, are left in
  // errno, which MoveNoReplace reads.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link never replaces, for files.
  struct stat st;
  if (lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // When the old name cannot be removed the new one is taken back, so the file does not keep both.
  if (unlink(from.c_str()) != 0) {
    unlink(to.c_str());
    return false;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool CopyBytes(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) return false;
  }
}

bool CopyNative(const std::string& from, const std::string& to) {
  struct stat target;
  // Spares a useless copy; a target that appears later is caught by Rename2.
  if (lstat(to.c_str(), &target) == 0) return false;
  // Non-blocking, so that a FIFO or device fails here instead of waiting
  // for a writer forever; regular files ignore the flag.
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  // In the target's folder, so that the final rename stays within one file system.
  std::string temp = Parent(to) + "/.lumitra-copy-XXXXXX";
  int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    close(in);
    return false;
  }
  // mkostemp creates the file with mode 0600, so the source's mode is set afterwards. The flush
  // precedes the rename, so that the target's name does not stand for unwritten data.
  bool ok = CopyBytes(in, out) && fchmod(out, st.st_mode & 07777) == 0 && fsync(out) == 0;
  // close stands on the left so that it runs after a failure too, and its own error counts.
  ok = close(out) == 0 && ok;
  close(in);
  ok = ok && Rename2(temp, to);
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

bool PathExists(const CWString& path) {
  std::string p = Native(path);
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0;
}

bool IsFolder(const CWString& path) {
  std::string p = Native(path);
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSymbolicLink(const CWString& path) {
  std::string p = Native(path);
  struct stat st;
  return !p.empty() && lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int64_t FileSize(const CWString& path) {
  std::string p = Native(path);
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool CreateDirectoryTree(const CWString& path) {
  std::string p = Native(path);
  if (p.empty()) return false;
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      // Skips repeated and trailing slashes: "/a//b" makes "/a" and then "/a//b".
      if (p[i - 1] == '/') continue;
      std::string part = p.substr(0, i);
      // EEXIST also comes up for a plain file; the next step or the final stat then fails.
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const CWString& path) {
  std::string p = Native(path);
  return !p.empty() && mkdir(p.c_str(), 0777) == 0;
}

bool RenameNoReplace(const CWString& from, const CWString& to) {
  std::string f = Native(from);
  std::string t = Native(to);
  return !f.empty() && !t.empty() && Rename2(f, t);
}

bool CopyFileNoReplace(const CWString& from, const CWString& to) {
  std::string f = Native(from);
  std::string t = Native(to);
  return !f.empty() && !t.empty() && CopyNative(f, t);
}

bool MoveNoReplace(const CWString& from, const CWString& to) {
  std::string f = Native(from);
  std::string t = Native(to);
  if (f.empty() || t.empty()) return false;
  if (Rename2(f, t)) return true;
  // Only a target on another file system is worth a copy. CopyNative turns a folder down, so
  // folders do not move across.
  if (errno != EXDEV) return false;
  if (!CopyNative(f, t)) return false;
  if (unlink(f.c_str()) == 0) return true;
  unlink(t.c_str());
  return false;
}

bool DeleteFilePath(const CWString& path) {
  std::string p = Native(path);
  struct stat st;
  if (p.empty() || lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(p.c_str()) == 0;
}
