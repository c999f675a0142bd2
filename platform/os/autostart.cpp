/*
 * Makes the program start at login by writing a desktop entry into the user's autostart folder,
 * and removes that entry again. The text, with its Exec arguments quoted, goes to a temporary file
 * that is then renamed over the target, so a reader finds either the old entry or the complete new
 * one. Failures return false and, if the caller passed a string, leave a path and the system's
 * message in it.
 */
#include "platform/os/autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace {

constexpr const char* kEntryName = "lumitra.desktop";
// Exec starts the shell, which runs its first argument, the program path,
// with the rest: a loader that looks for the first word of Exec as it
// stands, before "%%" becomes "%" (GLib does), finds it whatever the
// program's path holds. (env would take a path with "=" for a variable.)
constexpr const char16_t* kShell = u"/bin/sh";
// After sh -c and this script, the next argument becomes $0, here the program path, and the rest
// become $@; exec replaces the shell, so none stays running.
constexpr const char16_t* kRunFirstArgument = u"exec \"$0\" \"$@\"";

std::string AutostartFolder() {
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/autostart";
}

void Fail(std::string* error, const std::string& what, int code) {
  if (error) *error = what + ": " + std::error_code(code, std::generic_category()).message();
}

// Creates the folder and its missing parents.
bool MakeFolders(const std::string& path, std::string* error) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      Fail(error, part, errno);
      return false;
    }
  }
  // EEXIST is also what mkdir gives for a plain file of that name, so the full path must still
  // prove to be a folder.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Fail(error, path, ENOTDIR);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string AutostartEntryPath() { return AutostartFolder() + "/" + kEntryName; }

// Escapes for two readings, first as a string value, then as a quoted argument: $ is written \\$,
// read as \$, then as $. One backslash therefore takes four. Multi-byte UTF-8 passes unchanged, as
// the cases match ASCII bytes only.
std::string QuoteExecArgument(const CWString& argument) {
  std::string out = "\"";
  for (char c : argument.ToUtf8()) {
    switch (c) {
      case '"':
      case '`':
      case '$':
        // The quoting backslash, itself escaped as a string value.
        out += "\\\\";
        out += c;
        break;
      case '\\':
        out += "\\\\\\\\";
        break;
      case '%':
        out += "%%";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::string AutostartEntryText(const CWString& programPath, const CWString& name) {
  std::string title = name.IsEmpty() ? std::string("Lumitra") : name.ToUtf8();
  // A name is a single line.
  for (char& c : title)
    if (c == '\n' || c == '\r') c = ' ';
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         title +
         "\n"
         "Exec=" +
         QuoteExecArgument(kShell) + " " + QuoteExecArgument(u"-c") + " " +
         QuoteExecArgument(kRunFirstArgument) + " " + QuoteExecArgument(programPath) + " " +
         QuoteExecArgument(u"jhrw") +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(const CWString& programPath, const CWString& name, std::string* error) {
  if (programPath.IsEmpty()) {
    Fail(error, "/proc/self/exe", ENOENT);
    return false;
  }
  const std::string folder = AutostartFolder();
  if (!MakeFolders(folder, error)) return false;
  const std::string target = folder + "/" + kEntryName;
  // Placed beside the target so that the rename stays within one file system, where it replaces
  // the entry in one step.
  std::string temporary = target + ".tmp-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    Fail(error, folder, errno);
    return false;
  }
  fchmod(fd, 0644);
  // Synced before the rename, so that a crash does not leave the final name on unwritten content.
  bool ok = WriteAll(fd, AutostartEntryText(programPath, name)) && fsync(fd) == 0;
  // Saved at once, since close and unlink may change errno; a close error counts only when nothing
  // failed earlier.
  int code = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    Fail(error, target, code);
  }
  return ok;
}

bool RemoveAutostartEntry(std::string* error) {
  const std::string target = AutostartEntryPath();
  // An entry that is already absent counts as removed, so repeated calls succeed.
  if (unlink(target.c_str()) == 0 || errno == ENOENT) return true;
  Fail(error, target, errno);
  return false;
}
