#pragma once

// What the benchmarks of whole batch runs share: the main window shown in
// batch mode against the fake keyed Baidu service, and a folder of short
// articles.

#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "platform/ui/ui_thread.h"
#include "tests/app/baidu_window.h"
#include "tests/common/test_env.h"

// The window, shown, in batch mode, without scrolling to each row.
inline std::unique_ptr<rg_ZhuChuangKouLei> MakeBatchWindow() {
  auto window = std::make_unique<rg_ZhuChuangKouLei>();
  rg_ZhuChuangKouLei& w = *window;
  if (!w.CreateForm(0, 0, rg_ZhuChuangKouLei::kDesignWidth, rg_ZhuChuangKouLei::kDesignHeight))
    std::abort();
  w.Show();
  ProcessUiEvents();
  ChooseBaiduService(w, u"app", u"secret");
  w.选择框始终滚动到末尾.SetChecked(0);
  w.Corvane按钮批量翻译.checked = 1;
  w.OnButtonClick(&w.Corvane按钮批量翻译);
  return window;
}

// A fresh folder of `count` short articles "article<i>.htm".
inline std::string WriteArticles(const std::string& prefix, int count) {
  const std::string folder = MakeTempDir(prefix);
  for (int i = 0; i < count; ++i)
    WriteFileBytes(
        folder + "/article" + std::to_string(i) + ".htm",
        "<html><body><p>A short article, number " + std::to_string(i) + ".</p></body></html>");
  return folder;
}
