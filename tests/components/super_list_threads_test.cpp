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

  CTestWindow window{640, 400};
  CFakeInputState input;
  rg_CorvaneChaoLieKuang list;
};

// As a batch run does: rows added and written by workers while the UI
// thread paints, scrolls and sorts nothing but what they queued.
TEST_F(SuperListThreadsTest, WorkersWriteWhileTheUiThreadPaints) {
  constexpr int kWorkers = 4, kRows = 300;
  std::atomic<int> finished{0};
  // The window's mutex serialises the workers' changes, as in a run.
  std::mutex windowMutex;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kRows; ++i) {
        std::lock_guard<std::mutex> g(windowMutex);
        const int32_t row = list.InsertRow(-1, u"article", 0, w * kRows + i);
        list.SetCellText(row, 1, CWString::FromInt(i % 100 + 1));
        list.SetCellText(row, 2, u"done");
        list.SetRowImage(row, 1);
        list.EnsureVisible(row);
        (void)list.GetCellText(row, 0);
      }
      ++finished;
    });
  }
  // The UI thread also paints on its own meanwhile.
  ASSERT_TRUE(PumpUntil([&] {
    list.RepaintRows();
    return finished.load() == kWorkers;
  }));
  for (std::thread& t : workers) t.join();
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

// A list destroyed by a message drained inside one of its own operations
// is not touched afterwards.
TEST_F(SuperListThreadsTest, AListDestroyedWhileDrainingIsLeftAlone) {
  for (const int step : {0, 1, 2}) {
    auto* doomed = new rg_CorvaneChaoLieKuang;
    ASSERT_TRUE(doomed->Create(&window.form, 2, 0, 0, 300, 200));
    PumpEvents();
    doomed->AddColumn(u"a", 100, -1);
    for (int i = 0; i < 30; ++i) doomed->InsertRow(-1, u"r", 0, i);
    PumpEvents();
    PostToUiThread([doomed] { delete doomed; });
    switch (step) {
      case 0:
        doomed->SetCellText(0, 0, u"x");
        break;
      case 1:
        doomed->EnsureVisible(25);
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
