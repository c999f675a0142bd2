/*
 * Keeps the process-wide table of windows that accept dropped files and turns each drop into
 * events on the window's owner. Registering claims the table entry first and then asks the window
 * layer to report drops; the reported drop is matched to its owner by window handle. The table
 * works under its own mutex and hands out copies, so the lock is not held while an event handler
 * runs.
 */
#include "services/file_drop_target.h"

#include <algorithm>

#include "platform/os/ui_hooks.h"

CDropTargetWindowList g_DropTargetWindows;

bool CDropTargetWindowList::Claim(const rg_CorvaneWenJianTuoFangLeiShuJu& record) {
  std::lock_guard<std::mutex> g(mutex_);
  for (auto& r : records_) {
    if (r.windowHandle != record.windowHandle) continue;
    // A record whose owner has been destroyed is overwritten in place, which keeps one record per
    // window.
    if (r.owner.Get() != nullptr) return false;
    r.CopyFrom(record);
    return true;
  }
  records_.push_back(record);
  return true;
}

void CDropTargetWindowList::Remove(intptr_t window) {
  std::lock_guard<std::mutex> g(mutex_);
  std::erase_if(records_, [&](const auto& r) { return r.windowHandle == window; });
}

std::optional<rg_CorvaneWenJianTuoFangLeiShuJu> CDropTargetWindowList::Find(intptr_t window) const {
  std::lock_guard<std::mutex> g(mutex_);
  for (const auto& r : records_) {
    if (r.windowHandle == window) return r;
  }
  return std::nullopt;
}

std::vector<rg_CorvaneWenJianTuoFangLeiShuJu> CDropTargetWindowList::Snapshot() const {
  std::lock_guard<std::mutex> g(mutex_);
  return records_;
}

void CDropTargetWindowList::Clear() {
  std::lock_guard<std::mutex> g(mutex_);
  records_.clear();
}

bool rg_CorvaneWenJianTuoFangLei::RegisterWindow(intptr_t window) {
  rg_CorvaneWenJianTuoFangLeiShuJu record;
  record.windowHandle = window;
  record.owner.pointer = SelfPointer();
  // Claiming comes before the hook, so two objects competing for one window cannot both reach the
  // window layer.
  if (!g_DropTargetWindows.Claim(record)) return false;
  windowHandle = window;
  // The callback captures the handle and not this object, so it stays usable after the object is
  // destroyed; the owner is then found to be gone at delivery.
  bool registered = GetUiHooks().registerDropTarget(
      window, [window](const std::vector<CWString>& paths) { DeliverDroppedFiles(window, paths); });
  // A window the window layer refused stays free for a later attempt.
  if (!registered) {
    g_DropTargetWindows.Remove(window);
    return false;
  }
  return true;
}

bool DeliverDroppedFiles(intptr_t window, const std::vector<CWString>& paths) {
  std::optional<rg_CorvaneWenJianTuoFangLeiShuJu> record = g_DropTargetWindows.Find(window);
  if (!record) return false;
  // An empty path would leave a gap that makes the last index never come.
  std::vector<const CWString*> kept;
  for (const CWString& p : paths) {
    if (!p.IsEmpty()) kept.push_back(&p);
  }
  // For the paths "a", "" and "b" the events carry count 2 with indexes 0 and 1.
  const auto count = static_cast<int32_t>(kept.size());
  for (int32_t i = 0; i < count; ++i) {
    // Looked up anew for every path: a handler may destroy its owner.
    rg_CorvaneWenJianTuoFangLei* owner = record->owner.Get();
    if (!owner) break;
    const CWString& path = *kept[static_cast<size_t>(i)];
    int32_t dot = path.ReverseFind(u".");
    CWString extension = dot >= 0 ? path.Mid(dot) : CWString();
    owner->FileDropEvent.Fire(owner, count, i, path, extension);
  }
  return true;
}

void ForgetDropTargetWindow(intptr_t window) {
  g_DropTargetWindows.Remove(window);
  GetUiHooks().unregisterDropTarget(window);
}
