/*
 * Sends one batch of texts to Sogou and turns the reply into two parallel lists, source segments
 * and their translations. TranslateViaSogou passes a stateless engine object to RunKeyedEngine,
 * and the overrides supply the address, credentials, form fields and reply reading. The lists must
 * pair up by index, because TakeBatch rejects a batch whose counts differ.
 */
#include "base/app_values.h"
#include "translation/engine_hosts.h"
#include "translation/engine_tables.h"
#include "translation/keyed_engine.h"
#include "translation/raw_segments.h"
#include "translation/translator.h"

namespace {

// The Sogou translation API: a form POST over plain HTTP, signed with MD5.
class SogouEngine final : public KeyedEngine {
 public:
  int32_t EngineIndex() const override { return kEngineSogou; }

  CWString Url() const override {
    return EngineBaseUrl(kEngineSogou) + u"/reventondc/api/sogouTranslate";
  }

  KeyedCredentials CopyCredentials() const override { return {g_SogouPid, g_SogouKey}; }

  void BuildForm(const KeyedAttempt& a, KeyedForm& form) const override {
    form.Add(u"q", a.batch);
    form.Add(u"from", a.sourceCode);
    form.Add(u"to", a.targetCode);
    form.Add(u"pid", a.credentials.id);
    form.Add(u"salt", a.salt);
    // The sign takes the same id, batch and salt as the fields above, so they must change
    // together. The key goes into the sign and has no field of its own.
    form.Add(u"sign", SogouSign(a.credentials.id, a.batch, a.salt, a.credentials.key));
  }

  bool ReadSuccess(const rg_CorvaneJSONLei& reply, const CWString&, CWString& result,
                   rg_WenBenShuZuLei& sourceSegments,
                   rg_WenBenShuZuLei& translationSegments) const override {
    // Leaves before any output is written, so result and both lists stay as they were passed in.
    if (!(reply.GetText(u"errorCode") == u"0")) return false;
    // The texts keep their JSON escapes: the lines are split at the escaped
    // line breaks, CR LF in the query and LF in the translation.
    const CWString translation = ReplyText(reply, u"translation");
    // Empty pieces are kept on both sides so that a blank line holds its place: a\r\n\r\nb and
    // A\n\nB both give three segments.
    sourceSegments = SplitAtEscapedBreaks(reply.GetText(u"query"), u"\\r\\n", false, false);
    translationSegments = SplitAtEscapedBreaks(translation, u"\\n", true, false);
    result = translation;
    return true;
  }

  const char16_t* ErrorField() const override { return u"errorCode"; }
};

}  // namespace

void rg_CorvaneFanYiLei::TranslateViaSogou(CWString& result, const CWString& batch,
                                           const CWString& sourceCode, const CWString& targetCode,
                                           rg_WenBenShuZuLei& sourceSegments,
                                           rg_WenBenShuZuLei& translationSegments) {
  // The temporary engine lives until this call returns.
  RunKeyedEngine(SogouEngine(), result, batch, sourceCode, targetCode, sourceSegments,
                 translationSegments);
}
