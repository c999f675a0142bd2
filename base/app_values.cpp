/*
 * Defines the process-wide values with their start-up contents, and a reset that puts the same
 * contents back while holding g_HandOverLock. Each non-empty default stands in both places, so a
 * change to one must be made in the other.
 */
#include "base/app_values.h"

TranslationSettingsRecord TranslationSettings;
CWString g_SourceLanguageName = u"中文简体";
CWString g_TargetLanguageName = u"英语";
std::atomic<int32_t> g_EngineStopRequested{0};
CWString g_SogouPid;
CWString g_SogouKey;
CWString g_BaiduAppId;
CWString g_BaiduKey;
CWString g_YoudaoAppKey;
CWString g_YoudaoAppSecret;
CWString g_FileFilter = u"*.htm|*.txt";
CWString g_ProgramTitle;
rg_HuChiSuoLei g_HandOverLock;

void ResetAppValues() {
  rg_HuChiZiDongSuoLei guard(g_HandOverLock);
  TranslationSettings = TranslationSettingsRecord();
  g_SourceLanguageName = u"中文简体";
  g_TargetLanguageName = u"英语";
  g_EngineStopRequested = 0;
  g_SogouPid = g_SogouKey = g_BaiduAppId = g_BaiduKey = g_YoudaoAppKey = g_YoudaoAppSecret =
      CWString();
  g_FileFilter = u"*.htm|*.txt";
  g_ProgramTitle = CWString();
}
