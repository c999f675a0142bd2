/*
 * Spawns programs from an argument vector and looks names up in PATH. Start and Run share Spawn:
 * Start records the child's pid and leaves it running, while Run polls until the child ends or its
 * time is up. Callers get the launcher from ProcessLauncher, which returns the installed
 * replacement or else the one system instance.
 */
#include "platform/os/process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/os/system.h"

extern char** environ;

namespace {

// Folders can pass the X_OK test too, so the type is checked as well. stat follows links, so a
// link to a program counts.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

class SystemLauncher final : public IProcessLauncher {
 public:
  bool Start(const std::vector<std::string>& argv) override {
    ReapFinished();
    pid_t pid = Spawn(argv, /*quiet=*/false);
    if (pid <= 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    started_.push_back(pid);
    return true;
  }

  int Run(const std::vector<std::string>& argv, int timeoutMs) override {
    pid_t pid = Spawn(argv, /*quiet=*/true);
    if (pid <= 0) return -1;
    int status = 0;
    // A timeout of zero or less makes the deadline now: the child is polled once and killed unless
    // it has already ended.
    uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) break;
      if (r < 0) return -1;
      if (GetTickCount64() >= deadline) {
        kill(pid, SIGKILL);
        // Collects the killed child, which would otherwise stay a zombie.
        waitpid(pid, &status, 0);
        return -1;
      }
      SleepMs(10);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool HasProgram(const std::string& name) override { return !FindProgramInPath(name).empty(); }

 private:
  // Started programs that nobody waits for are reaped at the next start, so
  // they do not linger as zombies.
  void ReapFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < started_.size();) {
      int status = 0;
      // Zero means still running. A pid means the child was just collected, and -1 that it cannot
      // be waited for; both drop the entry. Erasing moves the next pid into slot i, so i advances
      // only in the other branch.
      if (waitpid(started_[i], &status, WNOHANG) != 0) {
        started_.erase(started_.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }

  // Returns the child's pid, or -1 when nothing was started. The caller has to wait for the pid at
  // some point.
  static pid_t Spawn(const std::vector<std::string>& argv, bool quiet) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::string program =
        argv[0].find('/') != std::string::npos ? argv[0] : FindProgramInPath(argv[0]);
    if (program.empty() || !IsExecutableFile(program)) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, which posix_spawn does not change. The child
    // sees argv[0] as given, even when `program` holds the path found for it.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Without `quiet` the child keeps our standard error.
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A child inherits blocked and ignored signals. The mask is emptied and these three go back to
    // their default action, so that it can be interrupted and ended as usual.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    // Desktop programs outlive us and should not share our terminal's signals.
    if (!quiet) flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, and `pid` is only meaningful when that is 0.
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  std::mutex mutex_;
  std::vector<pid_t> started_;
};

SystemLauncher& SystemInstance() {
  static SystemLauncher launcher;
  return launcher;
}

// Not owned: a replacement must outlive its time in force and the references handed out meanwhile.
std::atomic<IProcessLauncher*> g_launcher{nullptr};

}  // namespace

IProcessLauncher& ProcessLauncher() {
  IProcessLauncher* l = g_launcher.load();
  return l ? *l : SystemInstance();
}

void SetProcessLauncher(IProcessLauncher* launcher) { g_launcher.store(launcher); }

std::string FindProgramInPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // An empty entry, as in "/bin::/usr/bin", traditionally means the current folder; it is passed
    // over here.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}
