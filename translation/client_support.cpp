#include "translation/client_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "base/app_values.h"
#include "services/web_fetch.h"
#include "text/file_helpers.h"

CWString TranslationFailure(std::u16string_view reason) {
  CWString text(kTranslationFailurePrefix);
  text.Str() += reason;
  return text;
}

bool PauseUnlessStopped(int64_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  // A steady clock keeps the deadline in place when the system time is changed.
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  static const std::atomic<bool> neverSet{false};
  for (;;) {
    // Checked before the time left, so a standing stop request gives false even for a wait of 0.
    if (g_EngineStopRequested.load() != 0) return false;
    const int64_t left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return true;
    // With 50 ms left, the slices asked for are at most 20, 20 and 10 ms.
    WaitForFlag(neverSet, std::min<int64_t>(left, 20));
  }
}

int64_t CurrentUnixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

EngineReply FetchForEngine(rg_CorvaneWangYeFangWenLei& web, const CWString& url,
                           const EngineFetch& fetch) {
  CWString charset;
  web.maxReplyBytes = kMaxEngineReplyBytes;
  EngineReply reply;
  reply.text =
      web.FetchText(url, fetch.postText, fetch.cookie, CWString(), u"-1", fetch.contentType,
                    fetch.userAgent, fetch.headerLines, charset, nullptr, fetch.retries);
  reply.failure = FetchFailureText(web.lastFailure);
  return reply;
}

CWString FetchFailureText(const HttpFailure& failure) {
  const CWString hostPort = failure.host + u":" + CWString::FromInt(failure.port);
  const CWString reason = u"（" + failure.reason + u"）";
  switch (failure.kind) {
    case HttpFailureKind::kNone:
      if (failure.status < 400) return CWString();
      return TranslationFailure(u"服务回复 HTTP 状态 ") + CWString::FromInt(failure.status);
    case HttpFailureKind::kRefused:
      return TranslationFailure(u"无法连接 ") + hostPort + reason;
    case HttpFailureKind::kTimedOut:
      return TranslationFailure(u"连接超时 ") + hostPort + reason;
    case HttpFailureKind::kHostNotFound:
      return TranslationFailure(u"找不到主机 ") + failure.host + reason;
    case HttpFailureKind::kTls:
      return TranslationFailure(u"安全连接失败 ") + hostPort + reason;
    case HttpFailureKind::kTooLarge:
      return TranslationFailure(u"回复过大（") + CWString::FromInt(failure.replyBytes) + u" 字节）";
    case HttpFailureKind::kStopped:
    case HttpFailureKind::kOther:
      break;
  }
  return CWString();
}
