#pragma once

#include <atomic>
#include <cstdint>

#include "base/sync.h"
#include "base/wstring.h"

// The translation and job settings that the main window's hand-over fills
// and the walker, the translation class and the job control read.
struct TranslationSettingsRecord {
  int32_t batchMode = 0;
  int32_t backTranslate = 0;
  double intervalSeconds = 0;
  // 0 Sogou, 1 Baidu, 2 Youdao, 3 Google web, 4 Bing web.
  int32_t engineIndex = 0;
  int32_t recurseSubfolders = 0;
  int32_t saveToNewLocation = 0;
  int32_t removeSourceFile = 0;
  int32_t translateFileName = 0;
  int32_t scrollToEnd = 0;
  int32_t noHtmlEscape = 0;
  int32_t stopRequested = 0;
};

// Process-wide values shared by several subsystems. The hand-over writes them
// under g_HandOverLock; every reader copies them under the same lock.
extern TranslationSettingsRecord TranslationSettings;
extern CWString g_SourceLanguageName;  // "中文简体" until the hand-over
extern CWString g_TargetLanguageName;  // "英语" until the hand-over
extern std::atomic<int32_t> g_EngineStopRequested;
extern CWString g_SogouPid;
extern CWString g_SogouKey;
extern CWString g_BaiduAppId;
extern CWString g_BaiduKey;
extern CWString g_YoudaoAppKey;
extern CWString g_YoudaoAppSecret;
extern CWString g_FileFilter;    // "*.htm|*.txt" by default
extern CWString g_ProgramTitle;  // set by the start routine
extern rg_HuChiSuoLei g_HandOverLock;

// Puts every value above back to its start-up state (for tests).
void ResetAppValues();
