/*
 * Provides millisecond ticks from the steady clock, a thread sleep, and the configuration folder,
 * created when missing.
 */
#include "platform/os/system.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

uint64_t GetTickCount64() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Wraps to 0 after 2^32 ms, about 49.7 days. The unsigned difference of two counts stays right for
// shorter spans.
uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

void MakeDirs(const std::string& path, mode_t mode) {
  // Starts at 1 to skip the leading slash: "/a/b" makes "/a", then "/a/b". Parts that exist just
  // make mkdir fail, which is ignored.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), mode);
  }
}

}  // namespace

CWString DataFolder() {
  std::string dir;
  if (const char* h = std::getenv("LUMITRA_HOME"); h && *h) {
    dir = h;
  } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    dir = std::string(x) + "/lumitra";
  } else {
    const char* home = std::getenv("HOME");
    dir = std::string(home && *home ? home : "/tmp") + "/.config/lumitra";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) MakeDirs(dir, 0700);
  return CWString::FromUtf8(dir + "/");
}
