/*
 * Picks the data folder from the environment, creates it when missing and checks it before a path
 * in it is handed out. DataFolder, DataFilePath and RequireUsableDataFolder share that check, and
 * a refusal leads to the one process-wide action, or to the end of the process when none is set.
 * Nothing is cached: the environment and the disk are read again on each call.
 */
#include "platform/os/data_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/data_protection.h"

namespace {

std::mutex g_actionMutex;
DataFolderRefusalAction g_action;

void RunRefusalAction(const CWString& reason) {
  DataFolderRefusalAction action;
  {
    // The action is copied under the lock and called after its release, so an action that itself
    // calls SetDataFolderRefusalAction does not deadlock.
    std::lock_guard<std::mutex> hold(g_actionMutex);
    action = g_action;
  }
  if (action) {
    action(reason);
  } else {
    EndForRefusedDataFolder(reason);
  }
}

// $HOME, else the password database's entry of the user: never a shared
// folder such as the temporary one.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
  passwd entry;
  passwd* found = nullptr;
  // ERANGE means the buffer was too small: it doubles until it reaches 1 MiB, so 16384 bytes grow
  // at most six times.
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return found && found->pw_dir ? found->pw_dir : "";
}

void MakeDirs(const std::string& path, mode_t mode) {
  // For "/a/b" this makes "/a", then "/a/b". The results of mkdir are ignored, since a parent that
  // exists fails too; RefusalOfDataFolder then reports a folder that did not come about.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), mode);
  }
}

CWString Refusal(const char* what, const std::string& path) {
  return u"数据文件夹不可用：" + CWString::FromUtf8(path) + CWString::FromUtf8(what);
}

// The folder in force, created when missing; `reason` says why it is refused.
std::string CheckedDataFolder(CWString& reason) {
  const std::string dir = ConfiguredDataFolder();
  if (dir.empty()) {
    reason = u"数据文件夹不可用：找不到用户的主文件夹。";
    return dir;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) MakeDirs(dir, 0700);
  reason = RefusalOfDataFolder(dir);
  return dir;
}

}  // namespace

std::string ConfiguredDataFolder() {
  std::string dir;
  if (const char* h = std::getenv("LUMITRA_HOME"); h && *h) {
    dir = h;
  } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    dir = std::string(x) + "/lumitra";
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return home;
    dir = home + "/.config/lumitra";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

CWString RefusalOfDataFolder(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return Refusal(" 无法访问。", dir);
  if (!S_ISDIR(st.st_mode)) return Refusal(" 不是文件夹。", dir);
  if (st.st_uid != geteuid()) return Refusal(" 属于其他用户。", dir);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Refusal(" 可被其他用户写入。", dir);

  const std::string key = dir + "/" + CWString(kDataProtectionKeyFile).ToUtf8();
  struct stat kst;
  // lstat, so that a symbolic link in the key's place is seen as a link and refused below. A
  // missing key is no reason to refuse.
  if (lstat(key.c_str(), &kst) != 0) {
    return errno == ENOENT ? CWString() : Refusal(" 无法访问。", key);
  }
  // The mask takes in the setuid, setgid and sticky bits, and the match is exact: even 0400 is
  // refused.
  if (!S_ISREG(kst.st_mode) || kst.st_uid != geteuid() || (kst.st_mode & 07777) != 0600) {
    return Refusal(" 不是当前用户的文件，或权限不是 0600。", key);
  }
  return CWString();
}

CWString DataFolderRefusal() {
  CWString reason;
  CheckedDataFolder(reason);
  return reason;
}

CWString DataFolder() {
  CWString reason;
  const std::string dir = CheckedDataFolder(reason);
  if (!reason.IsEmpty()) {
    RunRefusalAction(reason);
    return CWString();
  }
  // The root already ends in "/".
  return CWString::FromUtf8(dir == "/" ? dir : dir + "/");
}

CWString DataFilePath(const CWString& name) {
  const CWString folder = DataFolder();
  return folder.IsEmpty() ? folder : folder + name;
}

void EndForRefusedDataFolder(const CWString& reason) {
  std::fprintf(stderr, "%s\n", reason.ToUtf8().c_str());
  // _Exit need not flush the streams, so the reason is flushed here.
  std::fflush(stderr);
  std::_Exit(1);
}

void SetDataFolderRefusalAction(DataFolderRefusalAction action) {
  std::lock_guard<std::mutex> hold(g_actionMutex);
  g_action = std::move(action);
}

bool RequireUsableDataFolder() {
  const CWString reason = DataFolderRefusal();
  if (reason.IsEmpty()) return true;
  RunRefusalAction(reason);
  return false;
}
