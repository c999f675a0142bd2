/*
 * Times steps in milliseconds: construction stores a clock reading, and an elapsed-time call
 * returns the distance from it and moves it forward, while one replaceable atomic clock function
 * serves all stopwatches.
 */
#include "services/stopwatch.h"

#include <atomic>

#include "platform/os/system.h"
#include "text/text_helpers.h"

namespace {

int64_t MonotonicNow() { return static_cast<int64_t>(GetTickCount64()); }

// Constant-initialised, so the constructor of g_Stopwatch already finds a clock here.
std::atomic<rg_CorvaneShiJianCeLiangLei::Clock> g_clock{&MonotonicNow};

}  // namespace

rg_CorvaneShiJianCeLiangLei g_Stopwatch;

void rg_CorvaneShiJianCeLiangLei::SetClock(Clock clock) { g_clock = clock ? clock : &MonotonicNow; }

int64_t rg_CorvaneShiJianCeLiangLei::Now() { return g_clock.load()(); }

void rg_CorvaneShiJianCeLiangLei::Construct() { startTick = Now(); }

int64_t rg_CorvaneShiJianCeLiangLei::ElapsedMs() {
  int64_t elapsed = Now() - startTick;
  startTick = Now();
  return elapsed;
}

CWString rg_CorvaneShiJianCeLiangLei::ElapsedText(const CWString& prefix) {
  return prefix + u"用时 " + DurationText(ElapsedMs());
}
