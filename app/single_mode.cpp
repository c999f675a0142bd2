// Single mode on a thread of its own, the translation's progress, and the
// result list's and the labels' actions.

#include "app/file_output.h"
#include "app/job_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "base/app_values.h"
#include "platform/os/data_folder.h"
#include "platform/os/file_operations.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_thread.h"
#include "services/stopwatch.h"
#include "text/file_helpers.h"
#include "text/text_file.h"
#include "translation/translator.h"

uint32_t rg_ZhuChuangKouLei::SingleTranslationThread(rg_ZhuChuangKouLei* window) {
  window->TranslateSourceBox();
  return 0;
}

// Runs on the worker thread: it reads the source box through the UI thread, translates here so
// that the window stays responsive, then hands the result and summary back. The idle caption is
// restored near the end, since other methods take it to mean that no job runs.
void rg_ZhuChuangKouLei::TranslateSourceBox() {
  rg_CorvaneShiJianCeLiangLei stopwatch;
  int32_t chars = 0;
  double fee = 0;
  int32_t failedBatches = 0;
  CWString text;
  // Every control change is the UI thread's; this thread waits for each.
  RunOnUiThread([&] {
    Corvane标签翻译结果.SetCaption(u"翻译结果：正在翻译..");
    Corvane标签翻译结果.Repaint();
    text = Corvane超级编辑框待翻译内容.GetText();
  });
  // The text goes in as the source and comes back as the translation or a failure message; the
  // counts and the fee are filled in by the same call.
  单篇翻译对象.Translate(text, chars, fee, -1, failedBatches);
  RunOnUiThread([&] { Corvane超级编辑框翻译结果.SetText(text); });
  // The stop flags are cleared before the idle caption returns, so that a job started next does
  // not inherit a stop meant for this one.
  SetJobStopFlags(0, [this](int32_t v) { 目录遍历.SetStopFlag(v); });
  CWString summary = u"翻译结果：" + stopwatch.ElapsedText(u"") + u"，字数 " +
                     CWString::FromInt(chars) + u"，预估费用 " + CWString::FromDouble(fee) + u" 元";
  // By now text holds the result. When the whole translation failed, the text itself says so and
  // the batch count is left out.
  if (failedBatches > 0 && !IsTranslationFailure(text))
    summary += u"，" + CWString::FromInt(failedBatches) + u" 批未能翻译";
  RunOnUiThread([&] {
    Corvane按钮开始翻译.SetCaption(g_IdleStartCaption);
    Corvane按钮开始翻译.Repaint();
    Corvane按钮批量翻译.SetEnabled(true);
    Corvane标签翻译结果.SetCaption(summary);
    Corvane标签翻译结果.Repaint();
  });
  // A due time that came meanwhile runs once this thread is out of the way.
  PostToUiThread([self = SelfPointer()] {
    // The window may be gone when the posted call runs, so it is looked up again through the
    // pointer instead of captured as this.
    if (auto* window = self.As<rg_ZhuChuangKouLei>()) RunPendingScheduledTaskOf(*window);
  });
}

int32_t rg_ZhuChuangKouLei::OnTranslateProgress(int32_t percent, const CWString& batch,
                                                const CWString& sourceName,
                                                const CWString& targetName, int32_t row) {
  const CWString progress = RowProgressText(percent, batch, sourceName, targetName);
  if (row == -1) {
    const CWString shown = progress + u"\r\n\r\n" + batch;
    RunOnUiThread([&] { Corvane超级编辑框翻译结果.SetText(shown); });
    DoEvents();
    return 0;
  }
  const FileJobContext job = CurrentFileJob();
  rg_HuChiZiDongSuoLei hold(窗口互斥锁);
  if (job.fileIndex >= 0) {
    if (job.generation != RunGeneration()) return 0;
    row = Corvane超列框.FindRowByUserValue(job.fileIndex);
  }
  if (row >= 0) Corvane超列框.SetCellText(row, 1, progress);
  DoEvents();
  return 0;
}

int32_t rg_ZhuChuangKouLei::OnListRowRightClick() {
  if (Corvane按钮开始翻译.GetCaption() == g_IdleStartCaption) ApplySettings(0);
  const int32_t row = Corvane超列框.GetSelectedRow();
  if (row < 0) return 0;
  int32_t fileIndex = -1;
  int32_t generation = -1;
  {
    // The file is fixed now: a sort before the thread starts moves the row,
    // and a new run replaces the file it names.
    CUiMutexLock hold(窗口互斥锁);
    fileIndex = Corvane超列框.GetRowUserValue(row);
    generation = RunGeneration();
  }
  SetJobWindow(SelfPointer());
  StartTrackedThread(
      [this, fileIndex, row, generation] { TranslateFile(fileIndex, row, generation); });
  return 0;
}

uint32_t rg_ZhuChuangKouLei::RetranslateRowThread(int32_t row) {
  rg_ZhuChuangKouLei* window = g_ProgramObject ? &g_ProgramObject->mainWindow : JobWindow();
  // Only a row is known here, so -1 is passed as the file index.
  if (window) window->TranslateFile(-1, row);
  return 0;
}

int32_t rg_ZhuChuangKouLei::SortListByColumn(int32_t column) {
  if (Corvane按钮开始翻译.GetCaption() != g_IdleStartCaption || RunIsStarting()) {
    ShowMessageBoxFor(this, u"查询时不能排序！", u"信息:", kMbOk);
    return 0;
  }
  g_ListSortFlag = 1 - g_ListSortFlag;
  const CWString title = Corvane超列框.GetColumnTitle(column);
  Corvane超列框.SetColumnTitle(column,
                               CWString(u"正在排序..") + (g_ListSortFlag == 1 ? u"大" : u"小"));
  ProcessUiEvents();
  {
    // Row re-translations find their rows under the same mutex. The titles
    // sort as text, the progress column by its leading number.
    CUiMutexLock hold(窗口互斥锁);
    Corvane超列框.SortRows(column == 1 ? 1 : 0, column);
  }
  Corvane超列框.SetColumnTitle(column, title);
  return 0;
}

int32_t rg_ZhuChuangKouLei::OpenRowFile(int32_t row, int32_t column) {
  if (row < 0 || (column != 0 && column != 2)) return 0;
  CWString path;
  {
    CUiMutexLock hold(窗口互斥锁);
    if (row >= Corvane超列框.GetRowCount()) return 0;
    const int32_t index = Corvane超列框.GetRowUserValue(row);
    // The row's user value, not the row number, is the index into both lists: after a sort, row 0
    // may hold 4 and so open paths[4].
    const rg_WenBenShuZuLei& paths = column == 0 ? 文件列表 : 输出文件列表;
    if (index >= 0 && index < paths.GetCount()) path = paths[index];
  }
  // An index out of range also ends up here as an empty path. The path was copied under the mutex,
  // which is free again by the time the shell opens it.
  if (path.IsEmpty() || !PathExists(path)) return 0;
  if (IsKeyDown(kVkControl))
    ShowInExplorer(path);
  else
    ShellOpen(path);
  return 0;
}

int32_t rg_ZhuChuangKouLei::PreviewAsHtml(CBaseObject* sender) {
  CWString text;
  CWString name;
  if (sender == &Corvane标签待翻译内容) {
    text = Corvane超级编辑框待翻译内容.GetText();
    name = u"待翻译内容.html";
  } else if (sender == &Corvane标签翻译结果) {
    text = Corvane超级编辑框翻译结果.GetText();
    name = u"翻译结果.html";
  } else {
    return 0;
  }
  const CWString path = DataFolder() + name;
  // An old preview must not be shown for this text.
  if (WriteFileAtomically(path, text.ToUtf8())) ShellOpen(path);
  return 0;
}
