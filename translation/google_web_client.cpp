// The Google Translate web client: calls the page's own remote procedure
// "MkEWBc" through its batch-execute endpoint, with browser-like headers and
// the user's cookie text when "GoogleCookies.txt" lies in the data folder.

#include <atomic>
#include <cstdint>

#include "base/app_values.h"
#include "base/random.h"
#include "platform/os/ansi_codepage.h"
#include "platform/os/data_folder.h"
#include "services/json_document.h"
#include "services/web_fetch.h"
#include "text/text_file.h"
#include "text/url_html_text.h"
#include "translation/client_support.h"
#include "translation/engine_hosts.h"
#include "translation/engine_tables.h"
#include "translation/raw_segments.h"
#include "translation/translator.h"

namespace {

constexpr int kAttempts = 5;
constexpr char16_t kPath[] = u"/_/TranslateWebserverUi/data/batchexecute";
constexpr char16_t kFixedQuery[] =
    u"?rpcids=MkEWBc&f.sid=-7051236980125347711&bl=boq_translate-webserver_20210915.09_p0";
// f.req's value is [[["MkEWBc", S, null, "generic"]]], where S is a JSON string
// holding [[text, source code, target code, true], [null]].
constexpr char16_t kBodyStart[] = u"f.req=%5B%5B%5B%22MkEWBc%22%2C%22%5B%5B%5C%22";
constexpr char16_t kBodySeparator[] = u"%5C%22%2C%5C%22";
constexpr char16_t kBodyEnd[] =
    u"%5C%22%2Ctrue%5D%2C%5Bnull%5D%5D%22%2Cnull%2C%22generic%22%5D%5D%5D&";
// Request numbers lie in this range, as the web page's own do.
constexpr uint32_t kRequestNumberBase = 1851224;
constexpr uint32_t kRequestNumberSpan = 32768;

// A text as it stands inside a JSON string that itself stands inside a JSON
// string, percent-encoded as a form value.
CWString NestedFormValue(const CWString& text) {
  return UrlEncodeUtf8(EscapeQuotedText(EscapeQuotedText(text)));
}

// The cookie text of "GoogleCookies.txt" in the data folder, read afresh for
// every request; "" without the file. Line breaks (and NUL) cannot stand in a
// header, so they go.
CWString ReadCookieText() {
  FileReadStatus status = FileReadStatus::kMissing;
  const CByteBuffer bytes = ReadFileContents(DataFilePath(u"GoogleCookies.txt"), &status);
  if (status != FileReadStatus::kOk) return CWString();
  CWString text = AnsiBytesToText(bytes.View());
  std::u16string& s = text.Str();
  std::erase_if(s, [](char16_t c) { return c == u'\r' || c == u'\n' || c == 0; });
  return text;
}

// Request numbers from one counter that starts at a random point, so that no
// two requests of the process share one, whichever thread makes them.
int32_t NextRequestNumber() {
  static std::atomic<uint32_t> next{static_cast<uint32_t>(RandomValue())};
  return static_cast<int32_t>(kRequestNumberBase + next.fetch_add(1) % kRequestNumberSpan);
}

}  // namespace

void rg_CorvaneFanYiLei::TranslateViaGoogleWeb(CWString& result, const CWString& batch,
                                               const CWString& sourceCodeIn,
                                               const CWString& targetCode,
                                               rg_WenBenShuZuLei& sourceSegments,
                                               rg_WenBenShuZuLei& translationSegments) {
  const CWString sourceCode = sourceCodeIn.IsEmpty() ? CWString(u"auto") : sourceCodeIn;
  rg_CorvaneWangYeFangWenLei web;
  rg_CorvaneJSONLei json;
  // The raw [0][2] text of the last reply read; it feeds the failure text,
  // unless the last exchange brought no reply to read.
  CWString lastInner;
  CWString fetchFailure;
  const CWString body = kBodyStart + NestedFormValue(batch) + kBodySeparator +
                        NestedFormValue(sourceCode) + kBodySeparator + NestedFormValue(targetCode) +
                        kBodyEnd;
  const CWString sourceParam = UrlEncodeUtf8(sourceCode);
  const CWString targetParam = UrlEncodeUtf8(targetCode);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    sourceSegments.Clear();
    translationSegments.Clear();
    fetchFailure.Clear();
    if (g_EngineStopRequested.load() != 0) break;

    const CWString cookie = ReadCookieText();
    const CWString url = EngineBaseUrl(kEngineGoogle) + kPath + kFixedQuery + u"&sl=" +
                         sourceParam + u"&tl=" + targetParam + u"&hl=" + targetParam +
                         u"&soc-app=1&soc-platform=1&soc-device=1&_reqid=" +
                         CWString::FromInt(NextRequestNumber()) + u"&rt=c";
    EngineReply reply = FetchForEngine(web, url,
                                       {.postText = &body,
                                        .cookie = cookie,
                                        .contentType = kFormContentType,
                                        .headerLines = kAcceptJson,
                                        .retries = 2});
    fetchFailure = std::move(reply.failure);

    // The reply's [0][2] is a JSON string that holds the inner document.
    json.Parse(reply.text);
    lastInner = json.GetText(u"[0][2]");
    if (lastInner.IsEmpty()) {
      json.root.children.clear();
    } else {
      CWString inner = DecodeCharEscapes(lastInner, 0);
      json.Parse(inner);
    }

    const int chunkCount = json.GetNode(u"[1][0][0][5]").ChildCount();
    if (chunkCount == 0) {
      if (lastInner.IsEmpty() || lastInner == u"{}") continue;
      break;  // an answer of another kind, such as an error structure
    }
    CWString translation;
    for (int i = 0; i < chunkCount; ++i) {
      // A null or container chunk carries nothing; a chunk whose text is
      // "null" does.
      translation += ReplyText(json, u"[1][0][0][5][" + CWString::FromInt(i) + u"][0]");
    }

    sourceSegments = SplitText(batch, u"\r\n");
    translationSegments = SplitAtEscapedBreaks(translation, u"\\r\\n", true);
    if (sourceSegments.GetCount() == translationSegments.GetCount()) {
      result = translation;
      return;
    }
  }
  // An inner document of its own is the service's answer, whatever the
  // status it came with.
  const bool answered = !lastInner.IsEmpty() && !(lastInner == u"{}") && !(lastInner == u"null");
  result = fetchFailure.IsEmpty() || answered ? TranslationFailure(lastInner.View()) : fetchFailure;
}
