#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/arrays.h"
#include "base/object.h"
#include "base/sync.h"
#include "base/wstring.h"

// Raised once per batch, before it is sent, on the translating thread:
// (percent, batch text, source name, target name, row).
using TranslationProgressEvent =
    CEventHandlerSlot<void(int32_t, const CWString&, const CWString&, const CWString&, int32_t)>;

// The handler that BindProgressEvent binds; the application sets its own at
// start-up (tests set theirs).
void SetTranslationProgressHandler(TranslationProgressEvent::Handler handler);
TranslationProgressEvent::Handler TranslationProgressHandler();

class rg_CorvaneFanYiLei;

namespace document_pass {
class DistinctTexts;
class PassTranslations;
}  // namespace document_pass

// Replaces the engine clients for one translation object (tests and the
// benchmark): called once per batch like a client, with the engine index.
using TranslationEngineSeam = std::function<void(
    rg_CorvaneFanYiLei& self, int32_t engineIndex, CWString& result, const CWString& batch,
    const CWString& sourceCode, const CWString& targetCode, rg_WenBenShuZuLei& sourceSegments,
    rg_WenBenShuZuLei& translationSegments)>;

// Turns a plain text or an HTML document into its translation, keeping every
// character that is not translatable text in place.
class rg_CorvaneFanYiLei : public CObjectOf<rg_CorvaneFanYiLei> {
 public:
  static constexpr const char* kClassName = "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneFanYiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneFanYiLei;
    return std::make_tuple(fields::Deep(&T::BingIG), fields::Deep(&T::BingToken),
                           fields::Deep(&T::BingKey), fields::Deep(&T::BingCookie),
                           fields::Deep(&T::BingUserAgent));
  }

  rg_CorvaneFanYiLei() = default;
  rg_CorvaneFanYiLei(const rg_CorvaneFanYiLei& o);
  rg_CorvaneFanYiLei& operator=(const rg_CorvaneFanYiLei& o);

  void BindProgressEvent(const CObjectPointer& receiver);

  // Translates `text` in place with the settings copied at the start; the
  // result is the document or a text beginning with "翻译失败：". `row` is
  // the list row of a batch run, -1 in single mode: a reply that names a
  // source its batch never held shows a message box in single mode, and in
  // a batch run, which nobody watches, fails the translation instead.
  void Translate(CWString& text, int32_t& charCount, double& fee, int32_t row);
  // The same, and failedBatches receives the number of failed batches of
  // all passes. A batch fails when its reply is a failure or miscounted, or
  // when any of its texts got no translation back (a segment that matched
  // nothing, or an empty translation, which leaves the text as it stood).
  // A document comes back with the texts of failed batches untranslated as
  // long as one batch put something back, so a caller that must not take a
  // partial translation for a whole one checks this number: the batch job
  // fails such a row, so that a retry redoes it.
  void Translate(CWString& text, int32_t& charCount, double& fee, int32_t row,
                 int32_t& failedBatches);

  // One pass. sourceName and targetName are swapped in place when asked, and
  // an empty source name becomes "自动". failedBatches, when given, receives
  // the pass's failed batches as Translate counts them.
  CWString TranslateDocument(const CWString& document, CWString& sourceName, CWString& targetName,
                             int32_t engineIndex, bool swapLanguages, bool noHtmlEscape,
                             int32_t& charCount, double& fee, int32_t row, double pauseSeconds,
                             int32_t* failedBatches = nullptr);

  // The engine clients, one call per batch. The two lists are emptied and
  // then hold one raw segment per entry, in matching order.
  void TranslateViaSogou(CWString& result, const CWString& batch, const CWString& sourceCode,
                         const CWString& targetCode, rg_WenBenShuZuLei& sourceSegments,
                         rg_WenBenShuZuLei& translationSegments);
  void TranslateViaBaidu(CWString& result, const CWString& batch, const CWString& sourceCode,
                         const CWString& targetCode, rg_WenBenShuZuLei& sourceSegments,
                         rg_WenBenShuZuLei& translationSegments);
  void TranslateViaYoudao(CWString& result, const CWString& batch, const CWString& sourceCode,
                          const CWString& targetCode, rg_WenBenShuZuLei& sourceSegments,
                          rg_WenBenShuZuLei& translationSegments);
  void TranslateViaGoogleWeb(CWString& result, const CWString& batch, const CWString& sourceCode,
                             const CWString& targetCode, rg_WenBenShuZuLei& sourceSegments,
                             rg_WenBenShuZuLei& translationSegments);
  void TranslateViaBingWeb(CWString& result, const CWString& userAgent, const CWString& cookie,
                           CWString& ig, CWString& token, CWString& key, const CWString& batch,
                           const CWString& sourceCode, const CWString& targetCode,
                           rg_WenBenShuZuLei& sourceSegments,
                           rg_WenBenShuZuLei& translationSegments);

  void SetEngineSeam(TranslationEngineSeam seam) { engineSeam_ = std::move(seam); }

  // The Bing web state, guarded by BingLock.
  CWString BingIG;
  CWString BingToken;
  CWString BingKey;
  CWString BingCookie;
  CWString BingUserAgent;
  TranslationProgressEvent ProgressEvent;
  rg_HuChiSuoLei BingLock;

 private:
  void CallEngine(int32_t engineIndex, CWString& result, const CWString& batch,
                  const CWString& sourceCode, const CWString& targetCode,
                  rg_WenBenShuZuLei& sourceSegments, rg_WenBenShuZuLei& translationSegments);
  // The batches of one pass, in translator.cpp.
  struct PassBatches;
  // Sends the distinct texts in batches and takes what comes back; false
  // when a stop request ended the pass.
  bool SendBatches(const document_pass::DistinctTexts& distinct, PassBatches& pass,
                   document_pass::PassTranslations& translations);
  // Counts one batch's reply and puts its translations in.
  void TakeBatch(const document_pass::DistinctTexts& distinct, const std::vector<int>& numbers,
                 int32_t batchLength, const CWString& result, const rg_WenBenShuZuLei& sources,
                 const rg_WenBenShuZuLei& translationsOut, PassBatches& pass,
                 document_pass::PassTranslations& translations);

  TranslationEngineSeam engineSeam_;
};

// True when the text begins with "翻译失败：".
bool IsTranslationFailure(const CWString& text);

// Batch limit and price per character of an engine (index clamped to 0-4).
int32_t EngineBatchLimit(int32_t engineIndex);
double EnginePricePerChar(int32_t engineIndex);
