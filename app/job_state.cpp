/*
 * Holds the state that the process's translation jobs share, from stop flags and the run number to
 * the lists of the current run. A job remembers the run number it started with and drops its
 * results once RunGeneration differs. The folder, path and sweep accessors take no lock, so
 * callers hold the window's mutex around them, as TranslateFileSteps does.
 */
#include "app/job_state.h"

#include <mutex>

#include "app/main_window.h"

#include "base/app_values.h"
#include "components/folder_browser.h"
#include "platform/ui/ui_thread.h"

namespace {

std::atomic<int32_t> g_runGeneration{0};
std::mutex g_jobWindowMutex;
CObjectPointer g_jobWindow;
thread_local FileJobContext t_fileJob;

}  // namespace

int32_t JobStopRequested() {
  return std::atomic_ref<int32_t>(TranslationSettings.stopRequested).load();
}

void SetJobStopFlags(int32_t value, const std::function<void(int32_t)>& setWalker) {
  std::atomic_ref<int32_t>(TranslationSettings.stopRequested).store(value);
  g_EngineStopRequested.store(value);
  if (setWalker) setWalker(value);
}

int32_t RunGeneration() { return g_runGeneration.load(); }
void BeginNewRunGeneration() { g_runGeneration.fetch_add(1); }

rg_WenBenShuZuLei& PendingRunFolders() {
  static rg_WenBenShuZuLei folders;
  return folders;
}

rg_WenBenShuZuLei& CurrentRunFolders() {
  static rg_WenBenShuZuLei folders;
  return folders;
}

CRunPathIndex& CurrentRunPaths() {
  static CRunPathIndex paths;
  return paths;
}

namespace {

std::shared_ptr<CStaleTemporarySweep>& RunSweep() {
  static std::shared_ptr<CStaleTemporarySweep> sweep = std::make_shared<CStaleTemporarySweep>();
  return sweep;
}

}  // namespace

// Returned as a shared pointer so that a job still writing keeps its sweep alive after
// BeginRunSweep has installed a new one.
std::shared_ptr<CStaleTemporarySweep> CurrentRunSweep() { return RunSweep(); }

void BeginRunSweep() { RunSweep() = std::make_shared<CStaleTemporarySweep>(); }

COutputPathLocks& OutputPathLocks() {
  static COutputPathLocks locks;
  return locks;
}

// Each thread has its own copy; TranslateFile puts the former value back when an exception skips
// the normal restore.
FileJobContext& CurrentFileJob() { return t_fileJob; }

CUiMutexLock::CUiMutexLock(const rg_HuChiSuoLei& mutex) : mutex_(mutex) {
  // Blocking the UI thread would stall a holder that waits for it, so that thread polls and
  // handles events. Event handlers can therefore run before this constructor returns.
  if (!IsUiThread()) {
    mutex_.Lock();
    return;
  }
  while (!mutex_.TryLock()) ProcessUiEventsOrWait(1);
}

CUiMutexLock::~CUiMutexLock() { mutex_.Unlock(); }

void SetJobWindow(const CObjectPointer& window) {
  std::lock_guard<std::mutex> hold(g_jobWindowMutex);
  g_jobWindow = window;
}

rg_ZhuChuangKouLei* JobWindow() {
  std::lock_guard<std::mutex> hold(g_jobWindowMutex);
  return g_jobWindow.As<rg_ZhuChuangKouLei>();
}

namespace {

RunFolderChooser& Chooser() {
  static RunFolderChooser chooser;
  return chooser;
}

}  // namespace

void SetRunFolderChooser(RunFolderChooser chooser) { Chooser() = std::move(chooser); }

CWString ChooseRunFolder(const CWString& prompt, const CWString& initialPath) {
  if (Chooser()) return Chooser()(prompt, initialPath);
  rg_CorvaneLiuLanWenJianGaLei form;
  return form.ChooseFolder(prompt, initialPath);
}
