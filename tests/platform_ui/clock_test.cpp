/*
 * Drives interval clocks by hand with AdvanceClocks, so ticks can be checked to the millisecond
 * without waiting. Handlers append a letter to the shared TickLog, whose sequence shows both how
 * many ticks fell due and in what order across clocks. A clock runs only while it has a window and
 * an interval above zero.
 */
#include "platform/ui/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_common/gui_test_support.h"

namespace {

class TickLog : public CBaseObject {
 public:
  std::vector<std::string> ticks;
  rg_ShiZhong* other = nullptr;  // a clock to change from a tick
  CSelfPointer self{this};
};

int32_t OnTickA(CBaseObject* r, CBaseObject*, intptr_t) {
  static_cast<TickLog*>(r)->ticks.push_back("a");
  return 0;
}
int32_t OnTickB(CBaseObject* r, CBaseObject*, intptr_t) {
  auto* log = static_cast<TickLog*>(r);
  log->ticks.push_back("b");
  // This changes another clock while AdvanceClocks is still going through the due ticks, so the
  // loop must look at the clocks afresh after each handler.
  if (log->other) log->other->SetInterval(0);  // a handler may stop another clock
  return 0;
}

class ClockTest : public ::testing::Test {
 protected:
  CTestWindow window;  // clocks run by hand
  TickLog log;
};

}  // namespace

TEST_F(ClockTest, TicksFallDueInTimeOrder) {
  rg_ShiZhong a, b;
  ASSERT_TRUE(a.Create(&window.form, 1, 0, 0, 0, 0));
  ASSERT_TRUE(b.Create(&window.form, 2, 0, 0, 0, 0));
  a.SetTickHandler(&OnTickA, log.self.Pointer());
  b.SetTickHandler(&OnTickB, log.self.Pointer());
  // Clocks tick even though their window is not shown.
  EXPECT_FALSE(a.IsShownOnScreen());  // a hidden window
  a.SetInterval(30);
  b.SetInterval(50);
  EXPECT_EQ(RunningClockCount(), 2);
  AdvanceClocks(29);
  EXPECT_TRUE(log.ticks.empty());
  AdvanceClocks(71);  // t = 100: a at 30, 60, 90; b at 50, 100
  EXPECT_EQ(log.ticks, (std::vector<std::string>{"a", "b", "a", "a", "b"}));
}

TEST_F(ClockTest, ANewIntervalRestartsAndZeroStops) {
  rg_ShiZhong a, b;
  a.Create(&window.form, 1, 0, 0, 0, 0);
  b.Create(&window.form, 2, 0, 0, 0, 0);
  a.SetTickHandler(&OnTickA, log.self.Pointer());
  b.SetTickHandler(&OnTickB, log.self.Pointer());
  a.SetInterval(20);
  AdvanceClocks(15);
  a.SetInterval(20);  // restarts: the next tick is 20 ms from now
  // The restart at t = 15 moved the tick from 20 to 35, so nothing happens at t = 25 and one tick
  // comes at t = 35.
  AdvanceClocks(10);
  EXPECT_TRUE(log.ticks.empty());
  AdvanceClocks(10);
  EXPECT_EQ(log.ticks.size(), 1u);
  log.other = &a;
  b.SetInterval(5);
  AdvanceClocks(100);  // b's first tick stops a
  // The single "a" is the earlier tick. Clock b fires 100 / 5 = 20 times, and its first tick comes
  // at t = 40, before a would be due at 55.
  EXPECT_EQ(log.ticks,
            (std::vector<std::string>{"a", "b", "b", "b", "b", "b", "b", "b", "b", "b", "b",
                                      "b", "b", "b", "b", "b", "b", "b", "b", "b", "b"}));
  EXPECT_EQ(a.GetInterval(), 0);
  EXPECT_FALSE(a.IsRunning());
}

TEST_F(ClockTest, AClockWithoutAWindowKeepsItsIntervalUntilCreated) {
  rg_ShiZhong a;
  a.SetTickHandler(&OnTickA, log.self.Pointer());
  a.SetInterval(10);
  EXPECT_EQ(a.GetInterval(), 10);
  // The interval is remembered but no time counts yet; creation starts the clock from zero, so the
  // first tick comes 10 ms later.
  EXPECT_FALSE(a.IsRunning());
  AdvanceClocks(50);
  EXPECT_TRUE(log.ticks.empty());
  a.Create(&window.form, 1, 0, 0, 0, 0);
  EXPECT_TRUE(a.IsRunning());
  AdvanceClocks(10);
  EXPECT_EQ(log.ticks.size(), 1u);
  // Destroying the window ends the ticks, although the interval was never set to zero.
  a.Destroy();
  AdvanceClocks(50);
  EXPECT_EQ(log.ticks.size(), 1u);
}
