/*
 * Sends one batch of text to the Youdao API and turns the reply into source and translated
 * segments. TranslateViaYoudao hands a temporary YoudaoEngine to RunKeyedEngine, and the overrides
 * supply the address, credentials, signed form and reply reading. The engine has no fields of its
 * own: input arrives in the attempt, and results leave through the reference parameters.
 */
#include "base/app_values.h"
#include "text/text_helpers.h"
#include "translation/engine_hosts.h"
#include "translation/engine_tables.h"
#include "translation/keyed_engine.h"
#include "translation/raw_segments.h"
#include "translation/translator.h"

namespace {

// The Youdao text translation API with signature version 3: a form POST
// over HTTPS, signed with SHA-256 over a shortened input and a time stamp.
class YoudaoEngine final : public KeyedEngine {
 public:
  int32_t EngineIndex() const override { return kEngineYoudao; }

  CWString Url() const override { return EngineBaseUrl(kEngineYoudao) + u"/api"; }

  KeyedCredentials CopyCredentials() const override { return {g_YoudaoAppKey, g_YoudaoAppSecret}; }

  void BuildForm(const KeyedAttempt& a, KeyedForm& form) const override {
    // Read after the salt, from the same clock.
    const CWString curtime = CWString::FromInt(CurrentUnixSeconds());
    form.Add(u"q", a.batch);
    form.Add(u"from", a.sourceCode);
    form.Add(u"to", a.targetCode);
    form.Add(u"appKey", a.credentials.id);
    form.Add(u"salt", a.salt);
    // The service recomputes the signature from the submitted fields, so the batch, salt and
    // curtime signed here must be the same strings sent in the form. A second clock reading for
    // curtime could fall in the next second and break the match.
    form.Add(u"sign", YoudaoSign(a.credentials.id, a.batch, a.salt, curtime, a.credentials.key));
    form.Add(u"signType", u"v3");
    form.Add(u"curtime", curtime);
  }

  bool ReadSuccess(const rg_CorvaneJSONLei& reply, const CWString& batch, CWString& result,
                   rg_WenBenShuZuLei& sourceSegments,
                   rg_WenBenShuZuLei& translationSegments) const override {
    const int n = reply.GetNode(u"translation").ChildCount();
    // Returns before any output is touched, so a reply without translations leaves the result and
    // both lists as they were.
    if (n <= 0) return false;
    // The service echoes no source lines: they are the batch's own.
    sourceSegments = SplitText(batch, u"\r\n", false, false);
    // One node can yield several segments: nodes "a\nb" and "c", with the break as a literal
    // backslash and n, give a, b, c. Add appends, so the list must be empty on entry.
    for (int i = 0; i < n; ++i) {
      const rg_WenBenShuZuLei pieces = SplitAtEscapedBreaks(
          ReplyText(reply, u"translation[" + CWString::FromInt(i) + u"]"), u"\\n", true, false);
      for (const CWString& piece : pieces) translationSegments.Add(piece);
    }
    result = JoinTexts(translationSegments, u"\r\n");
    return true;
  }

  const char16_t* ErrorField() const override { return u"errorCode"; }
};

}  // namespace

void rg_CorvaneFanYiLei::TranslateViaYoudao(CWString& result, const CWString& batch,
                                            const CWString& sourceCode, const CWString& targetCode,
                                            rg_WenBenShuZuLei& sourceSegments,
                                            rg_WenBenShuZuLei& translationSegments) {
  RunKeyedEngine(YoudaoEngine(), result, batch, sourceCode, targetCode, sourceSegments,
                 translationSegments);
}
