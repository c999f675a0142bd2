#pragma once

#include <cstdint>

#include "platform/ui/win_control.h"

// A clock: a hidden child window whose timer (id 1000) ticks on the UI
// thread. Setting the interval restarts the timer; 0 stops it. Ticks also
// arrive inside DoEvents, as timer messages do.
class rg_ShiZhong : public CObjectOf<rg_ShiZhong, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_ShiZhong";
  static constexpr auto Fields() { return std::make_tuple(fields::Deep(&rg_ShiZhong::interval_)); }
  static constexpr int32_t kTimerId = 1000;

  rg_ShiZhong();

  // Milliseconds between ticks; 0 stops the clock. A clock without a window
  // keeps the interval and starts when its window is created.
  void SetInterval(int32_t milliseconds);
  int32_t GetInterval() const { return interval_; }
  bool IsRunning() const;

  void SetTickHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  NotifySlot onTick;

  int32_t HandleWindowEvent(const WindowEvent& e) override;

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void OnHostCreated() override;

 private:
  int32_t interval_ = 0;
};

// Clocks driven by hand, for tests: with manual clocks on, no toolkit timer
// runs and AdvanceClocks moves a virtual time forward, firing every tick
// that falls due in time order (a handler may change any clock).
void SetManualClocks(bool manual);
bool ManualClocksOn();
void AdvanceClocks(uint32_t milliseconds);
// Clocks whose windows exist and whose interval is above 0.
int RunningClockCount();
