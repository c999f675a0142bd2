// The super list box: its number members, construction, children and
// events.
#include "components/super_list.h"

#include "components/record_marker.h"

int32_t g_ListSortFlag = 0;

bool CAtomicInt32::IsEqual(const CBaseObject& other) const {
  // The class test must come first: the static_cast below is valid only when the other object
  // really has this class.
  if (!other.GetClassInfo().SameClass(ClassInfo())) return false;
  return Load() == static_cast<const CAtomicInt32&>(other).Load();
}

void CAtomicInt32::ReadFromStream(CDataStream* stream) {
  if (!stream || stream->Error() != 0) return;
  int32_t v = 0;
  // A failed read leaves the old value in place.
  if (stream->Read(v)) value_.store(v);
}

void CAtomicInt32::WriteToStream(CDataStream* stream) const {
  if (!stream || stream->Error() != 0) return;
  stream->Write(Load());
}

bool CByteValue::IsEqual(const CBaseObject& other) const {
  if (!other.GetClassInfo().SameClass(ClassInfo())) return false;
  return value_ == static_cast<const CByteValue&>(other).value_;
}

void CByteValue::ReadFromStream(CDataStream* stream) {
  if (!stream || stream->Error() != 0) return;
  uint8_t v = 0;
  if (stream->ReadBytes(&v, 1)) value_ = v;
}

void CByteValue::WriteToStream(CDataStream* stream) const {
  if (!stream || stream->Error() != 0) return;
  stream->WriteBytes(&value_, 1);
}

rg_CorvaneChaoLieKuang::rg_CorvaneChaoLieKuang() {
  marker_ = CByteBuffer(kRecordMarker, kRecordMarkerLength);
  SetBackgroundColour(0xFF000000);
}

// The self pointer is cleared before any member is destroyed. The posted wake and the IsSet checks
// after DoEvents rely on such pointers to notice that the list is gone.
rg_CorvaneChaoLieKuang::~rg_CorvaneChaoLieKuang() { self_.Clear(); }

rg_CorvaneChaoLieKuang& rg_CorvaneChaoLieKuang::operator=(const rg_CorvaneChaoLieKuang& other) {
  // Self-assignment skips both steps, because PrepareOverwrite works on this object before its
  // fields are copied.
  if (this != &other) {
    PrepareOverwrite();
    CopyFieldsFrom(other);
  }
  return *this;
}

// ---------------------------------------------------------------------------
// Children

void rg_CorvaneChaoLieKuang::BuildContent() {
  // The positions passed to Create are only starting values: OnListResized places the two
  // canvases, and LayOutScrollBarsLocked places the bars and their backings and decides whether
  // they are visible.
  const CObjectPointer& self = self_.Pointer();
  using T = rg_CorvaneChaoLieKuang;
  SetResizedHandler(&MemberHandler<&T::OnListResized>, self);
  SetShownHandler(
      [](CBaseObject* r, CBaseObject*, intptr_t) -> int32_t {
        auto* list = static_cast<T*>(r);
        // The flag has to be set before Refresh, which returns at once while it is 0.
        list->paintEnabled_ = 1;
        list->Refresh(0);
        return 0;
      },
      self);
  SetHiddenHandler(
      [](CBaseObject* r, CBaseObject*, intptr_t) -> int32_t {
        static_cast<T*>(r)->paintEnabled_ = 0;
        return 0;
      },
      self);

  editor.SetVisible(false);
  editor.Create(this, kEditorId, 151, 279, 80, 24);
  editor.SetText(u"");
  editor.Hide();
  editor.SetKeyDownHandler(&MemberHandler<&T::OnEditorKeyDown>, self);
  // Leaving the editor commits the cell, so a click elsewhere ends an edit as well.
  editor.SetFocusLostHandler(&MemberHandler<&T::CommitCellEdit>, self);

  verticalBar.SetVisible(false);
  // The orientation is set before UpdateMetrics, which takes the bar's lengths along that axis.
  verticalBar.orientation = 1;
  verticalBar.Create(this, kVerticalBarId, 456, 16, 16, 320);
  verticalBar.UpdateMetrics();
  verticalBar.Update(0, 0);
  // The handler is bound after the first Update. A new bar has position 1 and reportedPosition 0,
  // so that Update raises a report, which would otherwise scroll a list whose canvases do not
  // exist yet.
  verticalBar.SetPositionChangedHandler(&MemberHandler<&T::OnVerticalScroll>, self);

  horizontalBar.SetVisible(false);
  // Five position units make up one column (EnsureVisible uses 5 x column + 1), so one press on an
  // end button moves by one column.
  horizontalBar.lineStep = 5;
  horizontalBar.Create(this, kHorizontalBarId, 0, 312, 400, 16);
  horizontalBar.SetPositionChangedHandler(&MemberHandler<&T::OnHorizontalScroll>, self);

  for (rg_HuaBan* backing : {&horizontalBarBacking, &verticalBarBacking}) {
    backing->SetVisible(false);
    backing->SetBackgroundColour(0xFFFFFF);
  }
  horizontalBarBacking.Create(this, kHorizontalBackingId, 15, 303, 416, 16);
  verticalBarBacking.Create(this, kVerticalBackingId, 183, 23, 16, 320);

  for (rg_HuaBan* canvas : {&headerCanvas, &rowCanvas}) {
    // Partial repaints draw a few cells without clearing the canvas, so the earlier picture has to
    // be kept between paints.
    canvas->SetPersistentBuffer(true);
    canvas->SetBackgroundColour(0xFFFFFF);
    canvas->SetFontFromText(u", 11, 0, 0, 0, 0, 0");
    canvas->SetTextColour(0x000000);
  }
  headerCanvas.Create(this, kHeaderCanvasId, 5, 5, 496, 34);
  rowCanvas.Create(this, kRowCanvasId, -1, 31, 496, 264);
  // The canvas can take the focus this way, which its key handler depends on.
  rowCanvas.SetTabStop(true);

  headerCanvas.SetMouseMoveHandler(&MemberHandler<&T::OnHeaderMove>, self);
  headerCanvas.SetLeftDownHandler(&MemberHandler<&T::OnHeaderLeftDown>, self);
  headerCanvas.SetLeftUpHandler(&MemberHandler<&T::OnHeaderLeftUp>, self);
  rowCanvas.SetMouseMoveHandler(&MemberHandler<&T::OnRowMove>, self);
  rowCanvas.SetLeftDownHandler(&MemberHandler<&T::OnRowLeftDown>, self);
  rowCanvas.SetRightDownHandler(&MemberHandler<&T::OnRowRightDown>, self);
  rowCanvas.SetLeftDoubleClickHandler(&MemberHandler<&T::OnRowDoubleClick>, self);
  rowCanvas.SetKeyDownHandler(&MemberHandler<&T::OnRowKeyDown>, self);
  for (rg_HuaBan* canvas : {&headerCanvas, &rowCanvas, &horizontalBarBacking, &verticalBarBacking})
    canvas->SetWheelHandler(&MemberHandler<&T::OnWheel>, self);

  headerHoverClock.Create(this, kHoverClockId, 0, 0, 0, 0);
  headerHoverClock.SetTickHandler(&MemberHandler<&T::OnHoverTick>, self);
  resizeClock.Create(this, kResizeClockId, 0, 0, 0, 0);
  resizeClock.SetTickHandler(&MemberHandler<&T::OnResizeTick>, self);
  dragClock.Create(this, kDragClockId, 0, 0, 0, 0);
  dragClock.SetTickHandler(&MemberHandler<&T::OnDragTick>, self);
}

// ---------------------------------------------------------------------------
// Events

void rg_CorvaneChaoLieKuang::SetRowRightClickedHandler(NotifySlot::Handler h,
                                                       const CObjectPointer& receiver) {
  SetComponentHandler(*this, RowRightClicked, h, receiver);
}
void rg_CorvaneChaoLieKuang::SetCellEditCommittingHandler(EditCommittingSlot::Handler h,
                                                          const CObjectPointer& receiver) {
  SetComponentHandler(*this, CellEditCommitting, h, receiver);
}
void rg_CorvaneChaoLieKuang::SetCellEditStartingHandler(CellReasonSlot::Handler h,
                                                        const CObjectPointer& receiver) {
  SetComponentHandler(*this, CellEditStarting, h, receiver);
}
void rg_CorvaneChaoLieKuang::SetSelectionChangedHandler(RowReasonSlot::Handler h,
                                                        const CObjectPointer& receiver) {
  SetComponentHandler(*this, SelectionChanged, h, receiver);
}
void rg_CorvaneChaoLieKuang::SetHoverCellChangedHandler(CellSlot::Handler h,
                                                        const CObjectPointer& receiver) {
  SetComponentHandler(*this, HoverCellChanged, h, receiver);
}
void rg_CorvaneChaoLieKuang::SetHeaderColumnClickedHandler(ColumnSlot::Handler h,
                                                           const CObjectPointer& receiver) {
  SetComponentHandler(*this, HeaderColumnClicked, h, receiver);
}
void rg_CorvaneChaoLieKuang::SetRowCheckToggledHandler(RowReasonSlot::Handler h,
                                                       const CObjectPointer& receiver) {
  SetComponentHandler(*this, RowCheckToggled, h, receiver);
}
void rg_CorvaneChaoLieKuang::SetCellDoubleClickedHandler(CellSlot::Handler h,
                                                         const CObjectPointer& receiver) {
  SetComponentHandler(*this, CellDoubleClicked, h, receiver);
}

void rg_CorvaneChaoLieKuang::FireSelectionChanged(int32_t row, int32_t reason) {
  // The list passes itself as the sender. No lock is taken here, and the handler may call back
  // into the list.
  SelectionChanged.Fire(this, row, reason);
}
