// The start button's runs: validation, single mode, batch runs from a
// folder, a file selection or a drop, the retry of failed rows, the stop
// request, the end of a run with its report, and the scheduled run.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "app/file_output.h"
#include "app/job_state.h"
#include "app/main_window.h"
#include "base/app_values.h"
#include "base/background_release.h"
#include "platform/os/file_operations.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_thread.h"
#include "text/file_helpers.h"

namespace {

using Window = rg_ZhuChuangKouLei;

constexpr const char16_t* kExcludedFolders = u"翻译结果|原文件备份";
constexpr const char16_t* kFolderPrompt =
    u"选择要翻译的文件夹\r\n（如果要直接选择文件，请关掉本窗口，在按下Ctrl键时再开始）";
// How long a waiting loop sleeps when no event is pending.
constexpr int kRunWaitMs = 2;
// The least time between two paints of a counting caption.
constexpr std::chrono::milliseconds kCaptionFrame(15);
// The files a batch run adds to its lists between two drains.
constexpr int32_t kAppendSlice = 500;

// The latest drop.
rg_WenBenShuZuLei& DroppedFiles() {
  static rg_WenBenShuZuLei files;
  return files;
}
rg_WenBenShuZuLei& DroppedFolders() {
  static rg_WenBenShuZuLei folders;
  return folders;
}

// A due time that came during a run, carried out once the run has ended.
std::atomic<bool> g_scheduledRunPending{false};

// From a start's validation until its run has ended. The set-up drains the
// UI (the hand-over, a dialog) while the caption is still idle: a click or
// a drop handled there is a stop request, and a due time waits.
bool g_runStarting = false;

void RunPendingScheduledTask(Window& w);

// However the start ends (a run, a cancelled dialog), a due time that
// waited for it runs as soon as the window is idle.
class CRunStart {
 public:
  explicit CRunStart(Window& w) : window_(w) { g_runStarting = true; }
  ~CRunStart() {
    g_runStarting = false;
    RunPendingScheduledTask(window_);
  }
  CRunStart(const CRunStart&) = delete;
  CRunStart& operator=(const CRunStart&) = delete;

 private:
  Window& window_;
};

bool IsRunActive(const Window& w) {
  return w.Corvane按钮开始翻译.GetCaption() != g_IdleStartCaption;
}

void SetStartCaption(Window& w, const CWString& caption) {
  w.Corvane按钮开始翻译.SetCaption(caption);
  w.Corvane按钮开始翻译.Repaint();
}

// A count that changes with every file is set at once but painted at most
// once a frame, a frame later at the latest: a repaint of the button for
// each file cost the UI thread more than the rest of the file's steps.
void SetCountingCaption(Window& w, const CWString& caption) {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point lastPaint;
  static bool paintPosted = false;
  w.Corvane按钮开始翻译.SetCaption(caption);
  const Clock::duration since = Clock::now() - lastPaint;
  if (since >= kCaptionFrame) {
    lastPaint = Clock::now();
    w.Corvane按钮开始翻译.Repaint();
    return;
  }
  if (paintPosted) return;
  paintPosted = true;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kCaptionFrame - since);
  PostToUiThreadAfter(static_cast<int>(wait.count()), [self = w.SelfPointer()] {
    paintPosted = false;
    if (auto* window = self.As<Window>()) {
      lastPaint = Clock::now();
      window->Corvane按钮开始翻译.Repaint();
    }
  });
}

void SetStopFlags(Window& w, int32_t value) {
  SetJobStopFlags(value, [&w](int32_t v) { w.目录遍历.SetStopFlag(v); });
}

bool LanguagesAreValid(Window& w) {
  const int32_t source = w.组合框来源语言new.GetSelectedIndex();
  const int32_t target = w.组合框目标语言new.GetSelectedIndex();
  if (source - 1 == target) {
    ShowMessageBoxFor(&w, u"来源语言和目标语言不能相同！", u"信息:", kMbOk);
    return false;
  }
  if (source == 0 && w.Corvane按钮转译伪原创.checked != 0) {
    ShowMessageBoxFor(&w,
                      u"转译伪原创时，来源语言不能为自动！因为转译是将来源语言翻译到目标语言"
                      u"再翻译到来源语言，这种双向翻译必须指定具体语言。",
                      u"信息:", kMbOk);
    return false;
  }
  return true;
}

void BeginRunCaption(Window& w) {
  // The caption changes first, so that a click or a drop handled in the
  // drain below stops this run instead of starting a second one.
  SetStartCaption(w, u"停止翻译");
  w.Corvane按钮批量翻译.SetEnabled(false);
  ProcessUiEvents();
  w.运行计时.Construct();
}

// A pool without workers would never drain its queue.
void EnsureWorkers(Window& w) { w.线程池.Resize(std::max(1, w.线程池.MaxThreads())); }

// Back-pressure: no more files queued or in work than there are workers.
void WaitForWorkerRoom(Window& w) {
  while (w.线程池.QueuedPlusBusy() >= std::max(1, w.线程池.MaxThreads()) && !JobStopRequested())
    ProcessUiEventsOrWait(kRunWaitMs);
}

// The files a retry takes on: the rows failed when it began (under the
// window's mutex). Its report counts only these.
std::vector<int32_t>& RetriedFiles() {
  static std::vector<int32_t> files;
  return files;
}

// Makes room in the run's lists and path index for `files` files before
// they are appended, growing them by doubling: a growth in the middle of
// an append would hold the window up at once.
void ReserveRunLists(Window& w, int32_t files) {
  for (rg_WenBenShuZuLei* list : {&w.文件列表, &w.输出文件列表}) {
    const size_t capacity = list->Items().capacity();
    if (static_cast<size_t>(files) > capacity)
      list->Items().reserve(std::max(static_cast<size_t>(files), 2 * capacity));
  }
  CurrentRunPaths().Reserve(files);
}

void QueueFailedRows(Window& w) {
  EnsureWorkers(w);
  int32_t n = 0;
  {
    CUiMutexLock hold(w.窗口互斥锁);
    w.总字数 = 0;
    w.总预估费用 = 0;
    n = w.Corvane超列框.GetRowCount();
    RetriedFiles().clear();
    CWString status;
    for (int32_t r = 0; r < n; ++r)
      if (w.IsFailedStatus(status, r)) RetriedFiles().push_back(w.Corvane超列框.GetRowUserValue(r));
    BeginRunSweep();
  }
  for (int32_t i = 0; i < n && !JobStopRequested(); ++i) {
    ProcessUiEvents();
    bool failed = false;
    {
      CUiMutexLock hold(w.窗口互斥锁);
      CWString status;
      failed = i < w.Corvane超列框.GetRowCount() && w.IsFailedStatus(status, i);
    }
    if (failed) w.线程池.AddTask(i, 1, 0, u"", u"", u"");
    SetCountingCaption(
        w, u"停止翻译(" + CWString::FromInt(i + 1) + u"/" + CWString::FromInt(n) + u")");
    WaitForWorkerRoom(w);
  }
}

void EndRun(Window& w) {
  int32_t shown = -1;
  for (;;) {
    const int32_t n = w.线程池.QueuedPlusBusy();
    if (n <= 0) break;
    if (n != shown) {
      shown = n;
      SetStartCaption(w, u"即将停止，剩余线程(" + CWString::FromInt(n) + u")");
    }
    ProcessUiEventsOrWait(kRunWaitMs);
  }
  SetStopFlags(w, 0);
  w.线程池.SetMaxThreads(0);
  SetStartCaption(w, g_IdleStartCaption);
  w.Corvane按钮批量翻译.SetEnabled(true);
}

// The files of the run without a success status: failed rows, rows still
// in work or of a missing file, and files that a stop left without a row;
// for a retry, those of the rows it took on that did not succeed.
// Call with the window's mutex held.
int32_t UnsuccessfulFileCount(const Window& w, bool retry) {
  const rg_CorvaneChaoLieKuang& list = w.Corvane超列框;
  const int32_t files = w.文件列表.GetCount();
  std::vector<bool> done(static_cast<size_t>(std::max(files, 0)), false);
  for (int32_t r = 0; r < list.GetRowCount(); ++r) {
    const int32_t index = list.GetRowUserValue(r);
    if (index >= 0 && index < files && list.GetRowImage(r) == 1)
      done[static_cast<size_t>(index)] = true;
  }
  if (!retry) return static_cast<int32_t>(std::count(done.begin(), done.end(), false));
  int32_t failed = 0;
  for (const int32_t index : RetriedFiles())
    if (index < 0 || index >= files || !done[static_cast<size_t>(index)]) ++failed;
  return failed;
}

void ReportRun(Window& w, bool retry) {
  CWString where;
  CWString text;
  {
    CUiMutexLock hold(w.窗口互斥锁);
    where = w.基准文件夹;
    if (TranslationSettings.saveToNewLocation) where += CWString(u"/") + kOutputTreeName;
    const int32_t failed = UnsuccessfulFileCount(w, retry);
    text = CWString(retry ? u"重新" : u"") + u"翻译完成！" + w.运行计时.ElapsedText(u"") +
           u"，总字数 " + CWString::FromInt(w.总字数) + u"，总预估费用 " +
           CWString::FromDouble(w.总预估费用) + u" 元";
    if (failed > 0) text += u"，失败 " + CWString::FromInt(failed) + u" 篇";
    text += u"\r\n确定后可以打开翻译结果所在目录：" + where;
  }
  if (ShowMessageBoxFor(&w, text, u"信息:", kMbOkCancel) == kIdOk) ShellOpen(where);
}

// Sets a batch run up at its first files-found call.
void BeginBatchRun(Window& w, const rg_WenBenShuZuLei& files, const CWString& folder) {
  BeginRunCaption(w);
  w.ApplySettings(0);
  EnsureWorkers(w);
  CUiMutexLock hold(w.窗口互斥锁);
  BeginNewRunGeneration();
  ClearFreeingInBackground(w.文件列表.Items());
  ClearFreeingInBackground(w.输出文件列表.Items());
  CurrentRunPaths().Clear();
  BeginRunSweep();
  w.总字数 = 0;
  w.总预估费用 = 0;
  w.Corvane超列框.ClearRows();
  w.基准文件夹 = files.IsEmpty() ? folder : DirectoryPart(files[0]);
  CurrentRunFolders() = PendingRunFolders();
  PendingRunFolders().Clear();
}

void RunPendingScheduledTask(Window& w) {
  if (IsRunActive(w) || g_runStarting || !g_scheduledRunPending.exchange(false)) return;
  // Held as a due point holds the schedule; a schedule stopped meanwhile
  // runs nothing.
  w.Corvane计划任务.RunHeld([&w] { w.RunScheduledTask(); });
}

}  // namespace

bool RunIsStarting() { return g_runStarting; }

void rg_ZhuChuangKouLei::StartOrStop(int32_t retry, const rg_WenBenShuZuLei& files,
                                     const rg_WenBenShuZuLei& folders, const CWString& folder) {
  if (IsRunActive(*this) || g_runStarting) {
    if (IsRunActive(*this)) SetStartCaption(*this, u"正在停止");
    SetStopFlags(*this, 1);
    return;
  }
  if (!LanguagesAreValid(*this)) return;
  CRunStart starting(*this);
  SetJobWindow(SelfPointer());
  // A stop that came as the last run ended must not stop this one; one that
  // comes from here on does.
  SetStopFlags(*this, 0);
  ApplySettings(retry);

  const bool batch = Corvane按钮批量翻译.checked != 0;
  if (!batch || retry) BeginRunCaption(*this);
  if (!batch) {
    if (!StartTrackedThread([this] { SingleTranslationThread(this); })) {
      SetStartCaption(*this, g_IdleStartCaption);
      Corvane按钮批量翻译.SetEnabled(true);
    }
    return;
  }

  if (retry) {
    QueueFailedRows(*this);
  } else if (!files.IsEmpty() || !folders.IsEmpty()) {
    {
      CUiMutexLock hold(窗口互斥锁);
      PendingRunFolders() = folders;
    }
    目录遍历.WalkLists(files, folders, kExcludedFolders);
    // A walk stopped before its first files never took them over: they are
    // this drop's, not the next run's.
    CUiMutexLock hold(窗口互斥锁);
    PendingRunFolders().Clear();
  } else if (folder.IsEmpty() && IsKeyDown(kVkControl)) {
    std::vector<CWString> chosen =
        ShowOpenFileDialog(this, u"", u"支持的文件|*.htm;*.html;*.txt|全部文件|*.*", true);
    if (chosen.empty()) return;
    rg_WenBenShuZuLei selection;
    for (CWString& p : chosen) selection.Add(std::move(p));
    QueueFiles(selection, u"");
  } else {
    CWString start = folder;
    if (start.IsEmpty()) {
      start = ChooseRunFolder(kFolderPrompt, Corvane按钮开始翻译.GetText());
      if (start.IsEmpty()) return;
      Corvane按钮开始翻译.SetText(start);
    }
    目录遍历.WalkFolder(StripTrailingBackslash(start), TranslationSettings.recurseSubfolders,
                        kExcludedFolders);
  }
  // Stopped before its first file: no run began, nothing to report.
  const bool began = IsRunActive(*this);
  EndRun(*this);
  if (began && folder.IsEmpty()) ReportRun(*this, retry != 0);
}

void rg_ZhuChuangKouLei::QueueFiles(const rg_WenBenShuZuLei& files, const CWString& folder) {
  if (JobStopRequested() || Corvane按钮批量翻译.checked == 0) return;
  if (!IsRunActive(*this)) BeginBatchRun(*this, files, folder);
  int32_t b = 0;
  {
    CUiMutexLock hold(窗口互斥锁);
    b = 文件列表.GetCount();
  }
  // Appended a slice at a time, with the events processed between: a
  // folder of a hundred thousand files does not hold the window up.
  for (int32_t from = 0; from < files.GetCount(); from += kAppendSlice) {
    ProcessUiEvents();
    CUiMutexLock hold(窗口互斥锁);
    if (from == 0) ReserveRunLists(*this, b + files.GetCount());
    for (int32_t i = from; i < std::min(from + kAppendSlice, files.GetCount()); ++i) {
      CurrentRunPaths().AddSource(文件列表.GetCount(), files[i]);
      文件列表.Add(files[i]);
      输出文件列表.Add(CWString());
    }
  }
  for (int32_t i = 0; i < files.GetCount() && !JobStopRequested(); ++i) {
    ProcessUiEvents();
    if (JobStopRequested()) break;
    线程池.AddTask(b + i, 0, 0, u"", u"", u"");
    SetCountingCaption(*this, u"停止翻译(" + CWString::FromInt(b + i + 1) + u")");
    WaitForWorkerRoom(*this);
  }
}

void rg_ZhuChuangKouLei::OnFilesDropped(int32_t count, int32_t index, const CWString& path) {
  if (index == 0) {
    DroppedFiles().Clear();
    DroppedFolders().Clear();
  }
  // A path whose kind cannot be told counts as a folder.
  if (IsFolder(path) || !PathExists(path))
    DroppedFolders().Add(path);
  else
    DroppedFiles().Add(path);
  if (index + 1 == count && !JobStopRequested()) {
    const rg_WenBenShuZuLei files = DroppedFiles();
    const rg_WenBenShuZuLei folders = DroppedFolders();
    StartOrStop(0, files, folders, u"");
  }
}

int32_t rg_ZhuChuangKouLei::OnButtonRightClick(CBaseObject* sender) {
  if (sender == &Corvane按钮开始翻译) StartOrStop(1, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(), u"");
  return 0;
}

int32_t rg_ZhuChuangKouLei::OnPoolTask(intptr_t a, intptr_t b) {
  if (b == 0)
    TranslateFile(static_cast<int32_t>(a), -1);
  else
    TranslateFile(-1, static_cast<int32_t>(a));
  return 0;
}

int32_t rg_ZhuChuangKouLei::RunScheduledTask() {
  // The due time may come from within an active run's own drain: waiting
  // here would hold that run up, so it is remembered for the run's end.
  if (IsRunActive(*this) || g_runStarting) {
    g_scheduledRunPending = true;
    return 0;
  }
  if (Corvane按钮批量翻译.checked == 0) {
    Corvane按钮批量翻译.checked = 1;
    Corvane按钮批量翻译.Repaint();
    OnButtonClick(&Corvane按钮批量翻译);
  }
  const CWString folder = 编辑框默认文件夹路径.GetText();
  if (!folder.IsEmpty()) StartOrStop(0, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(), folder);
  return 0;
}

void RunPendingScheduledTaskOf(rg_ZhuChuangKouLei& window) { RunPendingScheduledTask(window); }
