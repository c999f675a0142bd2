/*
 * Checks a stopwatch's wording of elapsed time, its copy and stream operations and its real clock.
 * The fixture routes the class's clock to `FakeClock`, so a test moves time by changing
 * `g_fakeNow`, which SetUp puts back to 1000. The clock has to be installed before a watch is
 * constructed, because construction already reads the start tick.
 */
#include "services/stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/data_stream.h"

namespace {

int64_t g_fakeNow = 0;
int64_t FakeClock() { return g_fakeNow; }

class StopwatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fakeNow = 1000;
    rg_CorvaneShiJianCeLiangLei::SetClock(&FakeClock);
  }
  void TearDown() override { rg_CorvaneShiJianCeLiangLei::SetClock(nullptr); }
};

TEST_F(StopwatchTest, WordsTheElapsedTimeAndRestarts) {
  rg_CorvaneShiJianCeLiangLei watch;
  EXPECT_EQ(watch.startTick, 1000);
  struct Step {
    int64_t advance;
    const char16_t* prefix;
    const char16_t* expected;
  } steps[] = {
      {1500, u"读取节点", u"读取节点用时 1.5 秒"},
      {999, u"", u"用时 999 毫秒"},  // measured from the previous reading
      {0, u"x", u"x用时 0 毫秒"},
      {90000, u"翻译", u"翻译用时 1.5 分"},
      {3600000, u"", u"用时 1 时"},
  };
  for (const Step& s : steps) {
    // Each reading restarts the watch, so advances do not add up: the second step reads 999
    // milliseconds, not 2499.
    g_fakeNow += s.advance;
    EXPECT_EQ(watch.ElapsedText(s.prefix), CWString(s.expected));
    EXPECT_EQ(watch.startTick, g_fakeNow);
  }
}

// Past the 49.7 days of a 32-bit millisecond counter nothing wraps.
TEST_F(StopwatchTest, LongRunsDoNotWrap) {
  g_fakeNow = (int64_t{1} << 32) - 500;
  rg_CorvaneShiJianCeLiangLei watch;
  g_fakeNow += 1500;
  EXPECT_EQ(watch.ElapsedMs(), 1500);
  g_fakeNow += int64_t{400} * 24 * 3600 * 1000;
  // The expected text fixes a year at 360 days: 400 / 360 is 1.11, while 400 / 365 would round to
  // 1.10.
  EXPECT_EQ(watch.ElapsedText(u""), CWString(u"用时 1.11 年"));
}

TEST_F(StopwatchTest, ConstructRestartsAndFieldsFollowTheStandardOperations) {
  rg_CorvaneShiJianCeLiangLei watch;
  g_fakeNow = 5000;
  watch.Construct();
  EXPECT_EQ(watch.startTick, 5000);

  rg_CorvaneShiJianCeLiangLei copy;
  // `copy` was built at the same fake time as `watch`, so without this change the two would
  // already be equal.
  copy.startTick = 1;
  EXPECT_FALSE(copy.IsEqual(watch));
  EXPECT_TRUE(copy.CopyFrom(watch));
  EXPECT_TRUE(copy.IsEqual(watch));

  CMemoryStreamDevice out;
  {
    CDataStream stream(&out);
    watch.WriteToStream(&stream);
    stream.Flush();
  }
  EXPECT_EQ(out.Bytes().size(), 8u);  // the 64-bit start tick
  CMemoryStreamDevice in(out.Bytes());
  CDataStream stream(&in);
  rg_CorvaneShiJianCeLiangLei read;
  read.ReadFromStream(&stream);
  EXPECT_EQ(read.startTick, 5000);
  EXPECT_EQ(std::string(watch.GetClassInfo().Name()),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneShiJianCeLiangLei");
}

TEST(StopwatchClockTest, RealClockIsMonotonic) {
  rg_CorvaneShiJianCeLiangLei watch;
  EXPECT_GE(watch.ElapsedMs(), 0);
  EXPECT_GE(g_Stopwatch.ElapsedMs(), 0);
  EXPECT_TRUE(g_Stopwatch.ElapsedText(u"p").StartsWith(u"p用时 "));
}

}  // namespace
