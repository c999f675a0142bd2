// The super list box under a batch run's load, offscreen: eight workers
// adding rows to a shown list while the UI thread works off their repaints,
// the UI thread's time for rows added below the view at a batch run's pace,
// a full repaint at 100 and at 100 000 rows, and sorting 10 000 against
// 100 000 rows.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "bench/gui_start.h"
#include "bench/paired_ratio.h"
#include "components/super_list.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win_form.h"

namespace {

constexpr int kWorkers = 8;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void AddColumns(rg_CorvaneChaoLieKuang& list) {
  list.AddColumn(u"标题", 250, -1);
  list.AddColumn(u"进度", 100, -1);
  list.AddColumn(u"新标题", 250, -1);
  list.progressColumn = 1;
}

// A shown list and ten more beside it, for the small inputs.
struct ShownList {
  // The form comes first because the lists are created on it. All eleven lists take the same
  // rectangle, with ids 1 for the large one and 2 to 11 for the small ones.
  ShownList() {
    form.SetCaption(u"bench");
    form.CreateForm(0, 0, 640, 480);
    list.Create(&form, 1, 10, 10, 600, 440);
    for (int i = 0; i < kSmallLists; ++i) small[i].Create(&form, 2 + i, 10, 10, 600, 440);
    for (int i = 0; i < 5; ++i) DoEvents();
    AddColumns(list);
    for (rg_CorvaneChaoLieKuang& l : small) AddColumns(l);
  }
  ~ShownList() { form.Destroy(); }
  static constexpr int kSmallLists = 10;
  CWinForm form;
  rg_CorvaneChaoLieKuang list;
  rg_CorvaneChaoLieKuang small[kSmallLists];
};

struct BatchStats {
  int32_t mostFullRepaintsInWake = 0;
  int32_t lagAfterLastInsert = 0;  // rows between the last row and the view's end
};

// Eight workers insert `rows` rows as a batch run does, each row's calls
// inside the window's mutex that serialises the workers; the UI thread
// works off their requests meanwhile.
BatchStats InsertAsABatch(rg_CorvaneChaoLieKuang& list, int rows) {
  std::atomic<int> next{0}, finished{0};
  std::mutex windowMutex;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int i = next++; i < rows; i = next++) {
        std::lock_guard<std::mutex> g(windowMutex);
        const int32_t row = list.InsertRow(-1, u"第一章 一篇文章的标题.html", 0, i);
        list.SetCellText(row, 1, u"100");
        list.SetCellText(row, 2, u"Chapter one, the title of an article.html");
        list.SetRowImage(row, 1);
        list.EnsureVisible(row);
      }
      ++finished;
    });
  }
  while (finished.load() < kWorkers) {
    DoEvents();
    std::this_thread::yield();
  }
  for (std::thread& t : workers) t.join();
  // The list paints once a frame at most: its last wake may still be due.
  while (list.QueuedRequestCount() > 0) ProcessUiEventsOrWait(1);
  BatchStats s;
  s.lagAfterLastInsert =
      std::max(0, list.GetRowCount() - (list.FirstVisibleRow() + list.VisibleRowCount()));
  s.mostFullRepaintsInWake = list.MostFullRepaintsInOneWake();
  return s;
}

// The UI thread's processor time per row while eight workers insert rows
// below the visible ones at a batch run's pace (each row after a short
// piece of work of its own), the UI thread waiting for events between.
double UiMicrosecondsPerRowBelowTheView(rg_CorvaneChaoLieKuang& list, int rows) {
  std::atomic<int> next{0}, finished{0};
  std::mutex windowMutex;
  std::vector<std::thread> workers;
  const double cpu0 = ThreadCpuSeconds();
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int i = next++; i < rows; i = next++) {
        std::this_thread::sleep_for(std::chrono::microseconds(400));
        std::lock_guard<std::mutex> g(windowMutex);
        const int32_t row = list.InsertRow(-1, u"第一章 一篇文章的标题.html", 0, i);
        list.SetCellText(row, 1, u"准备翻译..");
        list.SetCellText(row, 1, u"100");
        list.SetCellText(row, 2, u"Chapter one, the title of an article.html");
        list.SetRowImage(row, 1);
      }
      ++finished;
    });
  }
  while (finished.load() < kWorkers) ProcessUiEventsOrWait(5);
  for (std::thread& t : workers) t.join();
  while (list.QueuedRequestCount() > 0) ProcessUiEventsOrWait(5);
  return (ThreadCpuSeconds() - cpu0) * 1e6 / rows;
}

// A fixed seed and row count give the same rows on each call, so rounds sort equal input. The old
// rows are dropped, and autoRedraw ends at 1 whatever it was.
void FillForSort(rg_CorvaneChaoLieKuang& list, int rows, uint32_t seed) {
  list.autoRedraw = 0;
  list.ClearRows();
  std::mt19937 random(seed);
  for (int i = 0; i < rows; ++i) {
    const int32_t row = list.InsertRow(-1, CWString::FromInt(random() % 1000000), 0, i);
    list.SetCellText(
        row, 1, CWString::FromInt(random() % 100000) + u"." + CWString::FromInt(random() % 100));
  }
  list.autoRedraw = 1;
}

// Registered benchmarks receive only their state, so main passes the lists through here; it is set
// only while the ShownList lives.
ShownList* g_shown = nullptr;

void BM_FullRepaint(benchmark::State& state) {
  rg_CorvaneChaoLieKuang& list = g_shown->list;
  FillForSort(list, static_cast<int>(state.range(0)), 1);
  list.Refresh(0);
  for (auto _ : state) list.RepaintRows();
}
BENCHMARK(BM_FullRepaint)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Sort(benchmark::State& state) {
  rg_CorvaneChaoLieKuang& list = g_shown->list;
  for (auto _ : state) {
    // Refilled outside the clock for each iteration, as the rows would otherwise already be in
    // order.
    state.PauseTiming();
    FillForSort(list, static_cast<int>(state.range(0)), 2);
    state.ResumeTiming();
    list.SortRows(static_cast<int32_t>(state.range(1)), static_cast<int32_t>(state.range(1)));
  }
}
BENCHMARK(BM_Sort)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!StartWindowedBenchmark(argc, argv)) return 2;
  int status = 0;
  {
    ShownList shown;
    g_shown = &shown;
    const bool ratios = RunBenchmarks(argc, argv, status);
    if (ratios) {
      rg_CorvaneChaoLieKuang& list = shown.list;
      constexpr int kRounds = 3;
      // Ten batches of 10 000 rows against one of 100 000.
      BatchStats smallStats, largeStats;
      const PairedRatio insert = MeasurePairedRatio(
          kRounds, ShownList::kSmallLists,
          [&](int k) { smallStats = InsertAsABatch(shown.small[k], 10000); },
          [&] { largeStats = InsertAsABatch(list, 100000); },
          [&](int k) { shown.small[k].ClearRows(); }, [&] { list.ClearRows(); });
      std::printf(
          "batch insert: per row at 100 000 / at 10 000 = %.2f (limit 1.5; %.0f ms / %.1f ms); "
          "most full repaints in one wake %d (limit 5); rows behind after the last insert %d "
          "once worked off (limit 10)\n",
          insert.ratio / 10, insert.largeMs, insert.smallMs,
          std::max(smallStats.mostFullRepaintsInWake, largeStats.mostFullRepaintsInWake),
          largeStats.lagAfterLastInsert);

      // Rows below the view cost the UI thread a few microseconds each.
      list.ClearRows();
      const double uiPerRow = UiMicrosecondsPerRowBelowTheView(list, 20000);
      std::printf("insert below the view: %.1f us of the UI thread a row (limit 5)\n", uiPerRow);

      // A full repaint shows the same slots whatever the row count.
      rg_CorvaneChaoLieKuang& l = list;
      const PairedRatio repaint = MeasurePairedRatio(
          kRounds * 3, 1,
          [&](int) {
            for (int i = 0; i < 50; ++i) l.RepaintRows();
          },
          [&] {
            for (int i = 0; i < 50; ++i) l.RepaintRows();
          },
          [&](int) { FillForSort(l, 100, 3); }, [&] { FillForSort(l, 100000, 3); });
      std::printf("full repaint: at 100 000 rows / at 100 = %.2f (limit 1.5; %.2f ms / %.2f ms)\n",
                  repaint.ratio, repaint.largeMs / 50, repaint.smallMs / 50);

      for (int kind : {0, 1}) {
        const PairedRatio sort = MeasurePairedRatio(
            kRounds, 1, [&](int) { l.SortRows(kind, kind); }, [&] { l.SortRows(kind, kind); },
            [&](int) { FillForSort(l, 10000, 4); }, [&] { FillForSort(l, 100000, 4); });
        std::printf("sort kind %d: 100 000 rows / 10 000 = %.2f (limit 20; %.1f ms / %.2f ms)\n",
                    kind, sort.ratio, sort.largeMs, sort.smallMs);
      }
    }
    g_shown = nullptr;
  }
  CAppInstance::Shutdown();
  return status;
}
