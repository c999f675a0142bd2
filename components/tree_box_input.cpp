// Construction, events, input and label editing of the tree box.
#include <algorithm>

#include "components/tree_box.h"
#include "platform/os/ui_hooks.h"

namespace {

using Tree = rg_CorvaneShuXingKuang;

// The handlers below get the tree as receiver because BuildContent and BuildBar register each with
// the tree's own self pointer. The cast is unchecked, so a handler bound here with another
// receiver would treat a foreign object as a tree.
Tree* Self(CBaseObject* receiver) { return static_cast<Tree*>(receiver); }

constexpr int32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kF2 = 0x71;
constexpr int32_t kEnter = 13;
constexpr int32_t kAltOnly = 0x4000;

// The flag goes up before the repaint, so the painting that showing the tree asks for already
// finds it set.
int32_t OnShown(CBaseObject* r, CBaseObject*, intptr_t) {
  Self(r)->paintEnabled = 1;
  Self(r)->Repaint(-1);
  return 0;
}
int32_t OnHidden(CBaseObject* r, CBaseObject*, intptr_t) {
  Self(r)->paintEnabled = 0;
  return 0;
}
int32_t OnResizedEvent(CBaseObject* r, CBaseObject*, intptr_t, int32_t, int32_t) {
  Self(r)->OnResized();
  return 0;
}
int32_t OnKeyEvent(CBaseObject* r, CBaseObject*, intptr_t, int32_t key, int32_t flags) {
  Self(r)->OnKey(key, flags);
  return 0;
}
int32_t OnWheelEvent(CBaseObject* r, CBaseObject*, intptr_t, int32_t notches, int32_t) {
  Self(r)->OnWheel(notches);
  return 0;
}
int32_t OnMoveEvent(CBaseObject* r, CBaseObject* s, intptr_t, int32_t x, int32_t y, int32_t) {
  Self(r)->OnCanvasMouseMove(static_cast<CWinControl*>(s), x, y);
  return 0;
}
int32_t OnLeftDownEvent(CBaseObject* r, CBaseObject* s, intptr_t, int32_t x, int32_t y, int32_t) {
  Self(r)->OnCanvasButtonDown(static_cast<CWinControl*>(s), false, x, y);
  return 0;
}
int32_t OnRightDownEvent(CBaseObject* r, CBaseObject* s, intptr_t, int32_t x, int32_t y, int32_t) {
  Self(r)->OnCanvasButtonDown(static_cast<CWinControl*>(s), true, x, y);
  return 0;
}
int32_t OnDoubleClickEvent(CBaseObject* r, CBaseObject* s, intptr_t, int32_t x, int32_t y,
                           int32_t) {
  Self(r)->OnCanvasDoubleClick(static_cast<CWinControl*>(s), x, y);
  return 0;
}
// Enter and the loss of focus both end in CommitLabelEdit. Whichever comes second finds no edited
// item and does nothing.
int32_t OnEditorFocusLost(CBaseObject* r, CBaseObject*, intptr_t) {
  Self(r)->CommitLabelEdit();
  return 0;
}
int32_t OnEditorKey(CBaseObject* r, CBaseObject*, intptr_t, int32_t key, int32_t) {
  if (key == kEnter) Self(r)->CommitLabelEdit();
  return 0;
}
int32_t OnBarPosition(CBaseObject* r, CBaseObject* s, intptr_t, int32_t position) {
  Self(r)->OnScrollBarPositionChanged(static_cast<CWinControl*>(s), position);
  return 0;
}
// Both bars share this handler, so the sender decides: the end of a drag on the horizontal bar is
// ignored.
int32_t OnBarDragEnded(CBaseObject* r, CBaseObject* s, intptr_t) {
  if (s == &Self(r)->vScroll) Self(r)->OnScrollDragEnded();
  return 0;
}

// The item canvas and both fillers share these handlers. The mouse methods compare the sender with
// itemCanvas, since only its coordinates match the painted rows.
void BindCanvas(rg_HuaBan& canvas, const CObjectPointer& self) {
  canvas.SetKeyDownHandler(&OnKeyEvent, self);
  canvas.SetWheelHandler(&OnWheelEvent, self);
  canvas.SetMouseMoveHandler(&OnMoveEvent, self);
  canvas.SetLeftDownHandler(&OnLeftDownEvent, self);
  canvas.SetRightDownHandler(&OnRightDownEvent, self);
  canvas.SetLeftDoubleClickHandler(&OnDoubleClickEvent, self);
}

// The position handlers are attached after the first Update, so nothing that call reports can
// reach a tree still being built.
void BuildBar(Tree& tree, rg_CorvaneGunDongTiao& bar, int32_t id, int32_t orientation, int32_t x,
              int32_t y, int32_t w, int32_t h) {
  const CObjectPointer& self = tree.SelfPointer();
  bar.Hide();
  bar.orientation = orientation;
  bar.Create(&tree, id, x, y, w, h);
  bar.Hide();  // explicitly, or the toolkit shows it with its parent
  bar.UpdateMetrics();
  bar.Update(0, 0);
  bar.SetTabStop(true);
  bar.SetPositionChangedHandler(&OnBarPosition, self);
  bar.SetDragEndedHandler(&OnBarDragEnded, self);
  // A click gives the bar's canvas the focus, and that canvas keeps its keys.
  bar.CWinControl::SetKeyDownHandler(&OnKeyEvent, self);
  bar.canvas.SetKeyDownHandler(&OnKeyEvent, self);
}

// Both ends are excluded: a glyph at 10 with a box of 15 is hit from 11 to 24.
bool Inside(int32_t x, int32_t from, int32_t to) { return from < x && x < to; }

}  // namespace

void rg_CorvaneShuXingKuang::BuildContent() {
  const CObjectPointer& self = self_.Pointer();
  SetBorder(false);
  SetClientEdge(false);
  SetStaticEdge(true);
  SetTabStop(true);
  SetResizedHandler(&OnResizedEvent, self);
  SetShownHandler(&OnShown, self);
  SetHiddenHandler(&OnHidden, self);
  BuildBar(*this, vScroll, kVScrollId, 1, 456, 16, 16, 320);
  BuildBar(*this, hScroll, kHScrollId, 0, 0, 312, 400, 16);
  for (rg_HuaBan* filler : {&hFiller, &vFiller}) {
    filler->SetBackgroundColour(0xFFFFFF);
    filler->Hide();
  }
  hFiller.Create(this, kHFillerId, 23, 311, 416, 16);
  BindCanvas(hFiller, self);
  vFiller.Create(this, kVFillerId, 439, 23, 16, 320);
  hFiller.Hide();
  vFiller.Hide();
  BindCanvas(vFiller, self);
  labelEditor.Hide();
  labelEditor.Create(this, kEditorId, 223, 287, 80, 24);
  labelEditor.Hide();
  labelEditor.SetFocusLostHandler(&OnEditorFocusLost, self);
  labelEditor.SetKeyDownHandler(&OnEditorKey, self);
  itemCanvas.SetPersistentBuffer(true);
  itemCanvas.SetBackgroundColour(0xFFFFFF);
  itemCanvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  itemCanvas.SetTabStop(true);
  itemCanvas.Create(this, kCanvasId, 0, 0, 496, 264);
  // The editor and bars are siblings of this canvas, so it goes to the bottom to keep them from
  // being covered by the rows.
  itemCanvas.SendToBottom();
  BindCanvas(itemCanvas, self);
}

// --- Selection -------------------------------------------------------------------

void rg_CorvaneShuXingKuang::SetSelectedItem(int32_t item) {
  CObjectPointer self = self_.Pointer();
  selectedItem = item >= 0 && item < itemCount ? item : -1;
  if (!EnsureItemVisible(selectedItem)) return;
  // The selection is read again, because the events processed by EnsureItemVisible may have
  // changed it.
  FireSelectionChanged(GetSelectedItem(), pendingReason);
  if (!self.IsSet()) return;  // the handler destroyed the tree
  pendingReason = 0;
}

// Opens the closed ancestors of the item, repaints, and scrolls only if the item is not among the
// rows that fit completely. The local self pointer tells after each step that can run handlers
// whether the tree still exists; members may not be touched once it is unset.
bool rg_CorvaneShuXingKuang::EnsureItemVisible(int32_t item, TreeItemLocation* location) {
  CObjectPointer self = self_.Pointer();
  // Pending events run first, since they may add or remove items; the index is checked against the
  // count that results.
  DoEvents();
  if (!self.IsSet()) return false;
  if (item < 0 || item >= itemCount) {
    Repaint(-1);
    return self.IsSet();
  }
  std::vector<int32_t> closed;
  TreeItemLocation own;
  if (!location) location = &own;
  // Climbs from the item to its root. The guard limits the number of steps, so the loop ends
  // whatever the parents answer.
  for (int32_t at = item, guard = 0; guard <= itemCount; ++guard) {
    TreeItemLocation parentLocation;
    at = GetParentItem(at, at == item ? location : nullptr, &parentLocation);
    if (at < 0) break;
    // States 0 and 1 are closed (1 is only the bold bit), 2 and 3 are open. The failure value 255
    // also counts as open, so such an item is not toggled.
    if (GetItemExpandState(at, &parentLocation) < 2) closed.push_back(at);
  }
  // The list runs from the nearest ancestor upwards, so going backwards opens the outermost first.
  // As -2 toggles, only closed items may be in it. Repainting is held back for the single Repaint
  // that follows.
  for (auto it = closed.rbegin(); it != closed.rend(); ++it)
    SetItemFields(*it, nullptr, -2, -1, nullptr, true);
  Repaint(-1);
  const int32_t step = rowGap + rowHeightPx;
  const int32_t usable = GetClientHeight() - (hScrollShown ? hScroll.GetHeight() + 1 : 0);
  // The number of whole rows that fit: with a step of 18 (gap 3, height 15) and 264 usable pixels
  // it is 14.
  const int32_t f = step > 0 ? usable / step : 0;
  const int32_t row = PaintedRowOf(item);
  if (row >= 0 && row < f) return true;
  const int64_t h = FindVisibleRowEntry(item);
  // Puts the item on the last whole row. With 14 rows and entry index 20, h is 120 and the
  // position (120 - 84 + 6) / 6 + 1 = 8, so rows 8 to 21 show and the item is row 21. An item
  // without an entry sends the bar to its maximum.
  const int64_t position = h < 0 ? vScroll.maximum : (h - 6LL * f + 6) / 6 + 1;
  vScroll.position = static_cast<int32_t>(std::clamp<int64_t>(position, INT32_MIN, INT32_MAX));
  vScroll.Update(0, 0);
  if (!self.IsSet()) return false;
  // The bar reports only a changed position; show the row it names anyway.
  const int32_t shown = PaintedRowOf(item);
  if (shown < 0 || shown >= f) {
    const int32_t top = GetItemOfVisibleRow(std::max(vScroll.position, 1));
    if (top >= 0) Repaint(top);
  }
  return self.IsSet();
}

// Answers from the rows of the last paint, so after a change the result is current only once the
// tree has been repainted.
int32_t rg_CorvaneShuXingKuang::PaintedRowOf(int32_t item) const {
  if (item < 0) return -1;
  auto it = std::find(rowItems.begin(), rowItems.end(), item);
  return it == rowItems.end() ? -1 : static_cast<int32_t>(it - rowItems.begin());
}

// --- Keys and wheel ------------------------------------------------------------------

void rg_CorvaneShuXingKuang::OnKey(int32_t key, int32_t flags) {
  CObjectPointer self = self_.Pointer();
  const bool altOnly = flags == kAltOnly;
  if ((key == kLeft || key == kRight) && !altOnly) {
    const int32_t item = GetSelectedItem();
    // Asked first, as the mouse asks: the directory tree loads sub-folders here.
    if (item >= 0 && ExpandToggling.Fire(this, item).value_or(0) == 0 && self.IsSet())
      ExpandItem(item, key == kRight, false);
  } else if (key == kLeft || key == kRight) {
    if (hScrollShown) {
      hScroll.position += key == kLeft ? -1 : 1;
      hScroll.Update(0, 0);
    }
  } else if (key == kUp || key == kDown) {
    // Called for its side effect: it stores -1 when the selection names no item, before
    // selectedItem is used below.
    GetSelectedItem();
    // On the first row Up gives row 0, which names no item, so the selection stays; Down on the
    // last row ends the same way.
    const int32_t row = GetVisibleRowNumber(selectedItem) + (key == kUp ? -1 : 1);
    const int32_t item = GetItemOfVisibleRow(row);
    if (item >= 0) {
      // Must be set before SetSelectedItem, which hands the reason to the event and then resets
      // it.
      pendingReason = kByKey;
      SetSelectedItem(item);
    }
  } else if (key == kF2) {
    if (GetSelectedItem() >= 0) BeginLabelEdit(selectedItem, -1);
  }
  if (!self.IsSet()) return;
  KeyDown.Fire(this, key, flags);
}

void rg_CorvaneShuXingKuang::OnWheel(int32_t notches) {
  if (!vScrollShown) return;
  vScroll.position -= notches;
  vScroll.Update(0, 0);
}

// --- Mouse --------------------------------------------------------------------------

int32_t rg_CorvaneShuXingKuang::RowAt(int32_t y) const {
  const int32_t step = rowGap + rowHeightPx;
  if (step <= 0) return -1;
  // With margin 6 and step 18, y = 45 gives 39 / 18 = row 2. The gap below a row belongs to that
  // row, and as division truncates towards zero, the margin above the first row counts as row 0.
  const int32_t row = (y - margin) / step;
  return row >= 0 && row < PaintedRowCount() ? row : -1;
}

void rg_CorvaneShuXingKuang::OnCanvasMouseMove(const CWinControl* source, int32_t x, int32_t y) {
  if (source != &itemCanvas) return;
  const int32_t row = RowAt(y);
  // Kept without a check against the painted rows; the double click, which reads it, makes that
  // check.
  hoverRow = (y - margin) / std::max(rowGap + rowHeightPx, 1);
  if (row >= 0 && Inside(x, rowLabelStart[row], rowLabelEnd[row])) {
    hotItem = rowItems[row];
    if (hotItem != notifiedHotItem) {
      // Recorded before the repaint and the event, so another move over the same label while they
      // run does not announce it again.
      notifiedHotItem = hotItem;
      CObjectPointer self = self_.Pointer();
      if (hotTracking == 1) Repaint(-1);
      if (self.IsSet()) HotItemChanged.Fire(this, hotItem);
    }
    return;
  }
  hotItem = -1;
  if (notifiedHotItem != -1) {
    notifiedHotItem = -1;
    if (hotTracking == 1) Repaint(-1);
  }
}

// Tests the glyph, the check box and the label in that order, and the first hit ends the call. The
// right button skips the first two. A left press on a filler has no row and so counts as a click
// on empty space.
void rg_CorvaneShuXingKuang::OnCanvasButtonDown(const CWinControl* source, bool right, int32_t x,
                                                int32_t y) {
  CObjectPointer self = self_.Pointer();
  const bool fromItems = source == &itemCanvas;
  if (right && !fromItems) return;
  const int32_t row = fromItems ? RowAt(y) : -1;
  if (fromItems) hoverRow = (y - margin) / std::max(rowGap + rowHeightPx, 1);
  if (row >= 0) {
    const int32_t item = rowItems[row];
    const int32_t glyphX = rowGlyphX[row], checkX = rowCheckX[row];
    // kNoX marks a row without a glyph. It is the largest int32, so it must be ruled out before
    // the box size is added to it.
    if (!right && glyphX != kNoX && Inside(x, glyphX, glyphX + glyphBox)) {
      // A handler that answers nonzero prevents the toggle; no answer counts as 0 and lets it go
      // ahead.
      if (ExpandToggling.Fire(this, item).value_or(0) == 0 && self.IsSet())
        ExpandItem(item, false, true);
      return;
    }
    if (!right && checkX != kNoX && Inside(x, checkX, checkX + glyphBox)) {
      if (CheckToggling.Fire(this, item).value_or(0) != 0 || !self.IsSet()) return;
      SetItemCheckState(item, 0, true);
      if (self.IsSet()) CheckToggled.Fire(this, item);
      return;
    }
    if (Inside(x, rowLabelStart[row], rowLabelEnd[row])) {
      const int32_t old = selectedItem;
      const int32_t labelStart = rowLabelStart[row];
      selectedItem = item;
      Repaint(-1);
      if (!self.IsSet()) return;
      if (item != old) {
        FireSelectionChanged(GetSelectedItem(), right ? kByRightClick : kByLeftClick);
      } else if (labelEditEnabled == 1 && !right && x > labelStart + iconSize + margin) {
        BeginLabelEdit(selectedItem, row);
      }
      // Comes after the selection event, so the handler finds the clicked item already selected.
      if (right && self.IsSet()) ItemRightClicked.Fire(this);
      return;
    }
  }
  if (clickEmptyClearsSelection == 1) {
    selectedItem = -1;
    Repaint(-1);
    if (self.IsSet()) FireSelectionChanged(-1, kByLeftClick);
  }
}

void rg_CorvaneShuXingKuang::OnCanvasDoubleClick(const CWinControl* source, int32_t x, int32_t) {
  if (source != &itemCanvas) return;
  // The row is the one noted by the last move or press. Painting since then may have left fewer
  // rows, hence the range check.
  const int32_t row = hoverRow;
  if (row < 0 || row >= PaintedRowCount()) return;
  // The glyph and check box are left out because the button press acts on them itself; here only
  // the label toggles the expand state.
  const int32_t glyphX = rowGlyphX[row], checkX = rowCheckX[row];
  if (glyphX != kNoX && Inside(x, glyphX, glyphX + glyphBox)) return;
  if (checkX != kNoX && Inside(x, checkX, checkX + glyphBox)) return;
  if (!Inside(x, rowLabelStart[row], rowLabelEnd[row])) return;
  const int32_t item = rowItems[row];
  CObjectPointer self = self_.Pointer();
  if (ExpandToggling.Fire(this, item).value_or(0) != 0 || !self.IsSet()) return;
  SetItemFields(item, nullptr, -2, -1);
}

void rg_CorvaneShuXingKuang::OnScrollDragEnded() { Repaint(-1); }

// --- Label editing ------------------------------------------------------------------------

bool rg_CorvaneShuXingKuang::BeginLabelEdit(int32_t item, int32_t row) {
  CObjectPointer self = self_.Pointer();
  if (LabelEditStarting.Fire(this, item).value_or(0) != 0 || !self.IsSet()) return false;
  if (row == -1) {
    if (item == selectedItem) {
      if (!EnsureItemVisible(item)) return false;
    } else {
      SetSelectedItem(item);
      if (!self.IsSet()) return false;
    }
  }
  // Looked up again, because the handlers and repaints above may have moved the rows; the caller's
  // row serves only as a fallback.
  int32_t painted = PaintedRowOf(selectedItem);
  if (painted < 0) painted = row;
  if (painted < 0 || painted >= PaintedRowCount()) return false;
  labelEditor.SetFontFromText(fontFace + CWString(u", ") + CWString::FromInt(fontSize) +
                              CWString(u", 0, 0, 0, 0, 0"));
  const int32_t top = margin + painted * (rowGap + rowHeightPx);
  const int32_t left = itemCanvas.GetLeft() + rowLabelStart[painted] + iconSize + margin - 1;
  // For a label from 40 to 140 with an icon of 16 and margin 6, the editor starts at 61 within the
  // canvas and is 84 wide. Short labels get at least three text heights, and the client edge cuts
  // off the rest.
  int32_t width = rowLabelEnd[painted] - rowLabelStart[painted] - iconSize - margin + 6;
  width = std::max(width, 3 * textHeight);
  if (left + width > GetClientWidth()) width = GetClientWidth() - left;
  labelEditor.Move(left, top, std::max(width, 1), rowHeightPx);
  editedItem_ = rowItems[painted];
  labelEditor.SetText(GetItemText(editedItem_));
  // Read back from the control instead of the item, so the old and new texts given to the commit
  // handler both come from the same source.
  editStartText_ = labelEditor.GetText();
  labelEditor.Show();
  labelEditor.BringToTop();
  labelEditor.SelectAll();
  labelEditor.ScrollToCaret();
  labelEditor.SetFocus();
  return true;
}

// Gives the old and new text to the handler before the item changes. A nonzero answer leaves the
// item's text as it was.
void rg_CorvaneShuXingKuang::CommitLabelEdit() {
  if (editedItem_ < 0) return;
  // Both values are copied because CloseLabelEditor clears them.
  const int32_t item = editedItem_;
  const CWString before = editStartText_;
  // Closed first, so the focus loss that hiding brings commits nothing more.
  CloseLabelEditor();
  const CWString text = labelEditor.GetText();
  CObjectPointer self = self_.Pointer();
  if (LabelEditCommitted.Fire(this, item, before, text).value_or(0) != 0 || !self.IsSet()) return;
  SetItemFields(item, &text, -1, -1);
}

void rg_CorvaneShuXingKuang::CloseLabelEditor() {
  // Must precede Hide: the focus loss runs CommitLabelEdit, which returns at once on -1. That also
  // lets a caller close the editor and drop the typed text.
  editedItem_ = -1;
  editStartText_ = CWString();
  if (labelEditor.IsVisible()) labelEditor.Hide();
}
