#include "platform/os/desktop_shell.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/process_launcher.h"

namespace {

constexpr int kFileManagerTimeoutMs = 5000;

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd;
  if (char* c = getcwd(nullptr, 0)) {
    cwd = c;
    free(c);
  }
  if (cwd.empty()) return path;
  if (cwd.back() != '/') cwd += '/';
  return cwd + path;
}

std::string FolderOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace

std::string FileUriFromPath(const CWString& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string abs = AbsolutePath(path.ToUtf8());
  std::string uri = "file://";
  for (unsigned char c : abs) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

bool OpenWithDesktop(const CWString& target) {
  if (target.IsEmpty()) return false;
  return ProcessLauncher().Start({"xdg-open", target.ToUtf8()});
}

bool ShowItemInFileManager(const CWString& path) {
  if (path.IsEmpty()) return false;
  IProcessLauncher& launcher = ProcessLauncher();
  // The URI holds no quote, backslash or comma, so it needs no further
  // escaping in either tool's argument syntax.
  std::string uri = FileUriFromPath(path);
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
  if (status == 0) return true;
  return OpenWithDesktop(CWString::FromUtf8(FolderOf(AbsolutePath(path.ToUtf8()))));
}
