#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/object.h"
#include "base/sync.h"
#include "base/wstring.h"
#include "services/http_access.h"

// The User-Agent sent when a caller gives none (a desktop Chrome).
extern const CWString g_DefaultUserAgent;

// The HTTP client of the engine clients. One call sends one GET or POST with
// a few browser-like headers, repeats the exchange while the reply is empty
// (a transfer that failed counts as empty, whatever part of a body arrived),
// decodes the body by its detected charset and follows a redirect that an
// HTML page announces itself, up to kMaxPageRedirects deep: to another origin
// (scheme, host and port) only after a GET, and then without the cookie and
// the caller's header lines. A transfer ended by a stop request is not
// repeated. A reply body over maxReplyBytes counts as a failed transfer: it
// is repeated, and never decoded. An engine client makes one object per
// batch; an object is never shared between threads.
class rg_CorvaneWangYeFangWenLei
    : public CObjectOf<rg_CorvaneWangYeFangWenLei, rg_WangLaoFangWenLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWangYeFangWenLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneWangYeFangWenLei;
    return std::make_tuple(fields::Deep(&T::receivedCookies), fields::Deep(&T::lastUrl),
                           fields::Deep(&T::lastPostText), fields::Deep(&T::reservedNumber1),
                           fields::Deep(&T::lock), fields::Deep(&T::reservedText),
                           fields::Deep(&T::reservedBytes), fields::Deep(&T::reservedTexts),
                           fields::Deep(&T::reservedText1), fields::Deep(&T::reservedText2),
                           fields::Deep(&T::reservedText3), fields::Deep(&T::reservedText4),
                           fields::Deep(&T::reservedNumber2), fields::Deep(&T::response),
                           fields::Deep(&T::reservedNumber3));
  }

  // Every exchange may take this long (the environment may shorten it).
  static constexpr int32_t kFetchTimeoutMs = 60000;
  // A page redirect is followed from a request of a lower depth only (the
  // first request has depth 0), so one call makes at most six requests.
  static constexpr int32_t kMaxPageRedirects = 5;

  rg_CorvaneWangYeFangWenLei() { reservedBytes.SetGrowthStep(64); }

  // The reply body as text, "" when every attempt failed.
  //   postText     nullptr: a GET; otherwise (even "") a POST of the text in
  //                the ANSI code page
  //   cookie       the Cookie header's value; "" sends none
  //   proxy        "": none; "IE": the environment's proxy for the URL;
  //                otherwise "address[,user[,password]]"
  //   referer      "-1": none; "": the URL itself; otherwise the text
  //   contentType  "": no Content-Type line; otherwise its value
  //   userAgent    "": g_DefaultUserAgent
  //   headerLines  further header lines separated by CR LF
  //   charsetOut   receives the charset detected for the body
  //   rawBodyOut   when given, receives the body bytes before decoding
  //   retries      further attempts after the first (below 0: none at all)
  CWString FetchText(const CWString& url, const CWString* postText, const CWString& cookie,
                     const CWString& proxy, const CWString& referer, const CWString& contentType,
                     const CWString& userAgent, const CWString& headerLines, CWString& charsetOut,
                     CByteBuffer* rawBodyOut, int32_t retries);

  // The same with the POST body as bytes (nullptr: a GET); returns the body as
  // UTF-16LE code units. depth counts the page redirects already followed.
  CByteBuffer Request(const CWString& url, const CByteBuffer* postBody, const CWString& cookie,
                      const CWString& proxy, const CWString& referer, const CWString& contentType,
                      const CWString& userAgent, const CWString& headerLines, CWString& charsetOut,
                      CByteBuffer* rawBodyOut, int32_t retries, int32_t depth);

  // "//x" gets "https:" in front, a URL without "://" gets "http://", and
  // everything after the first "#" goes.
  static CWString NormaliseUrl(const CWString& url);

  // The request's header lines: the caller's, then Content-Type, User-Agent
  // and Referer lines unless the caller's text already holds one. Line breaks
  // inside the four values are removed, so none can add a header.
  static rg_WenBenShuZuLei ComposeHeaderLines(const CWString& normalisedUrl,
                                              const CWString& headerLines, const CWString& referer,
                                              const CWString& contentType,
                                              const CWString& userAgent);

  // Address, user and password of a proxy text (see FetchText).
  static void ResolveProxy(const CWString& proxy, const CWString& normalisedUrl, CWString& address,
                           CWString& user, CWString& password);

  // Replaced by every request: the cookies the reply set, joined by "; ",
  // its URL after normalising, and its POST body as text ("" for none).
  CWString receivedCookies;
  CWString lastUrl;
  CWString lastPostText;

  // Not among the object's fields: CopyFrom and the stream leave them be.
  size_t maxReplyBytes = kMaxReplyBodyBytes;
  // Why the last exchange of the last request brought no reply to read
  // (kind kNone, with the reply's status, when one came).
  HttpFailure lastFailure;

  // Kept for the object's layout; no operation uses them.
  int32_t reservedNumber1 = 0;
  rg_HuChiSuoLei lock;
  CWString reservedText;
  CByteBuffer reservedBytes;
  rg_WenBenShuZuLei reservedTexts;
  CWString reservedText1;
  CWString reservedText2;
  CWString reservedText3;
  CWString reservedText4;
  int32_t reservedNumber2 = 0;
  rg_WangYeFangWenXiangYingLei response;  // each request uses a record of its own
  int32_t reservedNumber3 = 0;
};
