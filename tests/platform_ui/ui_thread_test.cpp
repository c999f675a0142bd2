#include "platform/ui/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/system.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/input_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_input.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

// Calls into the UI thread are driven by hand here.
class UiCallsThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetManualUiCalls(true); }
  void TearDown() override {
    RunPendingUiCalls();
    SetManualUiCalls(false);
    ResetQuittingForTests();
  }
  // Waits (on the UI thread) until `n` calls are queued.
  static bool WaitForQueued(size_t n) {
    for (int i = 0; i < 5000; ++i) {
      if (PendingUiCallCount() >= n) return true;
      SleepMs(1);
    }
    return false;
  }
};

}  // namespace

TEST_F(UiCallsThreadsTest, RunsInlineOnTheUiThread) {
  ASSERT_TRUE(IsUiThread());
  int ran = 0;
  EXPECT_TRUE(RunOnUiThreadBlocking([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(PendingUiCallCount(), 0u);
  // The hook of the lower half is the same call.
  EXPECT_TRUE(RunOnUiThread([&] { ++ran; }));
  EXPECT_EQ(ran, 2);
}

TEST_F(UiCallsThreadsTest, AWorkerWaitsUntilTheUiThreadHasRunItsCall) {
  std::atomic<int> result{-1};
  bool onUiThread = false;
  std::thread worker([&] {
    EXPECT_FALSE(IsUiThread());
    result = RunOnUiThreadBlocking([&] { onUiThread = IsUiThread(); }) ? 1 : 0;
  });
  ASSERT_TRUE(WaitForQueued(1));
  EXPECT_EQ(result.load(), -1);  // still waiting
  EXPECT_EQ(RunPendingUiCalls(), 1);
  worker.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_TRUE(onUiThread);
}

TEST_F(UiCallsThreadsTest, QuittingReleasesWaitersWithoutRunningTheirCalls) {
  std::atomic<int> result{-1};
  bool ran = false;
  std::thread worker([&] { result = RunOnUiThreadBlocking([&] { ran = true; }) ? 1 : 0; });
  ASSERT_TRUE(WaitForQueued(1));
  BeginQuitting();
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(PendingUiCallCount(), 0u);
  // Once quitting, calls fail at once, also on the UI thread.
  EXPECT_FALSE(RunOnUiThreadBlocking([&] { ran = true; }));
  PostToUiThread([&] { ran = true; });
  EXPECT_EQ(RunPendingUiCalls(), 0);
  EXPECT_FALSE(ran);
}

TEST_F(UiCallsThreadsTest, PostedCallsRunInOrderAndDoEventsDoesNothingElsewhere) {
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) PostToUiThread([&order, i] { order.push_back(i); });
    DoEvents();  // a no-op off the UI thread
  });
  worker.join();
  EXPECT_EQ(PendingUiCallCount(), 3u);
  EXPECT_EQ(RunPendingUiCalls(), 3);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(UiThreadTest, PostedCallsRunFromTheEventLoopWhenNotDrivenByHand) {
  int ran = 0;
  std::thread worker([&] { PostToUiThread([&] { ++ran; }); });
  worker.join();
  PumpEvents();
  EXPECT_EQ(ran, 1);
}

TEST(UiThreadTest, ADelayedCallRunsOnTheUiThreadOnceItsTimeHasPassed) {
  std::atomic<bool> ran{false};
  bool onUiThread = false;
  const auto posted = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration waited{};
  std::thread worker([&] {
    PostToUiThreadAfter(30, [&] {
      waited = std::chrono::steady_clock::now() - posted;
      onUiThread = IsUiThread();
      ran = true;
    });
  });
  worker.join();
  PumpEvents();
  for (int i = 0; i < 5000 && !ran; ++i) ProcessUiEventsOrWait(2);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(onUiThread);
  EXPECT_GE(waited, std::chrono::milliseconds(30));
}

TEST(UiThreadTest, TheLowerHalfsHooksAreFilled) {
  CMessageBoxScript boxes;
  boxes.Answer(kIdCancel);
  EXPECT_EQ(ShowMessageBox(u"内容已经修改，确认要放弃？", u"信息:", 0x3001), kIdCancel);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, u"信息:");
  EXPECT_EQ(boxes.Requests()[0].style, 0x3001u);
  // With no answer left, a box answers its default button.
  EXPECT_EQ(ShowMessageBox(u"x", u"信息:", kMbOkCancel | kMbDefButton2), kIdCancel);

  CFakeInputState input;
  input.SetKeyDown(kVkControl, true);
  input.SetCursor(123, 45);
  EXPECT_TRUE(IsKeyDown(kVkControl));
  EXPECT_FALSE(IsKeyDown(kVkShift));
  int32_t x = 0, y = 0;
  GetCursorScreenPos(x, y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

// A waiting drain wakes for a worker's call instead of sleeping its time out,
// and ends by itself when nothing comes.
TEST(UiEventsWaitThreadsTest, AWaitingDrainRunsAWorkersCallAndEnds) {
  ASSERT_TRUE(IsUiThread());
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    SleepMs(20);
    RunOnUiThreadBlocking([&] { ran = true; });
  });
  for (int i = 0; i < 200 && !ran; ++i) ProcessUiEventsOrWait(1000);
  EXPECT_TRUE(ran.load());
  worker.join();
  ProcessUiEventsOrWait(5);  // nothing pending: returns after the wait
}
