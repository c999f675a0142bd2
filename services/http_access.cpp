#include "services/http_access.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include <curl/curl.h>

#include "base/app_values.h"
#include "platform/os/ansi_codepage.h"

// The libcurl easy handle of an access object, driven through a multi handle
// of its own so that a stop request is seen between short waits.
class CurlTransfer {
 public:
  CurlTransfer() : easy(curl_easy_init()), multi(curl_multi_init()) {}
  // Either handle may be null after a failed init. PerformHop has already taken the easy handle
  // out of the multi handle by now, so each can be freed by itself.
  ~CurlTransfer() {
    if (multi) curl_multi_cleanup(multi);
    if (easy) curl_easy_cleanup(easy);
  }
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* easy;
  CURLM* multi;  // holds the connection cache across exchanges
};

namespace {

constexpr int32_t kDefaultTimeoutMs = 60000;

// Owns one libcurl URL handle. A part the URL lacks reads as "", and Get copies the text before
// libcurl's own copy is freed.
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

// Only the text is folded, so the prefix must be given in lower case.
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

// A URL that does not parse has no origin: the answer is then false, even for two identical texts.
bool SameOrigin(const std::string& a, const std::string& b) {
  std::string sa, ha, pa, sb, hb, pb;
  return OriginOf(a, sa, ha, pa) && OriginOf(b, sb, hb, pb) && sa == sb && ha == hb && pa == pb;
}

// Header and cookie texts must never carry a line break into the request.
std::string WithoutLineBreaks(std::string s) {
  // A zero character goes too, because the texts are passed on as C strings and would end there.
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  return s;
}

std::string HeaderBytes(const CWString& text) { return WithoutLineBreaks(TextToAnsiBytes(text)); }

struct CurlHeaders {
  curl_slist* list = nullptr;
  ~CurlHeaders() { curl_slist_free_all(list); }
  void Add(const std::string& line) {
    // A failed append returns null and leaves the old list intact, so the old head is kept for the
    // destructor; the line is then left out.
    if (curl_slist* l = curl_slist_append(list, line.c_str())) list = l;
  }
};

// What one hop hands to libcurl and what its callbacks fill; libcurl points
// into it until the hop ends.
struct HopState {
  std::string url;
  std::string verb;
  CurlHeaders headers;
  char error[CURL_ERROR_SIZE] = {};
  CByteBuffer* body = nullptr;
  rg_WenBenShuZuLei lines;
  rg_WenBenShuZuLei cookies;
  bool tooLarge = false;  // the body passed the cap, or declared a size past it
  int64_t refusedAt = 0;  // that size, or the decoded bytes that had come
  bool outOfMemory = false;
};

// libcurl callbacks must not throw: a failed allocation ends the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<HopState*>(user);
  const size_t n = size * count;
  if (n > rg_WangLaoFangWenLei::kMaxReplyBodyBytes - hop->body->Size()) {
    hop->tooLarge = true;
    hop->refusedAt = static_cast<int64_t>(hop->body->Size() + n);
    return 0;  // any count but n fails the transfer
  }
  try {
    hop->body->Append(data, n);
  } catch (...) {
    hop->outOfMemory = true;
    return 0;
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<HopState*>(user);
  try {
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (StartsWithNoCase(line, "http/")) {
      // A new reply (a proxy's CONNECT answer comes first): only the last counts.
      hop->lines.Clear();
      hop->cookies.Clear();
    }
    if (line.empty()) return size * count;
    // Refused before any of the body comes, with the size it declares.
    if (StartsWithNoCase(line, "content-length:")) {
      const long long declared = std::strtoll(line.c_str() + 15, nullptr, 10);
      if (declared > static_cast<long long>(rg_WangLaoFangWenLei::kMaxReplyBodyBytes)) {
        hop->tooLarge = true;
        hop->refusedAt = declared;
        return 0;
      }
    }
    hop->lines.Add(AnsiBytesToText(line));
    if (StartsWithNoCase(line, "set-cookie:")) {
      hop->cookies.Add(AnsiBytesToText(line.substr(11)).Trimmed());
    }
  } catch (...) {
    hop->outOfMemory = true;
    return 0;
  }
  return size * count;
}

// Called at every turn of the hop's loop, so at least every kStopCheckMs.
int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, the code that
  // Stopped tests for.
  return g_EngineStopRequested.load() != 0 ? 1 : 0;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether a header line names one of the headers that go to their own
// origin only.
bool IsCredentialHeader(const std::string& line) {
  return StartsWithNoCase(line, "authorization:") || StartsWithNoCase(line, "cookie:");
}

// Whether `host` is listed in a no_proxy text ("*", "host", ".domain").
bool NoProxyLists(const std::string& noProxy, const std::string& host) {
  size_t pos = 0;
  // After the last entry pos is one past the size, which ends the loop even when the text has no
  // comma. The host is expected in lower case, as OriginOf gives it.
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
    // The entry ".example.com" becomes "example.com" and matches that host as well as
    // "a.example.com". The host "myexample.com" has the same ending, but the character before it
    // is "y" and not a dot, so it does not match.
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

// A variable that is not set reads the same as one that is set but empty.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The parts of a request that every hop sends alike, as bytes.
struct ExchangeRequest {
  // Borrowed from the caller of Execute, whose buffer must stay unchanged until the exchange ends.
  const CByteBuffer* body = nullptr;
  std::string cookie;
  std::vector<std::string> lines;
  std::string encodings;
  std::string proxy;
  std::string proxyUser;
  std::string proxyPassword;
};

ExchangeRequest MakeExchangeRequest(const CByteBuffer* body, const rg_WenBenShuZuLei& headerLines,
                                    const CWString& cookie, const CWString& acceptEncoding,
                                    const CWString& proxy, const CWString& proxyUser,
                                    const CWString& proxyPassword) {
  ExchangeRequest request;
  request.body = body;
  request.cookie = HeaderBytes(cookie);
  for (const auto& line : headerLines) {
    std::string l = HeaderBytes(line);
    // A line that is empty once its line breaks are gone is dropped.
    if (!l.empty()) request.lines.push_back(std::move(l));
  }
  request.encodings = TextToAnsiBytes(acceptEncoding);
  request.proxy = TextToAnsiBytes(proxy);
  request.proxyUser = TextToAnsiBytes(proxyUser);
  request.proxyPassword = TextToAnsiBytes(proxyPassword);
  return request;
}

// Chooses the libcurl options that yield the hop's verb and body. A redirect may have changed
// both, so they come from the hop and not from the original request.
void SetMethodOptions(CURL* h, const ExchangeRequest& request, const HttpHop& hop,
                      HopState& state) {
  state.verb = hop.method;
  if (state.verb == "GET" && !hop.sendsBody) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    return;
  }
  const CByteBuffer* body = hop.sendsBody ? request.body : nullptr;
  if (body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The explicit size lets a body with zero bytes inside go out whole; without it libcurl would
    // measure the data as a C string. The data is not copied and must outlive the hop.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->Size()));
    // A null pointer would make libcurl ask a read callback for the body, so an empty buffer
    // passes a pointer that is not null.
    curl_easy_setopt(
        h, CURLOPT_POSTFIELDS,
        body->Size() ? static_cast<const void*>(body->Data()) : static_cast<const void*>(""));
  }
  // A PUT with a body uses the POST machinery set above and only has its verb replaced. A POST
  // without a body is sent by its verb alone.
  if (state.verb != "POST" || !body) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, state.verb.c_str());
}

// The options of one hop. A reset first: nothing of an earlier request (its
// method, body, proxy, cookie) carries over; the connection cache stays.
void SetHopOptions(CURL* h, const ExchangeRequest& request, const HttpHop& hop, long timeoutMs,
                   HopState& state) {
  curl_easy_reset(h);
  state.url = hop.url;
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, state.error);
  curl_easy_setopt(h, CURLOPT_URL, state.url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, request.encodings.c_str());
  if (hop.sendsCredentials && !request.cookie.empty()) {
    curl_easy_setopt(h, CURLOPT_COOKIE, request.cookie.c_str());
  }
  if (request.proxy.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, "");
  } else {
    curl_easy_setopt(h, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    if (!request.proxyUser.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
    }
    if (!request.proxyPassword.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    }
  }

  for (const auto& line : request.lines) {
    if (hop.sendsCredentials || !IsCredentialHeader(line)) state.headers.Add(line);
  }
  state.headers.Add("Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, state.headers.list);
  SetMethodOptions(h, request, hop, state);

  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

// Runs one hop to its end. The waits between turns are short, and every
// turn calls the progress callback, which thus sees a stop request in time.
CURLcode PerformHop(CurlTransfer& transfer) {
  if (curl_multi_add_handle(transfer.multi, transfer.easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLMcode mc = CURLM_OK;
  for (int running = 1; mc == CURLM_OK;) {
    mc = curl_multi_perform(transfer.multi, &running);
    if (mc != CURLM_OK || running == 0) break;
    // Returns early when a socket becomes ready, so the wait limit delays the stop check and not
    // the data.
    mc = curl_multi_poll(transfer.multi, nullptr, 0, rg_WangLaoFangWenLei::kStopCheckMs, nullptr);
  }
  // Assumed until a finished message says otherwise. When the loop broke on a multi error there is
  // no such message and this failure stands.
  CURLcode rc = mc == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(transfer.multi, &queued)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == transfer.easy) rc = msg->data.result;
  }
  // Done after the messages are read, since removal discards those of this handle. It is needed on
  // every outcome: a handle still attached could not be added for the next hop.
  curl_multi_remove_handle(transfer.multi, transfer.easy);
  return rc;
}

// The failure of a hop that ended with rc; the body of a refused or stopped
// hop goes, whatever part of it arrived.
void ReadHopFailure(CURLcode rc, const HopState& state, rg_WangYeFangWenXiangYingLei& response) {
  response.transferError = rc;
  if (state.tooLarge) {
    response.transferError = CURLE_FILESIZE_EXCEEDED;
    response.errorText = u"reply body too large";
    response.replyBytes = state.refusedAt;
  } else if (state.outOfMemory) {
    response.transferError = CURLE_OUT_OF_MEMORY;
    response.errorText = u"out of memory";
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
    response.errorText = u"stopped";
  } else {
    response.errorText = CWString::FromUtf8(state.error[0] ? state.error : curl_easy_strerror(rc));
    return;
  }
  response.body = CByteBuffer();
}

// Fills the response from a hop that ended with rc; returns the location of
// a redirect reply ("" for none).
std::string ReadHopResult(CURL* h, CURLcode rc, const HopState& state,
                          rg_WangYeFangWenXiangYingLei& response) {
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  response.statusCode = static_cast<int32_t>(status);
  response.headerLines = state.lines;
  for (const auto& c : state.cookies) response.cookies.Add(c);
  response.contentType.Clear();
  char* info = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &info) == CURLE_OK && info) {
    response.contentType = AnsiBytesToText(info);
  }
  response.effectiveUrl = AnsiBytesToText(state.url);
  curl_off_t micros = 0;
  if (curl_easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &micros) == CURLE_OK) {
    response.totalTimeMs += static_cast<double>(micros) / 1000.0;
  }
  if (rc != CURLE_OK) {
    ReadHopFailure(rc, state, response);
    return std::string();
  }
  response.replyBytes = static_cast<int64_t>(response.body.Size());
  info = nullptr;
  if (IsRedirectStatus(status) && curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &info) == CURLE_OK &&
      info) {
    return info;
  }
  return std::string();
}

HttpFailureKind FailureKindOf(int32_t transferError) {
  switch (static_cast<CURLcode>(transferError)) {
    case CURLE_OK:
      return HttpFailureKind::kNone;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return HttpFailureKind::kRefused;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailureKind::kTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpFailureKind::kHostNotFound;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return HttpFailureKind::kTls;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailureKind::kTooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpFailureKind::kStopped;
    default:
      return HttpFailureKind::kOther;
  }
}

}  // namespace

HttpFailure DescribeHttpFailure(const rg_WangYeFangWenXiangYingLei& response) {
  HttpFailure failure;
  failure.status = response.statusCode;
  failure.kind = FailureKindOf(response.transferError);
  if (failure.kind == HttpFailureKind::kNone) return failure;
  failure.reason = response.errorText;
  failure.replyBytes = response.replyBytes;
  CurlUrl u;
  if (u.Set(TextToAnsiBytes(response.effectiveUrl))) {
    failure.host = AnsiBytesToText(u.Get(CURLUPART_HOST));
    failure.port = static_cast<int32_t>(
        CWString::FromAscii(u.Get(CURLUPART_PORT, CURLU_DEFAULT_PORT)).ToInt());
  }
  return failure;
}

bool rg_WangYeFangWenXiangYingLei::Stopped() const {
  return transferError == CURLE_ABORTED_BY_CALLBACK;
}

rg_WangLaoFangWenLei::rg_WangLaoFangWenLei() : transfer_(std::make_shared<CurlTransfer>()) {}

// The environment can shorten the time-out but not lengthen it. With 5000 given, a variable of
// "2000" yields 2000 and one of "90000" leaves 5000. A given value of 0 or less first becomes
// 60000, and a variable that does not give a positive number is ignored.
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
  if (!transfer_ || !transfer_->easy || !transfer_->multi) {
    response.transferError = CURLE_FAILED_INIT;
    response.errorText = u"libcurl could not be initialised";
    return false;
  }

  const ExchangeRequest request = MakeExchangeRequest(body, headerLines, cookie, acceptEncoding,
                                                      proxy, proxyUser, proxyPassword);
  HttpHop hop{TextToAnsiBytes(url), TextToAnsiBytes(method.UpperAscii()), body != nullptr, true};

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(EffectiveTimeoutMs(timeoutMs));
  for (;;) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) {
      response.transferError = CURLE_OPERATION_TIMEDOUT;
      response.errorText = CWString::FromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
      response.effectiveUrl = AnsiBytesToText(hop.url);
      break;
    }
    if (!IsHttpScheme(hop.url)) {
      response.transferError = CURLE_UNSUPPORTED_PROTOCOL;
      response.errorText = u"only http and https are fetched";
      break;
    }

    response.body.Clear();
    HopState state;
    state.body = &response.body;
    SetHopOptions(transfer_->easy, request, hop, static_cast<long>(remaining), state);
    const CURLcode rc = PerformHop(*transfer_);
    const std::string location = ReadHopResult(transfer_->easy, rc, state, response);
    if (!response.Completed() || location.empty()) break;

    response.redirectLocation = AnsiBytesToText(location);
    const HttpRedirectDecision next =
        DecideHttpRedirect(hop, response.statusCode, location, response.redirectCount);
    if (next.verdict == HttpRedirectVerdict::kStand) break;
    if (next.verdict == HttpRedirectVerdict::kTooMany) {
      response.transferError = CURLE_TOO_MANY_REDIRECTS;
      response.errorText = u"too many redirects";
      break;
    }
    hop = next.next;
    response.redirectLocation.Clear();
    ++response.redirectCount;
  }
  return response.Completed();
}

// Decides from its arguments alone and changes nothing else. The location must already be
// absolute, as libcurl supplies it, because a relative one fails the scheme test.
HttpRedirectDecision DecideHttpRedirect(const HttpHop& hop, int32_t status,
                                        const std::string& location, int32_t followed) {
  HttpRedirectDecision d;
  if (!IsRedirectStatus(status) || location.empty() || !IsHttpScheme(location)) return d;
  const bool sameOrigin = SameOrigin(hop.url, location);
  const bool keepsMethod = status == 307 || status == 308;
  // The body (keys, signature) goes to its own origin only.
  if (hop.sendsBody && keepsMethod && !sameOrigin) return d;
  // Counts the redirects already taken, so the limit is the number that may be followed and the
  // next one fails the exchange.
  if (followed >= rg_WangLaoFangWenLei::kMaxHttpRedirects) {
    d.verdict = HttpRedirectVerdict::kTooMany;
    return d;
  }
  d.verdict = HttpRedirectVerdict::kFollow;
  // Copying the hop carries a dropped credentials flag along: once a chain has left the first
  // origin, credentials stay off even if a later redirect leads back to it.
  d.next = hop;
  d.next.url = location;
  // A POST with a body answered by 302 goes on as a GET without one. A PUT without a body keeps
  // its verb on 302 but becomes GET on 303, and HEAD stays HEAD throughout.
  if (!keepsMethod && (hop.sendsBody || status == 303) && hop.method != "HEAD") {
    d.next.method = "GET";
    d.next.sendsBody = false;
  }
  // Credentials of this origin go to no other, not even over another scheme
  // or port of the same host.
  if (!sameOrigin) d.next.sendsCredentials = false;
  return d;
}

bool SameHttpOrigin(const CWString& a, const CWString& b) {
  return SameOrigin(TextToAnsiBytes(a), TextToAnsiBytes(b));
}

// Finds the proxy the environment names for a URL, or "" when it names none, the host is exempt or
// the URL does not parse. The lower-case form of a name wins over the upper-case one, and the
// all-scheme variables are read only when the scheme's own gave nothing.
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
    // HTTP_PROXY is not consulted, since under CGI that name holds the Proxy header of an incoming
    // request.
    proxy = Env("http_proxy");
  }
  if (proxy.empty()) proxy = Env("all_proxy");
  if (proxy.empty()) proxy = Env("ALL_PROXY");
  return AnsiBytesToText(proxy);
}
