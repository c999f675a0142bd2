#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/os/system.h"

namespace {

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits and time-outs compare tick counts with each other and with the
// system's own monotonic time, so the count must be that clock.
TEST(TickCountTest, FollowsTheMonotonicClock) {
  const int64_t ticks = static_cast<int64_t>(GetTickCount64());
  const int64_t monotonic = MonotonicMs();
  EXPECT_LT(ticks > monotonic ? ticks - monotonic : monotonic - ticks, 1000);
}

}  // namespace
