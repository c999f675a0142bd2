#include "services/folder_walker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "base/app_values.h"
#include "base/background_release.h"
#include "platform/os/ui_hooks.h"
#include "text/file_helpers.h"
#include "text/text_helpers.h"

namespace {

// Returns a copy and drops the lock before any event is raised. WalkFolder reads it for each
// folder, so a filter changed during a walk applies from the next folder on.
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
  struct Listing {
    std::mutex mutex;
    std::condition_variable listed;
    bool done = false;
    rg_WenBenShuZuLei subfolders, files;
  };
  auto listing = std::make_shared<Listing>();
  std::thread lister([listing, folder, recurse, filter = CurrentFileFilter()] {
    if (recurse != 0) ListFolderEntries(folder, u"*", listing->subfolders, true);
    ListFolderEntries(folder, filter, listing->files, false);
    std::lock_guard<std::mutex> hold(listing->mutex);
    listing->done = true;
    listing->listed.notify_all();
  });
  for (;;) {
    DoEvents();
    std::unique_lock<std::mutex> hold(listing->mutex);
    if (listing->listed.wait_for(hold, std::chrono::milliseconds(1),
                                 [&] { return listing->done; })) {
      subfolders = std::move(listing->subfolders);
      files = std::move(listing->files);
      hold.unlock();
      lister.join();
      return;
    }
  }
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
  // A hundred thousand paths take milliseconds to free.
  ClearFreeingInBackground(files.Items());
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
  // Read once, so all folders of this call are walked under the same setting.
  int32_t recurse = RecurseSetting();
  if (!files.IsEmpty()) folderEvent.Fire(this, files, CWString());
  DoEvents();
  for (const CWString& folder : folders) {
    if (WalkFolder(folder, recurse, excludedWords) == 0) return 0;
  }
  return 1;
}
