/*
 * Helpers for engine clients: they word failures, wait in short slices that a stop request can cut
 * off, read the clock and pass a fetch's settings on to the shared web fetcher.
 */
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

CWString FetchForEngine(rg_CorvaneWangYeFangWenLei& web, const CWString& url,
                        const EngineFetch& fetch) {
  CWString charset;
  return web.FetchText(url, fetch.postText, fetch.cookie, CWString(), u"-1", fetch.contentType,
                       fetch.userAgent, fetch.headerLines, charset, nullptr, fetch.retries);
}
