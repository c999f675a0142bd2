#include "platform/os/system.h"

#include <chrono>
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
