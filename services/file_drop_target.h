#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "base/object.h"
#include "base/sync.h"
#include "base/wstring.h"

// Lets a window accept files and folders dropped onto it. The owner binds
// FileDropEvent and calls RegisterWindow with the window's handle; the window
// layer (through the registerDropTarget hook) then hands every drop on that
// window to DeliverDroppedFiles, which raises the event once per path, in
// drop order, with the number of paths and the path's index.
class rg_CorvaneWenJianTuoFangLei : public CObjectOf<rg_CorvaneWenJianTuoFangLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWenJianTuoFangLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneWenJianTuoFangLei;
    return std::make_tuple(fields::With<fields::kCopy | fields::kCompareValue>(&T::windowHandle),
                           fields::Skip(&T::FileDropEvent));
  }

  // (receiver, drop target, user value, path count, path index from 0, path,
  // extension: the text from the path's last "." on, "" without one).
  using DropEvent = CEventHandlerSlot<void(int32_t count, int32_t index, const CWString& path,
                                           const CWString& extension)>;

  rg_CorvaneWenJianTuoFangLei() = default;
  rg_CorvaneWenJianTuoFangLei(const rg_CorvaneWenJianTuoFangLei&) = delete;
  rg_CorvaneWenJianTuoFangLei& operator=(const rg_CorvaneWenJianTuoFangLei&) = delete;

  // Makes the window a drop target of this object, once per window for the
  // whole process: a window already registered keeps its owner while that
  // owner lives. Returns whether this call registered it.
  bool RegisterWindow(intptr_t window);

  // A weak reference to this object: cleared when it is destroyed.
  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  intptr_t windowHandle = 0;  // the window this object registered last
  DropEvent FileDropEvent;

 private:
  CSelfPointer self_{this};
};

// Refers to a drop target without keeping it alive; equal when both refer
// through the same holder.
struct DropTargetOwnerRef {
  CObjectPointer pointer;
  rg_CorvaneWenJianTuoFangLei* Get() const { return pointer.As<rg_CorvaneWenJianTuoFangLei>(); }
  friend bool operator==(const DropTargetOwnerRef& a, const DropTargetOwnerRef& b) {
    return a.pointer.SameHolder(b.pointer);
  }
};

// The record of one registered window. No window procedure or style is
// replaced on this platform: oldWindowProc and oldExStyle stay 0 and are kept
// for the record's stored form.
class rg_CorvaneWenJianTuoFangLeiShuJu : public CObjectOf<rg_CorvaneWenJianTuoFangLeiShuJu> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWenJianTuoFangLeiShuJu";
  static constexpr auto Fields() {
    using T = rg_CorvaneWenJianTuoFangLeiShuJu;
    return std::make_tuple(fields::Deep(&T::windowHandle), fields::Deep(&T::oldWindowProc),
                           fields::Deep(&T::oldExStyle),
                           fields::With<fields::kCopy | fields::kCompareValue>(&T::owner));
  }

  intptr_t windowHandle = 0;
  intptr_t oldWindowProc = 0;
  int32_t oldExStyle = 0;
  DropTargetOwnerRef owner;
};

// The process-wide list of registered windows, one record per window.
class CDropTargetWindowList {
 public:
  // Adds a record for the window, or takes over a record whose owner is
  // gone; false when a living owner holds the window.
  bool Claim(const rg_CorvaneWenJianTuoFangLeiShuJu& record);
  // Removes the window's record.
  void Remove(intptr_t window);
  std::optional<rg_CorvaneWenJianTuoFangLeiShuJu> Find(intptr_t window) const;
  std::vector<rg_CorvaneWenJianTuoFangLeiShuJu> Snapshot() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<rg_CorvaneWenJianTuoFangLeiShuJu> records_;
};

extern CDropTargetWindowList g_DropTargetWindows;

// Hands one drop on a registered window to its owner: one FileDropEvent per
// non-empty path, in order, the count being the number of those paths. Paths
// are passed whole, however long. Nothing is called when the window is not
// registered or its owner is gone; returns whether the window is registered.
bool DeliverDroppedFiles(intptr_t window, const std::vector<CWString>& paths);

// Forgets a window (when it is destroyed), so that its handle can be
// registered again.
void ForgetDropTargetWindow(intptr_t window);
