#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/wstring.h"
#include "services/json_document.h"
#include "translation/client_support.h"

// The request scheme the three keyed translation services (Sogou, Baidu,
// Youdao) share: up to kKeyedAttempts attempts, each with the stop check,
// fresh copies of the credentials, one form POST repeated while the reply is
// empty (every exchange with a salt and sign of its own), and the reply read
// as JSON. An engine supplies what differs.

inline constexpr int32_t kKeyedAttempts = 5;
// Further exchanges of one attempt when the reply body is empty.
inline constexpr int32_t kKeyedFetchRetries = 2;

// The user's id and key (or key and secret) as one attempt uses them.
struct KeyedCredentials {
  CWString id;
  CWString key;
};

// The form body of a request: "q=..." then "&key=value" pairs in the order
// they are added, every value percent-encoded by the one form encoder, so no
// value (a credential with "&", "=", "+" or a blank included) can change the
// form's shape.
class KeyedForm {
 public:
  void Add(const char16_t* key, const CWString& value);
  const CWString& Body() const { return body_; }

 private:
  CWString body_;
};

// What one attempt works with.
struct KeyedAttempt {
  const CWString& batch;
  const CWString& sourceCode;  // "auto" in place of an empty code
  const CWString& targetCode;
  const KeyedCredentials& credentials;
  const CWString& salt;
};

class KeyedEngine {
 public:
  virtual ~KeyedEngine() = default;

  // 0 Sogou, 1 Baidu, 2 Youdao: selects the error table.
  virtual int32_t EngineIndex() const = 0;
  // The full address of the translation endpoint.
  virtual CWString Url() const = 0;
  // Called with the hand-over lock held.
  virtual KeyedCredentials CopyCredentials() const = 0;
  // The form fields of one attempt, signed with its salt.
  virtual void BuildForm(const KeyedAttempt& attempt, KeyedForm& form) const = 0;
  // True when the reply is a translation; then fills the lists and result.
  // batch is the caller's text as it was given.
  virtual bool ReadSuccess(const rg_CorvaneJSONLei& reply, const CWString& batch, CWString& result,
                           rg_WenBenShuZuLei& sourceSegments,
                           rg_WenBenShuZuLei& translationSegments) const = 0;
  // The reply field that carries the service's error number.
  virtual const char16_t* ErrorField() const = 0;
};

// Runs the scheme for one batch. result receives the translation text, or
// "翻译失败：" followed by the message of the service's error number (nothing
// after the prefix for a stop request, exhausted attempts or a number the
// error table lacks); when the last attempt got no error number and its
// exchange brought no reply to read, the fetch's failure text
// (FetchFailureText). Both lists are empty after a failure.
void RunKeyedEngine(const KeyedEngine& engine, CWString& result, const CWString& batch,
                    const CWString& sourceCode, const CWString& targetCode,
                    rg_WenBenShuZuLei& sourceSegments, rg_WenBenShuZuLei& translationSegments);

// A salt: the current Unix seconds in decimal followed by a number in
// decimal. The number comes from one process-wide sequence that starts at a
// random value, so no two salts of the process are equal, whatever thread
// draws them and however many are drawn within one second.
CWString MakeKeyedSalt();

// The UTF-8 bytes of a sign text, no terminating zero.
CByteBuffer SignTextBytes(const CWString& signText);

// The text with every unpaired surrogate replaced by U+FFFD, as the form
// encoder and the sign's UTF-8 conversion treat it; the request then signs
// exactly what the service receives.
CWString WithoutLoneSurrogates(const CWString& text);

// The error number in a reply field: its leading decimal digits with an
// optional sign; 0 for an empty or non-numeric text.
int32_t KeyedErrorNumber(const CWString& fieldText);

// The signs of the three services, in lower-case hex over the UTF-8 bytes of
// the sign text.
// Sogou: MD5 of pid + text + salt + key.
CWString SogouSign(const CWString& pid, const CWString& text, const CWString& salt,
                   const CWString& key);
// Baidu: MD5 of appid + text + salt + key.
CWString BaiduSign(const CWString& appId, const CWString& text, const CWString& salt,
                   const CWString& key);
// Youdao (version 3): the text itself up to 20 UTF-16 code units, else its
// first 10 units, its length in decimal and its last 10 units.
CWString YoudaoSignInput(const CWString& text);
// Youdao: SHA-256 of appKey + YoudaoSignInput(text) + salt + curtime + secret.
CWString YoudaoSign(const CWString& appKey, const CWString& text, const CWString& salt,
                    const CWString& curtime, const CWString& secret);
