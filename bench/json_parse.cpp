// Parses a 1 MB engine-style JSON reply with the system's lenient reader and,
// in the same run, with RapidJSON's DOM parser as a reference. The lenient
// reader must stay within 5 times RapidJSON's time; the run prints the ratio
// and exits non-zero when it is exceeded. It also parses texts of many
// top-level containers, as a hostile peer may send, from 1 MB to 4 MB: the
// time must grow linearly with the size (within a factor of 2).

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <map>
#include <string>

#include "services/json_document.h"

namespace {

constexpr size_t kReplySize = 1 << 20;
constexpr double kMaxRatio = 5.0;
// Past the processor's caches, so that only the algorithm's growth shows.
constexpr int64_t kSmallContainersText = 1 << 20;
constexpr int64_t kLargeContainersText = 4 << 20;
constexpr double kMaxGrowthOverLinear = 2.0;

// A reply shaped like those of the keyed APIs and the web clients: a few
// header members, then many segments with source and translation texts
// (CJK, escapes, numbers), with a nested array of alternatives in each.
std::string MakeEngineReply() {
  static const char* kSources[] = {
      "The quick brown fox jumps over the lazy dog.",
      "Online translation services return JSON replies.",
      "She said \\\"hello\\\" and left.\\nNext line follows.",
      "Prices rose by 3.5% in the third quarter of 2021.",
  };
  static const char* kTargets[] = {
      "敏捷的棕色狐狸跳过了懒狗。",
      "在线翻译服务返回 JSON 格式的回复。",
      "她说了\\\"你好\\\"然后离开了。\\n下一行紧随其后。",
      "2021 年第三季度价格上涨了 3.5%。",
  };
  std::string s = "{\"from\":\"en\",\"to\":\"zh\",\"errorCode\":\"0\",\"trans_result\":[";
  for (int i = 0; s.size() < kReplySize - 400; ++i) {
    if (i) s += ',';
    s += "{\"src\":\"";
    s += kSources[i % 4];
    s += "\",\"dst\":\"";
    s += kTargets[i % 4];
    s += "\",\"id\":" + std::to_string(i) + ",\"score\":0." + std::to_string(i % 97) +
         ",\"alt\":[[\"";
    s += kTargets[(i + 1) % 4];
    s += "\",1],[\"";
    s += kTargets[(i + 2) % 4];
    s += "\",2]],\"final\":true}";
  }
  s += "]}";
  return s;
}

const std::string& Reply() {
  static const std::string reply = MakeEngineReply();
  return reply;
}

void BM_CorvaneJson(benchmark::State& state) {
  // The caller's text is left as it is (it is not empty).
  CWString text = CWString::FromUtf8(Reply());
  rg_CorvaneJSONLei doc;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.Parse(text));
    benchmark::DoNotOptimize(doc.root.ChildCount());
  }
  if (doc.GetNode(u"trans_result").ChildCount() < 1000) state.SkipWithError("reply not parsed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Reply().size()));
}
BENCHMARK(BM_CorvaneJson)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDom(benchmark::State& state) {
  const std::string& text = Reply();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(doc.HasParseError());
    if (doc.HasParseError()) state.SkipWithError("RapidJSON could not parse the reply");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

// "[0][0][0]...": each container's children merge into the root.
std::string MakeTopLevelContainers(size_t size) {
  std::string s;
  s.reserve(size);
  while (s.size() + 3 <= size) s += "[0]";
  return s;
}

void BM_CorvaneJsonTopLevelContainers(benchmark::State& state) {
  const std::string input = MakeTopLevelContainers(static_cast<size_t>(state.range(0)));
  CWString text = CWString::FromUtf8(input);
  rg_CorvaneJSONLei doc;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.Parse(text));
    benchmark::DoNotOptimize(doc.root.ChildCount());
  }
  if (doc.root.ChildCount() != static_cast<int>(input.size() / 3)) {
    state.SkipWithError("containers not merged");
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_CorvaneJsonTopLevelContainers)
    ->RangeMultiplier(2)
    ->Range(kSmallContainersText, kLargeContainersText)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Collects the time per iteration of each benchmark as the console shows it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int status = 0;
  const auto ours = reporter.times.find("BM_CorvaneJson");
  const auto peer = reporter.times.find("BM_RapidJsonDom");
  if (ours != reporter.times.end() && peer != reporter.times.end() && peer->second > 0) {
    const double ratio = ours->second / peer->second;
    std::printf("reply %zu bytes: rg_CorvaneJSONLei / RapidJSON DOM = %.2f (limit %.1f)\n",
                Reply().size(), ratio, kMaxRatio);
    if (ratio > kMaxRatio) status = 2;
  }
  const std::string containers = "BM_CorvaneJsonTopLevelContainers/";
  const auto small = reporter.times.find(containers + std::to_string(kSmallContainersText));
  const auto large = reporter.times.find(containers + std::to_string(kLargeContainersText));
  if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0) {
    const double sizes = static_cast<double>(kLargeContainersText) / kSmallContainersText;
    const double growth = large->second / small->second / sizes;
    std::printf("top-level containers: time grows %.2f times the size (limit %.1f)\n", growth,
                kMaxGrowthOverLinear);
    if (growth > kMaxGrowthOverLinear) status = 3;
  }
  return status;
}
