#include "platform/os/desktop_shell.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/tracked_threads.h"
#include "platform/os/absolute_path.h"
#include "platform/os/percent_encoding.h"
#include "platform/os/process_launcher.h"

namespace {

constexpr int kFileManagerTimeoutMs = 5000;

// The working folder's unknown: the path stands as it is.
std::string AbsoluteOrAsIs(const std::string& path) {
  std::string abs = AbsolutePath(path);
  return abs.empty() ? path : abs;
}

// Trailing slashes do not count: "/a/b/" gives "/a", "/a" gives "/" and "a" gives ".".
std::string FolderOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace

std::string FileUriFromPath(const CWString& path) {
  return "file://" + PercentEncode(AbsoluteOrAsIs(path.ToUtf8()), PercentSet::kPath);
}

bool OpenWithDesktop(const CWString& target) {
  if (target.IsEmpty()) return false;
  return ProcessLauncher().Start({"xdg-open", target.ToUtf8()});
}

namespace {

bool OpenFolderWith(IProcessLauncher& launcher, const std::string& folder) {
  return launcher.Start({"xdg-open", folder});
}

// Waits for the file manager's answer; when none shows the file, the folder
// opens. The URI holds no quote, backslash or comma, so it needs no further
// escaping in either tool's argument syntax.
void ShowItemOrOpenFolder(IProcessLauncher& launcher, const std::string& uri,
                          const std::string& folder) {
  int status = -1;
  if (launcher.HasProgram("gdbus")) {
    status = launcher.Run(
        {"gdbus", "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
         "--object-path", "/org/freedesktop/FileManager1", "--method",
         "org.freedesktop.FileManager1.ShowItems", "['" + uri + "']", "''"},
        kFileManagerTimeoutMs + 1000);
  } else if (launcher.HasProgram("dbus-send")) {
    status =
        launcher.Run({"dbus-send", "--session", "--print-reply",
                      "--reply-timeout=" + std::to_string(kFileManagerTimeoutMs),
                      "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                      "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri, "string:"},
                     kFileManagerTimeoutMs + 1000);
  }
  if (status != 0) OpenFolderWith(launcher, folder);
}

CTrackedThreads& FileManagerCalls() {
  static CTrackedThreads calls;
  return calls;
}

}  // namespace

bool ShowItemInFileManager(const CWString& path) {
  if (path.IsEmpty()) return false;
  IProcessLauncher& launcher = ProcessLauncher();
  std::string uri = FileUriFromPath(path);
  std::string folder = FolderOf(AbsoluteOrAsIs(path.ToUtf8()));
  // The answer can take the file manager's whole time-out: the caller,
  // usually the UI thread, does not wait for it.
  if (FileManagerCalls().Start(
          [&launcher, uri, folder] { ShowItemOrOpenFolder(launcher, uri, folder); }))
    return true;
  return OpenFolderWith(launcher, folder);
}

void WaitForFileManagerCalls() { FileManagerCalls().JoinAll(); }
