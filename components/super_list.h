#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/object_array.h"
#include "base/sync.h"
#include "components/component_events.h"
#include "components/font_description.h"
#include "components/scroll_bar.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/clock.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win_container.h"

// The direction of every sort of the super list box: 1 ascending, 0
// descending. The main window flips it before a sort that a header click
// starts; the list only reads it. UI thread only.
extern int32_t g_ListSortFlag;

// A 32-bit property that other threads read while the UI thread may set it;
// copied, compared and streamed as a plain number.
class CAtomicInt32 : public CObjectOf<CAtomicInt32> {
 public:
  static constexpr const char* kClassName = "CAtomicInt32";
  static constexpr auto Fields() { return std::tuple<>(); }

  CAtomicInt32(int32_t v = 0) : value_(v) {}  // NOLINT: a number stands for it
  CAtomicInt32(const CAtomicInt32& o) : CObjectOf(o), value_(o.Load()) {}
  CAtomicInt32& operator=(const CAtomicInt32& o) {
    value_.store(o.Load());
    return *this;
  }
  CAtomicInt32& operator=(int32_t v) {
    value_.store(v);
    return *this;
  }
  operator int32_t() const { return Load(); }  // NOLINT
  int32_t Load() const { return value_.load(std::memory_order_acquire); }

  bool IsEqual(const CBaseObject& other) const override;
  void ReadFromStream(CDataStream* stream) override;
  void WriteToStream(CDataStream* stream) const override;

 private:
  std::atomic<int32_t> value_;
};

// A one-byte value that streams as one byte (the others take four).
class CByteValue : public CObjectOf<CByteValue> {
 public:
  static constexpr const char* kClassName = "CByteValue";
  static constexpr auto Fields() { return std::tuple<>(); }

  CByteValue(uint8_t v = 0) : value_(v) {}  // NOLINT: a number stands for it
  CByteValue& operator=(uint8_t v) {
    value_ = v;
    return *this;
  }
  operator uint8_t() const { return value_; }  // NOLINT

  bool IsEqual(const CBaseObject& other) const override;
  void ReadFromStream(CDataStream* stream) override;
  void WriteToStream(CDataStream* stream) const override;

 private:
  uint8_t value_;
};

// One column of the super list box: its header title, width in pixels and
// header image index (-1: none).
class rg_CorvaneChaoLieKuangBiaoTouLie : public CObjectOf<rg_CorvaneChaoLieKuangBiaoTouLie> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneChaoLieKuangBiaoTouLie";
  static constexpr auto Fields() {
    using T = rg_CorvaneChaoLieKuangBiaoTouLie;
    return std::make_tuple(fields::Deep(&T::title), fields::Deep(&T::width),
                           fields::Deep(&T::headerImage));
  }

  CWString title;
  int32_t width = 200;  // resizing keeps it at least 1
  int32_t headerImage = -1;
};

// The owner-drawn report list: a header of columns, rows held as one byte
// record each (components/list_row_record.h), an image and a check box per
// row, per-cell colours, single or multiple selection, an in-place editor,
// sorting by a column, a progress-bar column and two scroll bars.
//
// Threads. Workers add rows and write cells while the UI thread paints:
// every row, column, cell, selection and image operation holds the list
// lock while it reads or changes them, and is safe on any thread. Drawing
// and the scroll bars are touched on the UI thread only: elsewhere a
// repaint, refresh or EnsureVisible is queued under the lock and the UI
// thread is woken (once, when the queue turns non-empty) to carry it out.
// `autoRedraw` and the paint-enabled flag are read as atomics.
//
// The UI thread never drains messages or raises an event while it holds
// the lock at any depth: a repaint asked for inside the list's own paint,
// layout or sort only queues, and is worked off once the lock is free.
// Every path that drains messages then checks that the list still exists.
// A wake works off what was queued when it began, merging the requests a
// full repaint covers, so workers cannot keep the UI thread painting.
class rg_CorvaneChaoLieKuang : public CObjectOf<rg_CorvaneChaoLieKuang, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneChaoLieKuang";

  enum ChildId : int32_t {
    kEditorId = 101,
    kVerticalBarId = 102,
    kHorizontalBarId = 103,
    kHorizontalBackingId = 104,
    kVerticalBackingId = 105,
    kHeaderCanvasId = 106,
    kRowCanvasId = 107,
    kHoverClockId = 108,
    kResizeClockId = 109,
    kDragClockId = 110,
  };
  static constexpr int32_t kHoverInterval = 20;
  static constexpr int32_t kResizeInterval = 20;
  static constexpr int32_t kDragInterval = 10;
  // Reasons of SelectionChanged and CellEditStarting.
  enum Reason : int32_t { kLeftPress = 1, kKeyMove = 2, kRightPress = 3, kF2 = 2 };

  using NotifySlot = ComponentEvent<int32_t()>;
  using EditCommittingSlot =
      ComponentEvent<int32_t(int32_t row, int32_t column, CWString before, CWString edited)>;
  using CellReasonSlot = ComponentEvent<int32_t(int32_t row, int32_t column, int32_t reason)>;
  using RowReasonSlot = ComponentEvent<int32_t(int32_t row, int32_t reason)>;
  using CellSlot = ComponentEvent<int32_t(int32_t row, int32_t column)>;
  using ColumnSlot = ComponentEvent<int32_t(int32_t column)>;

  rg_CorvaneChaoLieKuang();
  rg_CorvaneChaoLieKuang(const rg_CorvaneChaoLieKuang&) = delete;
  rg_CorvaneChaoLieKuang& operator=(const rg_CorvaneChaoLieKuang& other);
  ~rg_CorvaneChaoLieKuang() override;
  void PrepareOverwrite() override;
  void ReadFromStream(CDataStream* stream) override;

  int32_t GetDesignWidth() const override { return 500; }
  int32_t GetDesignHeight() const override { return 350; }
  void BuildContent() override;

  // Columns: refused (-1) while the list holds rows.
  int32_t AddColumn(const CWString& title, int32_t width, int32_t headerImage);
  CWString GetColumnTitle(int32_t column) const;
  int32_t SetColumnTitle(int32_t column, const CWString& title);
  int32_t GetColumnCount() const;
  // A copy of a column (a default one when out of range).
  rg_CorvaneChaoLieKuangBiaoTouLie GetColumn(int32_t column) const;
  int32_t SetColumnWidth(int32_t column, int32_t width);

  // Rows. An index below 0 or past the end appends.
  int32_t InsertRow(int32_t index, const CWString& text, int32_t image, int32_t userValue,
                    const rg_WenBenShuZuLei& texts = rg_WenBenShuZuLei());
  void ClearRows();
  int32_t RemoveFirstRow();
  int32_t GetRowCount() const;
  int32_t SetRowImage(int32_t row, int32_t image);
  int32_t GetRowImage(int32_t row) const;
  int32_t GetRowUserValue(int32_t row) const;
  // The first row whose user value is `value`, -1 when there is none. An
  // index kept beside the rows answers without reading them.
  int32_t FindRowByUserValue(int32_t value) const;
  // 255 toggles by `checkMode`.
  int32_t SetRowCheckState(int32_t row, uint8_t state, int32_t withoutRepaint);
  uint8_t GetRowCheckState(int32_t row) const;
  // Setters of the record fields that no operation above changes.
  int32_t SetRowBold(int32_t row, uint8_t bold);
  int32_t SetRowSelectedImage(int32_t row, int32_t image);
  int32_t SetCellColours(int32_t row, int32_t column, int32_t textColour, int32_t backColour);
  // A copy of a row's record ("" when out of range).
  CByteBuffer GetRowRecord(int32_t row) const;

  // Cells.
  int32_t SetCellText(int32_t row, int32_t column, const CWString& text);
  CWString GetCellText(int32_t row, int32_t column) const;
  int32_t GetCellTextColour(int32_t row, int32_t column) const;

  // Selection: the current row (single) or the first selected row.
  int32_t GetSelectedRow();
  void SetMultiSelect(int32_t flag);
  rg_ZhengShuShuZuLei GetSelectedRows() const;
  int32_t GetCurrentRow() const;

  // Image lists; a number without a picture clears the list of that kind.
  void AddRowImageFromResource(int32_t resourceId);
  void AddHeaderImageFromResource(int32_t resourceId);

  // View: metrics, painting, layout and scrolling.
  void OnListResized();
  void UpdateFontsAndMetrics();
  void Refresh(int32_t headerOnly);
  void RepaintRows(int32_t row = -1, int32_t column = -1, int32_t structureChanged = 0,
                   int32_t selectionOnly = 0, int32_t singleRowOnly = 0);
  void LayOutScrollBars();
  void EnsureVisible(int32_t row, int32_t column = -1);
  void OnListScrollPositionChanged(rg_CorvaneGunDongTiao* bar, int32_t position);
  static CWString FitTextWithEllipsis(const rg_HuaBan& canvas, const CWString& text, int32_t room,
                                      int32_t ellipsisWidth);
  static void DrawCheckGlyph(rg_HuaBan& canvas, int32_t x, int32_t y, int32_t size, int32_t state);

  // Input: the handlers of the canvases, clocks and editor.
  void OnListCanvasMouseMove(rg_HuaBan* canvas, int32_t x, int32_t y);
  // button 0 left, -1 right.
  void OnListCanvasButtonDown(rg_HuaBan* canvas, int32_t button, int32_t x, int32_t y,
                              int32_t modifiers);
  void OnListCanvasKeyDown(rg_HuaBan* canvas, int32_t key, int32_t modifiers);
  void OnListClockTick(rg_ShiZhong* clock);
  int32_t BeginCellEdit(int32_t row, int32_t column, int32_t reason);
  void CommitCellEdit();
  int32_t SortRows(int32_t kind, int32_t column);
  void FireSelectionChanged(int32_t row, int32_t reason);

  // Events.
  void SetRowRightClickedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetCellEditCommittingHandler(EditCommittingSlot::Handler h, const CObjectPointer& receiver);
  void SetCellEditStartingHandler(CellReasonSlot::Handler h, const CObjectPointer& receiver);
  void SetSelectionChangedHandler(RowReasonSlot::Handler h, const CObjectPointer& receiver);
  void SetHoverCellChangedHandler(CellSlot::Handler h, const CObjectPointer& receiver);
  void SetHeaderColumnClickedHandler(ColumnSlot::Handler h, const CObjectPointer& receiver);
  void SetRowCheckToggledHandler(RowReasonSlot::Handler h, const CObjectPointer& receiver);
  void SetCellDoubleClickedHandler(CellSlot::Handler h, const CObjectPointer& receiver);

  // State for owners and tests (UI thread).
  int32_t FirstVisibleRow() const { return firstVisibleRow_; }
  int32_t FirstVisibleColumn() const { return firstVisibleColumn_; }
  int32_t VisibleRowCount() const { return visibleRowCount_; }
  int32_t RowHeight() const { return rowHeight_; }
  int32_t RowPitch() const { return rowHeight_ + rowSpacing; }
  int32_t TextHeight() const { return textHeight_; }
  int32_t EllipsisWidth() const { return ellipsisWidth_; }
  int32_t PaintEnabled() const { return paintEnabled_; }
  bool VerticalBarShown() const { return verticalBarShown_ != 0; }
  bool HorizontalBarShown() const { return horizontalBarShown_ != 0; }
  const rg_ZhengShuShuZuLei& VisibleColumnRights() const { return visibleRights_; }
  const rg_ZhengShuShuZuLei& VisibleColumnIndexes() const { return visibleIndexes_; }
  int32_t HeaderColumnUnderPointer() const { return hoverHeaderColumn_; }
  int32_t ResizeColumn() const { return resizeColumn_; }
  uint8_t HeaderCheckState() const { return headerCheckState_; }
  int32_t EditRow() const { return editRow_; }
  int32_t EditColumn() const { return editColumn_; }
  int32_t SortKind() const { return sortKind_; }
  int32_t SortColumn() const { return sortColumn_; }
  int32_t SortDirection() const { return sortDirection_; }
  // Full row repaints carried out so far, and the most one wake made.
  int64_t FullRepaintCount() const { return fullRepaints_; }
  int32_t MostFullRepaintsInOneWake() const { return mostFullRepaintsInWake_; }
  size_t QueuedRequestCount() const;
  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Properties.
  ColorRef selectionBackColour = 0xECECEC;
  ColorRef selectionTextColour = 0x000000;
  ColorRef textColour = 0x000000;
  ColorRef rowBackColour = 0xFFFFFF;
  ColorRef borderColour = 0xB99D7F;
  ColorRef gridColour = 0xC7C7C7;
  ColorRef headerEmptyColour = 0xF0F0F0;
  ColorRef headerBackColour = 0xDBEAEB;
  ColorRef headerHoverColour = 0xEEF5FF;
  ColorRef headerTextColour = 0x000000;
  int32_t checkBoxSize = 15;
  CAtomicInt32 autoRedraw = 1;
  int32_t checkMode = 2;
  int32_t progressColumn = -1;
  ColorRef progressColour = 0x9BFFD5;
  int32_t editOnSecondClick = 0;
  int32_t clearSelectionOnEmptyClick = 0;
  int32_t fixedRowHeight = -1;
  int32_t fixedHeaderHeight = -1;
  CWString rowFontFace;
  int32_t rowFontSize = 11;
  CWString headerFontFace;
  int32_t headerFontSize = 11;
  int32_t multiSelect = 0;
  int32_t cellPadding = 5;
  int32_t rowSpacing = 10;
  int32_t headerCheckBox = 0;
  int32_t rowCheckBoxes = 0;
  int32_t spaceTogglesChecks = 0;

  // The children, public so that owners and tests reach their windows.
  rg_BianJiKuang editor;
  rg_CorvaneGunDongTiao verticalBar;
  rg_CorvaneGunDongTiao horizontalBar;
  rg_HuaBan horizontalBarBacking;
  rg_HuaBan verticalBarBacking;
  rg_HuaBan headerCanvas;
  rg_HuaBan rowCanvas;
  rg_ShiZhong headerHoverClock;
  rg_ShiZhong resizeClock;
  rg_ShiZhong dragClock;

  // The events in their table's order.
  NotifySlot RowRightClicked;
  EditCommittingSlot CellEditCommitting;
  CellReasonSlot CellEditStarting;
  RowReasonSlot SelectionChanged;
  CellSlot HoverCellChanged;
  ColumnSlot HeaderColumnClicked;
  RowReasonSlot RowCheckToggled;
  CellSlot CellDoubleClicked;

  // Members in declaration order: the stream order without the bindings.
  static constexpr auto Fields() {
    using T = rg_CorvaneChaoLieKuang;
    return std::tuple_cat(
        std::make_tuple(
            fields::Deep(&T::selectionBackColour), fields::Deep(&T::selectionTextColour),
            fields::Deep(&T::textColour), fields::Deep(&T::rowBackColour),
            fields::Deep(&T::borderColour), fields::Deep(&T::gridColour),
            fields::Deep(&T::headerEmptyColour), fields::Deep(&T::headerBackColour),
            fields::Deep(&T::headerHoverColour), fields::Deep(&T::headerTextColour),
            fields::Deep(&T::hoverOriginX_), fields::Deep(&T::hoverOriginY_),
            fields::Deep(&T::rowHeight_), fields::Deep(&T::rowImageSize_),
            fields::Deep(&T::checkBoxSize), fields::Deep(&T::textHeight_),
            fields::Identity(&T::rowImages_), fields::Identity(&T::rowImageTransparent_),
            fields::Identity(&T::headerImages_), fields::Identity(&T::headerImageTransparent_),
            fields::Deep(&T::headerImageSize_), fields::Deep(&T::firstVisibleColumn_),
            fields::Deep(&T::hoverHeaderColumn_), fields::Deep(&T::resizeColumn_),
            fields::Deep(&T::resizeStartX_), fields::Deep(&T::resizeStartWidth_),
            fields::Deep(&T::autoRedraw), fields::Deep(&T::firstVisibleRow_),
            fields::Deep(&T::checkMode), fields::Deep(&T::visibleRowCount_),
            fields::Deep(&T::verticalBarShown_), fields::Deep(&T::horizontalBarShown_),
            fields::Deep(&T::paintedHoverColumn_), fields::Deep(&T::rowFont_),
            fields::Skip(&T::queue_), fields::Deep(&T::queueBusy_), fields::Deep(&T::paintEnabled_),
            fields::With<fields::kCopy>(&T::lock_)),
        std::make_tuple(
            fields::Deep(&T::progressColumn), fields::Deep(&T::ellipsisWidth_),
            fields::Deep(&T::progressLeft_), fields::Deep(&T::progressTop_),
            fields::Deep(&T::progressRight_), fields::Deep(&T::progressBottom_),
            fields::Deep(&T::progressColour), fields::Identity(&T::visibleRights_),
            fields::Identity(&T::visibleIndexes_), fields::Deep(&T::lastPaintFirstRow_),
            fields::Identity(&T::lastSlotSelected_), fields::Identity(&T::slotSelected_),
            fields::Deep(&T::headerCheckState_), fields::Deep(&T::editOnSecondClick),
            fields::Deep(&T::clearSelectionOnEmptyClick), fields::Deep(&T::fixedRowHeight),
            fields::Deep(&T::fixedHeaderHeight), fields::Deep(&T::rowFontFace),
            fields::Deep(&T::rowFontSize), fields::Deep(&T::headerFontFace),
            fields::Deep(&T::headerFontSize), fields::Deep(&T::multiSelect),
            fields::Deep(&T::currentRow_), fields::Identity(&T::selectedRows_),
            fields::Deep(&T::cellPadding), fields::Deep(&T::rowSpacing),
            fields::Deep(&T::headerCheckBox), fields::Deep(&T::rowCheckBoxes),
            fields::Identity(&T::columns_), fields::Identity(&T::rows_)),
        std::make_tuple(
            fields::Identity(&T::editor), fields::Identity(&T::verticalBar),
            fields::Identity(&T::horizontalBar), fields::Identity(&T::horizontalBarBacking),
            fields::Identity(&T::verticalBarBacking), fields::Identity(&T::headerCanvas),
            fields::Identity(&T::rowCanvas), fields::Identity(&T::headerHoverClock),
            fields::Identity(&T::resizeClock), fields::Identity(&T::dragClock),
            fields::Deep(&T::marker_), fields::Deep(&T::markerLength_),
            fields::Deep(&T::rowHeaderSize_), fields::Deep(&T::sortKind_),
            fields::Deep(&T::sortColumn_), fields::Deep(&T::sortDirection_),
            fields::Deep(&T::sortNumberIndex_), fields::Identity(&T::sortBuffer_)),
        std::make_tuple(fields::Deep(&T::dragPending_), fields::Deep(&T::lastMoveX_),
                        fields::Deep(&T::lastMoveY_), fields::Deep(&T::hoverRow_),
                        fields::Deep(&T::hoverColumn_), fields::Deep(&T::dragY_),
                        fields::Deep(&T::pressY_), fields::Deep(&T::dragLastRow_),
                        fields::Deep(&T::anchorRow_), fields::Deep(&T::dragRow_),
                        fields::Deep(&T::pressScreenY_), fields::Deep(&T::lastTickScreenY_),
                        fields::Deep(&T::lastTickScreenX_), fields::Deep(&T::spaceTogglesChecks),
                        fields::Deep(&T::pressRow_), fields::Deep(&T::pressColumn_),
                        fields::Deep(&T::editRow_), fields::Deep(&T::editColumn_),
                        fields::Skip(&T::RowRightClicked), fields::Skip(&T::CellEditCommitting),
                        fields::Skip(&T::CellEditStarting), fields::Skip(&T::SelectionChanged),
                        fields::Skip(&T::HoverCellChanged), fields::Skip(&T::HeaderColumnClicked),
                        fields::Skip(&T::RowCheckToggled), fields::Skip(&T::CellDoubleClicked)));
  }

 private:
  enum RequestKind : int32_t { kRowsRequest, kRefreshRequest, kLayoutRequest, kEnsureRequest };
  struct Request {
    RequestKind kind;
    int32_t row, column, structureChanged, selectionOnly, singleRowOnly;
  };
  // Holds the list lock; on the UI thread it counts how deep, so that a
  // repaint asked for meanwhile only queues.
  class LockGuard {
   public:
    explicit LockGuard(const rg_CorvaneChaoLieKuang& list)
        : list_(const_cast<rg_CorvaneChaoLieKuang&>(list)), ui_(IsUiThread()) {
      list_.lock_.Lock();
      if (ui_) ++list_.uiLockDepth_;
    }
    ~LockGuard() {
      if (ui_) --list_.uiLockDepth_;
      list_.lock_.Unlock();
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

   private:
    rg_CorvaneChaoLieKuang& list_;
    bool ui_;
  };

  // Queue and wake.
  // A UI-thread caller's rounds: its own request, the scroll bar reports it
  // brings, and the repaints those ask for.
  static constexpr int kUiRounds = 4;
  void Enqueue(const Request& r);
  void ScheduleWake();
  // Works off the queue unless it is already being worked off or the lock
  // is held; false when the list was destroyed meanwhile.
  bool WorkOffQueue(int rounds);
  bool CarryOut(const Request& r);
  bool RowRequestWanted(const Request& r) const;
  // Painting, under the lock.
  void PaintHeader();
  void PaintRows(const Request& r);
  void PaintRowCell(int32_t slot, int32_t row, int32_t column, int32_t left, int32_t right,
                    bool selected, bool fullRepaint);
  // Empties the cells of the slots from `slot` on, inside their grid lines.
  void ClearSlotsFrom(int32_t slot);
  void LayOutScrollBarsLocked();
  CWString RowFontText(bool bold) const;
  CWString HeaderFontText() const;
  bool SlotSelected(int32_t row) const;
  bool RowInRange(int32_t row) const { return row >= 0 && row < rows_.GetCount(); }
  bool ColumnInRange(int32_t column) const { return column >= 0 && column < columns_.GetCount(); }
  void RepaintCell0(int32_t row);
  // The rows by user value (under the lock): an appended row is added, any
  // other change of the rows makes the index rebuild at its next use.
  void IndexAppendedRow(int32_t row);
  void ClearRowIndex();
  void InvalidateRowIndex() { rowIndexStale_ = true; }
  void RebuildRowIndexIfStale() const;
  void NoteRowOfUserValue(int32_t value, int32_t row) const;

  // Input stages.
  void OnVerticalScroll(int32_t position);
  void OnHorizontalScroll(int32_t position);
  void OnHeaderMove(int32_t x, int32_t y);
  void OnRowMove(int32_t x, int32_t y);
  void OnHeaderLeftDown(int32_t x, int32_t y, int32_t flags);
  void OnRowLeftDown(int32_t x, int32_t y, int32_t flags);
  void OnRowRightDown(int32_t x, int32_t y, int32_t flags);
  void OnHeaderLeftUp();
  void OnRowDoubleClick(int32_t x, int32_t y);
  void OnRowKeyDown(int32_t key, int32_t flags);
  void OnWheel(int32_t notches);
  void OnHoverTick();
  void OnResizeTick();
  void OnDragTick();
  void OnEditorKeyDown(int32_t key);
  void HeaderPress(int32_t x, int32_t y, int32_t flags);
  bool HitHeader(int32_t x);
  bool HeaderCheckBoxPress(int32_t x, int32_t y, int32_t flags);
  void RowPress(int32_t button, int32_t x, int32_t y);
  // The cell under a point of the row canvas: row -1 below the last row,
  // column -1 right of every column. Under the list lock.
  void CellAt(int32_t x, int32_t y, int32_t& row, int32_t& column) const;
  void MoveSelection(int32_t delta);
  void ToggleSelectedChecks();
  void ScrollVerticalBarTo(int32_t position);

  int32_t hoverOriginX_ = 0;
  int32_t hoverOriginY_ = 0;
  int32_t rowHeight_ = 0;
  int32_t rowImageSize_ = 0;
  int32_t textHeight_ = 0;
  CObjectArray<rg_WeiTuDuiXiangLei> rowImages_;
  rg_ZhengShuShuZuLei rowImageTransparent_;
  CObjectArray<rg_WeiTuDuiXiangLei> headerImages_;
  rg_ZhengShuShuZuLei headerImageTransparent_;
  int32_t headerImageSize_ = 0;
  int32_t firstVisibleColumn_ = 0;
  int32_t hoverHeaderColumn_ = -1;
  // -1 until the first hover tick: a press before it clicks, never resizes.
  int32_t resizeColumn_ = -1;
  int32_t resizeStartX_ = 0;
  int32_t resizeStartWidth_ = 0;
  int32_t firstVisibleRow_ = 0;
  int32_t visibleRowCount_ = 0;
  int32_t verticalBarShown_ = 0;
  int32_t horizontalBarShown_ = 0;
  int32_t paintedHoverColumn_ = -1;
  rg_CorvaneZiTiLei rowFont_;
  std::deque<Request> queue_;
  int32_t queueBusy_ = 0;
  CAtomicInt32 paintEnabled_ = 0;
  rg_HuChiSuoLei lock_;
  int32_t ellipsisWidth_ = 0;
  int32_t progressLeft_ = 0;
  int32_t progressTop_ = 0;
  int32_t progressRight_ = 0;
  int32_t progressBottom_ = 0;
  rg_ZhengShuShuZuLei visibleRights_;
  rg_ZhengShuShuZuLei visibleIndexes_;
  int32_t lastPaintFirstRow_ = 0;
  rg_ZiJieShuZuLei lastSlotSelected_;  // 0 or 1 per slot
  rg_ZiJieShuZuLei slotSelected_;
  CByteValue headerCheckState_ = 0;
  int32_t currentRow_ = -1;
  rg_ZhengShuShuZuLei selectedRows_;
  CObjectArray<rg_CorvaneChaoLieKuangBiaoTouLie> columns_;
  CObjectArray<CByteBuffer> rows_;
  CByteBuffer marker_;
  int32_t markerLength_ = 4;
  int32_t rowHeaderSize_ = 14;
  int32_t sortKind_ = 0;
  int32_t sortColumn_ = 0;
  int32_t sortDirection_ = 0;
  int32_t sortNumberIndex_ = 0;
  CObjectArray<CByteBuffer> sortBuffer_;
  int32_t dragPending_ = 0;
  int32_t lastMoveX_ = 0;
  int32_t lastMoveY_ = 0;
  int32_t hoverRow_ = 0;
  int32_t hoverColumn_ = 0;
  int32_t dragY_ = 0;
  int32_t pressY_ = 0;
  int32_t dragLastRow_ = 0;
  int32_t anchorRow_ = 0;
  int32_t dragRow_ = 0;
  int32_t pressScreenY_ = 0;
  int32_t lastTickScreenY_ = 0;
  int32_t lastTickScreenX_ = 0;
  int32_t pressRow_ = 0;
  int32_t pressColumn_ = 0;
  int32_t editRow_ = 0;
  int32_t editColumn_ = 0;
  CWString textBeforeEdit_;

  // Not streamed: the first row of each user value among the first
  // `indexedRows_` rows, how deep the UI thread holds the lock, whether a
  // wake is on its way and when the last began, and the repaint counts.
  mutable std::vector<int32_t> rowOfSmallValue_;
  mutable std::unordered_map<int32_t, int32_t> rowOfUserValue_;
  mutable int32_t indexedRows_ = 0;
  mutable bool rowIndexStale_ = false;
  int32_t uiLockDepth_ = 0;
  std::atomic<bool> wakePending_{false};
  // When the last wake began, in ticks of the steady clock.
  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::rep> lastWake_{0};
  int64_t fullRepaints_ = 0;
  int32_t fullRepaintsInWake_ = 0;
  int32_t mostFullRepaintsInWake_ = 0;
  CSelfPointer self_{this};
};
