/*
 * Runs timers that fire a handler, either in real time or on a virtual clock moved by hand. Each
 * clock has a hidden host widget that holds the timer and enters itself in a shared list. A tick
 * sends a kTimer event, which HandleWindowEvent passes to onTick. In manual mode the timers stand
 * still, and AdvanceClocks ticks the listed clocks in order of their due times.
 */
#include "platform/ui/clock.h"

#include <algorithm>
#include <vector>

#include <QTimer>

#include "platform/ui/host_widgets.h"

namespace {

bool g_manualClocks = false;
// Virtual time in milliseconds; only AdvanceClocks moves it.
uint64_t g_virtualNow = 0;

class CClockHost;
std::vector<QPointer<CClockHost>>& Clocks() {
  static std::vector<QPointer<CClockHost>> clocks;
  return clocks;
}

// The hidden window of a clock.
class CClockHost : public CPlainHost {
 public:
  explicit CClockHost(QWidget* parent) : CPlainHost(parent) {
    // As a member, the timer is destroyed before the widget's base class and leaves its child list
    // by then, so it is not deleted twice.
    timer.setParent(this);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { Tick(); });
    Clocks().emplace_back(this);
  }
  ~CClockHost() override {
    auto& c = Clocks();
    c.erase(
        std::remove_if(c.begin(), c.end(),
                       [this](const QPointer<CClockHost>& p) { return !p || p.data() == this; }),
        c.end());
  }

  void SetInterval(int32_t ms) {
    timer.stop();
    interval = ms;
    due = g_virtualNow + static_cast<uint64_t>(std::max(ms, 0));
    if (ms > 0 && !g_manualClocks) {
      timer.setTimerType(ms <= 50 ? Qt::PreciseTimer : Qt::CoarseTimer);
      timer.start(ms);
    }
  }
  void SetManual(bool manual) {
    if (manual) {
      timer.stop();
      // A full interval counts from now; time already run on the real timer is dropped.
      due = g_virtualNow + static_cast<uint64_t>(std::max(interval, 0));
    } else if (interval > 0) {
      timer.start(interval);
    }
  }
  void Tick() {
    CDispatchGuard guard;
    WindowEvent e;
    e.kind = WindowEventKind::kTimer;
    e.value = rg_ShiZhong::kTimerId;
    Deliver(e);
  }

  QTimer timer;
  int32_t interval = 0;
  uint64_t due = 0;
};

CClockHost* ClockHostOf(const CWinControl& c) { return dynamic_cast<CClockHost*>(c.HostWidget()); }

}  // namespace

rg_ShiZhong::rg_ShiZhong() { Body()->visible = false; }

QWidget* rg_ShiZhong::CreateHostWidget(QWidget* parent) { return new CClockHost(parent); }

void rg_ShiZhong::OnHostCreated() {
  // An interval set before the window existed takes effect here.
  if (CClockHost* h = ClockHostOf(*this)) h->SetInterval(interval_);
}

void rg_ShiZhong::SetInterval(int32_t milliseconds) {
  interval_ = std::max(0, milliseconds);
  if (CClockHost* h = ClockHostOf(*this)) h->SetInterval(interval_);
}

bool rg_ShiZhong::IsRunning() const {
  CClockHost* h = ClockHostOf(*this);
  // Looks at the interval and not the timer, so it also holds in manual mode.
  return h && h->interval > 0;
}

void rg_ShiZhong::SetTickHandler(NotifySlot::Handler h, const CObjectPointer& receiver) {
  onTick.Set(h, receiver);
  if (h) AttachListener();
}

int32_t rg_ShiZhong::HandleWindowEvent(const WindowEvent& e) {
  if (e.kind == WindowEventKind::kTimer) return onTick.Fire(this).value_or(0);
  return CWinControl::HandleWindowEvent(e);
}

void SetManualClocks(bool manual) {
  if (g_manualClocks == manual) return;
  g_manualClocks = manual;
  for (auto& c : Clocks()) {
    if (c) c->SetManual(manual);
  }
}

bool ManualClocksOn() { return g_manualClocks; }

void AdvanceClocks(uint32_t milliseconds) {
  const uint64_t target = g_virtualNow + milliseconds;
  // The search starts afresh after each tick, since a handler may add, remove or change clocks.
  // With intervals of 30 and 100, advancing by 100 from the start ticks at 30, 60, 90 and 100.
  for (;;) {
    CClockHost* next = nullptr;
    for (auto& c : Clocks()) {
      if (!c || c->interval <= 0 || !c->body || c->due > target) continue;
      // On equal due times the clock listed first goes first.
      if (!next || c->due < next->due) next = c.data();
    }
    if (!next) break;
    g_virtualNow = std::max(g_virtualNow, next->due);
    // Set before the tick, so that an interval changed by the handler is not overwritten.
    next->due = g_virtualNow + static_cast<uint64_t>(next->interval);
    QPointer<CClockHost> keep(next);
    next->Tick();
  }
  g_virtualNow = target;
}

int RunningClockCount() {
  int n = 0;
  for (auto& c : Clocks()) {
    if (c && c->body && c->interval > 0) ++n;
  }
  return n;
}
