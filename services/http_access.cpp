#include "services/http_access.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include <curl/curl.h>

#include "platform/os/ansi_codepage.h"

// The libcurl easy handle of an access object.
class CurlTransfer {
 public:
  CurlTransfer() : easy(curl_easy_init()) {}
  ~CurlTransfer() {
    if (easy) curl_easy_cleanup(easy);
  }
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* easy;
};

namespace {

constexpr int32_t kDefaultTimeoutMs = 60000;

struct CurlUrl {
  CURLU* h = curl_url();
  ~CurlUrl() { curl_url_cleanup(h); }
  bool Set(const std::string& url) {
    return h && curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  }
  std::string Get(CURLUPart part, unsigned flags = 0) const {
    char* out = nullptr;
    std::string s;
    if (curl_url_get(h, part, &out, flags) == CURLUE_OK && out) s = out;
    curl_free(out);
    return s;
  }
};

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsHttpScheme(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// Scheme, host and port of an absolute URL, lower-cased; false when it does
// not parse.
bool OriginOf(const std::string& url, std::string& scheme, std::string& host, std::string& port) {
  CurlUrl u;
  if (!u.Set(url)) return false;
  scheme = LowerAscii(u.Get(CURLUPART_SCHEME));
  host = LowerAscii(u.Get(CURLUPART_HOST));
  port = u.Get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  return !scheme.empty() && !host.empty();
}

bool SameOrigin(const std::string& a, const std::string& b) {
  std::string sa, ha, pa, sb, hb, pb;
  return OriginOf(a, sa, ha, pa) && OriginOf(b, sb, hb, pb) && sa == sb && ha == hb && pa == pb;
}

bool SameHost(const std::string& a, const std::string& b) {
  std::string sa, ha, pa, sb, hb, pb;
  return OriginOf(a, sa, ha, pa) && OriginOf(b, sb, hb, pb) && ha == hb;
}

// Header and cookie texts must never carry a line break into the request.
std::string WithoutLineBreaks(std::string s) {
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  return s;
}

std::string HeaderBytes(const CWString& text) { return WithoutLineBreaks(TextToAnsiBytes(text)); }

struct CurlHeaders {
  curl_slist* list = nullptr;
  ~CurlHeaders() { curl_slist_free_all(list); }
  void Add(const std::string& line) {
    if (curl_slist* l = curl_slist_append(list, line.c_str())) list = l;
  }
};

// What the callbacks of one transfer fill.
struct HopState {
  CByteBuffer* body = nullptr;
  rg_WenBenShuZuLei lines;
  rg_WenBenShuZuLei cookies;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<HopState*>(user);
  hop->body->Append(data, size * count);
  return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<HopState*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (StartsWithNoCase(line, "http/")) {
    // A new reply (a proxy's CONNECT answer comes first): only the last counts.
    hop->lines.Clear();
    hop->cookies.Clear();
  }
  if (line.empty()) return size * count;
  hop->lines.Add(AnsiBytesToText(line));
  if (StartsWithNoCase(line, "set-cookie:")) {
    hop->cookies.Add(AnsiBytesToText(line.substr(11)).Trimmed());
  }
  return size * count;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether a header line names one of the headers that must not follow a
// redirect to another host.
bool IsCredentialHeader(const std::string& line) {
  return StartsWithNoCase(line, "authorization:") || StartsWithNoCase(line, "cookie:");
}

// Whether `host` is listed in a no_proxy text ("*", "host", ".domain").
bool NoProxyLists(const std::string& noProxy, const std::string& host) {
  size_t pos = 0;
  while (pos <= noProxy.size()) {
    size_t comma = noProxy.find(',', pos);
    if (comma == std::string::npos) comma = noProxy.size();
    std::string entry = noProxy.substr(pos, comma - pos);
    pos = comma + 1;
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.erase(0, 1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.pop_back();
    entry = LowerAscii(entry);
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.erase(0, 1);
    if (host == entry) return true;
    if (host.size() > entry.size() &&
        host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
        host[host.size() - entry.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

rg_WangLaoFangWenLei::rg_WangLaoFangWenLei() : transfer_(std::make_shared<CurlTransfer>()) {}

int32_t rg_WangLaoFangWenLei::EffectiveTimeoutMs(int32_t timeoutMs) {
  int32_t t = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
  const std::string env = Env("LUMITRA_HTTP_TIMEOUT_MS");
  if (!env.empty()) {
    const int64_t shorter = CWString::FromAscii(env).ToInt64();
    if (shorter > 0 && shorter < t) t = static_cast<int32_t>(shorter);
  }
  return t;
}

bool rg_WangLaoFangWenLei::Execute(rg_WangYeFangWenXiangYingLei& response, const CWString& url,
                                   const CWString& method, const CByteBuffer* body,
                                   const rg_WenBenShuZuLei& headerLines, const CWString& cookie,
                                   const CWString& acceptEncoding, const CWString& proxy,
                                   const CWString& proxyUser, const CWString& proxyPassword,
                                   int32_t timeoutMs) {
  response = rg_WangYeFangWenXiangYingLei();
  CURL* h = transfer_ ? transfer_->easy : nullptr;
  if (!h) {
    response.transferError = CURLE_FAILED_INIT;
    response.errorText = u"libcurl could not be initialised";
    return false;
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(EffectiveTimeoutMs(timeoutMs));

  std::string currentUrl = TextToAnsiBytes(url);
  std::string verb = TextToAnsiBytes(method.UpperAscii());
  bool sendBody = body != nullptr;
  std::string cookieBytes = HeaderBytes(cookie);
  std::vector<std::string> lines;
  for (const auto& line : headerLines) {
    std::string l = HeaderBytes(line);
    if (!l.empty()) lines.push_back(std::move(l));
  }
  const std::string encodings = TextToAnsiBytes(acceptEncoding);
  const std::string proxyBytes = TextToAnsiBytes(proxy);
  const std::string userBytes = TextToAnsiBytes(proxyUser);
  const std::string passwordBytes = TextToAnsiBytes(proxyPassword);
  char errorBuffer[CURL_ERROR_SIZE];

  for (;;) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) {
      response.transferError = CURLE_OPERATION_TIMEDOUT;
      response.errorText = u"time-out";
      break;
    }
    if (!IsHttpScheme(currentUrl)) {
      response.transferError = CURLE_UNSUPPORTED_PROTOCOL;
      response.errorText = u"only http and https are fetched";
      break;
    }

    // A reset per exchange: nothing of an earlier request (its method, body,
    // proxy, cookie) carries over; the connection cache stays.
    curl_easy_reset(h);
    errorBuffer[0] = '\0';
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, currentUrl.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, encodings.c_str());
    if (!cookieBytes.empty()) curl_easy_setopt(h, CURLOPT_COOKIE, cookieBytes.c_str());
    if (proxyBytes.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXY, "");
    } else {
      curl_easy_setopt(h, CURLOPT_PROXY, proxyBytes.c_str());
      curl_easy_setopt(h, CURLOPT_NOPROXY, "");
      if (!userBytes.empty()) curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, userBytes.c_str());
      if (!passwordBytes.empty()) {
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, passwordBytes.c_str());
      }
    }

    CurlHeaders headers;
    for (const auto& l : lines) headers.Add(l);
    headers.Add("Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);

    if (verb == "GET" && !sendBody) {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
      if (sendBody) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->Size()));
        curl_easy_setopt(
            h, CURLOPT_POSTFIELDS,
            body->Size() ? static_cast<const void*>(body->Data()) : static_cast<const void*>(""));
      }
      if (verb != "POST" || !sendBody) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }

    response.body.Clear();
    HopState hop;
    hop.body = &response.body;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);

    const CURLcode rc = curl_easy_perform(h);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* info = nullptr;
    response.statusCode = static_cast<int32_t>(status);
    response.headerLines = hop.lines;
    for (const auto& c : hop.cookies) response.cookies.Add(c);
    response.contentType.Clear();
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &info) == CURLE_OK && info) {
      response.contentType = AnsiBytesToText(info);
    }
    info = nullptr;
    response.effectiveUrl = AnsiBytesToText(currentUrl);
    curl_off_t micros = 0;
    if (curl_easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &micros) == CURLE_OK) {
      response.totalTimeMs += static_cast<double>(micros) / 1000.0;
    }
    if (rc != CURLE_OK) {
      response.transferError = rc;
      response.errorText =
          CWString::FromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
      break;
    }

    std::string location;
    if (IsRedirectStatus(status) &&
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &info) == CURLE_OK && info) {
      location = info;
    }
    if (location.empty()) break;
    response.redirectLocation = AnsiBytesToText(location);
    if (!IsHttpScheme(location)) break;  // the reply stands as it came
    const bool keepsMethod = status == 307 || status == 308;
    if (sendBody && keepsMethod && !SameOrigin(currentUrl, location)) {
      break;  // the body (keys, signature) goes to its own origin only
    }
    if (response.redirectCount >= kMaxHttpRedirects) {
      response.transferError = CURLE_TOO_MANY_REDIRECTS;
      response.errorText = u"too many redirects";
      break;
    }
    if (!keepsMethod && (sendBody || status == 303) && verb != "HEAD") {
      verb = "GET";
      sendBody = false;
    }
    if (!SameHost(currentUrl, location)) {
      // Credentials of this host do not travel to another one.
      cookieBytes.clear();
      std::erase_if(lines, IsCredentialHeader);
    }
    currentUrl = location;
    response.redirectLocation.Clear();
    ++response.redirectCount;
  }
  return response.Completed();
}

bool SameHttpOrigin(const CWString& a, const CWString& b) {
  return SameOrigin(TextToAnsiBytes(a), TextToAnsiBytes(b));
}

CWString EnvironmentProxyFor(const CWString& url) {
  std::string scheme, host, port;
  if (!OriginOf(TextToAnsiBytes(url), scheme, host, port)) return CWString();
  std::string noProxy = Env("no_proxy");
  if (noProxy.empty()) noProxy = Env("NO_PROXY");
  if (NoProxyLists(noProxy, host)) return CWString();
  std::string proxy;
  if (scheme == "https") {
    proxy = Env("https_proxy");
    if (proxy.empty()) proxy = Env("HTTPS_PROXY");
  } else if (scheme == "http") {
    proxy = Env("http_proxy");
  }
  if (proxy.empty()) proxy = Env("all_proxy");
  if (proxy.empty()) proxy = Env("ALL_PROXY");
  return AnsiBytesToText(proxy);
}
