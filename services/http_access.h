#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/object.h"
#include "base/wstring.h"

// The HTTP layer over libcurl: one transfer object (a libcurl easy handle,
// with its connection cache) per access object, reused for every exchange.
// curl_global_init must have run once, in main, before any thread starts.

// What one exchange brought back. Texts of the reply are read in the ANSI
// code page, as the requests are written.
class rg_WangYeFangWenXiangYingLei : public CObjectOf<rg_WangYeFangWenXiangYingLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_WangYeFangWenXiangYingLei";
  static constexpr auto Fields() {
    using T = rg_WangYeFangWenXiangYingLei;
    return std::make_tuple(fields::Deep(&T::statusCode), fields::Deep(&T::headerLines),
                           fields::Deep(&T::body), fields::Deep(&T::cookies),
                           fields::Deep(&T::contentType), fields::Deep(&T::effectiveUrl),
                           fields::Deep(&T::redirectLocation), fields::Deep(&T::redirectCount),
                           fields::Deep(&T::totalTimeMs), fields::Deep(&T::transferError),
                           fields::Deep(&T::errorText), fields::Deep(&T::replyBytes));
  }

  // Whether the exchange completed: no transport error (a time-out, a reset
  // or a truncated body all count as failures, whatever data arrived).
  bool Completed() const { return transferError == 0; }
  // Whether the exchange ended because a stop of the engines was requested;
  // such a failure is not worth repeating.
  bool Stopped() const;

  int32_t statusCode = 0;         // of the last reply, 0 when none came
  rg_WenBenShuZuLei headerLines;  // of the last reply, without the line ends
  // Decoded of any content encoding. After a failed exchange it holds what
  // arrived before the failure: never a whole reply.
  CByteBuffer body;
  rg_WenBenShuZuLei cookies;  // the values of every Set-Cookie line
  CWString contentType;       // of the last reply, "" when it had none
  CWString effectiveUrl;      // the address the last reply came from
  CWString redirectLocation;  // a redirect of the last reply not followed
  int32_t redirectCount = 0;  // HTTP redirects followed
  double totalTimeMs = 0;
  int32_t transferError = 0;  // the libcurl result, 0 when the exchange completed
  CWString errorText;         // libcurl's own words for the failure
  // The reply body's size: what arrived, or, for a body refused as too
  // large, its declared size or what had arrived when it was refused.
  int64_t replyBytes = 0;
};

// How an exchange failed, in the terms its user is told of.
enum class HttpFailureKind {
  kNone,     // the exchange completed: a reply came
  kRefused,  // the connection was refused, or broke before the reply was whole
  kTimedOut,
  kHostNotFound,
  kTls,       // no secure connection could be made
  kTooLarge,  // the reply body passed the cap
  kStopped,   // a stop request ended it
  kOther,
};

// Why an exchange brought no reply to read.
struct HttpFailure {
  HttpFailureKind kind = HttpFailureKind::kNone;
  int32_t status = 0;  // the HTTP status of the reply, 0 when none came
  CWString host;       // of the address the failed hop went to
  int32_t port = 0;
  CWString reason;         // libcurl's own words, for a failed transfer
  int64_t replyBytes = 0;  // for kTooLarge
};

// The failure of an exchange that `response` holds the outcome of.
HttpFailure DescribeHttpFailure(const rg_WangYeFangWenXiangYingLei& response);

class CurlTransfer;

// The HTTP access class: performs exchanges on its own transfer object.
// Copies share the transfer object; an object is used by one thread at a time.
//
// Every exchange: http and https only, also for redirects, which are followed
// here as DecideHttpRedirect says. Certificates and host names are always
// verified, signals are never used, no "Expect: 100-continue" wait is made,
// and an empty proxy address means no proxy at all (the environment's proxy
// variables do not apply). The time-out is the caller's, shortened by the
// environment variable LUMITRA_HTTP_TIMEOUT_MS when that holds a smaller
// positive number.
//
// A reply body larger than kMaxReplyBodyBytes once decoded (or declared so)
// and a stop request (g_EngineStopRequested, seen within kStopCheckMs) end the
// exchange as a failure with the body emptied.
class rg_WangLaoFangWenLei : public CObjectOf<rg_WangLaoFangWenLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongJiChengLei::rg_WangLaoFangWenLei";
  static constexpr auto Fields() {
    // Shared by copies, equal only within one object, never streamed.
    return std::make_tuple(
        fields::With<fields::kCopy | fields::kCompareIdentity>(&rg_WangLaoFangWenLei::transfer_));
  }
  static constexpr int32_t kMaxHttpRedirects = 10;
  // Far above any engine reply or page; a compressed bomb or an endless
  // stream stops here instead of taking the memory.
  static constexpr size_t kMaxReplyBodyBytes = size_t{32} << 20;
  static constexpr int32_t kStopCheckMs = 100;

  rg_WangLaoFangWenLei();

  // One exchange into `response`, which is reset first. method is "GET" or
  // "POST" (another name is sent as it stands); body, when given, is sent with
  // its explicit size (an empty one too). headerLines are sent as they are,
  // with CR, LF and NUL removed; cookie is the Cookie header's value ("" for
  // none); acceptEncoding "" offers every encoding libcurl decodes. Returns
  // response.Completed().
  bool Execute(rg_WangYeFangWenXiangYingLei& response, const CWString& url, const CWString& method,
               const CByteBuffer* body, const rg_WenBenShuZuLei& headerLines,
               const CWString& cookie, const CWString& acceptEncoding, const CWString& proxy,
               const CWString& proxyUser, const CWString& proxyPassword, int32_t timeoutMs);

  // The time-out an exchange asked to take timeoutMs actually gets.
  static int32_t EffectiveTimeoutMs(int32_t timeoutMs);

 private:
  std::shared_ptr<CurlTransfer> transfer_;
};

// Whether two absolute URLs have the same scheme, host and port (default
// ports filled in, ASCII case ignored); false when either does not parse.
bool SameHttpOrigin(const CWString& a, const CWString& b);

// One hop of an exchange, as the redirect rules see it. Texts are the bytes
// sent (the ANSI code page).
struct HttpHop {
  std::string url;
  std::string method;            // upper case
  bool sendsBody = false;        // the caller's body goes with it
  bool sendsCredentials = true;  // the cookie and Cookie/Authorization lines
  bool operator==(const HttpHop&) const = default;
};

enum class HttpRedirectVerdict {
  kStand,    // not a redirect, or one not followed: the reply is the result
  kFollow,   // request `next`
  kTooMany,  // the cap is reached: the exchange fails
};

struct HttpRedirectDecision {
  HttpRedirectVerdict verdict = HttpRedirectVerdict::kStand;
  HttpHop next;  // for kFollow
};

// What a reply to `hop` with `status` and an absolute `location` ("" for
// none) leads to, after `followed` redirects of the same exchange:
// - only 301, 302, 303, 307 and 308 to http or https are followed, at most
//   rg_WangLaoFangWenLei::kMaxHttpRedirects times;
// - a 303, and a 301 or 302 after a body, go on as a GET without the body
//   (a HEAD stays a HEAD); a 307 or 308 keeps method and body, and one that
//   would carry the body to another origin is not followed at all;
// - the cookie and credential lines go on only while scheme, host and port
//   stay those of the hop; once dropped they stay dropped.
HttpRedirectDecision DecideHttpRedirect(const HttpHop& hop, int32_t status,
                                        const std::string& location, int32_t followed);

// The proxy the environment names for a URL, as libcurl reads it:
// https_proxy / HTTPS_PROXY for https, http_proxy for http, then all_proxy /
// ALL_PROXY; "" when there is none or no_proxy / NO_PROXY lists the host.
CWString EnvironmentProxyFor(const CWString& url);
