#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/wstring.h"

class rg_CorvaneWangYeFangWenLei;
struct HttpFailure;

// What the translation pass and the engine clients share.

// Every failure text begins with this; what follows says what failed.
inline constexpr char16_t kTranslationFailurePrefix[] = u"翻译失败：";

// The failure text for a reason; no reason gives the bare prefix.
CWString TranslationFailure(std::u16string_view reason = {});

// Waits up to `milliseconds`, looking at the stop request every 20 ms: true
// when the time ran out, false when a stop request ended the wait (or stood
// already). Keeps the calling thread's window messages flowing.
bool PauseUnlessStopped(int64_t milliseconds);

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t CurrentUnixSeconds();

// What an engine client's fetch sets; the rest is the same for every client
// (no proxy, no Referer, the charset and the raw body unused). Fill it with
// designated initialisers, naming only what differs from these defaults
// (every member has one, so that leaving it out is no warning).
struct EngineFetch {
  const CWString* postText = nullptr;  // nullptr: a GET
  CWString cookie{};
  CWString contentType{};
  CWString userAgent{};  // "": the fetch's default
  CWString headerLines{};
  int32_t retries = 0;
};

// The form POST that most engine services take, answered in JSON.
inline constexpr char16_t kFormContentType[] = u"application/x-www-form-urlencoded";
inline constexpr char16_t kAcceptJson[] = u"Accept: application/json";

// The largest reply an engine client reads. A batch is a few thousand
// characters, so no real reply comes near; the reader's memory grows with a
// reply's size and nesting.
inline constexpr size_t kMaxEngineReplyBytes = size_t{4} << 20;

// What a fetch of an engine client brought.
struct EngineReply {
  CWString text;  // the reply body as text, "" when every attempt failed
  // The failure text of the last exchange when it brought no reply to read
  // (FetchFailureText); "" when a reply came.
  CWString failure;
};

// One fetch (FetchText) of at most kMaxEngineReplyBytes.
EngineReply FetchForEngine(rg_CorvaneWangYeFangWenLei& web, const CWString& url,
                           const EngineFetch& fetch);

// The failure text for an exchange that brought no reply to read: a
// transfer that failed (refused or broken, timed out, host not found, no
// secure connection), a reply too large, or one with an HTTP error status.
// "" for a reply without an error status, a stop request, and failures of
// other kinds, for which the client's own text stands.
CWString FetchFailureText(const HttpFailure& failure);
