#pragma once

// How a piece of work grows with its input, measured so that the processor
// cache does not decide it: each round times one run on the large input
// against runs on `copies` distinct small inputs that together touch as
// much memory, and the result is the median over the rounds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

struct PairedRatio {
  double ratio, smallMs, largeMs;  // medians
};

// runSmall(k) works on small input k (0 <= k < copies), runLarge on the
// large one; prepareSmall(k) and prepareLarge, when given, run before the
// clock starts (to copy an input that the work consumes).
template <class Small, class Large, class PrepareSmall, class PrepareLarge>
PairedRatio MeasurePairedRatio(int rounds, int copies, Small&& runSmall, Large&& runLarge,
                               PrepareSmall&& prepareSmall, PrepareLarge&& prepareLarge) {
  using Clock = std::chrono::steady_clock;
  prepareLarge();
  runLarge();  // warm-up
  std::vector<double> ratios, smallTimes, largeTimes;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < copies; ++k) prepareSmall(k);
    const auto t0 = Clock::now();
    for (int k = 0; k < copies; ++k) runSmall(k);
    const auto t1 = Clock::now();
    prepareLarge();
    const auto t2 = Clock::now();
    runLarge();
    const auto t3 = Clock::now();
    const double smallTime = std::chrono::duration<double>(t1 - t0).count() / copies;
    const double largeTime = std::chrono::duration<double>(t3 - t2).count();
    ratios.push_back(largeTime / smallTime);
    smallTimes.push_back(smallTime * 1000);
    largeTimes.push_back(largeTime * 1000);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(ratios), median(smallTimes), median(largeTimes)};
}

template <class Small, class Large>
PairedRatio MeasurePairedRatio(int rounds, int copies, Small&& runSmall, Large&& runLarge) {
  return MeasurePairedRatio(
      rounds, copies, runSmall, runLarge, [](int) {}, [] {});
}

// Runs the registered benchmarks; true when the paired ratio is to follow,
// false after "--skip_ratio" (the benchmarks alone, for profiling one of
// them) or wrong arguments, with the exit status in `status`.
inline bool RunBenchmarks(int argc, char** argv, int& status) {
  bool ratio = true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--skip_ratio") {
      ratio = false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  status = 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    status = 1;
    return false;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ratio;
}
