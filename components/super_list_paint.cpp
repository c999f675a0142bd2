// The super list box's metrics, layout, repaint queue, painting and
// scrolling.
#include <algorithm>
#include <chrono>
#include <deque>
#include <set>
#include <tuple>
#include <vector>

#include "components/list_metrics.h"
#include "components/list_row_record.h"
#include "components/super_list.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_types.h"

namespace {

// Rounds of the queue worked off at once, each at most one full repaint:
// what was queued when it began, then what carrying that out asked for
// (a scroll bar's report). The rest waits for the next wake, so workers
// cannot keep the UI thread painting.
constexpr int kWakeRounds = 2;
// The partial row repaints one round carries out; more make one full one.
constexpr size_t kMostPartialRepaints = 3;
// The least time between two wakes.
constexpr std::chrono::milliseconds kWakeInterval(15);

}  // namespace

// ---------------------------------------------------------------------------
// Metrics and layout

void rg_CorvaneChaoLieKuang::OnListResized() {
  const int32_t w = GetClientWidth(), h = GetClientHeight();
  if (w == 0 || h == 0) return;
  const int32_t headerHeight = headerCanvas.GetHeight();
  headerCanvas.Move(0, 0, w, headerHeight);
  rowCanvas.Move(0, headerHeight - 1, w, h - headerHeight);
  UpdateFontsAndMetrics();
  Refresh(0);
}

CWString rg_CorvaneChaoLieKuang::RowFontText(bool bold) const {
  rg_CorvaneZiTiLei font = rowFont_;
  font.faceName = rowFontFace;
  font.size = rowFontSize;
  font.bold = bold ? 1 : 0;
  return font.ToText();
}

CWString rg_CorvaneChaoLieKuang::HeaderFontText() const {
  return headerFontFace + u", " + CWString::FromInt(headerFontSize) + u", 0, 0, 0, 0, 0";
}

void rg_CorvaneChaoLieKuang::UpdateFontsAndMetrics() {
  LockGuard guard(*this);
  rowFont_.faceName = rowFontFace;
  rowFont_.size = rowFontSize;
  rowFont_.bold = 0;
  rowCanvas.SetFontFromText(rowFont_.ToText());
  ellipsisWidth_ = rowCanvas.MeasureTextWidth(u"..");
  textHeight_ = rowCanvas.MeasureTextHeight(u"A");
  rowHeight_ = ListRowHeight(fixedRowHeight, textHeight_, checkBoxSize, rowImageSize_);
  visibleRowCount_ = ListVisibleRowCount(rowCanvas.GetClientHeight(), RowPitch());
  rowCanvas.SetBackgroundColour(rowBackColour);
}

void rg_CorvaneChaoLieKuang::LayOutScrollBars() {
  if (!IsUiThread()) {
    Enqueue({kLayoutRequest, -1, -1, 0, 0, 0});
    return;
  }
  {
    LockGuard guard(*this);
    LayOutScrollBarsLocked();
  }
  WorkOffQueue(kUiRounds);
}

void rg_CorvaneChaoLieKuang::LayOutScrollBarsLocked() {
  const int32_t w = GetClientWidth(), h = GetClientHeight();
  ListVisibleColumns visible;
  visible.rights = visibleRights_.Items();
  visible.indexes = visibleIndexes_.Items();
  const ListScrollRanges ranges = ComputeListScrollRanges(
      visible, rowCanvas.GetClientWidth(), columns_.GetCount(), rows_.GetCount(), visibleRowCount_);
  const int32_t rowTop = rowCanvas.GetTop();
  const int32_t hbarHeight = horizontalBar.GetHeight();
  const int32_t vbarWidth = verticalBar.GetWidth();
  horizontalBar.Move(2, h - hbarHeight - 3, w - (ranges.vertical ? vbarWidth : 0) - 4, hbarHeight);
  verticalBar.Move(w - vbarWidth - 2, rowTop + 2, vbarWidth,
                   h - (ranges.horizontal ? hbarHeight : 0) - rowTop - 5);
  horizontalBar.UpdateMetrics();
  verticalBar.UpdateMetrics();
  horizontalBarShown_ = ranges.horizontal ? 1 : 0;
  verticalBarShown_ = ranges.vertical ? 1 : 0;
  if (ranges.horizontal) {
    if (horizontalBar.maximum != ranges.horizontalMaximum) {
      horizontalBar.maximum = ranges.horizontalMaximum;
      horizontalBar.Update(0, 0);
    }
  } else {
    horizontalBar.position = 1;
    horizontalBar.Update(0, 0);
  }
  if (ranges.vertical) {
    if (verticalBar.maximum != ranges.verticalMaximum) {
      verticalBar.maximum = ranges.verticalMaximum;
      verticalBar.Update(0, 0);
    }
  } else {
    verticalBar.position = 1;
    verticalBar.Update(0, 0);
  }
  if (ranges.vertical) {
    const WinRect r = verticalBar.GetWindowRect();
    verticalBarBacking.Move(r.left, r.top, r.Width() + 1, h - r.top - 2);
  }
  if (ranges.horizontal) {
    const WinRect r = horizontalBar.GetWindowRect();
    horizontalBarBacking.Move(r.left, r.top, w - r.left - 1, r.Height() + 1);
  }
  verticalBar.SetVisible(ranges.vertical);
  verticalBarBacking.SetVisible(ranges.vertical);
  horizontalBar.SetVisible(ranges.horizontal);
  horizontalBarBacking.SetVisible(ranges.horizontal);
  // The bars stay above their backing canvases.
  if (ranges.vertical) verticalBar.BringToTop();
  if (ranges.horizontal) horizontalBar.BringToTop();
}

// ---------------------------------------------------------------------------
// Repaint queue

size_t rg_CorvaneChaoLieKuang::QueuedRequestCount() const {
  LockGuard guard(*this);
  return queue_.size();
}

void rg_CorvaneChaoLieKuang::Enqueue(const Request& r) {
  bool wasEmpty;
  {
    LockGuard guard(*this);
    wasEmpty = queue_.empty();
    queue_.push_back(r);
  }
  if (wasEmpty) ScheduleWake();
}

void rg_CorvaneChaoLieKuang::ScheduleWake() {
  if (wakePending_.exchange(true)) return;
  CObjectPointer self = self_.Pointer();
  auto wake = [self] {
    auto* list = self.As<rg_CorvaneChaoLieKuang>();
    if (!list) return;
    list->wakePending_ = false;
    list->lastWake_ = Clock::now().time_since_epoch().count();
    list->WorkOffQueue(kWakeRounds);
  };
  // One wake a frame at most: rows that workers add many times a frame are
  // painted (or only laid out, below the view) once for all of them.
  const Clock::duration since = Clock::now() - Clock::time_point(Clock::duration(lastWake_.load()));
  if (since >= kWakeInterval) {
    PostToUiThread(std::move(wake));
  } else {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kWakeInterval - since);
    PostToUiThreadAfter(static_cast<int>(wait.count()), std::move(wake));
  }
}

bool rg_CorvaneChaoLieKuang::RowRequestWanted(const Request& r) const {
  if (!autoRedraw || !paintEnabled_) return false;
  if (r.column >= 0 && !visibleIndexes_.IsEmpty() && visibleIndexes_.IndexOf(r.column) < 0)
    return false;
  if (r.row >= 0 && (r.row < firstVisibleRow_ || r.row > firstVisibleRow_ + visibleRowCount_ - 1))
    return r.structureChanged != 0;
  return true;
}

void rg_CorvaneChaoLieKuang::RepaintRows(int32_t row, int32_t column, int32_t structureChanged,
                                         int32_t selectionOnly, int32_t singleRowOnly) {
  const Request r{kRowsRequest, row, column, structureChanged, selectionOnly, singleRowOnly};
  if (!IsUiThread()) {
    {
      LockGuard guard(*this);
      if (!RowRequestWanted(r)) return;
    }
    Enqueue(r);
    return;
  }
  if (!autoRedraw || !paintEnabled_) return;
  if (uiLockDepth_ > 0 || queueBusy_) {
    // Inside the list's own paint, layout or sort: worked off later.
    {
      LockGuard guard(*this);
      if (!RowRequestWanted(r)) return;
      queue_.push_back(r);
    }
    if (!queueBusy_) ScheduleWake();
    return;
  }
  {
    LockGuard guard(*this);
    if (!RowRequestWanted(r)) return;
  }
  CObjectPointer self = self_.Pointer();
  DoEvents();
  if (!self.IsSet()) return;
  {
    LockGuard guard(*this);
    queue_.push_back(r);
  }
  WorkOffQueue(kUiRounds);
}

bool rg_CorvaneChaoLieKuang::WorkOffQueue(int rounds) {
  // Another thread only queues (a sort on a worker); the wake paints.
  if (!IsUiThread()) return true;
  if (queueBusy_ || uiLockDepth_ > 0) return true;
  CObjectPointer self = self_.Pointer();
  queueBusy_ = 1;
  fullRepaintsInWake_ = 0;
  for (int round = 0; round < rounds; ++round) {
    std::deque<Request> batch;
    {
      LockGuard guard(*this);
      batch.swap(queue_);
    }
    if (batch.empty()) break;
    // A full repaint covers every row request of the batch; a whole-row
    // request covers later ones of the same row; only the last
    // EnsureVisible counts.
    bool full = false, structure = false, refresh = false, refreshRows = false;
    const Request* ensure = nullptr;
    for (const Request& r : batch) {
      switch (r.kind) {
        case kRowsRequest:
          if (r.row < 0 && r.column < 0 && !r.selectionOnly && !r.singleRowOnly) full = true;
          if (r.structureChanged) structure = true;
          break;
        case kRefreshRequest:
          refresh = true;
          if (!r.row) refreshRows = true;
          break;
        case kLayoutRequest:
          structure = true;
          break;
        case kEnsureRequest:
          ensure = &r;
          break;
      }
    }
    std::vector<Request> plan;
    if (ensure) plan.push_back(*ensure);
    // The header alone: the rows follow in the full repaint below.
    if (refresh) plan.push_back({kRefreshRequest, 1, -1, 0, 0, 0});
    if (full || refreshRows) {
      plan.push_back({kRowsRequest, -1, -1, structure ? 1 : 0, 0, 0});
    } else {
      // Requests of rows outside the view only lay out the bars; the rest
      // are kept once each, a whole row covering its cells.
      std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> seen;
      std::set<int32_t> wholeRows;
      int32_t first, last;
      {
        LockGuard guard(*this);
        first = firstVisibleRow_;
        last = firstVisibleRow_ + visibleRowCount_ - 1;
      }
      const size_t partsFrom = plan.size();
      for (const Request& r : batch) {
        if (r.kind != kRowsRequest) continue;
        if (r.row >= 0 && (r.row < first || r.row > last)) continue;
        if (r.row >= 0 && wholeRows.count(r.row)) continue;
        if (!seen.insert({r.row, r.column, r.selectionOnly, r.singleRowOnly}).second) continue;
        if (r.row >= 0 && r.column < 0) wholeRows.insert(r.row);
        plan.push_back({r.kind, r.row, r.column, 0, r.selectionOnly, r.singleRowOnly});
      }
      // Each partial repaint shows on its own: many of them (the cells of a
      // frame's rows in view) cost more than one full repaint.
      if (plan.size() - partsFrom > kMostPartialRepaints) {
        plan.resize(partsFrom);
        plan.push_back({kRowsRequest, -1, -1, structure ? 1 : 0, 0, 0});
      } else if (structure) {
        plan.push_back({kLayoutRequest, -1, -1, 1, 0, 0});
      }
    }
    for (const Request& r : plan) {
      if (!CarryOut(r)) return false;
      if (!self.IsSet()) return false;
    }
  }
  queueBusy_ = 0;
  mostFullRepaintsInWake_ = std::max(mostFullRepaintsInWake_, fullRepaintsInWake_);
  bool more;
  {
    LockGuard guard(*this);
    more = !queue_.empty();
  }
  if (more) ScheduleWake();
  return true;
}

bool rg_CorvaneChaoLieKuang::CarryOut(const Request& r) {
  switch (r.kind) {
    case kEnsureRequest: {
      CObjectPointer self = self_.Pointer();
      EnsureVisible(r.row, r.column);
      return self.IsSet();
    }
    case kRefreshRequest:
      if (!autoRedraw || !paintEnabled_) return true;
      {
        LockGuard guard(*this);
        PaintHeader();
      }
      if (!r.row) {
        LockGuard guard(*this);
        queue_.push_back({kRowsRequest, -1, -1, 0, 0, 0});
      }
      return true;
    case kLayoutRequest:
      if (!autoRedraw) return true;
      {
        LockGuard guard(*this);
        LayOutScrollBarsLocked();
      }
      return true;
    case kRowsRequest: {
      LockGuard guard(*this);
      if (!RowRequestWanted(r)) return true;
      PaintRows(r);
      return true;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Painting

void rg_CorvaneChaoLieKuang::Refresh(int32_t headerOnly) {
  if (!autoRedraw || !paintEnabled_) return;
  if (!IsUiThread()) {
    Enqueue({kRefreshRequest, headerOnly, -1, 0, 0, 0});
    return;
  }
  {
    LockGuard guard(*this);
    PaintHeader();
  }
  if (headerOnly != 1) RepaintRows();
}

void rg_CorvaneChaoLieKuang::PaintHeader() {
  if (!headerCanvas.IsCreated()) return;
  headerCanvas.SetTextColour(headerTextColour);
  headerCanvas.SetFontFromText(HeaderFontText());
  const int32_t headerTextHeight = headerCanvas.MeasureTextHeight(u"A");
  const int32_t headerHeight = ListHeaderHeight(fixedHeaderHeight, headerTextHeight, checkBoxSize,
                                                headerImageSize_, rowSpacing);
  if (headerCanvas.GetHeight() != headerHeight) {
    const int32_t w = GetClientWidth(), h = GetClientHeight();
    headerCanvas.Move(0, 0, w, headerHeight);
    rowCanvas.Move(0, headerHeight - 1, w, h - headerHeight);
    visibleRowCount_ = ListVisibleRowCount(rowCanvas.GetClientHeight(), RowPitch());
  }
  headerCanvas.BeginRedraw();
  headerCanvas.Clear();
  const int32_t width = headerCanvas.GetClientWidth();
  std::vector<int32_t> widths;
  for (const auto& c : columns_) widths.push_back(c.width);
  const ListVisibleColumns visible = ComputeVisibleColumns(widths, firstVisibleColumn_, width);
  visibleRights_ = rg_ZhengShuShuZuLei(visible.rights);
  visibleIndexes_ = rg_ZhengShuShuZuLei(visible.indexes);
  const bool buttonDown = IsKeyDown(kVkLButton);
  const int32_t ellipsis = headerCanvas.MeasureTextWidth(u"..");
  int32_t left = 0;
  for (int32_t i = 0; i < visible.Count(); ++i) {
    const int32_t column = visible.indexes[i];
    const int32_t right = visible.rights[i];
    const rg_CorvaneChaoLieKuangBiaoTouLie& col = columns_[column];
    headerCanvas.SetPenColour(borderColour);
    headerCanvas.SetPenStyle(rg_HuaBan::kPenSolid);
    headerCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
    headerCanvas.SetBrushColour(column == hoverHeaderColumn_
                                    ? (buttonDown ? 0xFFFFFF : headerHoverColour)
                                    : headerBackColour);
    headerCanvas.DrawRectangle(left, 0, right, headerHeight);
    int32_t x = left + cellPadding;
    auto room = [&] { return right - cellPadding / 2 - x; };
    if (rowCheckBoxes && headerCheckBox && column == 0 && room() >= checkBoxSize) {
      DrawCheckGlyph(headerCanvas, x, (headerHeight - checkBoxSize) / 2, checkBoxSize,
                     headerCheckState_);
      x += checkBoxSize + cellPadding;
    }
    if (headerImageSize_ != 0 && col.headerImage >= 0 &&
        col.headerImage < headerImages_.GetCount() && room() >= headerImageSize_) {
      headerCanvas.DrawPicture(headerImages_[col.headerImage], x,
                               (headerHeight - headerImageSize_) / 2, headerImageSize_,
                               headerImageSize_, headerImageTransparent_[col.headerImage]);
      x += headerImageSize_ + cellPadding;
    }
    const CWString title = FitTextWithEllipsis(headerCanvas, col.title, room(), ellipsis);
    if (!title.IsEmpty())
      headerCanvas.DrawText(x, (headerHeight - headerTextHeight + 1) / 2, title);
    left = right - 1;
  }
  const int32_t last = visible.Count() > 0 ? visible.LastRight() : 0;
  if (last < width) {
    headerCanvas.SetPenColour(headerEmptyColour);
    headerCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
    headerCanvas.SetBrushColour(headerEmptyColour);
    headerCanvas.DrawRectangle(std::max(last - 1, 0), 0, width, headerHeight);
    if (last > 0) {
      // The last column keeps its right border.
      headerCanvas.SetPenColour(borderColour);
      headerCanvas.DrawLine(last - 1, 0, last - 1, headerHeight);
    }
  }
  headerCanvas.EndRedraw();
}

bool rg_CorvaneChaoLieKuang::SlotSelected(int32_t row) const {
  if (multiSelect) return selectedRows_.IndexOf(row) >= 0;
  return row == currentRow_;
}

void rg_CorvaneChaoLieKuang::PaintRows(const Request& r) {
  if (!rowCanvas.IsCreated()) return;
  if (rowCanvas.GetBackgroundColour() != rowBackColour) UpdateFontsAndMetrics();
  const int32_t pitch = RowPitch();
  const int32_t cw = rowCanvas.GetClientWidth(), ch = rowCanvas.GetClientHeight();
  const int32_t rowCount = rows_.GetCount();
  const bool outside =
      r.row >= 0 && (r.row < firstVisibleRow_ || r.row > firstVisibleRow_ + visibleRowCount_ - 1);
  if (outside) {
    // A structure change outside the view: only the bars follow.
    LayOutScrollBarsLocked();
    return;
  }
  const bool full = r.column < 0 && !r.selectionOnly && !r.singleRowOnly && r.row < 0;
  rowCanvas.BeginRedraw();
  if (full) {
    ++fullRepaints_;
    ++fullRepaintsInWake_;
    rowCanvas.Clear();
    rowCanvas.SetPenColour(borderColour);
    rowCanvas.SetPenStyle(rg_HuaBan::kPenSolid);
    rowCanvas.SetBrushStyle(rg_HuaBan::kBrushNull);
    rowCanvas.DrawRectangle(0, 0, cw, ch);
    rowCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
  }
  slotSelected_.Resize(visibleRowCount_);
  for (int32_t s = 0; s < visibleRowCount_; ++s)
    slotSelected_[s] = SlotSelected(firstVisibleRow_ + s) ? 1 : 0;
  const int32_t lastRight =
      visibleRights_.IsEmpty() ? 0 : visibleRights_[visibleRights_.GetCount() - 1];
  if (full) {
    for (int32_t s = 0; s < visibleRowCount_; ++s) {
      if (firstVisibleRow_ + s < rowCount && slotSelected_[s] && !visibleRights_.IsEmpty()) {
        rowCanvas.SetPenColour(selectionBackColour);
        rowCanvas.SetBrushColour(selectionBackColour);
        rowCanvas.DrawRectangle(1, s * pitch + 1, lastRight - 1, (s + 1) * pitch);
      }
      rowCanvas.SetPenColour(gridColour);
      rowCanvas.DrawLine(1, (s + 1) * pitch, cw - 1, (s + 1) * pitch);
    }
    rowCanvas.SetPenColour(gridColour);
    for (int32_t right : visibleRights_) {
      if (right < cw) rowCanvas.DrawLine(right - 1, 1, right - 1, ch - 1);
    }
  }
  const bool sameView = firstVisibleRow_ == lastPaintFirstRow_;
  bool boldSet = false;
  for (int32_t s = 0; s < visibleRowCount_; ++s) {
    const int32_t row = firstVisibleRow_ + s;
    if (row >= rowCount) {
      // Rows may have been removed: the slots past the last are emptied.
      if (!full && r.column < 0 && !r.selectionOnly && !r.singleRowOnly) ClearSlotsFrom(s);
      break;
    }
    if (r.column < 0) {
      if (r.singleRowOnly && row != r.row) continue;
      if (r.selectionOnly && sameView && s < lastSlotSelected_.GetCount() &&
          lastSlotSelected_[s] == slotSelected_[s])
        continue;
    } else if (row != r.row) {
      continue;
    }
    int32_t left = 0;
    for (int32_t i = 0; i < visibleIndexes_.GetCount(); ++i) {
      const int32_t column = visibleIndexes_[i];
      const int32_t right = visibleRights_[i];
      if (r.column >= 0 && !r.selectionOnly && !r.singleRowOnly && column != r.column) {
        left = right - 1;
        continue;
      }
      const bool bold = column == 0 && ReadRowByte(rows_[row], kRowBold) == 1;
      if (bold != boldSet) {
        rowCanvas.SetFontFromText(RowFontText(bold));
        boldSet = bold;
      }
      PaintRowCell(s, row, column, left, right, slotSelected_[s] != 0, full);
      left = right - 1;
    }
  }
  if (boldSet) rowCanvas.SetFontFromText(RowFontText(false));
  lastPaintFirstRow_ = firstVisibleRow_;
  lastSlotSelected_ = slotSelected_;
  rowCanvas.EndRedraw();
  if (full || r.structureChanged) LayOutScrollBarsLocked();
}

void rg_CorvaneChaoLieKuang::ClearSlotsFrom(int32_t slot) {
  const int32_t pitch = RowPitch();
  rowCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
  rowCanvas.SetPenColour(rowBackColour);
  rowCanvas.SetBrushColour(rowBackColour);
  for (int32_t s = slot; s < visibleRowCount_; ++s) {
    int32_t left = 0;
    for (int32_t right : visibleRights_) {
      rowCanvas.DrawRectangle(left + 1, s * pitch + 1, right - 1, (s + 1) * pitch);
      left = right - 1;
    }
  }
}

void rg_CorvaneChaoLieKuang::PaintRowCell(int32_t slot, int32_t row, int32_t column, int32_t left,
                                          int32_t right, bool selected, bool fullRepaint) {
  const CByteBuffer& record = rows_[row];
  const int32_t pitch = RowPitch();
  const int32_t top = slot * pitch + 1, bottom = (slot + 1) * pitch;
  const ListCellRecord cell = ReadListCell(record, column);
  const int32_t cellText = cell.textColour, cellBack = cell.backColour;
  auto fill = [&](ColorRef colour) {
    rowCanvas.SetPenColour(colour);
    rowCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
    rowCanvas.SetBrushColour(colour);
    rowCanvas.DrawRectangle(left + 1, top, right - 1, bottom);
  };
  // Always emptied first: a coloured cell without text shows the row's
  // background, not what the slot showed before (a selection).
  if (!fullRepaint) fill(selected ? selectionBackColour : rowBackColour);
  int32_t x = left + cellPadding;
  auto room = [&] { return right - cellPadding / 2 - x; };
  if (column == 0) {
    int32_t image = -1;
    if (rowImageSize_ != 0) {
      image = ReadRowInt(record, kRowImage);
      const int32_t selectedImage = ReadRowInt(record, kRowSelectedImage);
      if (selected && selectedImage != -1) image = selectedImage;
    }
    const uint8_t check = ReadRowByte(record, kRowCheckState);
    if (rowCheckBoxes && check <= 2 && room() >= checkBoxSize) {
      DrawCheckGlyph(rowCanvas, x, slot * pitch + (pitch - checkBoxSize) / 2 + 1, checkBoxSize,
                     check);
      x += checkBoxSize + cellPadding;
    }
    if (image >= 0 && image < rowImages_.GetCount() && room() >= rowImageSize_) {
      rowCanvas.DrawPicture(rowImages_[image], x, slot * pitch + (pitch - rowImageSize_) / 2 + 1,
                            rowImageSize_, rowImageSize_, rowImageTransparent_[image]);
      x += rowImageSize_ + cellPadding;
    }
  }
  const CWString text = FitTextWithEllipsis(rowCanvas, cell.text, room(), ellipsisWidth_);
  if (text.IsEmpty()) return;
  if (selected) {
    rowCanvas.SetTextColour(selectionTextColour);
  } else {
    rowCanvas.SetTextColour(cellText == -1 ? textColour : static_cast<ColorRef>(cellText));
    if (cellBack != -1) fill(static_cast<ColorRef>(cellBack));
  }
  if (column == progressColumn) {
    const int32_t value = ListProgressValue(cell.text);
    if (value >= 1 && value <= 100) {
      progressLeft_ = left + 1;
      progressTop_ = top;
      progressRight_ =
          left + 1 + static_cast<int32_t>(static_cast<int64_t>(right - left - 2) * value / 100);
      progressBottom_ = bottom;
      rowCanvas.SetPenColour(progressColour);
      rowCanvas.SetBrushColour(progressColour);
      rowCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
      if (progressRight_ > progressLeft_)
        rowCanvas.DrawRectangle(progressLeft_, progressTop_, progressRight_, progressBottom_);
    }
  }
  rowCanvas.DrawText(x, slot * pitch + (pitch - textHeight_ + 1) / 2 + 1, text);
}

CWString rg_CorvaneChaoLieKuang::FitTextWithEllipsis(const rg_HuaBan& canvas, const CWString& text,
                                                     int32_t room, int32_t ellipsisWidth) {
  return ::FitTextWithEllipsis([&](const CWString& t) { return canvas.MeasureTextWidth(t); }, text,
                               room, ellipsisWidth);
}

void rg_CorvaneChaoLieKuang::DrawCheckGlyph(rg_HuaBan& canvas, int32_t x, int32_t y, int32_t size,
                                            int32_t state) {
  if (state > 2 || state < 0) return;
  canvas.SetPenStyle(rg_HuaBan::kPenSolid);
  canvas.SetPenColour(0xFF0000);
  canvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
  canvas.SetBrushColour(0xFFFFFF);
  canvas.DrawRectangle(x, y, x + size, y + size);
  canvas.SetPenColour(0xFFFFFF);
  canvas.SetBrushColour(0x0000FF);
  if (state == 1) {
    canvas.DrawRectangle(x + 2, y + 2, x + size - 2, y + size - 2);
  } else if (state == 2) {
    canvas.DrawPolygon({{x + 2, y + 1}, {x + 2, y + size - 3}, {x + size - 2, y + size - 3}});
  }
}

// ---------------------------------------------------------------------------
// Scrolling

void rg_CorvaneChaoLieKuang::OnListScrollPositionChanged(rg_CorvaneGunDongTiao* bar,
                                                         int32_t position) {
  if (bar == &horizontalBar) {
    OnHorizontalScroll(position);
  } else if (bar == &verticalBar) {
    OnVerticalScroll(position);
  }
}

void rg_CorvaneChaoLieKuang::OnHorizontalScroll(int32_t position) {
  {
    LockGuard guard(*this);
    firstVisibleColumn_ = ListFirstColumnFromPosition(position, columns_.GetCount());
  }
  Refresh(0);
}

void rg_CorvaneChaoLieKuang::OnVerticalScroll(int32_t position) {
  {
    LockGuard guard(*this);
    firstVisibleRow_ = std::max(position - 1, 0);
  }
  RepaintRows();
}

void rg_CorvaneChaoLieKuang::ScrollVerticalBarTo(int32_t position) {
  verticalBar.position = position;
  verticalBar.Update(0, 0);
}

void rg_CorvaneChaoLieKuang::EnsureVisible(int32_t row, int32_t column) {
  if (!IsUiThread()) {
    Enqueue({kEnsureRequest, row, column, 0, 0, 0});
    return;
  }
  {
    LockGuard guard(*this);
    const int32_t h = horizontalBarShown_ ? 1 : 0;
    if (row >= 0 && row < rows_.GetCount() &&
        (row < firstVisibleRow_ || row > firstVisibleRow_ + visibleRowCount_ - h - 2)) {
      // At most the row itself: a list of one or two slots would scroll
      // past it.
      firstVisibleRow_ = std::min(row, std::max(0, row + h - visibleRowCount_ + 2));
    }
  }
  CObjectPointer self = self_.Pointer();
  DoEvents();
  if (!self.IsSet()) return;
  bool moveBar = false;
  int32_t target = 0;
  if (column >= 0 && column < GetColumnCount()) {
    {
      LockGuard guard(*this);
      if (column < firstVisibleColumn_) {
        firstVisibleColumn_ = column;
      } else if (!visibleIndexes_.IsEmpty() &&
                 column > visibleIndexes_[visibleIndexes_.GetCount() - 1]) {
        firstVisibleColumn_ += column - visibleIndexes_[visibleIndexes_.GetCount() - 1];
      }
      const int32_t p = 5 * firstVisibleColumn_;
      const int32_t pos = horizontalBar.position;
      moveBar = (horizontalBarShown_ && pos > p + 5) || pos <= p;
      target = p + 1;
    }
    const int32_t reported = horizontalBar.reportedPosition;
    if (moveBar) {
      horizontalBar.position = target;
      horizontalBar.Update(0, 0);
      if (!self.IsSet()) return;
    }
    // A bar whose report did not change repaints nothing of itself.
    if (horizontalBar.reportedPosition == reported) Refresh(0);
    if (!self.IsSet()) return;
    // The rows may have scrolled too: the vertical bar follows, or its
    // next step would start from the old place.
    if (verticalBarShown_ && verticalBar.position != firstVisibleRow_ + 1)
      ScrollVerticalBarTo(firstVisibleRow_ + 1);
    return;
  }
  LayOutScrollBars();
  if (!self.IsSet()) return;
  if (verticalBarShown_ && verticalBar.position != firstVisibleRow_ + 1) {
    const int32_t reported = verticalBar.reportedPosition;
    ScrollVerticalBarTo(firstVisibleRow_ + 1);
    if (!self.IsSet()) return;
    if (verticalBar.reportedPosition == reported) RepaintRows();
  } else {
    RepaintRows(-1, -1, 1, 1, 0);
  }
}
