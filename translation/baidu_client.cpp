/*
 * Supplies what is specific to Baidu to the shared keyed-engine runner: the address, the
 * credentials, the signed form and the reading of the reply. The translator method passes a
 * temporary engine object to that runner along with the caller's result and segment arrays. The
 * engine has no fields of its own; the values of a request come in through the attempt record.
 */
#include "base/app_values.h"
#include "text/text_helpers.h"
#include "translation/engine_hosts.h"
#include "translation/engine_tables.h"
#include "translation/keyed_engine.h"
#include "translation/raw_segments.h"
#include "translation/translator.h"

namespace {

// The Baidu general text translation API: a form POST over HTTPS, signed
// with MD5.
class BaiduEngine final : public KeyedEngine {
 public:
  int32_t EngineIndex() const override { return kEngineBaidu; }

  CWString Url() const override {
    return EngineBaseUrl(kEngineBaidu) + u"/api/trans/vip/translate";
  }

  KeyedCredentials CopyCredentials() const override { return {g_BaiduAppId, g_BaiduKey}; }

  void BuildForm(const KeyedAttempt& a, KeyedForm& form) const override {
    form.Add(u"q", a.batch);
    form.Add(u"from", a.sourceCode);
    form.Add(u"to", a.targetCode);
    form.Add(u"appid", a.credentials.id);
    form.Add(u"salt", a.salt);
    // The signature must cover the same id, text and salt that the form carries; the key enters
    // only here and is not added as a field.
    form.Add(u"sign", BaiduSign(a.credentials.id, a.batch, a.salt, a.credentials.key));
  }

  bool ReadSuccess(const rg_CorvaneJSONLei& reply, const CWString&, CWString& result,
                   rg_WenBenShuZuLei& sourceSegments,
                   rg_WenBenShuZuLei& translationSegments) const override {
    const int n = reply.GetNode(u"trans_result").ChildCount();
    // Tested before anything is added, so a reply without translations leaves both segment arrays
    // as they were.
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i) {
      const CWString item = u"trans_result[" + CWString::FromInt(i) + u"]";
      sourceSegments.Add(reply.GetText(item + u".src"));
      translationSegments.Add(ReplyText(reply, item + u".dst"));
    }
    // Empty translations stay in the array but add no line here: "A", "", "B" gives two lines for
    // three segments.
    result = JoinTexts(translationSegments, u"\r\n");
    return true;
  }

  const char16_t* ErrorField() const override { return u"error_code"; }
};

}  // namespace

void rg_CorvaneFanYiLei::TranslateViaBaidu(CWString& result, const CWString& batch,
                                           const CWString& sourceCode, const CWString& targetCode,
                                           rg_WenBenShuZuLei& sourceSegments,
                                           rg_WenBenShuZuLei& translationSegments) {
  RunKeyedEngine(BaiduEngine(), result, batch, sourceCode, targetCode, sourceSegments,
                 translationSegments);
}
