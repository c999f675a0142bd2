// The translation pass. A pass collects every distinct text of the document
// once, sends the texts in batches and writes each translation back where
// its text stood. Each text's position in the document is kept, instead of
// writing a numbered placeholder in its place and searching for it later:
// the document is not rewritten until the end, so a text that looks like a
// placeholder, or an equal text elsewhere, can never take a translation that
// is not its own, and the result is built in one pass however many texts
// the article holds. The stages are in translation/document_pass.h.

#include "translation/translator.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "base/app_values.h"
#include "platform/os/system.h"
#include "platform/os/ui_hooks.h"
#include "text/text_helpers.h"
#include "translation/client_support.h"
#include "translation/document_pass.h"
#include "translation/engine_tables.h"

using namespace document_pass;

namespace {

constexpr char16_t kStopped[] = u"手动停止";
constexpr char16_t kUnsentSource[] = u"服务返回了未发送的原文";

std::atomic<TranslationProgressEvent::Handler> g_progressHandler{nullptr};

// The pause after a batch, an hour at most; ends early on a stop request.
void PauseAfterBatch(double seconds) {
  if (!(seconds > 0)) return;
  PauseUnlessStopped(static_cast<int64_t>(std::min(seconds, 3600.0) * 1000));
}

}  // namespace

void SetTranslationProgressHandler(TranslationProgressEvent::Handler handler) {
  g_progressHandler = handler;
}

TranslationProgressEvent::Handler TranslationProgressHandler() { return g_progressHandler.load(); }

bool IsTranslationFailure(const CWString& text) {
  return text.StartsWith(kTranslationFailurePrefix);
}

int32_t EngineBatchLimit(int32_t engineIndex) { return EngineFactsOf(engineIndex).batchLimit; }
double EnginePricePerChar(int32_t engineIndex) { return EngineFactsOf(engineIndex).pricePerChar; }

rg_CorvaneFanYiLei::rg_CorvaneFanYiLei(const rg_CorvaneFanYiLei& o) : CObjectOf(o) {
  CopyFieldsFrom(o);
}

rg_CorvaneFanYiLei& rg_CorvaneFanYiLei::operator=(const rg_CorvaneFanYiLei& o) {
  if (this != &o) CopyFieldsFrom(o);
  return *this;
}

void rg_CorvaneFanYiLei::BindProgressEvent(const CObjectPointer& receiver) {
  ProgressEvent.Set(TranslationProgressHandler(), receiver, 0);
}

void rg_CorvaneFanYiLei::CallEngine(int32_t engineIndex, CWString& result, const CWString& batch,
                                    const CWString& sourceCode, const CWString& targetCode,
                                    rg_WenBenShuZuLei& sourceSegments,
                                    rg_WenBenShuZuLei& translationSegments) {
  sourceSegments.Clear();
  translationSegments.Clear();
  if (engineSeam_) {
    engineSeam_(*this, engineIndex, result, batch, sourceCode, targetCode, sourceSegments,
                translationSegments);
    return;
  }
  switch (engineIndex) {
    case 0:
      TranslateViaSogou(result, batch, sourceCode, targetCode, sourceSegments, translationSegments);
      break;
    case 1:
      TranslateViaBaidu(result, batch, sourceCode, targetCode, sourceSegments, translationSegments);
      break;
    case 2:
      TranslateViaYoudao(result, batch, sourceCode, targetCode, sourceSegments,
                         translationSegments);
      break;
    case 3:
      TranslateViaGoogleWeb(result, batch, sourceCode, targetCode, sourceSegments,
                            translationSegments);
      break;
    case 4: {
      // The Bing page values are shared by every worker: work on copies and
      // publish them together.
      CWString userAgent, cookie, ig, token, key;
      {
        rg_HuChiZiDongSuoLei g(BingLock);
        userAgent = BingUserAgent;
        cookie = BingCookie;
        ig = BingIG;
        token = BingToken;
        key = BingKey;
      }
      TranslateViaBingWeb(result, userAgent, cookie, ig, token, key, batch, sourceCode, targetCode,
                          sourceSegments, translationSegments);
      rg_HuChiZiDongSuoLei g(BingLock);
      BingIG = ig;
      BingToken = token;
      BingKey = key;
      break;
    }
    default:
      break;
  }
}

void rg_CorvaneFanYiLei::Translate(CWString& text, int32_t& charCount, double& fee, int32_t row) {
  int32_t failedBatches = 0;
  Translate(text, charCount, fee, row, failedBatches);
}

void rg_CorvaneFanYiLei::Translate(CWString& text, int32_t& charCount, double& fee, int32_t row,
                                   int32_t& failedBatches) {
  int32_t engineIndex, backTranslate, noHtmlEscape;
  double pause;
  CWString sourceName, targetName;
  {
    rg_HuChiZiDongSuoLei g(g_HandOverLock);
    engineIndex = TranslationSettings.engineIndex;
    pause = TranslationSettings.intervalSeconds;
    backTranslate = TranslationSettings.backTranslate;
    noHtmlEscape = TranslationSettings.noHtmlEscape;
    sourceName = g_SourceLanguageName;
    targetName = g_TargetLanguageName;
  }
  int32_t count = 0, failed = 0;
  double cost = 0;
  CWString result = TranslateDocument(text, sourceName, targetName, engineIndex, false,
                                      noHtmlEscape != 0, count, cost, row, pause, &failed);
  int32_t totalCount = count;
  double totalFee = cost;
  failedBatches = failed;
  if (!IsTranslationFailure(result) && backTranslate != 0 && g_EngineStopRequested.load() == 0) {
    result = TranslateDocument(result, sourceName, targetName, engineIndex, true, noHtmlEscape != 0,
                               count, cost, row, pause, &failed);
    totalCount += count;
    totalFee += cost;
    failedBatches += failed;
  } else if (g_EngineStopRequested.load() != 0 && !IsTranslationFailure(result)) {
    result = TranslationFailure(kStopped);
  }
  text = std::move(result);
  charCount = totalCount;
  fee = totalFee;
}

// What one pass sends with, and what its batches add up to.
struct rg_CorvaneFanYiLei::PassBatches {
  PassBatches(const CWString& source, const CWString& target, int32_t engine, int32_t forRow,
              double pause, int32_t& count, double& feeSum)
      : sourceName(source),
        targetName(target),
        engineIndex(engine),
        row(forRow),
        pauseSeconds(pause),
        limit(EngineBatchLimit(engine)),
        price(EnginePricePerChar(engine)),
        charCount(count),
        fee(feeSum) {}

  const CWString& sourceName;
  const CWString& targetName;
  const int32_t engineIndex;
  const int32_t row;
  const double pauseSeconds;
  const int32_t limit;
  const double price;
  int32_t& charCount;
  double& fee;
  int32_t failed = 0;
  bool anySucceeded = false;
  // A batch of a batch run came back naming a source it never held.
  bool unsentSource = false;
  CWString lastFailure;
};

CWString rg_CorvaneFanYiLei::TranslateDocument(const CWString& document, CWString& sourceName,
                                               CWString& targetName, int32_t engineIndex,
                                               bool swapLanguages, bool noHtmlEscape,
                                               int32_t& charCount, double& fee, int32_t row,
                                               double pauseSeconds, int32_t* failedBatches) {
  charCount = 0;
  fee = 0;
  if (failedBatches) *failedBatches = 0;
  EnsureEngineTables(engineIndex);
  // The stop request is read here, never cleared: the end of a run clears it,
  // and clearing it here would wipe another worker's stop.
  if (swapLanguages) std::swap(sourceName, targetName);
  if (sourceName.IsEmpty()) sourceName = u"自动";

  const ScannedDocument scan = ScanDocument(document);
  const CWString& work = scan.Work();
  const KeywordMasks masks = MaskKeptKeywords(scan);
  const CollectedTexts texts =
      CollectTexts(scan, EngineBatchLimit(engineIndex), masks.body ? &*masks.body : nullptr,
                   masks.values ? &*masks.values : nullptr);
  // Nothing to translate: the document comes back as it is.
  if (texts.distinct.Count() == 0) return work;

  PassBatches pass(sourceName, targetName, engineIndex, row, pauseSeconds, charCount, fee);
  PassTranslations translations(texts.distinct);
  const bool stopped = !SendBatches(texts.distinct, pass, translations);
  if (failedBatches) *failedBatches = pass.failed;
  if (stopped) return TranslationFailure(kStopped);
  if (pass.unsentSource) return TranslationFailure(kUnsentSource);
  if (!pass.anySucceeded) return pass.lastFailure;
  return Reassemble(work, texts, translations, noHtmlEscape);
}

bool rg_CorvaneFanYiLei::SendBatches(const DistinctTexts& distinct, PassBatches& pass,
                                     PassTranslations& translations) {
  const int n = distinct.Count();
  CWString batch;
  batch.Reserve(pass.limit + 2);
  std::vector<int> numbers;
  for (int i = 0; i < n; ++i) {
    if (g_EngineStopRequested.load() != 0) return false;
    if (!batch.IsEmpty()) batch += u"\r\n";
    batch.Str() += distinct.Text(i);
    numbers.push_back(i);
    // A text longer than the limit on its own goes out alone.
    if (i + 1 < n &&
        batch.Length() + 2 + static_cast<int>(distinct.Text(i + 1).size()) <= pass.limit)
      continue;

    const int32_t percent = static_cast<int32_t>(static_cast<double>(i + 1) / n * 100);
    ProgressEvent.Fire(this, percent, batch, pass.sourceName, pass.targetName, pass.row);
    const CWString targetCode = LookupLanguageCode(pass.targetName, pass.engineIndex);
    const CWString sourceCode = LookupLanguageCode(pass.sourceName, pass.engineIndex);
    CWString result;
    rg_WenBenShuZuLei sources, translationsOut;
    if (IsEngineIndex(pass.engineIndex))
      CallEngine(pass.engineIndex, result, batch, sourceCode, targetCode, sources, translationsOut);
    PauseAfterBatch(pass.pauseSeconds);
    TakeBatch(distinct, numbers, batch.Length(), result, sources, translationsOut, pass,
              translations);
    // The row fails: the batches left would be sent for nothing.
    if (pass.unsentSource) break;
    batch.Clear();
    numbers.clear();
  }
  return true;
}

void rg_CorvaneFanYiLei::TakeBatch(const DistinctTexts& distinct, const std::vector<int>& numbers,
                                   int32_t batchLength, const CWString& result,
                                   const rg_WenBenShuZuLei& sources,
                                   const rg_WenBenShuZuLei& translationsOut, PassBatches& pass,
                                   PassTranslations& translations) {
  const int s = sources.GetCount(), t = translationsOut.GetCount();
  if (t == 0) {
    ++pass.failed;
    pass.lastFailure = result.IsEmpty() || result == kTranslationFailurePrefix
                           ? TranslationFailure(u"结果为空")
                           : result;
    return;
  }
  if (s != t) {
    ++pass.failed;
    pass.lastFailure = TranslationFailure(u"翻译前后语句数不对等。") + CWString::FromInt(s) + u"," +
                       CWString::FromInt(t);
    return;
  }
  pass.charCount += batchLength;
  pass.fee = RoundToDecimals(pass.charCount * pass.price, 3);
  pass.anySucceeded = true;
  for (int j = 0; j < s; ++j) {
    const int number = MatchSegment(distinct, numbers, translations, sources, j);
    if (number >= 0) {
      translations.Put(number, translationsOut[j]);
    } else if (pass.row != -1) {
      // A batch run goes on unattended: no box may wait there for a click.
      pass.unsentSource = true;
    } else {
      ShowMessageBox(DecodedSegment(sources[j]), u"信息:", kMbOk);
    }
  }
  if (pass.unsentSource) {
    ++pass.failed;
    return;
  }
  // A text of the batch left without a translation fails the batch.
  if (!std::all_of(numbers.begin(), numbers.end(), [&](int k) { return translations.Has(k); }))
    ++pass.failed;
}
