#include "translation/keyed_engine.h"

#include <atomic>

#include "base/app_values.h"
#include "base/random.h"
#include "base/sync.h"
#include "services/digests.h"
#include "services/web_fetch.h"
#include "text/url_html_text.h"
#include "translation/client_support.h"
#include "translation/engine_tables.h"

namespace {

constexpr int64_t kSaltModulus = 2147483647;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The salt numbers: consecutive values from a random start, shared by every
// thread through one atomic counter.
std::atomic<int64_t>& SaltSequence() {
  static std::atomic<int64_t> next{RandomInRange(0, kSaltModulus - 1)};
  return next;
}

}  // namespace

void KeyedForm::Add(const char16_t* key, const CWString& value) {
  // An empty body marks the first field, so "&" stands only between fields.
  if (!body_.IsEmpty()) body_ += u'&';
  body_ += key;
  body_ += u'=';
  body_ += UrlEncodeUtf8(value);
}

CWString MakeKeyedSalt() {
  // The counter itself keeps growing; the remainder keeps the number within 0 to 2147483646.
  // Relaxed order is enough, since only the increment must be atomic.
  const int64_t number = SaltSequence().fetch_add(1, std::memory_order_relaxed) % kSaltModulus;
  return CWString::FromInt(CurrentUnixSeconds()) + CWString::FromInt(number);
}

CByteBuffer SignTextBytes(const CWString& signText) { return CByteBuffer(signText.ToUtf8()); }

CWString WithoutLoneSurrogates(const CWString& text) {
  CWString out = text;
  const int n = out.Length();
  for (int i = 0; i < n; ++i) {
    const char16_t c = out[i];
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(out[i + 1])) {
      // Steps over the low half, which the next round would otherwise take for a lone surrogate
      // and replace.
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // One unit replaces one unit, so the length and the loop bound stay valid.
      out[i] = 0xFFFD;
    }
  }
  return out;
}

int32_t KeyedErrorNumber(const CWString& fieldText) { return fieldText.ToInt(); }

void RunKeyedEngine(const KeyedEngine& engine, CWString& result, const CWString& batch,
                    const CWString& sourceCode, const CWString& targetCode,
                    rg_WenBenShuZuLei& sourceSegments, rg_WenBenShuZuLei& translationSegments) {
  const CWString from = sourceCode.IsEmpty() ? CWString(u"auto") : sourceCode;
  // What the form encoder sends is what gets signed.
  const CWString text = WithoutLoneSurrogates(batch);
  const CWString url = engine.Url();
  rg_CorvaneWangYeFangWenLei fetch;
  rg_CorvaneJSONLei reply;
  CWString lastErrorField;
  // Why the last exchange brought no reply, when it did not.
  CWString fetchFailure;

  for (int32_t attempt = 0; attempt < kKeyedAttempts; ++attempt) {
    sourceSegments.Clear();
    translationSegments.Clear();
    lastErrorField.Clear();
    fetchFailure.Clear();
    if (g_EngineStopRequested.load() != 0) break;

    KeyedCredentials credentials;
    {
      rg_HuChiZiDongSuoLei hold(g_HandOverLock);
      credentials = engine.CopyCredentials();
    }
    // Each exchange is signed afresh: a retry that repeated the salt of a
    // request the service did receive would be refused as a replay. A
    // transfer ended by a stop request is empty too, and not repeated.
    CWString body;
    for (int32_t exchange = 0;
         exchange <= kKeyedFetchRetries && body.IsEmpty() && g_EngineStopRequested.load() == 0;
         ++exchange) {
      const CWString salt = MakeKeyedSalt();
      KeyedForm form;
      engine.BuildForm(KeyedAttempt{text, from, targetCode, credentials, salt}, form);
      EngineReply fetched = FetchForEngine(
          fetch, url,
          {.postText = &form.Body(), .contentType = kFormContentType, .headerLines = kAcceptJson});
      body = std::move(fetched.text);
      fetchFailure = std::move(fetched.failure);
    }
    reply.Parse(body);
    if (engine.ReadSuccess(reply, batch, result, sourceSegments, translationSegments)) return;

    sourceSegments.Clear();
    translationSegments.Clear();
    lastErrorField = reply.GetText(engine.ErrorField());
    if (!lastErrorField.IsEmpty()) break;
  }

  // The service's own error number says more than how its reply came.
  if (lastErrorField.IsEmpty() && !fetchFailure.IsEmpty()) {
    result = fetchFailure;
    return;
  }
  // Only the table's message follows the prefix: never a key or a sign.
  const int32_t number = KeyedErrorNumber(lastErrorField);
  result = TranslationFailure();
  if (number != 0) result += LookupErrorText(engine.EngineIndex(), number);
}

CWString SogouSign(const CWString& pid, const CWString& text, const CWString& salt,
                   const CWString& key) {
  return Md5Hex(SignTextBytes(pid + text + salt + key));
}

CWString BaiduSign(const CWString& appId, const CWString& text, const CWString& salt,
                   const CWString& key) {
  return Md5Hex(SignTextBytes(appId + text + salt + key));
}

CWString YoudaoSignInput(const CWString& text) {
  const int length = text.Length();
  if (length <= 20) return text;
  // A text of 25 units gives its first 10, "25" and its last 10, 22 units in all.
  return text.Left(10) + CWString::FromInt(length) + text.Right(10);
}

CWString YoudaoSign(const CWString& appKey, const CWString& text, const CWString& salt,
                    const CWString& curtime, const CWString& secret) {
  return Sha256Hex(SignTextBytes(appKey + YoudaoSignInput(text) + salt + curtime + secret));
}
