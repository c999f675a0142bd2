#pragma once

#include "app/main_window.h"

// Picks the keyed Baidu service with the first language of each list, the
// given key and no pause between requests: how a run against the fake
// service starts, in tests and benchmarks alike.
inline void ChooseBaiduService(rg_ZhuChuangKouLei& w, const char16_t* appId, const char16_t* key) {
  w.OnButtonClick(&w.Corvane按钮百度翻译);
  w.FillLanguageLists();
  w.组合框来源语言new.SetSelectedIndex(0);
  w.组合框目标语言new.SetSelectedIndex(0);
  w.编辑框百度AppID.SetText(appId);
  w.编辑框百度密钥.SetText(key);
  w.编辑框间隔秒.SetText(u"0");
}
