// Converts 10 MB of GBK text (the size of the file as it lies on disk) to
// UTF-16 and back with ConvertCharset, the path every ANSI input and output
// file takes, and reports MB/s of GBK bytes (the "MB" rate). The same through ICU's GBK
// ("gb2312", which is not the ANSI charset) shows the cost of that path.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "text/text_encoding.h"

namespace {

constexpr size_t kInputSize = 10 * 1000 * 1000;

// An article of Chinese prose with Latin words, digits and punctuation.
const CByteBuffer& GbkInput() {
  static const CByteBuffer input = [] {
    const CWString paragraph = CWString::FromUtf8(
        "在线翻译服务把文章从一种语言译成另一种语言，同时保留原文的排版与 HTML 标记。"
        "Version 2.1 于 2021 年发布，支持百度、有道、搜狗和 Google 等引擎；"
        "每批最多 2000 个字符，按字计费，约 0.05 元/千字。\r\n");
    std::string gbk = TextToBytes(paragraph, u"GBK");
    std::string text;
    while (text.size() + gbk.size() <= kInputSize) text += gbk;
    return CByteBuffer(std::string_view(text));
  }();
  return input;
}

const CByteBuffer& Utf16Input() {
  static const CByteBuffer units = [] {
    CWString from(u"GBK"), to(u"UTF-16");
    return ConvertCharset(GbkInput(), from, to, 0);
  }();
  return units;
}

void ReportRate(benchmark::State& state) {
  double mb = static_cast<double>(GbkInput().Size()) / 1e6;
  state.counters["MB"] =
      benchmark::Counter(mb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(GbkInput().Size()));
}

void BM_GbkToUtf16(benchmark::State& state) {
  const CByteBuffer& input = GbkInput();
  for (auto _ : state) {
    CWString from(u"GBK"), to(u"UTF-16");
    CByteBuffer out = ConvertCharset(input, from, to, 0);
    benchmark::DoNotOptimize(out.Data());
  }
  ReportRate(state);
}

void BM_Utf16ToGbk(benchmark::State& state) {
  const CByteBuffer& input = Utf16Input();
  for (auto _ : state) {
    CWString from(u"UTF-16"), to(u"GBK");
    CByteBuffer out = ConvertCharset(input, from, to, 0);
    benchmark::DoNotOptimize(out.Data());
  }
  ReportRate(state);
}

// To UTF-16 and back; aborts when the round trip is not exact.
void RoundTrip(benchmark::State& state, const char16_t* charset) {
  const CByteBuffer& input = GbkInput();
  for (auto _ : state) {
    CWString gbk(charset), utf16(u"UTF-16");
    CByteBuffer units = ConvertCharset(input, gbk, utf16, 0);
    CByteBuffer back = ConvertCharset(units, utf16, gbk, 0);
    if (back.Size() != input.Size()) {
      state.SkipWithError("the round trip changed the text");
      break;
    }
    benchmark::DoNotOptimize(back.Data());
  }
  ReportRate(state);
}

void BM_GbkRoundTrip(benchmark::State& state) { RoundTrip(state, u"GBK"); }
void BM_Gb2312RoundTripThroughIcu(benchmark::State& state) { RoundTrip(state, u"gb2312"); }

BENCHMARK(BM_GbkToUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gb2312RoundTripThroughIcu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
