/*
 * Checks helpers for translation clients: the failure prefix, a pause that a stop request cuts
 * short, and the Unix clock. The pause obeys a global flag, so its test resets the app values
 * before and after.
 */
#include "translation/client_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/app_values.h"
#include "translation/translator.h"

TEST(ClientSupportTest, FailureTextsBeginWithThePrefix) {
  EXPECT_EQ(TranslationFailure(), u"翻译失败：");
  EXPECT_EQ(TranslationFailure(u"结果为空"), u"翻译失败：结果为空");
  EXPECT_TRUE(IsTranslationFailure(TranslationFailure(u"x")));
  // The full-width colon is part of the prefix, so the words alone are no failure.
  EXPECT_FALSE(IsTranslationFailure(u"翻译失败"));
}

TEST(ClientSupportTest, PauseRunsOutOrEndsOnAStop) {
  ResetAppValues();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(PauseUnlessStopped(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

  // An hour's pause ends soon after the stop.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    g_EngineStopRequested = 1;
  });
  EXPECT_FALSE(PauseUnlessStopped(3600 * 1000));
  stopper.join();
  // The flag is still 1, so a pause begun after the stop also returns false.
  EXPECT_FALSE(PauseUnlessStopped(3600 * 1000));
  ResetAppValues();
}

TEST(ClientSupportTest, UnixSecondsFollowTheSystemClock) {
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  EXPECT_LE(std::abs(CurrentUnixSeconds() - now), 1);
}
