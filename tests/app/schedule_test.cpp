#include "app/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/local_time.h"

namespace {

using DateTime = rg_CorvaneRiJiShiJianLei;

DateTime At(int64_t seconds) {
  DateTime v;
  v.SetFromUnixTime(seconds);
  return v;
}

std::vector<int64_t> Range(int64_t from, int64_t to) {
  std::vector<int64_t> r;
  for (int64_t s = from; s <= to; ++s) r.push_back(s);
  return r;
}

TEST(ScheduleTest, TheDueTable) {
  const int64_t morning = Local(2022, 3, 15, 8, 0, 0);
  const int64_t nextDay = Local(2022, 3, 16, 8, 0, 0);
  const int64_t afternoon = Local(2022, 3, 15, 13, 14, 15);
  struct Case {
    const char16_t* text;
    bool ticked, ran;
    int64_t second;
    bool due;
  } cases[] = {
      // A time of day: that second of every day, whatever the ran mark.
      {u"08:00:00", true, false, morning, true},
      {u"08:00:00", true, true, nextDay, true},
      {u"08:00:00", true, false, morning + 1, false},
      {u"08:00:00", true, false, morning - 1, false},
      {u"08:00:00", false, false, morning, false},
      // A date and a time: that second alone.
      {u"2022/03/15 08:00:00", true, false, morning, true},
      {u"2022/03/15 08:00:00", true, false, nextDay, false},
      {u"2022/03/15 08:00:00", true, false, morning + 60, false},
      {u"2022/03/15 08:00:00", false, false, morning, false},
      // A date alone: any second of that day until it ran.
      {u"2022/03/15", true, false, afternoon, true},
      {u"2022/03/15", true, false, morning, true},
      {u"2022/03/15", true, true, afternoon, false},
      {u"2022/03/15", true, false, nextDay, false},
      {u"2022/03/15", false, false, afternoon, false},
      // Empty and unreadable texts: never.
      {u"", true, false, morning, false},
      {u"", true, false, afternoon, false},
      {u"下午三点", true, false, morning, false},
      {u" ", true, false, morning, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CWString(c.text).ToUtf8() + " at " +
                 At(c.second).Format(g_DateTimeTemplates[1]).ToUtf8());
    EXPECT_EQ(IsTimePointDue(TimePoint{c.text, c.ticked, c.ran}, At(c.second)), c.due);
  }
  // An empty text is not "now", whatever the clock says.
  EXPECT_FALSE(IsTimePointDue(TimePoint{u"", true, false}, DateTime::FromText(u"")));
}

TEST(ScheduleTest, OnlyTheFirstDuePointInListOrderFires) {
  const int64_t morning = Local(2022, 3, 15, 8, 0, 0);
  std::vector<TimePoint> points = {
      {u"07:00:00", true, false},
      {u"08:00:00", false, false},
      {u"08:00:00", true, false},
      {u"08:00:00", true, false},
  };
  EXPECT_EQ(FirstDuePoint(points, At(morning)), 2);
  EXPECT_EQ(FirstDuePoint(points, At(morning + 1)), -1);
}

TEST(ScheduleTest, TicksCheckEverySecondExactlyOnce) {
  CScheduleSeconds seconds;
  seconds.Start(1000);
  EXPECT_EQ(seconds.Take(1001), Range(1001, 1001));  // on time
  EXPECT_EQ(seconds.Take(1001), Range(0, -1));       // doubled: nothing
  EXPECT_EQ(seconds.Take(1005), Range(1002, 1005));  // late: the skipped ones too
  EXPECT_EQ(seconds.Take(1300), Range(1241, 1300));  // at most the last 60
  EXPECT_EQ(seconds.Take(1200), Range(0, -1));       // the clock went back
  EXPECT_EQ(seconds.Take(1201), Range(1201, 1201));
  // Seconds while idle are never checked.
  seconds.Start(5000);
  EXPECT_EQ(seconds.Take(5001), Range(5001, 5001));
}

TEST(ScheduleTest, SecondsAfterAFiringAreLeftForTheNextTickButNotTheTasksTime) {
  CScheduleSeconds seconds;
  seconds.Start(1000);
  const std::vector<int64_t> taken = seconds.Take(1005);
  seconds.Fired(1002, taken);
  seconds.Resume(1090);  // the task ran for 85 seconds
  std::vector<int64_t> next = {1003, 1004, 1005, 1091};
  EXPECT_EQ(seconds.Take(1091), next);
  // A start from inside the task drops what was left.
  seconds.Fired(1003, next);
  seconds.Start(1100);
  EXPECT_EQ(seconds.Take(1101), Range(1101, 1101));
}

TEST(ScheduleTest, ALateTickFiresTheSkippedSecondsPoint) {
  const int64_t eight = Local(2022, 3, 15, 8, 0, 0);
  std::vector<TimePoint> points = {{u"08:00:05", true, false}, {u"08:00:02", true, false}};
  CScheduleSeconds seconds;
  seconds.Start(eight);
  // The tick comes four seconds late: 08:00:02 still fires, then 08:00:05
  // at the next tick.
  std::vector<int64_t> taken = seconds.Take(eight + 5);
  TickFinding found = CheckSeconds(points, taken);
  EXPECT_EQ(found.point, 1);
  EXPECT_EQ(found.second, eight + 2);
  EXPECT_TRUE(points[1].ran);
  seconds.Fired(found.second, taken);
  seconds.Resume(eight + 5);
  found = CheckSeconds(points, seconds.Take(eight + 6));
  EXPECT_EQ(found.point, 0);
  EXPECT_EQ(found.second, eight + 5);
  // Nothing fires twice in its second, however often the clock ticks.
  seconds.Resume(eight + 6);
  EXPECT_EQ(CheckSeconds(points, seconds.Take(eight + 6)).point, -1);
}

TEST(ScheduleTest, TheMidnightResetClearsTheMarksOnceItsSecondIsChecked) {
  const int64_t midnight = Local(2022, 3, 16, 0, 0, 0);
  std::vector<TimePoint> points = {{u"2022/03/16", true, false}, {u"23:59:59", true, true}};
  points[0].ran = true;  // a mark that only the reset clears
  // A point before midnight ends the tick; the reset waits for the next one.
  TickFinding found = CheckSeconds(points, Range(midnight - 2, midnight + 1));
  EXPECT_EQ(found.point, 1);  // 23:59:59 comes first
  EXPECT_FALSE(found.midnight);
  found = CheckSeconds(points, Range(midnight, midnight + 1));
  EXPECT_TRUE(found.midnight);
  EXPECT_EQ(found.point, 0);
  EXPECT_EQ(found.second, midnight);
  EXPECT_FALSE(points[1].ran);
  EXPECT_TRUE(points[0].ran);
  // Once it ran the date stays quiet for the rest of the day.
  EXPECT_EQ(CheckSeconds(points, Range(midnight + 2, midnight + 50)).point, -1);
  EXPECT_FALSE(CheckSeconds(points, Range(midnight + 51, midnight + 52)).midnight);
}

}  // namespace
