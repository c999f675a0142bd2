// A whole unattended batch run of the program, offscreen, over 10 000 and
// over 100 000 small articles in one folder, against a fake keyed service
// on 127.0.0.1 that answers at once, with 8 workers. The time per file must
// not grow with the run: the 100 000-file run may take at most 1.3 times as
// long per file as the 10 000-file run. The UI thread must stay as
// responsive: the longest time between two processed event batches (two
// ticks of a 1 ms timer) of the 100 000-file run may be at most twice that
// of the 10 000-file run. Each run's peak memory is printed too.
//
// The articles and outputs lie on a RAM file system (/dev/shm) unless
// TMPDIR names another place: on a disk the file system's own cost of a
// new file grows with a folder of a hundred thousand (an inode allocator
// that searches longer, a folder lock that its writers wait for), which is
// no part of the program. TMPDIR=/tmp measures on the disk.
//   bench_batch_scale [benchmark options]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include <QTimer>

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

constexpr int kWorkers = 8;
constexpr int kWarmUpFiles = 500;
constexpr double kMostPerFileGrowth = 1.3;
constexpr double kMostGapGrowth = 2.0;

struct Run {
  double secondsPerFile = 0;
  double longestGapMs = 0;
  double peakMiB = 0;
  double cpuSeconds = 0;
};
std::map<int, Run> g_runs;

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The peak resident size is reset before a run, so that each run shows its
// own.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
  return 0;
}

struct Setup {
  std::unique_ptr<FakeKeyedService> service;
  std::unique_ptr<rg_ZhuChuangKouLei> window;
};

Setup g_setup;

Setup& Shared() {
  Setup& setup = g_setup;
  if (setup.window) return setup;
  setup.service = std::make_unique<FakeKeyedService>(FakeKeyedService::kBaidu, "app", "secret");
  setup.service->HandleAtMost(kWorkers);
  setup.service->SetKeepExchanges(false);
  if (!setup.service->Start()) std::abort();
  setup.window = MakeBatchWindow();
  rg_ZhuChuangKouLei& w = *setup.window;
  w.编辑框线程数.SetText(CWString::FromInt(kWorkers));
  // A first, unmeasured run: each measured run then starts where a run has
  // ended (rows in the list, its scroll bar shown, the caches filled).
  w.StartOrStop(0, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(),
                CWString::FromUtf8(WriteArticles("bench-batch-scale", kWarmUpFiles)));
  return setup;
}

void BM_BatchRun(benchmark::State& state) {
  Setup& s = Shared();
  rg_ZhuChuangKouLei& w = *s.window;
  const int files = static_cast<int>(state.range(0));
  const std::string folder = WriteArticles("bench-batch-scale", files);
  for (auto _ : state) {
    s.service->ClearExchanges();
    ResetPeakMemory();
    // The longest stretch in which the UI thread processed no events.
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    double longestGap = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
      last = now;
    });
    beat.start(1);
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    w.StartOrStop(0, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(), CWString::FromUtf8(folder));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    beat.stop();
    Run& run = g_runs[files];
    run.cpuSeconds = ProcessCpuSeconds() - cpu0;
    run.secondsPerFile = wall / files;
    run.longestGapMs = longestGap * 1000;
    run.peakMiB = PeakMemoryMiB();
    int done = 0;
    const int32_t rows = w.Corvane超列框.GetRowCount();
    for (int32_t r = 0; r < rows; ++r) done += w.Corvane超列框.GetRowImage(r) == 1 ? 1 : 0;
    if (rows != files || done != files) state.SkipWithError("not every file was translated");
    state.SetIterationTime(wall);
  }
  const Run& run = g_runs[files];
  state.counters["ms_per_file"] = run.secondsPerFile * 1000;
  state.counters["longest_gap_ms"] = run.longestGapMs;
  state.counters["peak_MiB"] = run.peakMiB;
  state.counters["cpu_s"] = run.cpuSeconds;
}
BENCHMARK(BM_BatchRun)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", error))
    setenv("TMPDIR", "/dev/shm", 1);
  std::printf("folders in %s\n", std::filesystem::temp_directory_path(error).c_str());
  PointEnginesAtClosedPort();
  UseTemporaryDataFolder();
  if (!StartWindowedBenchmark(argc, argv)) return 2;
  SetMessageBoxResponder([](const MessageBoxRequest&) { return int32_t{kIdCancel}; });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  int status = 0;
  for (const auto& [files, run] : g_runs)
    std::printf(
        "%d files: %.3f ms a file, longest gap between event batches %.1f ms, "
        "peak memory %.0f MiB, processor time %.1f s\n",
        files, run.secondsPerFile * 1000, run.longestGapMs, run.peakMiB, run.cpuSeconds);
  if (g_runs.count(10000) && g_runs.count(100000)) {
    const Run& small = g_runs[10000];
    const Run& large = g_runs[100000];
    const double growth = large.secondsPerFile / small.secondsPerFile;
    const double gapGrowth = large.longestGapMs / small.longestGapMs;
    std::printf("time per file, 100 000 / 10 000 files: %.2f (at most %.1f)\n", growth,
                kMostPerFileGrowth);
    std::printf("longest gap, 100 000 / 10 000 files: %.2f (at most %.1f)\n", gapGrowth,
                kMostGapGrowth);
    std::printf("peak memory: %.0f MiB for 10 000 files, %.0f MiB for 100 000\n", small.peakMiB,
                large.peakMiB);
    if (growth > kMostPerFileGrowth || gapGrowth > kMostGapGrowth) status = 2;
  }
  g_setup.window.reset();
  g_setup.service.reset();
  return status;
}
