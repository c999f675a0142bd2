#pragma once

// What the kernel says of the process's threads, for tests that must know
// that a thread has come to wait on a lock before they go on.

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

// The kernel's ids of the process's threads.
inline std::set<pid_t> ThreadIds() {
  std::set<pid_t> ids;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') ids.insert(static_cast<pid_t>(std::atoi(e->d_name)));
    ::closedir(dir);
  }
  return ids;
}

inline pid_t CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Whether the thread sleeps (state S), as one that waits for a lock does;
// false for a thread that has gone.
inline bool IsSleeping(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t name = stat.rfind(')');
  return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

// Waits until the thread sleeps; false when it still has not after a minute
// (a guard against hanging, not a speed check).
inline bool WaitUntilSleeping(pid_t thread) {
  for (int i = 0; i < 60000; ++i) {
    if (IsSleeping(thread)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
