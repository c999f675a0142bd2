// Collects the elements of generated article pages of 1 MB and 10 MB with the
// HTML element finder. The search must stay linear in the page's size: the
// 10 MB page may take at most 12 times as long as the 1 MB page. Besides the
// benchmarks, the run measures that ratio in rounds that time collects of ten
// 1 MB pages and of one 10 MB page back to back, so that both sizes meet the
// same load from other processes (see PairedRatio); it prints the median ratio
// of the rounds and exits non-zero when it exceeds the limit. Every collect
// uses a fresh finder, as the redirect discovery does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/paired_ratio.h"
#include "text/html_element_finder.h"

namespace {

constexpr size_t kMegabyte = 1 << 20;
constexpr double kMaxRatio = 12.0;
constexpr int kRounds = 15;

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
        "<!-- section " +
        n + " -->\n<table><tr><td>1</td><td>" + n + "</td></tr></table></div></div>\n";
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
  for (auto _ : state) {
    rg_CorvaneWangYeJieXiLei finder;
    finder.CollectElements(page, u"");
    found = finder.Results.GetCount();
    benchmark::DoNotOptimize(found);
  }
  if (found < 1000 * megabytes) state.SkipWithError("too few elements collected");
  state.counters["elements"] = found;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * megabytes *
                          static_cast<int64_t>(kMegabyte));
}
BENCHMARK(BM_CollectElements)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_CollectBySelectors)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Ten distinct copies of the small page against the large page.
PairedRatio CollectRatio(const CWString& selectors) {
  constexpr int kSmallPages = 10;
  const std::vector<CWString> small(kSmallPages, Page(1));  // distinct copies
  const CWString& large = Page(10);
  auto collect = [&selectors](const CWString& page) {
    rg_CorvaneWangYeJieXiLei finder;
    finder.CollectElements(page, selectors);
    benchmark::DoNotOptimize(finder.Results.GetCount());
  };
  return MeasurePairedRatio(
      kRounds, kSmallPages, [&](int k) { collect(small[static_cast<size_t>(k)]); },
      [&] { collect(large); });
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (!RunBenchmarks(argc, argv, status)) return status;
  for (const char16_t* selectors : {u"", u"div,class=section|a,href|li"}) {
    const PairedRatio p = CollectRatio(selectors);
    std::printf(
        "collect «%s»: 10 MB / 1 MB = %.2f (median of %d rounds: %.1f ms / %.2f ms; limit %.1f)\n",
        CWString(selectors).ToUtf8().c_str(), p.ratio, kRounds, p.largeMs, p.smallMs, kMaxRatio);
    if (p.ratio > kMaxRatio) status = 2;
  }
  return status;
}
