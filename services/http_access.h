#pragma once

#include <cstdint>
#include <memory>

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
                           fields::Deep(&T::errorText));
  }

  // Whether the exchange completed: no transport error (a time-out, a reset
  // or a truncated body all count as failures, whatever data arrived).
  bool Completed() const { return transferError == 0; }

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
  CWString errorText;
};

class CurlTransfer;

// The HTTP access class: performs exchanges on its own transfer object.
// Copies share the transfer object; an object is used by one thread at a time.
//
// Every exchange: http and https only, also for redirects, which are followed
// here up to kMaxHttpRedirects (a 301, 302 or 303 turns a POST into a GET
// without its body, and a 307 or 308 repeats a POST only to the same scheme,
// host and port). Certificates and host names are always verified, signals
// are never used, no "Expect: 100-continue" wait is made, and an empty proxy
// address means no proxy at all (the environment's proxy variables do not
// apply). The time-out is the caller's, shortened by the environment variable
// LUMITRA_HTTP_TIMEOUT_MS when that holds a smaller positive number.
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

// The proxy the environment names for a URL, as libcurl reads it:
// https_proxy / HTTPS_PROXY for https, http_proxy for http, then all_proxy /
// ALL_PROXY; "" when there is none or no_proxy / NO_PROXY lists the host.
CWString EnvironmentProxyFor(const CWString& url);
