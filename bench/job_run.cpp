// A whole unattended batch run of 200 articles in one folder against a fake
// keyed service on 127.0.0.1 that answers after 200 ms and serves 8
// requests at once: first with 1 worker, then with 8. The 8-worker rate
// must be at least 7 times the 1-worker rate (the requests overlap), and in
// the 1-worker leg the UI thread must use under a quarter of the wall time
// in processor time (its waits sleep instead of spinning).
//   bench_job_run [benchmark options]

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "base/app_values.h"
#include "bench/batch_window.h"
#include "bench/gui_start.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_thread.h"
#include "tests/common/fake_engine_services.h"
#include "tests/common/test_env.h"

namespace {

constexpr int kArticles = 200;
constexpr int kLatencyMs = 200;
// If an article takes one request, 1 worker needs 200 x 0.2 s = 40 s and 8 workers need 25 x 0.2 s
// = 5 s, an ideal factor of 8. Lowering this below the larger worker count would cap the overlap
// and the factor with it.
constexpr int kServedAtOnce = 8;

struct Leg {
  double filesPerSecond = 0;
  double uiCpuShare = 0;
};
// Keyed by worker count. A benchmark filter can leave a leg out, so main looks for both keys
// before it divides.
std::map<int, Leg> g_legs;

// Counts the calling thread alone, so the workers' processor time stays out; both readings of a
// difference must come from the same thread.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Setup {
  std::unique_ptr<FakeKeyedService> service;
  std::unique_ptr<rg_ZhuChuangKouLei> window;
  std::string folder;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// The service, the folder and the window, made on first use.
Setup& Prepared() {
  Setup& setup = Shared();
  if (setup.window) return setup;
  setup.service = std::make_unique<FakeKeyedService>(FakeKeyedService::kBaidu, "app", "secret");
  setup.service->HandleAtMost(kServedAtOnce);
  setup.service->SetLatencyMs(kLatencyMs);
  if (!setup.service->Start()) std::abort();
  setup.folder = WriteArticles("bench-job-run", kArticles);
  setup.window = MakeBatchWindow();
  return setup;
}

void BM_UnattendedRun(benchmark::State& state) {
  Setup& s = Prepared();
  rg_ZhuChuangKouLei& w = *s.window;
  const int workers = static_cast<int>(state.range(0));
  w.编辑框线程数.SetText(CWString::FromInt(workers));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuSeconds();
    w.StartOrStop(0, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(), CWString::FromUtf8(s.folder));
    const double cpu = ThreadCpuSeconds() - cpu0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (w.Corvane超列框.GetRowCount() != kArticles) state.SkipWithError("not every file ran");
    g_legs[workers] = {kArticles / wall, cpu / wall};
    state.SetIterationTime(wall);
  }
  state.counters["files_per_s"] = g_legs[workers].filesPerSecond;
  state.counters["ui_cpu_share"] = g_legs[workers].uiCpuShare;
}
BENCHMARK(BM_UnattendedRun)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  PointEnginesAtClosedPort();
  UseTemporaryDataFolder();
  if (!StartWindowedBenchmark(argc, argv)) return 2;
  // Answers each message box with Cancel, as nobody is there to close one.
  SetMessageBoxResponder([](const MessageBoxRequest&) { return int32_t{kIdCancel}; });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  int status = 0;
  if (g_legs.count(1) && g_legs.count(8)) {
    const double speedUp = g_legs[8].filesPerSecond / g_legs[1].filesPerSecond;
    std::printf("8 workers / 1 worker: %.2f times the rate (at least 7)\n", speedUp);
    std::printf("UI thread in the 1-worker leg: %.1f%% of the wall time (under 25%%)\n",
                100 * g_legs[1].uiCpuShare);
    if (speedUp < 7 || g_legs[1].uiCpuShare >= 0.25) status = 2;
  }
  // The window goes while the toolkit is still there.
  Shared().window.reset();
  Shared().service.reset();
  return status;
}
