// Collects every element of generated article pages of 1 MB and 10 MB with
// the HTML element finder. The search must stay linear in the page's size:
// the run prints the ratio of the two times and exits non-zero when the 10 MB
// page takes more than 12 times as long as the 1 MB page. Each size runs in
// several repetitions and the fastest counts, so that load from other
// processes does not decide the ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "text/html_element_finder.h"

namespace {

constexpr size_t kMegabyte = 1 << 20;
constexpr double kMaxRatio = 12.0;
constexpr int kRepetitions = 5;

// A page shaped like the articles the program translates: a head with meta
// tags and a script, then sections of nested blocks, paragraphs with links and
// inline markup, void elements without "/>" (br, img), lists whose items are
// not all closed, comments, tables and CJK text, closed by one body and html
// element that spans the whole page.
std::string MakePage(size_t size) {
  std::string s =
      "<!DOCTYPE html>\n<html lang='zh'><head><meta charset='utf-8'>"
      "<meta http-equiv='X-UA-Compatible' content='IE=edge'><title>Article</title>"
      "<script>var x = 1; if (x > 0) { x = 2; }</script>"
      "<style>p { margin: 0 }</style></head>\n<body class='page'>\n";
  const std::string tail = "</body></html>\n";
  for (int i = 0; s.size() + tail.size() < size; ++i) {
    const std::string n = std::to_string(i);
    std::string block =
        "<div class='section s" + n + "' id='s" + n + "'><div class='inner'><h2>Heading " + n +
        "</h2>\n<p>The quick brown fox jumps over the lazy dog. <a href='/page" + n +
        ".html' title='Link " + n + "'>Read more</a> and <b>bold</b> or <i>italic</i> text." +
        "<br>敏捷的棕色狐狸跳过了懒狗。<img src='pic" + n + ".png' alt='picture'></p>\n" +
        "<ul><li>first item<li>second item</li><li>third <span class='note'>note</span></li></ul>"
        "<!-- section " + n + " -->\n<table><tr><td>1</td><td>" + n +
        "</td></tr></table></div></div>\n";
    if (s.size() + block.size() + tail.size() > size) {
      s.append(size - s.size() - tail.size(), ' ');
      break;
    }
    s += block;
  }
  s += tail;
  return s;
}

const CWString& Page(int megabytes) {
  static std::map<int, CWString> pages;
  auto it = pages.find(megabytes);
  if (it == pages.end()) {
    it = pages.emplace(megabytes, CWString::FromUtf8(MakePage(megabytes * kMegabyte))).first;
  }
  return it->second;
}

void BM_CollectElements(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const CWString& page = Page(megabytes);
  int32_t found = 0;
  rg_CorvaneWangYeJieXiLei finder;
  for (auto _ : state) {
    finder.CollectElements(page, u"");
    found = finder.Results.GetCount();
    benchmark::DoNotOptimize(found);
  }
  if (found < 1000 * megabytes) state.SkipWithError("too few elements collected");
  state.counters["elements"] = found;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * megabytes *
                          static_cast<int64_t>(kMegabyte));
}
BENCHMARK(BM_CollectElements)
    ->Arg(1)
    ->Arg(10)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// Selectors with attributes read the attributes of every candidate tag.
void BM_CollectBySelectors(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const CWString& page = Page(megabytes);
  for (auto _ : state) {
    rg_CorvaneWangYeJieXiLei finder;
    finder.CollectElements(page, u"div,class=section|a,href|li");
    benchmark::DoNotOptimize(finder.Results.GetCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * megabytes *
                          static_cast<int64_t>(kMegabyte));
}
BENCHMARK(BM_CollectBySelectors)
    ->Arg(1)
    ->Arg(10)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// Keeps the fastest repetition of each benchmark and size ("BM_X/1").
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      const double t = run.GetAdjustedRealTime();
      auto [it, added] = times.emplace(name, t);
      if (!added) it->second = std::min(it->second, t);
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
  for (const char* name : {"BM_CollectElements", "BM_CollectBySelectors"}) {
    const auto one = reporter.times.find(std::string(name) + "/1");
    const auto ten = reporter.times.find(std::string(name) + "/10");
    if (one == reporter.times.end() || ten == reporter.times.end() || one->second <= 0) continue;
    const double ratio = ten->second / one->second;
    std::printf("%s: fastest 10 MB / fastest 1 MB = %.1f ms / %.1f ms = %.2f (limit %.1f)\n", name,
                ten->second, one->second, ratio, kMaxRatio);
    if (ratio > kMaxRatio) status = 2;
  }
  return status;
}
