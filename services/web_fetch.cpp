#include "services/web_fetch.h"

#include "platform/os/ansi_codepage.h"
#include "text/html_comments.h"
#include "text/text_encoding.h"
#include "text/text_helpers.h"

const CWString g_DefaultUserAgent =
    u"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    u"Chrome/89.0.4389.114 Safari/537.36";

namespace {

// Also drops NUL characters. "a\r\nX: 1" becomes "aX: 1" and so stays within a single header line.
CWString WithoutLineBreaks(const CWString& text) {
  CWString out = text;
  std::erase_if(out.Str(), [](char16_t c) { return c == u'\r' || c == u'\n' || c == 0; });
  return out;
}

}  // namespace

CWString rg_CorvaneWangYeFangWenLei::NormaliseUrl(const CWString& url) {
  CWString u = url;
  if (u.StartsWith(u"//")) u = u"https:" + u;
  if (!u.Contains(u"://")) u = u"http://" + u;
  const int hash = u.FindChar(u'#');
  if (hash >= 0) u = u.Left(hash + 1);
  return u;
}

rg_WenBenShuZuLei rg_CorvaneWangYeFangWenLei::ComposeHeaderLines(const CWString& normalisedUrl,
                                                                 const CWString& headerLines,
                                                                 const CWString& referer,
                                                                 const CWString& contentType,
                                                                 const CWString& userAgent) {
  // The caller's lines come first and win: a default is appended only when its name is not found
  // in the text gathered so far.
  CWString text = headerLines;
  const CWString type = WithoutLineBreaks(contentType);
  if (!type.IsEmpty() && !text.Contains(u"Content-Type: ", true)) {
    text += u"\r\nContent-Type: " + type;
  }
  if (!text.Contains(u"User-Agent: ", true)) {
    const CWString agent = WithoutLineBreaks(userAgent);
    text += u"\r\nUser-Agent: " + (agent.IsEmpty() ? g_DefaultUserAgent : agent);
  }
  CWString refererValue;
  // "-1" leaves refererValue empty, which suppresses the line below; an empty referer falls back
  // to the request's own URL.
  if (!(referer == u"-1")) {
    refererValue = referer.IsEmpty() ? normalisedUrl : referer;
    refererValue = WithoutLineBreaks(refererValue);
  }
  if (!refererValue.IsEmpty() && !text.Contains(u"Referer: ", true)) {
    text += u"\r\nReferer: " + refererValue;
  }
  return SplitText(text, u"\r\n", true, true);
}

void rg_CorvaneWangYeFangWenLei::ResolveProxy(const CWString& proxy, const CWString& normalisedUrl,
                                              CWString& address, CWString& user,
                                              CWString& password) {
  if (proxy == u"IE") {
    // The system's proxy: here the environment's proxy variables.
    address = EnvironmentProxyFor(normalisedUrl);
    user.Clear();
    password.Clear();
  } else {
    rg_WenBenShuZuLei parts = SplitText(proxy, u",", true, true);
    // Padding guarantees that indexes 0 to 2 exist however few parts were given: "host:8080"
    // yields that address with an empty user and password.
    for (int i = 0; i < 3; ++i) parts.Add(CWString());
    address = parts[0];
    user = parts[1];
    password = parts[2];
  }
  // Applies to both branches. An empty address stays empty, because adding a scheme would turn "no
  // proxy" into a proxy without a host.
  if (!address.IsEmpty() && !address.Contains(u"://")) address = u"http://" + address;
}

CWString rg_CorvaneWangYeFangWenLei::FetchText(const CWString& url, const CWString* postText,
                                               const CWString& cookie, const CWString& proxy,
                                               const CWString& referer, const CWString& contentType,
                                               const CWString& userAgent,
                                               const CWString& headerLines, CWString& charsetOut,
                                               CByteBuffer* rawBodyOut, int32_t retries) {
  CByteBuffer body;
  if (postText) body = CByteBuffer(TextToAnsiBytes(*postText));
  // The pointer, not the content, selects the method, so an empty postText still sends a POST with
  // an empty body.
  const CByteBuffer reply =
      Request(url, postText ? &body : nullptr, cookie, proxy, referer, contentType, userAgent,
              headerLines, charsetOut, rawBodyOut, retries, 0);
  return CWString::FromUtf16LE(reply.Data(), reply.Size());
}

CByteBuffer rg_CorvaneWangYeFangWenLei::Request(
    const CWString& url, const CByteBuffer* postBody, const CWString& cookie, const CWString& proxy,
    const CWString& referer, const CWString& contentType, const CWString& userAgent,
    const CWString& headerLines, CWString& charsetOut, CByteBuffer* rawBodyOut, int32_t retries,
    int32_t depth) {
  const CWString target = NormaliseUrl(url);
  lastUrl = target;
  lastPostText = postBody && !postBody->IsEmpty() ? AnsiBytesToText(postBody->View()) : CWString();

  const rg_WenBenShuZuLei lines =
      ComposeHeaderLines(target, headerLines, referer, contentType, userAgent);
  CWString proxyAddress, proxyUser, proxyPassword;
  ResolveProxy(proxy, target, proxyAddress, proxyUser, proxyPassword);
  const CWString cookieText = WithoutLineBreaks(cookie);

  // Repeated while the reply is empty. A transfer that ended in an error (a
  // time-out, a reset, a body cut short) is empty too, whatever arrived.
  rg_WangYeFangWenXiangYingLei reply;
  lastFailure = HttpFailure();
  const int64_t attempts = static_cast<int64_t>(retries) + 1;
  for (int64_t a = 0; a < attempts; ++a) {
    Execute(reply, target, postBody ? u"POST" : u"GET", postBody, lines, cookieText, CWString(),
            proxyAddress, proxyUser, proxyPassword, kFetchTimeoutMs);
    lastFailure = DescribeHttpFailure(reply);
    if (reply.Completed() && reply.body.Size() > maxReplyBytes) {
      lastFailure.kind = HttpFailureKind::kTooLarge;
      lastFailure.replyBytes = static_cast<int64_t>(reply.body.Size());
      reply.body = CByteBuffer();
    }
    if (!reply.Completed()) reply.body.Clear();
    if (!reply.body.IsEmpty() || reply.Stopped()) break;
  }

  receivedCookies = JoinTexts(reply.cookies, u"; ");
  if (rawBodyOut) *rawBodyOut = reply.body;

  int32_t bomLength = 0;
  charsetOut = DetectCharset(reply.body, true, bomLength);
  CByteBuffer text;
  const CWString folded = charsetOut.UpperAscii();
  if (folded == u"UTF-16" || folded == u"UTF-16LE") {
    text = reply.body;
  } else {
    CWString from = charsetOut;
    CWString to = u"UTF-16";
    text = ConvertCharset(reply.body, from, to, 0);
  }

  if (depth < kMaxPageRedirects) {
    const CWString page = CWString::FromUtf16LE(text.Data(), text.Size());
    const CWString next = FindPageRedirect(page, url, reply.contentType);
    if (!next.IsEmpty() && SameHttpOrigin(NormaliseUrl(next), target)) {
      return Request(next, postBody, cookie, proxy, referer, contentType, userAgent, headerLines,
                     charsetOut, rawBodyOut, 1, depth + 1);
    }
    // Elsewhere a POST body (keys, signature) does not go at all, and a GET
    // goes without the cookie and the caller's lines: they are this origin's.
    if (!next.IsEmpty() && !postBody) {
      return Request(next, nullptr, CWString(), proxy, referer, contentType, userAgent, CWString(),
                     charsetOut, rawBodyOut, 1, depth + 1);
    }
  }
  return text;
}
