/*
 * Sets up, copies and tears down the tree box and connects its events to handlers. The constructor
 * makes the tree the receiver of its own drop target; each reported path runs through DeliverDrop
 * to OnFilesDropped, and the collected list goes out as one FilesDropped event. The handler
 * setters share Bind, which stores the handler in the event's slot and attaches a listener to the
 * tree when there is one.
 */
#include "components/tree_box.h"

#include "components/tree_box_tables.h"

namespace {

rg_CorvaneShuXingKuang* Self(CBaseObject* receiver) {
  // The cast is unchecked, so the receiver must be a tree box; it is, because the constructor
  // registers the tree's own pointer.
  return static_cast<rg_CorvaneShuXingKuang*>(receiver);
}

void DeliverDrop(CBaseObject* r, CBaseObject*, intptr_t, int32_t count, int32_t index,
                 const CWString& path, const CWString&) {
  Self(r)->OnFilesDropped(count, index, path);
}

template <class Slot>
void Bind(CWinControl& tree, Slot& slot, typename Slot::Handler handler,
          const CObjectPointer& receiver) {
  slot.Set(handler, receiver, 0);
  // A null handler is still stored in the slot but attaches no listener.
  if (handler) tree.AttachListener();
}

}  // namespace

rg_CorvaneShuXingKuang::rg_CorvaneShuXingKuang() {
  fileDrop.FileDropEvent.Set(&DeliverDrop, self_.Pointer());
}

rg_CorvaneShuXingKuang::~rg_CorvaneShuXingKuang() {
  // Queued table results ask this pointer for the tree before they install anything, so it is
  // cleared first. The workers are then stopped and joined while the members still exist;
  // destroying a joinable std::thread would end the program.
  self_.Clear();
  StopIndexBuilds();
}

rg_CorvaneShuXingKuang& rg_CorvaneShuXingKuang::operator=(const rg_CorvaneShuXingKuang& other) {
  // Assigning a tree to itself must not reach PrepareOverwrite, which would run on the very fields
  // about to be copied.
  if (this != &other) {
    PrepareOverwrite();
    CopyFieldsFrom(other);
  }
  return *this;
}

void rg_CorvaneShuXingKuang::FireSelectionChanged(int32_t item, int32_t reason) {
  SelectionChanged.Fire(this, item, reason);
}

void rg_CorvaneShuXingKuang::OnFilesDropped(int32_t count, int32_t index, const CWString& path) {
  // A drop arrives as one call per path. With count 3, index 0 empties the list left by the
  // previous drop and index 2 fires the event; with count 1 the same call does both.
  if (index == 0) droppedPaths.Clear();
  droppedPaths.Add(path);
  if (index == count - 1) FilesDropped.Fire(this, droppedPaths);
}

void rg_CorvaneShuXingKuang::SetFilesDroppedHandler(FilesSlot::Handler h,
                                                    const CObjectPointer& receiver) {
  Bind(*this, FilesDropped, h, receiver);
}
void rg_CorvaneShuXingKuang::SetItemRightClickedHandler(NotifySlot::Handler h,
                                                        const CObjectPointer& receiver) {
  Bind(*this, ItemRightClicked, h, receiver);
}
void rg_CorvaneShuXingKuang::SetLabelEditCommittedHandler(LabelCommitSlot::Handler h,
                                                          const CObjectPointer& receiver) {
  Bind(*this, LabelEditCommitted, h, receiver);
}
void rg_CorvaneShuXingKuang::SetLabelEditStartingHandler(ItemSlot::Handler h,
                                                         const CObjectPointer& receiver) {
  Bind(*this, LabelEditStarting, h, receiver);
}
void rg_CorvaneShuXingKuang::SetSelectionChangedHandler(SelectionSlot::Handler h,
                                                        const CObjectPointer& receiver) {
  Bind(*this, SelectionChanged, h, receiver);
}
void rg_CorvaneShuXingKuang::SetHotItemChangedHandler(ItemSlot::Handler h,
                                                      const CObjectPointer& receiver) {
  Bind(*this, HotItemChanged, h, receiver);
}
void rg_CorvaneShuXingKuang::SetKeyDownHandler(KeySlot::Handler h, const CObjectPointer& receiver) {
  Bind(*this, KeyDown, h, receiver);
}
void rg_CorvaneShuXingKuang::SetExpandTogglingHandler(ItemSlot::Handler h,
                                                      const CObjectPointer& receiver) {
  Bind(*this, ExpandToggling, h, receiver);
}
void rg_CorvaneShuXingKuang::SetCheckTogglingHandler(ItemSlot::Handler h,
                                                     const CObjectPointer& receiver) {
  Bind(*this, CheckToggling, h, receiver);
}
void rg_CorvaneShuXingKuang::SetCheckToggledHandler(ItemSlot::Handler h,
                                                    const CObjectPointer& receiver) {
  Bind(*this, CheckToggled, h, receiver);
}
