#pragma once

#include <cstdint>
#include <vector>

#include "base/wstring.h"
#include "services/date_time.h"

// The rules of the scheduled-task panel's time points, apart from its
// windows.
//
// A time point is the text of a list item with its tick and its "ran"
// mark. It is due at a checked second when:
// - it is ticked, and its text is not empty (an empty text would read as
//   "now" and be due at every second);
// - its text reads as a time of day (no year): at every second with that
//   hour, minute and second;
// - it reads as a date and a time: at that very second;
// - it reads as a date alone: at every second of that day while its ran
//   mark is clear, so that it fires once, at the first second checked on
//   that day (the mark holds it until the schedule's reset);
// - a text that reads as nothing is never due.
struct TimePoint {
  CWString text;
  bool ticked = false;
  bool ran = false;
};

bool IsTimePointDue(const TimePoint& point, const rg_CorvaneRiJiShiJianLei& second);

// The first point in list order that is due at the second; -1 when none.
int32_t FirstDuePoint(const std::vector<TimePoint>& points, const rg_CorvaneRiJiShiJianLei& second);

// Whether a second is the midnight of the reset (00:00:00).
bool IsMidnight(const rg_CorvaneRiJiShiJianLei& second);

// What one tick finds in the seconds it checks (seconds since 1970, oldest
// first): at each second the midnight reset comes first (it clears every
// ran mark of `points`), then the first point due fires, and checking ends
// there: one point per tick.
struct TickFinding {
  bool midnight = false;  // a reset fell among the seconds checked
  int32_t point = -1;     // the point that fires, -1 for none
  int64_t second = 0;     // the second it fires at
};
TickFinding CheckSeconds(std::vector<TimePoint>& points, const std::vector<int64_t>& seconds);

// Which seconds the schedule's ticks check, in seconds since 1970 (UTC).
//
// Every second that passes while the schedule runs is checked exactly once:
// - a tick checks the seconds since the last one checked, oldest first, at
//   most the last kMaxCatchUp of them; a second tick within one second
//   checks nothing;
// - when a point fires, the seconds after it that the same tick took are
//   checked by the next tick;
// - the seconds that pass while the schedule is idle or runs a task are
//   never checked: Start and Resume count everything up to now as passed;
// - when the clock goes back, the tick checks only what an earlier tick
//   left, and counting goes on from the new time.
class CScheduleSeconds {
 public:
  static constexpr int32_t kMaxCatchUp = 60;

  // The schedule starts: nothing before now is checked, nothing is left.
  void Start(int64_t now);
  // The schedule goes on after a task: the task's time is skipped; the
  // seconds left over from the firing tick stay.
  void Resume(int64_t now);
  // The seconds a tick at `now` checks.
  std::vector<int64_t> Take(int64_t now);
  // A point fired at `second`, one of `taken` (the tick's seconds): the
  // ones after it are left for the next tick.
  void Fired(int64_t second, const std::vector<int64_t>& taken);

 private:
  int64_t last_ = 0;
  std::vector<int64_t> left_;
};
