// The local work of a translation (everything but the engine) on generated
// HTML articles of 1 MB and 10 MB, with an in-process identity engine, and a
// full Gumbo parse of the same input for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/app_values.h"
#include "bench/paired_ratio.h"
#include "translation/translator.h"

#ifdef LUMITRA_HAVE_GUMBO
#include <gumbo.h>
#endif

namespace {

std::string MakeArticle(size_t bytes) {
  std::string page =
      "<html><head><title>Generated article</title><style>p{margin:0}</style>"
      "<script>var n = 0; function f(a, b) { return a < b; }</script></head><body>\n";
  size_t i = 0;
  while (page.size() < bytes) {
    page += "<div class=\"section\"><h2 title=\"Section " + std::to_string(i) +
            "\">Heading number " + std::to_string(i) + "</h2>\n<p>This is sentence " +
            std::to_string(i) + " of the article, with <b>bold words</b> and a <a href=\"/x/" +
            std::to_string(i) + ".html\">link</a>. 这是第" + std::to_string(i) +
            "段中文内容，用来测试混合文本。</p>\n<img src=\"p.png\" alt=\"Picture " +
            std::to_string(i % 50) + "\"><!-- comment " + std::to_string(i) + " --></div>\n";
    ++i;
  }
  page += "</body></html>\n";
  return page;
}

void Identity(rg_CorvaneFanYiLei&, int32_t, CWString&, const CWString& batch, const CWString&,
              const CWString&, rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
  s = SplitText(batch, u"\r\n");
  t = s;
}

// A translator whose engine is Identity; the settings pick a free engine.
void UseIdentityEngine(rg_CorvaneFanYiLei& tr) {
  ResetAppValues();
  TranslationSettings.engineIndex = 3;
  tr.SetEngineSeam(Identity);
}

void TranslateText(rg_CorvaneFanYiLei& tr, CWString& text) {
  int32_t count = 0;
  double fee = 0;
  tr.Translate(text, count, fee, -1);
  benchmark::DoNotOptimize(text);
}

void BM_Translate(benchmark::State& state) {
  const std::string page = MakeArticle(static_cast<size_t>(state.range(0)) << 20);
  const CWString doc = CWString::FromUtf8(page);
  rg_CorvaneFanYiLei tr;
  UseIdentityEngine(tr);
  bool intact = true;
  for (auto _ : state) {
    // The copy of the input is not part of the work measured.
    state.PauseTiming();
    CWString text = doc;
    state.ResumeTiming();
    TranslateText(tr, text);
    state.PauseTiming();
    intact = intact && text == doc;
    state.ResumeTiming();
  }
  // The identity engine must give the article back as it stood.
  if (!intact) state.SkipWithError("the translated article differs from its source");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_Translate)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef LUMITRA_HAVE_GUMBO
void BM_GumboParse(benchmark::State& state) {
  const std::string page = MakeArticle(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&kGumboDefaultOptions, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_GumboParse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (!RunBenchmarks(argc, argv, status)) return status;

  // Ten distinct 1 MB articles against one of 10 MB, each copied before the
  // clock starts, since a translation replaces its text.
  constexpr int kSmall = 10, kRounds = 15;
  constexpr double kMaxRatio = 12.0, kMinThroughput = 50.0;
  const std::string smallPage = MakeArticle(1 << 20), largePage = MakeArticle(10 << 20);
  const std::vector<CWString> small(kSmall, CWString::FromUtf8(smallPage));
  const CWString large = CWString::FromUtf8(largePage);
  rg_CorvaneFanYiLei tr;
  UseIdentityEngine(tr);
  std::vector<CWString> texts(kSmall);
  CWString largeText;
  const PairedRatio p = MeasurePairedRatio(
      kRounds, kSmall, [&](int k) { TranslateText(tr, texts[static_cast<size_t>(k)]); },
      [&] { TranslateText(tr, largeText); },
      [&](int k) { texts[static_cast<size_t>(k)] = small[static_cast<size_t>(k)]; },
      [&] { largeText = large; });
  const double throughput = static_cast<double>(largePage.size()) / (1 << 20) / (p.largeMs / 1000);
  std::printf(
      "translate: 10 MB / 1 MB = %.2f (median of %d rounds: %.1f ms / %.2f ms; limit %.1f); "
      "10 MB at %.0f MB/s (at least %.0f)\n",
      p.ratio, kRounds, p.largeMs, p.smallMs, kMaxRatio, throughput, kMinThroughput);
  // What the memory system alone makes of the same sizes: each input copied
  // into a new text, as a translation writes its result.
  const PairedRatio copy = MeasurePairedRatio(
      kRounds, kSmall,
      [&](int k) { benchmark::DoNotOptimize(CWString(small[static_cast<size_t>(k)])); },
      [&] { benchmark::DoNotOptimize(CWString(large)); });
  std::printf("copy alone, for comparison: 10 MB / 1 MB = %.2f (%.1f ms / %.2f ms)\n", copy.ratio,
              copy.largeMs, copy.smallMs);
  return p.ratio > kMaxRatio || throughput < kMinThroughput ? 2 : 0;
}
