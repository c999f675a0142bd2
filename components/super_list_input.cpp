// The super list box's mouse, keys, clocks, in-place editor and sorting.

#include <algorithm>
#include <utility>
#include <vector>

#include "components/list_row_record.h"
#include "components/list_sort.h"
#include "components/super_list.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/window_types.h"

namespace {

// Turns mouse, key and clock input on the list's header and rows into hover cells, selection,
// check states, column widths, scrolling, cell edits and a new row order. Presses record a start
// position and a target; the clocks then poll the cursor and the left button and work from those
// records, so a resize or drag goes on when the pointer leaves its canvas. State is changed under
// a LockGuard in short blocks, and events are fired after the block ends. A handler or a drained
// message may destroy the list, so methods that go on afterwards test a CObjectPointer to it
// first.
constexpr int32_t kCtrlFlag = 0x2000;
constexpr int32_t kShiftFlag = 0x8000;
constexpr int32_t kAltFlag = 0x4000;

int32_t CursorX() {
  int32_t x = 0, y = 0;
  GetCursorScreenPos(x, y);
  return x;
}
int32_t CursorY() {
  int32_t x = 0, y = 0;
  GetCursorScreenPos(x, y);
  return y;
}

}  // namespace

// ---------------------------------------------------------------------------
// Canvas events

void rg_CorvaneChaoLieKuang::OnListCanvasMouseMove(rg_HuaBan* canvas, int32_t x, int32_t y) {
  if (canvas == &headerCanvas) {
    OnHeaderMove(x, y);
  } else if (canvas == &rowCanvas) {
    OnRowMove(x, y);
  }
}

// The header reacts to button 0 alone, while the rows take other buttons too and RowPress tells
// left from the rest.
void rg_CorvaneChaoLieKuang::OnListCanvasButtonDown(rg_HuaBan* canvas, int32_t button, int32_t x,
                                                    int32_t y, int32_t modifiers) {
  if (canvas == &headerCanvas && button == 0) {
    HeaderPress(x, y, modifiers);
  } else if (canvas == &rowCanvas) {
    RowPress(button, x, y);
  }
}

void rg_CorvaneChaoLieKuang::OnListCanvasKeyDown(rg_HuaBan* canvas, int32_t key,
                                                 int32_t modifiers) {
  if (canvas == &rowCanvas) OnRowKeyDown(key, modifiers);
}

void rg_CorvaneChaoLieKuang::OnListClockTick(rg_ShiZhong* clock) {
  if (clock == &headerHoverClock) {
    OnHoverTick();
  } else if (clock == &resizeClock) {
    OnResizeTick();
  } else if (clock == &dragClock) {
    OnDragTick();
  }
}

void rg_CorvaneChaoLieKuang::OnHeaderMove(int32_t x, int32_t y) {
  // A running clock already tracks the pointer, so the origin is taken once per visit. It is the
  // header's screen position: with the cursor at screen x 340 and header x 40, it is 300, and
  // OnHoverTick subtracts it to get header positions back without further move events.
  if (headerHoverClock.GetInterval() != 0) return;
  int32_t sx = 0, sy = 0;
  GetCursorScreenPos(sx, sy);
  hoverOriginX_ = sx - x;
  hoverOriginY_ = sy - y;
  headerHoverClock.SetInterval(kHoverInterval);
}

void rg_CorvaneChaoLieKuang::OnHeaderLeftDown(int32_t x, int32_t y, int32_t flags) {
  HeaderPress(x, y, flags);
}

void rg_CorvaneChaoLieKuang::OnHeaderLeftUp() {
  // On a grip the resize ticks do the repainting, so the release repaints only when no column is
  // being sized.
  if (resizeColumn_ == -1) Refresh(0);
}

void rg_CorvaneChaoLieKuang::OnRowLeftDown(int32_t x, int32_t y, int32_t) {
  rowCanvas.SetFocus();
  RowPress(0, x, y);
}

void rg_CorvaneChaoLieKuang::OnRowRightDown(int32_t x, int32_t y, int32_t) {
  CObjectPointer self = self_.Pointer();
  // The press goes first so that handlers of the right click see the selection it has just made.
  RowPress(-1, x, y);
  if (!self.IsSet()) return;
  if (GetSelectedRow() != -1) RowRightClicked.Fire(this);
}

void rg_CorvaneChaoLieKuang::OnRowDoubleClick(int32_t x, int32_t y) {
  // Its own position: the move that brought the pointer here may have been
  // taken by a pending drag and left the hover cell behind.
  int32_t row, column;
  {
    LockGuard guard(*this);
    CellAt(x, y, row, column);
  }
  if (row != -1 && column != -1) CellDoubleClicked.Fire(this, row, column);
}

void rg_CorvaneChaoLieKuang::OnWheel(int32_t notches) {
  // One notch is one step of the bar, and a positive count moves towards the first row.
  verticalBar.position -= notches;
  verticalBar.Update(0, 0);
}

void rg_CorvaneChaoLieKuang::OnEditorKeyDown(int32_t key) {
  if (key == kVkReturn) CommitCellEdit();
}

// ---------------------------------------------------------------------------
// Header hover, press and resize

void rg_CorvaneChaoLieKuang::OnHoverTick() {
  int32_t sx = 0, sy = 0;
  GetCursorScreenPos(sx, sy);
  const int32_t x = sx - hoverOriginX_, y = sy - hoverOriginY_;
  const bool inside = x >= 0 && x <= headerCanvas.GetClientWidth() - 1 && y >= 0 &&
                      y <= headerCanvas.GetClientHeight() - 1;
  // Leaving the header is noticed here by polling. Clearing both hover fields lets the next visit
  // start with nothing highlighted.
  if (!inside) {
    headerHoverClock.SetInterval(0);
    hoverHeaderColumn_ = -1;
    paintedHoverColumn_ = -1;
    Refresh(1);
    return;
  }
  // HitHeader rewrites resizeColumn_, so it must not run during a resize, or a pointer passing
  // over another column would switch the resize to that one.
  if (resizeClock.GetInterval() != 0) return;
  const bool sizing = HitHeader(x);
  headerCanvas.SetCursor(sizing ? CursorShape::kSizeWE : CursorShape::kArrow);
  // The tick repaints only when the highlighted column differs from the one last painted, not on
  // each interval.
  if (hoverHeaderColumn_ != paintedHoverColumn_) {
    paintedHoverColumn_ = hoverHeaderColumn_;
    Refresh(1);
  }
}

// Sets the column under header position x, or the column whose grip it is
// on; returns whether it is on a grip.
bool rg_CorvaneChaoLieKuang::HitHeader(int32_t x) {
  bool sizing = false;
  {
    LockGuard guard(*this);
    int32_t t = 0;
    bool found = false;
    // Neighbouring columns share one pixel, hence t = o - 1. With widths 100 and 80 and a
    // cellPadding of 4, column 0 ends at 100 and column 1 runs from 99 to 179. Positions 97 to 99
    // hit the right grip of column 0, and 100 to 102 hit the same grip from column 1's side. From
    // 103 to 175 column 1 is hovered. The first visible column has no grip on its left, as t is 0
    // there.
    for (int32_t i = std::max(firstVisibleColumn_, 0); i < columns_.GetCount(); ++i) {
      const int32_t o = t + columns_[i].width;
      if (x < o) {
        found = true;
        if (x > o - cellPadding) {
          sizing = true;
          resizeColumn_ = i;
        } else if (t != 0 && x < t + cellPadding) {
          sizing = true;
          resizeColumn_ = i - 1;
        }
        hoverHeaderColumn_ = sizing ? -1 : i;
        if (!sizing) resizeColumn_ = -1;
        break;
      }
      t = o - 1;
    }
    if (!found) {
      // Past the last column its grip still reaches cellPadding pixels further, so a narrow last
      // column stays easy to widen. In the example above, 179 to 182 still size column 1.
      const int32_t lastEdge = columns_.IsEmpty() ? 0 : t + 1;
      sizing = x < lastEdge + cellPadding && !columns_.IsEmpty();
      resizeColumn_ = sizing ? columns_.GetCount() - 1 : -1;
      hoverHeaderColumn_ = -1;
    }
  }
  return sizing;
}

// Returns true when the press was used up by the header's check box, which tells HeaderPress not
// to report a column click. The box exists only while column 0 is the first visible column.
bool rg_CorvaneChaoLieKuang::HeaderCheckBoxPress(int32_t x, int32_t y, int32_t flags) {
  {
    LockGuard guard(*this);
    if (!rowCheckBoxes || !headerCheckBox || visibleIndexes_.IsEmpty() || visibleIndexes_[0] != 0)
      return false;
    // Centres the box vertically, one pixel lower: a header 25 high with a box of 13 gives 7, so y
    // from 7 to 19 hits.
    const int32_t b = (headerCanvas.GetClientHeight() - checkBoxSize) / 2 + 1;
    if (x < cellPadding || x >= cellPadding + checkBoxSize || y < b || y >= b + checkBoxSize)
      return false;
    // With Ctrl alone the header's own state stays as it is and the rows get 255, the value a
    // press on a single row's box passes. Otherwise the header's state advances and is given to
    // the rows.
    const bool ctrlAlone = (flags & (kCtrlFlag | kShiftFlag | kAltFlag)) == kCtrlFlag;
    if (!ctrlAlone) {
      const int old = static_cast<int8_t>(headerCheckState_);
      headerCheckState_ = static_cast<uint8_t>(headerCheckState_ + 1);
      // Wraps the state after its last value: checkMode 2 goes 0, 1, 0 and checkMode 3 goes 0, 1,
      // 2, 0.
      if ((checkMode == 2 && old >= 1 && old <= 126) || (checkMode == 3 && old >= 2 && old <= 126))
        headerCheckState_ = 0;
    }
    for (int32_t row = 0; row < rows_.GetCount(); ++row)
      SetRowCheckState(row, ctrlAlone ? 255 : static_cast<uint8_t>(headerCheckState_), 1);
  }
  Refresh(0);
  return true;
}

void rg_CorvaneChaoLieKuang::HeaderPress(int32_t x, int32_t y, int32_t flags) {
  // A pointer that moved and pressed at once has had no hover tick yet: the
  // press acts on the column under its own position.
  HitHeader(x);
  if (resizeColumn_ == -1) {
    CObjectPointer self = self_.Pointer();
    if (HeaderCheckBoxPress(x, y, flags)) return;
    Refresh(0);
    if (!self.IsSet()) return;
    if (hoverHeaderColumn_ != -1) HeaderColumnClicked.Fire(this, hoverHeaderColumn_);
    return;
  }
  // The start position and start width are kept for the whole resize, and the ticks compute from
  // them. Setting the last tick position too makes ticks do nothing until the pointer moves.
  resizeStartX_ = CursorX();
  lastTickScreenX_ = resizeStartX_;
  {
    LockGuard guard(*this);
    resizeStartWidth_ = ColumnInRange(resizeColumn_) ? columns_[resizeColumn_].width : 0;
  }
  resizeClock.SetInterval(kResizeInterval);
}

void rg_CorvaneChaoLieKuang::OnResizeTick() {
  // The button is polled because its release may happen outside the header.
  if (!IsKeyDown(kVkLButton)) {
    resizeClock.SetInterval(0);
    return;
  }
  const int32_t sx = CursorX();
  if (sx == lastTickScreenX_) return;
  lastTickScreenX_ = sx;
  {
    LockGuard guard(*this);
    // Columns may have been removed since the press, so the index is checked on each tick.
    if (!ColumnInRange(resizeColumn_)) return;
    // Working from the start values, not from the last width, keeps the edge under the pointer
    // after the limit of 1 was hit. Starting at x 500 with width 100, x 380 gives 1 and going back
    // to x 450 gives 50.
    columns_[resizeColumn_].width = std::max(resizeStartWidth_ + sx - resizeStartX_, 1);
  }
  if (autoRedraw) Refresh(0);
}

// ---------------------------------------------------------------------------
// Rows: hover, press, keys, drag

void rg_CorvaneChaoLieKuang::OnRowMove(int32_t x, int32_t y) {
  // The first move after a press decides whether a drag begins, and is used up either way: the
  // hover cell is not updated by it. A right press also arms dragPending_, but the test of the
  // left button keeps it from starting a drag.
  if (dragPending_) {
    dragPending_ = 0;
    if (multiSelect && dragClock.GetInterval() == 0 && IsKeyDown(kVkLButton)) {
      lastTickScreenX_ = CursorX();
      lastTickScreenY_ = pressScreenY_;
      dragClock.SetInterval(kDragInterval);
    }
    return;
  }
  if (x == lastMoveX_ && y == lastMoveY_) return;
  lastMoveX_ = x;
  lastMoveY_ = y;
  bool changed = false;
  int32_t row, column;
  {
    LockGuard guard(*this);
    // Below the last row the cell becomes (-1, -1) without an event.
    CellAt(x, y, row, column);
    // Moving right of the last column also stores column -1 without an event, so coming back to
    // the same cell counts as a change.
    changed = column != -1 && (row != hoverRow_ || column != hoverColumn_);
    hoverRow_ = row;
    hoverColumn_ = column;
  }
  if (changed) HoverCellChanged.Fire(this, row, column);
}

// Callers hold the lock. With a pitch of 20 and firstVisibleRow_ 5, y 47 gives row 2 + 5 = 7. The
// column is the first whose right edge lies beyond x, which relies on visibleRights_ ascending and
// running parallel to visibleIndexes_. A row past the end gives -1 for both.
void rg_CorvaneChaoLieKuang::CellAt(int32_t x, int32_t y, int32_t& row, int32_t& column) const {
  const int32_t pitch = RowPitch();
  row = (pitch > 0 ? y / pitch : 0) + firstVisibleRow_;
  column = -1;
  if (row >= rows_.GetCount()) {
    row = -1;
    return;
  }
  for (int32_t i = 0; i < visibleRights_.GetCount(); ++i) {
    if (visibleRights_[i] > x) {
      column = visibleIndexes_[i];
      break;
    }
  }
}

// Handles a press in three locked steps with events between them: a hit on the check box toggles
// it and ends there; a second click on the same cell may open the editor; then the selection
// changes and is reported. A toggled check box thus neither selects the row nor arms a drag.
void rg_CorvaneChaoLieKuang::RowPress(int32_t button, int32_t x, int32_t y) {
  CObjectPointer self = self_.Pointer();
  const bool left = button == 0;
  int32_t f, toggledState = -1;
  bool openEditor = false;
  int32_t editRow = 0, editColumn = 0;
  {
    LockGuard guard(*this);
    const int32_t pitch = RowPitch();
    f = (pitch > 0 ? y / pitch : 0) + firstVisibleRow_;
    // The anchor is taken before f is limited to real rows, so a drag may start below the last
    // row. OnDragTick cuts the range: with 10 rows, a press at row 12 dragged to row 7 selects 7,
    // 8 and 9.
    anchorRow_ = f;
    dragLastRow_ = f;
    pressScreenY_ = CursorY();
    pressY_ = y;
    if (f < 0 || f >= rows_.GetCount()) f = -1;
    // Rows in check state 3 take no box press, just as BeginCellEdit leaves no room for a box in
    // them.
    if (left && rowCheckBoxes && firstVisibleColumn_ == 0 && f != -1 &&
        ReadRowByte(rows_[f], kRowCheckState) != 3 && pitch > 0) {
      // With a pitch of 24 and a box of 16, b is 4, so the hit area is 5 to 20 pixels below the
      // row's top.
      const int32_t c = y % pitch - 1;
      const int32_t b = (pitch - checkBoxSize) / 2;
      if (x >= cellPadding && x < cellPadding + checkBoxSize && c >= b && c < b + checkBoxSize) {
        SetRowCheckState(f, 255, 0);
        toggledState = ReadRowByte(rows_[f], kRowCheckState);
      }
    }
    if (toggledState < 0) {
      dragPending_ = 1;
      // pressRow_ and pressColumn_ still hold the previous press here; they are overwritten only
      // after the editor was opened. The cell is copied to locals because the lock is released in
      // between.
      if (left && editOnSecondClick && hoverRow_ == pressRow_ && hoverColumn_ == pressColumn_) {
        openEditor = true;
        editRow = pressRow_;
        editColumn = pressColumn_;
      }
    }
  }
  if (toggledState >= 0) {
    WorkOffQueue(kUiRounds);
    if (!self.IsSet()) return;
    RowCheckToggled.Fire(this, f, toggledState);
    return;
  }
  if (openEditor) {
    BeginCellEdit(editRow, editColumn, kLeftPress);
    if (!self.IsSet()) return;
  }
  {
    LockGuard guard(*this);
    pressRow_ = hoverRow_;
    pressColumn_ = hoverColumn_;
    const bool ctrl = IsKeyDown(kVkControl), shift = IsKeyDown(kVkShift);
    if (f != -1 && multiSelect) {
      // The first selected row is the fixed end of a Shift range, so it must be read before the
      // selection is cleared. With row 5 selected, Shift on 8 gives 5 to 8. Shift on 2 then gives
      // 2 to 5, and row 2 becomes the first entry for the next range.
      const int32_t o = selectedRows_.IsEmpty() ? -1 : selectedRows_[0];
      if (!ctrl) selectedRows_.Clear();
      if (o != f && shift) {
        selectedRows_.Clear();
        // With nothing selected before, the pressed row alone.
        const int32_t from = o == -1 ? f : std::min(o, f), to = o == -1 ? f : std::max(o, f);
        for (int32_t i = from; i <= to; ++i) selectedRows_.Add(i);
      } else if (ctrl && !selectedRows_.IsEmpty()) {
        // Ctrl toggles the pressed row and leaves the other selected rows alone.
        const int at = selectedRows_.IndexOf(f);
        if (at >= 0) {
          selectedRows_.RemoveAt(at);
        } else {
          selectedRows_.Add(f);
        }
      } else {
        selectedRows_.Add(f);
      }
    } else if (f != -1) {
      currentRow_ = f;
    } else if (clearSelectionOnEmptyClick) {
      if (multiSelect) {
        if (!ctrl) selectedRows_.Clear();
      } else {
        currentRow_ = -1;
      }
    }
  }
  RepaintRows(-1, -1, 0, 1, 0);
  if (!self.IsSet()) return;
  FireSelectionChanged(f, left ? kLeftPress : kRightPress);
}

void rg_CorvaneChaoLieKuang::OnRowKeyDown(int32_t key, int32_t flags) {
  if (key == kVkSpace) {
    if (rowCheckBoxes && spaceTogglesChecks) ToggleSelectedChecks();
  } else if (key == kVkUp) {
    MoveSelection(-1);
  } else if (key == kVkDown) {
    // The modifiers are masked before the comparison, so other bits in flags don't matter, but
    // Ctrl together with Shift or Alt selects nothing.
    MoveSelection(1);
  } else if (key == 0x41 && (flags & (kCtrlFlag | kShiftFlag | kAltFlag)) == kCtrlFlag) {
    if (!multiSelect) return;
    {
      LockGuard guard(*this);
      selectedRows_.Clear();
      for (int32_t i = 0; i < rows_.GetCount(); ++i) selectedRows_.Add(i);
    }
    RepaintRows(-1, -1, 0, 1, 0);
  } else if (key == kVkF1 + 1) {
    // The cell edited is the one last pressed; the selection only decides whether editing is
    // allowed.
    if (GetSelectedRow() != -1) BeginCellEdit(pressRow_, pressColumn_, kF2);
  }
}

void rg_CorvaneChaoLieKuang::ToggleSelectedChecks() {
  if (multiSelect) {
    // The loop runs over its own copy, and rechecks the range for each row, because the selection
    // or the row count may change while check states are being set.
    const rg_ZhengShuShuZuLei selected = GetSelectedRows();
    CObjectPointer self = self_.Pointer();
    for (int32_t row : selected) {
      if (row < 0 || row >= GetRowCount()) continue;
      SetRowCheckState(row, 255, 0);
      if (!self.IsSet()) return;
    }
  } else {
    SetRowCheckState(GetSelectedRow(), 255, 0);
  }
}

void rg_CorvaneChaoLieKuang::MoveSelection(int32_t delta) {
  CObjectPointer self = self_.Pointer();
  const int32_t current = GetSelectedRow();
  // With nothing selected, current is -1: moving down gives row 0, while moving up gives -2 and is
  // refused. In multiSelect mode the move reduces the selection to the single new row.
  const int32_t b = current + delta;
  bool scrollUp = false;
  {
    LockGuard guard(*this);
    if (b < 0 || b >= rows_.GetCount() || b == current) return;
    if (multiSelect) {
      selectedRows_.Clear();
      selectedRows_.Add(b);
    } else {
      currentRow_ = b;
    }
    if (delta < 0 && b < firstVisibleRow_) {
      firstVisibleRow_ = b;
      scrollUp = true;
    }
  }
  if (scrollUp) {
    DoEvents();
    if (!self.IsSet()) return;
    if (verticalBarShown_ && verticalBar.position != b + 1) {
      // The bar counts from 1, so first visible row 4 is position 5. If reportedPosition changes,
      // the bar's report has already repainted the rows; if not, the repaint is done here.
      const int32_t reported = verticalBar.reportedPosition;
      ScrollVerticalBarTo(b + 1);
      if (!self.IsSet()) return;
      if (verticalBar.reportedPosition == reported) RepaintRows(-1, -1, 0, 1, 0);
    } else {
      RepaintRows(-1, -1, 0, 1, 0);
    }
  } else {
    EnsureVisible(b, -1);
  }
  if (!self.IsSet()) return;
  FireSelectionChanged(b, kKeyMove);
}

void rg_CorvaneChaoLieKuang::OnDragTick() {
  if (!IsKeyDown(kVkLButton)) {
    dragClock.SetInterval(0);
    return;
  }
  int32_t sx = 0, sy = 0;
  GetCursorScreenPos(sx, sy);
  // A resting pointer does nothing, so scrolling by drag advances at most one row per tick, and
  // only while the pointer moves.
  if (sx == lastTickScreenX_ && sy == lastTickScreenY_) return;
  lastTickScreenX_ = sx;
  lastTickScreenY_ = sy;
  int32_t firstVisible;
  {
    LockGuard guard(*this);
    // Derived from the screen movement since the press, so it stays valid outside the canvas:
    // negative above it, larger than its height below it.
    dragY_ = pressY_ + sy - pressScreenY_;
    const int32_t rowCount = rows_.GetCount();
    if (dragY_ > rowCanvas.GetClientHeight() &&
        firstVisibleRow_ + visibleRowCount_ + (horizontalBarShown_ ? 0 : 1) - 2 < rowCount) {
      ++firstVisibleRow_;
    } else if (dragY_ < 0 && firstVisibleRow_ >= 1) {
      --firstVisibleRow_;
    }
    const int32_t pitch = RowPitch();
    // Uses the first visible row after scrolling. The result can lie before row 0 or past the last
    // row, which the selection loop cuts off.
    dragRow_ = (pitch > 0 ? dragY_ / pitch : 0) + firstVisibleRow_;
    if (dragRow_ != dragLastRow_) {
      dragLastRow_ = dragRow_;
      selectedRows_.Clear();
      const int32_t from = std::min(anchorRow_, dragRow_), to = std::max(anchorRow_, dragRow_);
      for (int32_t i = std::max(from, 0); i <= to && i < rowCount; ++i) selectedRows_.Add(i);
    }
    firstVisible = firstVisibleRow_;
  }
  if (verticalBarShown_ && verticalBar.position != firstVisible + 1) {
    CObjectPointer self = self_.Pointer();
    const int32_t reported = verticalBar.reportedPosition;
    ScrollVerticalBarTo(firstVisible + 1);
    // The bar's report repaints, which drains messages.
    if (!self.IsSet()) return;
    if (verticalBar.reportedPosition == reported) RepaintRows(-1, -1, 0, 1, 0);
  } else {
    RepaintRows(-1, -1, 0, 1, 0);
  }
}

// ---------------------------------------------------------------------------
// In-place editing

int32_t rg_CorvaneChaoLieKuang::BeginCellEdit(int32_t row, int32_t column, int32_t reason) {
  {
    LockGuard guard(*this);
    if (!RowInRange(row) || !ColumnInRange(column)) return 0;
  }
  CObjectPointer self = self_.Pointer();
  if (CellEditStarting.Fire(this, row, column, reason).value_or(0) != 0) return 0;
  if (!self.IsSet()) return 0;
  EnsureVisible(row, column);
  if (!self.IsSet()) return 0;
  int32_t left = 0, right = GetClientWidth(), top;
  CWString text;
  {
    LockGuard guard(*this);
    // The handler and the scrolling ran without the lock and may have changed rows or columns, so
    // the cell is checked again before its record is read.
    if (!RowInRange(row) || !ColumnInRange(column)) return 0;
    const CByteBuffer& record = rows_[row];
    top = rowCanvas.GetTop() + (row - firstVisibleRow_) * RowPitch() + 1;
    // The position among the visible columns gives the edges; the left one is the previous right
    // edge minus the shared pixel. A column not found there keeps the full client width.
    const int at = visibleIndexes_.IndexOf(column);
    if (at > 0) left = visibleRights_[at - 1] - 1;
    if (at >= 0) right = std::min(visibleRights_[at], GetClientWidth());
    // Moves the editor past the check box and the image so that it covers only the text. With a
    // cellPadding of 4 and both 16 wide, left grows by 40.
    if (column == 0) {
      if (rowCheckBoxes && ReadRowByte(record, kRowCheckState) != 3)
        left += cellPadding + checkBoxSize;
      if (rowImageSize_ != 0 && ReadRowInt(record, kRowImage) != -1)
        left += cellPadding + rowImageSize_;
    }
    text = ReadCellText(record, column);
  }
  editor.SetFontFromText(RowFontText(false));
  editor.Move(left, top, std::max(right - left, 1), RowPitch());
  editor.SetText(text);
  // CommitCellEdit compares with this text and writes to this cell, whatever has been hovered or
  // pressed since.
  textBeforeEdit_ = text;
  editRow_ = row;
  editColumn_ = column;
  editor.Show();
  editor.BringToTop();
  editor.SelectAll();
  editor.ScrollToCaret();
  editor.SetFocus();
  return 1;
}

void rg_CorvaneChaoLieKuang::CommitCellEdit() {
  // Hiding the focused editor loses its focus, which signals again.
  if (!editor.IsVisible()) return;
  CObjectPointer self = self_.Pointer();
  const CWString edited = editor.GetText();
  editor.Hide();
  if (!self.IsSet()) return;
  // Empty or unchanged text is dropped without an event, so the cell keeps its old text.
  if (!edited.IsEmpty() && edited != textBeforeEdit_) {
    // Copied first, since a handler could begin another edit and overwrite the fields.
    const int32_t row = editRow_, column = editColumn_;
    const int32_t veto =
        CellEditCommitting.Fire(this, row, column, textBeforeEdit_, edited).value_or(0);
    if (!self.IsSet()) return;
    if (veto == 0) SetCellText(row, column, edited);
    if (!self.IsSet()) return;
  }
  // Forgets the pressed cell, so the next press on it selects instead of opening the editor again
  // as a second click.
  pressRow_ = -1;
  pressColumn_ = -1;
}

// ---------------------------------------------------------------------------
// Sorting

int32_t rg_CorvaneChaoLieKuang::SortRows(int32_t kind, int32_t column) {
  {
    LockGuard guard(*this);
    if (!ColumnInRange(column) || rows_.IsEmpty()) return 0;
    sortKind_ = kind;
    sortColumn_ = column;
    autoRedraw = 0;
    sortDirection_ = g_ListSortFlag;
    sortNumberIndex_ = 1;
    CByteBuffer dotDot;
    // A first row whose text in column 0 is ".." is taken out before sorting and put back at the
    // top, whatever the direction: "..", b, a sorted ascending becomes "..", a, b.
    const bool hasDotDot = ReadCellText(rows_[0], 0) == u"..";
    if (hasDotDot) {
      dotDot = rows_[0];
      RemoveFirstRow();
    }
    std::vector<const CByteBuffer*> rows;
    rows.reserve(static_cast<size_t>(rows_.GetCount()));
    // The sort works on pointers into rows_, so rows_ must stay untouched until the order is
    // known.
    for (const CByteBuffer& r : rows_) rows.push_back(&r);
    const std::vector<int32_t> order = ListSortOrder(rows, kind, column, sortDirection_);
    sortBuffer_.Reserve(rows_.GetCount());
    // Each record is moved, not copied, which needs every index to occur once in the order. The
    // swap then puts the sorted records in place and leaves the emptied ones in sortBuffer_ to be
    // cleared.
    for (int32_t i : order) sortBuffer_.Add(std::move(rows_[i]));
    rows_.Items().swap(sortBuffer_.Items());
    // Needed explicitly: sorting keeps the row count, so the count check in RebuildRowIndexIfStale
    // would not notice that rows have moved.
    InvalidateRowIndex();
    if (hasDotDot) rows_.Insert(0, std::move(dotDot));
    autoRedraw = 1;
    sortBuffer_.Clear();
    // Queued while the lock is held; worked off below.
    RepaintRows();
  }
  WorkOffQueue(kUiRounds);
  return 1;
}
