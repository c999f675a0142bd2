#pragma once

#include <cstdint>

#include "base/object.h"
#include "base/wstring.h"

// Measures elapsed milliseconds on a monotonic 64-bit clock that does not
// wrap, and words them as prefix + "用时 " + the duration text. Reading
// restarts the stopwatch, so consecutive readings time consecutive steps.
class rg_CorvaneShiJianCeLiangLei : public CObjectOf<rg_CorvaneShiJianCeLiangLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneShiJianCeLiangLei";
  static constexpr auto Fields() {
    return std::make_tuple(fields::Deep(&rg_CorvaneShiJianCeLiangLei::startTick));
  }

  // A new stopwatch is running.
  rg_CorvaneShiJianCeLiangLei() { Construct(); }

  // Starts again from now.
  void Construct();
  // Milliseconds since the last start; restarts the stopwatch.
  int64_t ElapsedMs();
  // prefix + "用时 " + DurationText(milliseconds since the last start);
  // restarts the stopwatch.
  CWString ElapsedText(const CWString& prefix);

  // The clock every stopwatch reads, in milliseconds; tests put a fake one in.
  using Clock = int64_t (*)();
  static void SetClock(Clock clock);  // nullptr restores the monotonic clock
  static int64_t Now();

  int64_t startTick = 0;  // the clock's reading at the last start
};

// The process-wide stopwatch, started at start-up.
extern rg_CorvaneShiJianCeLiangLei g_Stopwatch;
