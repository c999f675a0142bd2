// The Bing Translator web client: reads IG, key and token out of the
// translator page, keeps them in the caller's texts for later batches and
// posts the text to the page's own translation endpoint.

#include <cstdint>

#include "base/app_values.h"
#include "base/boxed_int.h"
#include "base/random.h"
#include "services/json_document.h"
#include "services/web_fetch.h"
#include "text/text_helpers.h"
#include "text/url_html_text.h"
#include "translation/client_support.h"
#include "translation/engine_hosts.h"
#include "translation/engine_tables.h"
#include "translation/raw_segments.h"
#include "translation/translator.h"

namespace {

constexpr int kMaxAttempts = 1000;
// Status failures end the call at the attempt that finds this many before it.
constexpr int kMaxStatusFailures = 5;
constexpr int64_t kRateLimitPauseMs = 5000;

struct BingPageValues {
  CWString ig;
  CWString key;
  CWString token;
};

// The values of the translator page: IG from «IG:"…"», and from the list
// «params_RichTranslateHelper = [key,"token",…]» the text before its first
// comma (key) and the text between its first two double quotes (token).
BingPageValues ReadPageValues(const CWString& page) {
  BingPageValues v;
  rg_ZhengShuLei at(0);
  v.ig = TextBetween(page, u"IG:\"", u"\"", at, false, true);
  at.value = 0;
  const CWString params =
      TextBetween(page, u"params_RichTranslateHelper = [", u"]", at, false, true);
  at.value = 0;
  v.key = TextBetween(params, CWString(), u",", at, false, true);
  at.value = 0;
  v.token = TextBetween(params, u"\"", u"\"", at, false, true);
  return v;
}

// Says which page value is missing without showing the other one.
CWString PageFailureText(const CWString& token, const CWString& key) {
  auto shown = [](const CWString& value) {
    return value.IsEmpty() ? CWString() : CWString(u"已获取");
  };
  return TranslationFailure(u"获取必应 token(") + shown(token) + u") 或 key(" + shown(key) +
         u") 为空";
}

// A reply as it goes into a failure text: the token and the key never show.
CWString WithoutSecrets(CWString text, const CWString& token, const CWString& key) {
  for (const CWString* secret : {&token, &key}) {
    if (!secret->IsEmpty()) text.Replace(*secret, u"***");
  }
  return text;
}

}  // namespace

// ig, token and key are the caller's copies of the object's page values; the
// pipeline publishes them back together under BingLock.
void rg_CorvaneFanYiLei::TranslateViaBingWeb(CWString& result, const CWString& userAgent,
                                             const CWString& cookie, CWString& ig, CWString& token,
                                             CWString& key, const CWString& batch,
                                             const CWString& sourceCodeIn,
                                             const CWString& targetCode,
                                             rg_WenBenShuZuLei& sourceSegments,
                                             rg_WenBenShuZuLei& translationSegments) {
  const CWString sourceCode = sourceCodeIn.IsEmpty() ? CWString(u"auto-detect") : sourceCodeIn;
  rg_CorvaneWangYeFangWenLei web;
  rg_CorvaneJSONLei json;
  CWString lastFailure;
  const CWString base = EngineBaseUrl(kEngineBing);
  // The batch and the codes are the same at every attempt.
  const CWString bodyStart = u"text=" + UrlEncodeUtf8(batch) + u"&fromLang=" +
                             UrlEncodeUtf8(sourceCode) + u"&to=" + UrlEncodeUtf8(targetCode);

  for (int n = 0;;) {
    sourceSegments.Clear();
    translationSegments.Clear();
    if (g_EngineStopRequested.load() != 0) break;

    if (token.IsEmpty()) {
      const EngineReply page = FetchForEngine(
          web, base + u"/translator/", {.cookie = cookie, .userAgent = userAgent, .retries = 1});
      // Parsed whole first, then replaced together.
      BingPageValues values = ReadPageValues(page.text);
      ig = std::move(values.ig);
      key = std::move(values.key);
      token = std::move(values.token);
      if (token.IsEmpty() || key.IsEmpty()) {
        lastFailure = page.failure.IsEmpty() ? PageFailureText(token, key) : page.failure;
        break;
      }
    }

    const CWString url = base + u"/ttranslatev3?isVertical=1&&IG=" + UrlEncodeUtf8(ig) +
                         u"&IID=translator.5022." + CWString::FromInt(RandomInRange(1, 9)) +
                         u"&_=" + CWString::FromInt(CurrentUnixSeconds());
    const CWString body =
        bodyStart + u"&token=" + UrlEncodeUtf8(token) + u"&key=" + UrlEncodeUtf8(key);
    const EngineReply fetched = FetchForEngine(web, url,
                                               {.postText = &body,
                                                .cookie = cookie,
                                                .contentType = kFormContentType,
                                                .userAgent = userAgent,
                                                .headerLines = kAcceptJson,
                                                .retries = 2});
    const CWString& reply = fetched.text;
    // A stopped transfer says nothing of the service: the token stays.
    if (reply.IsEmpty() && g_EngineStopRequested.load() != 0) break;
    CWString parsed = reply;
    json.Parse(parsed);

    if (json.GetNode(u"[0].translations").ChildCount() > 0) {
      const CWString translation = ReplyText(json, u"[0].translations[0].text");
      sourceSegments = SplitText(batch, u"\r\n");
      translationSegments = SplitAtEscapedBreaks(translation, u"\\r\\n", true);
      result = translation;
      return;
    }

    const CWString captcha = json.GetText(u"ShowCaptcha");
    if (captcha == u"true") {
      lastFailure = TranslationFailure(u"必应验证码");
    } else if (captcha == u"false") {
      lastFailure = TranslationFailure(u"你已超过允许的翻译次数。请稍后再试。") +
                    WithoutSecrets(reply, token, key);
      token.Clear();
      // A stop request ends the pause, as the next attempt returns at once anyway.
      PauseUnlessStopped(kRateLimitPauseMs);
    } else {
      // The service's own status code says more than how its reply came.
      const CWString status = json.GetText(u"statusCode");
      lastFailure = status.IsEmpty() && !fetched.failure.IsEmpty()
                        ? fetched.failure
                        : TranslationFailure(u"错误代码(") + status + u")";
      if (n >= kMaxStatusFailures) break;
      token.Clear();
    }
    if (++n >= kMaxAttempts) break;
  }
  sourceSegments.Clear();
  translationSegments.Clear();
  result = lastFailure;
}
