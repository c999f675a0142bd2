#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "components/super_list.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/clock.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

using namespace std::chrono_literals;

class SuperListThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(list.Create(&window.form, 1, 10, 10, 400, 300));
    PumpEvents();
    list.AddColumn(u"标题", 150, -1);
    list.AddColumn(u"进度", 100, -1);
    list.AddColumn(u"新标题", 150, -1);
    list.progressColumn = 1;
  }
  // Pumps the UI thread until `done` or a time limit; false on the limit.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      DoEvents();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Runs step(worker, i) for i below `rows` on each of `count` threads, one
  // step at a time under a shared mutex (as the window's mutex serialises a
  // run's workers), while the UI thread does `meanwhile` between events.
  // False when the workers did not finish in time.
  bool RunWorkers(int count, int rows, const std::function<void(int, int)>& step,
                  const std::function<void()>& meanwhile) {
    std::atomic<int> finished{0};
    std::mutex windowMutex;
    std::vector<std::thread> workers;
    for (int w = 0; w < count; ++w) {
      workers.emplace_back([&, w] {
        for (int i = 0; i < rows; ++i) {
          std::lock_guard<std::mutex> g(windowMutex);
          step(w, i);
        }
        ++finished;
      });
    }
    const bool done = PumpUntil([&] {
      meanwhile();
      return finished.load() == count;
    });
    for (std::thread& t : workers) t.join();
    return done;
  }

  CTestWindow window{640, 400};
  CFakeInputState input;
  rg_CorvaneChaoLieKuang list;
};

// As a batch run does: rows added and written by workers while the UI
// thread paints, scrolls and sorts nothing but what they queued.
TEST_F(SuperListThreadsTest, WorkersWriteWhileTheUiThreadPaints) {
  constexpr int kWorkers = 4, kRows = 300;
  // The UI thread also paints on its own meanwhile.
  ASSERT_TRUE(RunWorkers(
      kWorkers, kRows,
      [&](int w, int i) {
        const int32_t row = list.InsertRow(-1, u"article", 0, w * kRows + i);
        list.SetCellText(row, 1, CWString::FromInt(i % 100 + 1));
        list.SetCellText(row, 2, u"done");
        list.SetRowImage(row, 1);
        list.EnsureVisible(row);
        (void)list.GetCellText(row, 0);
      },
      [&] { list.RepaintRows(); }));
  ASSERT_TRUE(PumpUntil([&] { return list.QueuedRequestCount() == 0; }));
  PumpEvents();
  ASSERT_EQ(list.GetRowCount(), kWorkers * kRows);
  std::vector<bool> seen(kWorkers * kRows, false);
  for (int r = 0; r < list.GetRowCount(); ++r) {
    const int32_t user = list.GetRowUserValue(r);
    ASSERT_GE(user, 0);
    seen[user] = true;
    EXPECT_EQ(list.GetCellText(r, 2), u"done");
    EXPECT_EQ(list.GetRowImage(r), 1);
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
  // The last row is in view and the bar agrees.
  EXPECT_GE(list.FirstVisibleRow() + list.VisibleRowCount(), list.GetRowCount() - 1);
  EXPECT_EQ(list.verticalBar.position, list.FirstVisibleRow() + 1);
  EXPECT_LE(list.MostFullRepaintsInOneWake(), 5);
}

// The result list's calls from a batch run's workers (row images for in
// work, done and failed, the progress cell, the selection asked for) while
// the user presses rows, moves with the keys and scrolls.
TEST_F(SuperListThreadsTest, WorkersQueryWhileTheUserSelectsAndScrolls) {
  constexpr int kWorkers = 4, kRows = 150;
  std::atomic<int> badValues{0};
  int step = 0;
  ASSERT_TRUE(RunWorkers(
      kWorkers, kRows,
      [&](int w, int i) {
        const int32_t user = w * kRows + i;
        const int32_t row = list.InsertRow(-1, u"文章", 0, user);
        list.SetCellText(row, 1, CWString::FromInt(i % 100) + u"%");
        if (list.GetRowUserValue(row) != user) ++badValues;
        list.SetRowImage(row, 1 + i % 2);
        if (list.GetCellText(row, 1).IsEmpty()) ++badValues;
        const int32_t selected = list.GetSelectedRow();
        if (selected < -1 || selected >= list.GetRowCount()) ++badValues;
        (void)list.GetSelectedRows();
        list.EnsureVisible(row);
      },
      [&] {
        switch (step++ % 3) {
          case 0:
            list.OnListCanvasButtonDown(&list.rowCanvas, 0, 40, list.RowPitch() * (step % 5) + 3,
                                        0);
            break;
          case 1:
            list.OnListCanvasKeyDown(&list.rowCanvas, kVkDown, 0);
            break;
          default:
            list.verticalBar.position -= 2;
            list.verticalBar.Update(0, 0);
            break;
        }
      }));
  ASSERT_TRUE(PumpUntil([&] { return list.QueuedRequestCount() == 0; }));
  EXPECT_EQ(badValues.load(), 0);
  EXPECT_EQ(list.GetRowCount(), kWorkers * kRows);
  EXPECT_EQ(list.verticalBar.position, list.FirstVisibleRow() + 1);
}

// The main window's workers change the list inside a mutex of their own,
// which its UI handlers take only by trying and draining messages.
TEST_F(SuperListThreadsTest, AWorkerInsideAnOuterMutexNeverHangsAUiHandler) {
  for (int i = 0; i < 20; ++i) list.InsertRow(-1, u"row", 0, i);
  PumpEvents();
  std::mutex outer;
  std::atomic<bool> workerIn{false}, handlerDone{false};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread worker([&] {
    std::lock_guard<std::mutex> g(outer);
    workerIn = true;
    for (int i = 0; i < 200; ++i) {
      const int32_t row = list.InsertRow(-1, u"more", 0, 100 + i);
      list.SetCellText(row, 1, u"50");
      list.EnsureVisible(row);
    }
    released.wait_for(2s);
  });
  while (!workerIn) std::this_thread::sleep_for(1ms);

  // A selection handler that waits for the worker's mutex the main
  // window's way.
  struct Owner : CBaseObject {
    std::mutex* outer;
    std::atomic<bool>* done;
    void OnSelection(int32_t, int32_t) {
      const auto end = std::chrono::steady_clock::now() + 30s;
      while (!outer->try_lock()) {
        if (std::chrono::steady_clock::now() > end) return;
        DoEvents();
        std::this_thread::sleep_for(1ms);
      }
      outer->unlock();
      *done = true;
    }
    CSelfPointer self{this};
  } owner;
  owner.outer = &outer;
  owner.done = &handlerDone;
  list.SetSelectionChangedHandler(&MemberHandler<&Owner::OnSelection>, owner.self.Pointer());
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    release.set_value();
  });
  list.OnListCanvasButtonDown(&list.rowCanvas, 0, 40, list.RowPitch() / 2, 0);
  worker.join();
  releaser.join();
  EXPECT_TRUE(handlerDone);
  EXPECT_EQ(list.GetRowCount(), 220);
}

// A drain of the UI thread's messages never happens while it holds the
// list lock: a worker that needs the lock then gets it at once.
TEST_F(SuperListThreadsTest, NoDrainWhileTheUiThreadHoldsTheLock) {
  for (int i = 0; i < 60; ++i) list.InsertRow(-1, CWString::FromInt(60 - i), 0, i);
  PumpEvents();
  std::atomic<int> drains{0}, blocked{0};
  // A probe that finds the lock held finishes once it is released; it is
  // waited for only at the end.
  std::vector<std::future<int32_t>> probes;
  UiHooks hooks = GetUiHooks();
  const auto plainDrain = hooks.doEvents;
  hooks.doEvents = [&] {
    ++drains;
    probes.push_back(std::async(std::launch::async, [&] { return list.GetRowCount(); }));
    if (probes.back().wait_for(2s) != std::future_status::ready) ++blocked;
    plainDrain();
  };
  SetUiHooks(hooks);
  g_ListSortFlag = 1;
  list.SortRows(1, 0);
  list.EnsureVisible(55);
  list.EnsureVisible(3, 2);
  list.OnListCanvasButtonDown(&list.rowCanvas, 0, 40, list.RowPitch() / 2, 0);
  list.OnListCanvasKeyDown(&list.rowCanvas, kVkDown, 0);
  list.SetCellText(1, 1, u"x");
  list.verticalBar.position = 30;
  list.verticalBar.Update(0, 0);
  UiHooks restored = GetUiHooks();
  restored.doEvents = plainDrain;
  SetUiHooks(restored);
  for (auto& probe : probes) probe.wait();
  EXPECT_GT(drains.load(), 0);
  EXPECT_EQ(blocked.load(), 0);
  EXPECT_EQ(list.GetCellText(0, 0), u"1");
}

// A sort started on a worker leaves the painting to the UI thread.
TEST_F(SuperListThreadsTest, ASortOnAWorkerOnlyQueuesItsRepaint) {
  for (int i = 0; i < 30; ++i) list.InsertRow(-1, CWString::FromInt(30 - i), 0, i);
  PumpEvents();
  ASSERT_EQ(list.QueuedRequestCount(), 0u);
  const int64_t before = list.FullRepaintCount();
  g_ListSortFlag = 1;
  int32_t sorted = 0;
  std::thread worker([&] { sorted = list.SortRows(1, 0); });
  worker.join();
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(list.GetCellText(0, 0), u"1");
  EXPECT_EQ(list.FullRepaintCount(), before);
  EXPECT_GT(list.QueuedRequestCount(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return list.QueuedRequestCount() == 0; }));
  EXPECT_GT(list.FullRepaintCount(), before);
}

// A list destroyed by a message drained inside one of its own operations
// is not touched afterwards.
TEST_F(SuperListThreadsTest, AListDestroyedWhileDrainingIsLeftAlone) {
  for (const int step : {0, 1, 2, 3}) {
    auto* doomed = new rg_CorvaneChaoLieKuang;
    ASSERT_TRUE(doomed->Create(&window.form, 2, 0, 0, 300, 200));
    PumpEvents();
    doomed->AddColumn(u"a", 100, -1);
    for (int i = 0; i < 30; ++i) doomed->InsertRow(-1, u"r", 0, i);
    PumpEvents();
    if (step == 3) {
      // A selection dragged below the rows, so the next tick scrolls.
      doomed->SetMultiSelect(1);
      int32_t sx = 40, sy = 5;
      ClientToScreenPoint(doomed->rowCanvas, sx, sy);
      input.SetCursor(sx, sy);
      doomed->OnListCanvasButtonDown(&doomed->rowCanvas, 0, 40, 5, 0);
      input.SetKeyDown(kVkLButton, true);
      doomed->OnListCanvasMouseMove(&doomed->rowCanvas, 40, 8);
      input.SetCursor(sx, sy + 1000);
      PumpEvents();
      ASSERT_EQ(doomed->dragClock.GetInterval(), 10);
    }
    PostToUiThread([doomed] { delete doomed; });
    switch (step) {
      case 0:
        doomed->SetCellText(0, 0, u"x");
        break;
      case 1:
        doomed->EnsureVisible(25);
        break;
      case 3:
        AdvanceClocks(10);
        input.SetKeyDown(kVkLButton, false);
        break;
      default:
        doomed->OnListCanvasKeyDown(&doomed->rowCanvas, kVkDown, 0);
        break;
    }
    PumpEvents();
  }
  SUCCEED();
}

}  // namespace
