#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/run_index.h"
#include "base/arrays.h"
#include "base/sync.h"
#include "base/wstring.h"
#include "text/text_file.h"

// What the job control, the per-file translation and the row actions share
// beyond the window's own members. One window runs jobs per process.

// The stop request of the job, read on every thread.
int32_t JobStopRequested();
// Sets the job's, the engines' and the walker's stop flags (the walker's
// through `setWalker`).
void SetJobStopFlags(int32_t value, const std::function<void(int32_t)>& setWalker);

// Numbers the runs that replace the run lists: a re-translation that started
// in an earlier run writes to no row, entry or total of a later one.
int32_t RunGeneration();
void BeginNewRunGeneration();

// The dropped folders of the run being set up and of the current run, each
// the base folder of the files found in it. Guarded by the window's mutex.
rg_WenBenShuZuLei& PendingRunFolders();
rg_WenBenShuZuLei& CurrentRunFolders();

// The index of the paths that the current run's files hold, beside
// 文件列表 and 输出文件列表. Guarded by the window's mutex.
CRunPathIndex& CurrentRunPaths();
// The stale-temporary sweep of the folders the current run writes into:
// each is listed once in a run. Guarded by the window's mutex; a writer
// keeps its own reference while it writes.
std::shared_ptr<CStaleTemporarySweep> CurrentRunSweep();
void BeginRunSweep();
// Keeps two writes of the same output path apart, whichever run they
// belong to.
COutputPathLocks& OutputPathLocks();

// Whether a start is under way, from its checks until its run has ended
// (UI thread only): its set-up drains the UI while the caption may still be
// idle, and what would act on an idle window must take it for a run.
bool RunIsStarting();

// The file a translating thread is working on, for its progress events.
struct FileJobContext {
  int32_t fileIndex = -1;
  int32_t generation = -1;
};
FileJobContext& CurrentFileJob();

// Takes the window's mutex on the UI thread without a blocking wait: it
// tries, and drains the UI's events between tries, so that a worker waiting
// for the UI thread while it holds the mutex can go on.
class CUiMutexLock {
 public:
  explicit CUiMutexLock(const rg_HuChiSuoLei& mutex);
  ~CUiMutexLock();
  CUiMutexLock(const CUiMutexLock&) = delete;
  CUiMutexLock& operator=(const CUiMutexLock&) = delete;

 private:
  const rg_HuChiSuoLei& mutex_;
};

// The window whose jobs run (the one that last started a run or a row
// re-translation), held by its self pointer: null once it has gone.
class rg_ZhuChuangKouLei;
void SetJobWindow(const CObjectPointer& window);
rg_ZhuChuangKouLei* JobWindow();
// Starts the scheduled run that came during a run, once the window is idle.
void RunPendingScheduledTaskOf(rg_ZhuChuangKouLei& window);

// The folder a batch run starts from, asked with the browse form; tests put
// their own answer in (an empty chooser brings the form back).
using RunFolderChooser =
    std::function<CWString(const CWString& prompt, const CWString& initialPath)>;
void SetRunFolderChooser(RunFolderChooser chooser);
CWString ChooseRunFolder(const CWString& prompt, const CWString& initialPath);
