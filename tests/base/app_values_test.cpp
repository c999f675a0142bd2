/*
 * Checks that ResetAppValues puts the shared application settings back to their start-up values.
 * One helper holds the expected values and runs twice, after a first reset and after a reset that
 * follows overwriting the same globals, so a setting the reset leaves out fails in the second
 * pass.
 */
#include "base/app_values.h"

#include <gtest/gtest.h>

namespace {

void ExpectStartUpValues() {
  EXPECT_EQ(TranslationSettings.engineIndex, 0);
  EXPECT_EQ(TranslationSettings.intervalSeconds, 0);
  EXPECT_EQ(TranslationSettings.backTranslate, 0);
  EXPECT_EQ(TranslationSettings.noHtmlEscape, 0);
  EXPECT_EQ(TranslationSettings.recurseSubfolders, 0);
  EXPECT_EQ(g_SourceLanguageName, u"中文简体");
  EXPECT_EQ(g_TargetLanguageName, u"英语");
  EXPECT_EQ(g_EngineStopRequested.load(), 0);
  for (const CWString* credential :
       {&g_SogouPid, &g_SogouKey, &g_BaiduAppId, &g_BaiduKey, &g_YoudaoAppKey, &g_YoudaoAppSecret})
    EXPECT_TRUE(credential->IsEmpty());
  EXPECT_EQ(g_FileFilter, u"*.htm|*.txt");
  EXPECT_TRUE(g_ProgramTitle.IsEmpty());
}

TEST(AppValuesTest, ResetRestoresEveryStartUpValue) {
  // Earlier tests in the same process may have changed these globals.
  ResetAppValues();
  ExpectStartUpValues();

  {
    // The inner block releases g_HandOverLock before ResetAppValues is called again below.
    rg_HuChiZiDongSuoLei guard(g_HandOverLock);
    TranslationSettings.engineIndex = 3;
    TranslationSettings.intervalSeconds = 1.5;
    TranslationSettings.backTranslate = 1;
    TranslationSettings.noHtmlEscape = 1;
    TranslationSettings.recurseSubfolders = 1;
    g_SourceLanguageName = u"自动";
    g_TargetLanguageName = u"日语";
    g_EngineStopRequested = 1;
    g_SogouPid = u" pid ";
    g_SogouKey = u"k";
    g_BaiduAppId = u"id";
    g_BaiduKey = u"k";
    g_YoudaoAppKey = u"k";
    g_YoudaoAppSecret = u"s";
    g_FileFilter = u"*.html";
    g_ProgramTitle = u"Corvane·Lumitra";
  }
  ResetAppValues();
  ExpectStartUpValues();
}

}  // namespace
