#include "services/folder_walker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "base/app_values.h"
#include "platform/os/ui_hooks.h"
#include "text/file_helpers.h"
#include "text/text_helpers.h"

namespace {

CWString CurrentFileFilter() {
  rg_HuChiZiDongSuoLei g(g_HandOverLock);
  return g_FileFilter;
}

int32_t RecurseSetting() {
  rg_HuChiZiDongSuoLei g(g_HandOverLock);
  return TranslationSettings.recurseSubfolders;
}

// Lists a folder's sub-folders (when recursing) and matching files on a
// thread of its own while the caller processes its events: listing and
// sorting a folder of a hundred thousand files must not hold the window up.
void ListFolderProcessingEvents(const CWString& folder, int32_t recurse,
                                rg_WenBenShuZuLei& subfolders, rg_WenBenShuZuLei& files) {
  const CWString filter = CurrentFileFilter();
  std::mutex mutex;
  std::condition_variable listed;
  bool done = false;
  std::thread lister([&] {
    if (recurse != 0) ListFolderEntries(folder, u"*", subfolders, true);
    ListFolderEntries(folder, filter, files, false);
    std::lock_guard<std::mutex> hold(mutex);
    done = true;
    listed.notify_all();
  });
  for (;;) {
    DoEvents();
    std::unique_lock<std::mutex> hold(mutex);
    if (listed.wait_for(hold, std::chrono::milliseconds(1), [&] { return done; })) break;
  }
  lister.join();
}

bool IsSymbolicLink(const CWString& path) {
  struct stat st;
  return ::lstat(path.ToUtf8().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

void rg_CorvaneBianLiZiMuLuLei::SetStopFlag(int32_t value) {
  std::atomic_ref<int32_t>(stopFlag).store(value);
}

int32_t rg_CorvaneBianLiZiMuLuLei::StopFlag() const {
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(stopFlag)).load();
}

int32_t rg_CorvaneBianLiZiMuLuLei::WalkFolder(const CWString& folder, int32_t recurse,
                                              const CWString& excludedWords) {
  if (StopFlag() != 0) return 0;
  rg_WenBenShuZuLei subfolders, files;
  ListFolderProcessingEvents(folder, recurse, subfolders, files);
  folderEvent.Fire(this, files, StripTrailingBackslash(folder));
  DoEvents();
  for (const CWString& sub : subfolders) {
    if (!excludedWords.IsEmpty() && ContainsKeyword(FileNamePart(sub), excludedWords, 0)) continue;
    // The listing leaves links out already; a folder swapped for a link
    // since then must not be entered either.
    if (IsSymbolicLink(sub)) continue;
    if (WalkFolder(sub, recurse, excludedWords) == 0) return 0;
  }
  return 1;
}

int32_t rg_CorvaneBianLiZiMuLuLei::WalkLists(const rg_WenBenShuZuLei& files,
                                             const rg_WenBenShuZuLei& folders,
                                             const CWString& excludedWords) {
  int32_t recurse = RecurseSetting();
  if (!files.IsEmpty()) folderEvent.Fire(this, files, CWString());
  DoEvents();
  for (const CWString& folder : folders) {
    if (WalkFolder(folder, recurse, excludedWords) == 0) return 0;
  }
  return 1;
}
