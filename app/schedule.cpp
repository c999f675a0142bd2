/*
 * Finds the set times that have come due by checking the elapsed seconds one by one, so that a
 * late timer tick does not pass one over. CScheduleSeconds::Take lists those seconds, CheckSeconds
 * stops at the first with a due point, and Fired keeps the seconds after it for the next Take.
 * After a gap longer than kMaxCatchUp the oldest seconds are dropped.
 */
#include "app/schedule.h"

#include <algorithm>

namespace {

using DateTime = rg_CorvaneRiJiShiJianLei;

}  // namespace

bool IsTimePointDue(const TimePoint& point, const DateTime& second) {
  if (!point.ticked || point.text.IsEmpty()) return false;
  const DateTime at = DateTime::FromText(point.text);
  if (at.year < 0) return at.Compare(second, kPrecisionTime) == 0;
  // A date without a time matches all day, so ran holds it to one firing until CheckSeconds clears
  // it at midnight.
  if (at.hour < 0) return !point.ran && at.Compare(second, kPrecisionDate) == 0;
  return at.Compare(second, kPrecisionAll) == 0;
}

int32_t FirstDuePoint(const std::vector<TimePoint>& points, const DateTime& second) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (IsTimePointDue(points[i], second)) return static_cast<int32_t>(i);
  }
  return -1;
}

bool IsMidnight(const DateTime& second) {
  return second.hour == 0 && second.minute == 0 && second.second == 0;
}

TickFinding CheckSeconds(std::vector<TimePoint>& points, const std::vector<int64_t>& seconds) {
  TickFinding found;
  for (int64_t s : seconds) {
    DateTime at;
    at.SetFromUnixTime(s);
    if (IsMidnight(at)) {
      found.midnight = true;
      for (TimePoint& p : points) p.ran = false;
    }
    const int32_t due = FirstDuePoint(points, at);
    if (due >= 0) {
      found.point = due;
      found.second = s;
      points[static_cast<size_t>(due)].ran = true;
      break;
    }
  }
  return found;
}

void CScheduleSeconds::Start(int64_t now) {
  last_ = now;
  left_.clear();
}

void CScheduleSeconds::Resume(int64_t now) { last_ = now; }

std::vector<int64_t> CScheduleSeconds::Take(int64_t now) {
  std::vector<int64_t> seconds;
  seconds.swap(left_);
  // When the clock was set back, only leftovers are returned and counting restarts from the new
  // time.
  if (now < last_) {
    last_ = now;
    return seconds;
  }
  for (int64_t s = std::max(last_ + 1, now - kMaxCatchUp + 1); s <= now; ++s) seconds.push_back(s);
  last_ = now;
  if (seconds.size() > static_cast<size_t>(kMaxCatchUp)) {
    seconds.erase(seconds.begin(), seconds.end() - kMaxCatchUp);
  }
  return seconds;
}

void CScheduleSeconds::Fired(int64_t second, const std::vector<int64_t>& taken) {
  const auto at = std::find(taken.begin(), taken.end(), second);
  left_.assign(at == taken.end() ? taken.end() : at + 1, taken.end());
}
