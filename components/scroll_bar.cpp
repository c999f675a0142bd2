/*
 * Computes, draws and drives a scroll bar whose positions start at 1, with the same code for both
 * directions. Pure functions turn track sizes into thumb geometry and pixels back into positions.
 * Input handlers set `position` even out of range and rely on Update, which clamps it, redraws and
 * fires PositionChanged when the value differs from the last one reported. A left press on a
 * button or the thumb starts a clock that polls the mouse button, so dragging and release are
 * handled on its ticks. Event handlers may destroy the bar, so little may follow a firing.
 */
#include "components/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/input_state.h"
#include "platform/ui/window_types.h"
#include "text/text_helpers.h"

namespace {

// Callers add in 64 bits and narrow here, so a sum past the int32 range stops at the limit and
// does not wrap.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// First at least 1, then at most maximum (which wins when it is below 1).
int32_t ClampPosition(int64_t position, int32_t maximum) {
  if (position < 1) position = 1;
  if (position > maximum) position = maximum;
  return static_cast<int32_t>(position);
}

}  // namespace

ScrollBarThumb ComputeScrollBarThumb(int32_t trackLength, int32_t arrowLength, int32_t maximum,
                                     int32_t position) {
  ScrollBarThumb t{};
  const int64_t available = int64_t{trackLength} - 2 * int64_t{arrowLength} - 2;
  // The thumb gives up one pixel per position until it is as short as an arrow button. Track 200,
  // arrow 16 and maximum 100 leave 166 available, a thumb of 66 and 1 pixel per position; maximum
  // 300 gives a thumb of 16 and 150 / 300 = 0.5.
  const int64_t thumb = std::max<int64_t>(available - maximum, arrowLength);
  t.thumbLength = Saturate(thumb);
  const int64_t travel = available - thumb;
  // 0 means that the thumb cannot travel; the functions that divide by this value test for it
  // first.
  t.unitPixels =
      travel > 0 && maximum >= 1 ? static_cast<double>(travel) / static_cast<double>(maximum) : 0.0;
  t.position = ClampPosition(position, maximum);
  const int32_t offset = RoundScrollOffset((static_cast<double>(t.position) - 1) * t.unitPixels);
  t.thumbStart = Saturate(int64_t{offset} + arrowLength + 1);
  return t;
}

// Rounds halves away from zero, with a tolerance of 1e-6 for values just short of a half:
// 2.4999995 gives 3 and -2.5 gives -3.
int32_t RoundScrollOffset(double value) {
  if (std::fabs(value) <= 1e-6) return 0;
  const double magnitude = std::fabs(value) + 1e-6;
  double whole = std::floor(magnitude);
  if (magnitude - whole >= 0.5) whole += 1;
  const double rounded = value < 0 ? -whole : whole;
  return static_cast<int32_t>(std::clamp<double>(rounded, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

int32_t ScrollBarTrackPosition(int32_t a, int32_t arrowLength, double unitPixels,
                               int32_t position) {
  if (!(unitPixels > 0)) return position;
  // Undoes the thumbStart formula by taking off the start button and the one-pixel gap. The result
  // is not clamped here; Update does that.
  return RoundUpNumber(false, (static_cast<double>(a) - arrowLength - 1) / unitPixels);
}

int32_t ScrollBarDragPosition(int32_t pressPosition, int64_t diff, double unitPixels,
                              int32_t maximum, int32_t position) {
  if (!(unitPixels > 0)) return position;
  // The distance is made positive before rounding, so both directions round alike. Steps count
  // from the position at the press, not the current one, so rounding errors do not add up from
  // tick to tick.
  const int64_t steps =
      RoundUpNumber(false, static_cast<double>(diff < 0 ? -diff : diff) / unitPixels);
  return ClampPosition(diff > 0 ? pressPosition + steps : pressPosition - steps, maximum);
}

rg_CorvaneGunDongTiao::rg_CorvaneGunDongTiao() { UpdateMetrics(); }

void rg_CorvaneGunDongTiao::BuildContent() {
  const CObjectPointer& self = self_.Pointer();
  SetResizedHandler(&MemberHandler<&rg_CorvaneGunDongTiao::Layout>, self);
  canvas.SetPersistentBuffer(true);
  // These bounds are provisional: Layout stretches the canvas over the whole client area.
  canvas.Create(this, kCanvasId, 104, 144, 120, 100);
  // The left release is found by the clock; a double click is no press.
  canvas.SetLeftDownHandler(&MemberHandler<&rg_CorvaneGunDongTiao::LeftPressAt>, self);
  canvas.SetRightDownHandler(&MemberHandler<&rg_CorvaneGunDongTiao::RightPressAt>, self);
  canvas.SetRightUpHandler(&MemberHandler<&rg_CorvaneGunDongTiao::RightRelease>, self);
  canvas.SetWheelHandler(&MemberHandler<&rg_CorvaneGunDongTiao::WheelBy>, self);
  // StartHolding sets the interval for a press and OnHeldTick sets it back to 0 on release.
  clock.Create(this, kClockId, 0, 0, 0, 0);
  clock.SetTickHandler(&MemberHandler<&rg_CorvaneGunDongTiao::OnHeldTick>, self);
}

void rg_CorvaneGunDongTiao::UpdateMetrics() {
  if (!canvas.IsCreated()) {
    trackLength = 0;
    arrowLength = 0;
    return;
  }
  const WinRect r = canvas.GetWindowRect();
  // The end buttons are squares, so the bar's thickness serves as their length.
  trackLength = Vertical() ? r.Height() : r.Width();
  arrowLength = Vertical() ? r.Width() : r.Height();
}

// Takes the clamped position back from the geometry, so the value drawn and the value reported
// agree.
void rg_CorvaneGunDongTiao::Update(int32_t part, int32_t look) {
  const ScrollBarThumb t = ComputeScrollBarThumb(trackLength, arrowLength, maximum, position);
  thumbLength = t.thumbLength;
  unitPixels = t.unitPixels;
  position = t.position;
  thumbStart = t.thumbStart;
  if (canvas.IsCreated()) Draw(part, look);
  if (position != reportedPosition) {
    // Stored before firing, so a handler that leads back here with the same position does not fire
    // the event again. Firing comes last because the bar may be gone afterwards.
    reportedPosition = position;
    PositionChanged.Fire(this, position);
  }
}

void rg_CorvaneGunDongTiao::Draw(int32_t part, int32_t look) {
  canvas.BeginRedraw();
  canvas.SetBackgroundColour(0xECECEC);
  canvas.Clear();
  canvas.SetPenStyle(rg_HuaBan::kPenSolid);
  canvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
  canvas.SetBrushColour(0xEEF5FF);
  DrawEndButton(0, part == kStartButton, look == 1);
  DrawEndButton(trackLength - arrowLength, part == kEndButton, look == 1);

  canvas.SetPenColour(part == kThumb ? 0x8050FF : 0xB99D7F);
  if (Vertical()) {
    canvas.DrawRoundRectangle(0, thumbStart, arrowLength, thumbStart + thumbLength, 5, 5);
  } else {
    canvas.DrawRoundRectangle(thumbStart, 0, thumbStart + thumbLength, arrowLength, 5, 5);
  }
  const int32_t m = thumbStart + thumbLength / 2;
  static constexpr int32_t kShortGrip[] = {-1, 0};
  static constexpr int32_t kLongGrip[] = {-4, -2, 0, 2, 4};
  auto drawGrip = [&](int32_t along) {
    if (Vertical()) {
      canvas.DrawLine(0, along, arrowLength, along);
    } else {
      canvas.DrawLine(along, 0, along, arrowLength);
    }
  };
  // The long grip spans 9 pixels, from -4 to 4 around the middle, so a thumb of 10 or less gets
  // two lines instead.
  if (thumbLength <= 10) {
    for (int32_t d : kShortGrip) drawGrip(m + d);
  } else {
    for (int32_t d : kLongGrip) drawGrip(m + d);
  }
  canvas.EndRedraw();
}

// Draws nested squares whose insets scale with the button: at a length of 16 they are 2, 4 and 6
// when pushed in, else a single one at 3.
void rg_CorvaneGunDongTiao::DrawEndButton(int32_t offset, bool pressed, bool pushedIn) {
  canvas.SetPenColour(pressed ? 0x8050FF : 0xB99D7F);
  const int32_t x = Vertical() ? 0 : offset, y = Vertical() ? offset : 0;
  auto square = [&](int32_t inset) {
    canvas.DrawRectangle(x + inset, y + inset, x + arrowLength - inset, y + arrowLength - inset);
  };
  square(0);
  if (pressed && pushedIn) {
    square(arrowLength / 8);
    square(arrowLength / 4);
    square(static_cast<int32_t>(arrowLength / 2.66));
  } else {
    square(static_cast<int32_t>(arrowLength / 5.33));
  }
}

void rg_CorvaneGunDongTiao::SetPositionChangedHandler(PositionSlot::Handler h,
                                                      const CObjectPointer& receiver) {
  SetComponentHandler(*this, PositionChanged, h, receiver);
}

void rg_CorvaneGunDongTiao::SetDragEndedHandler(ComponentEventSlot::Handler h,
                                                const CObjectPointer& receiver) {
  SetComponentHandler(*this, DragEnded, h, receiver);
}

int32_t rg_CorvaneGunDongTiao::CursorAlong() const {
  int32_t x = 0, y = 0;
  GetInputState().GetCursorPos(x, y);
  return Along(x, y);
}

// The start coordinate comes from CursorAlong, as the later ones in OnHeldTick do, so their
// difference is a true distance. Call it after Update, so that `pressPosition` is already clamped.
void rg_CorvaneGunDongTiao::StartHolding() {
  pressCoordinate = CursorAlong();
  pressPosition = position;
  buttonHeld = 1;
  clock.SetInterval(kHeldInterval);
}

void rg_CorvaneGunDongTiao::LeftPressAt(int32_t x, int32_t y) {
  const int32_t a = Along(x, y);
  // A handler of PositionChanged may destroy the bar.
  CObjectPointer self = self_.Pointer();
  if (a < arrowLength) {
    pressedPart = kStartButton;
    position = Saturate(int64_t{position} - lineStep);
    Update(kStartButton, 1);
  } else if (a > trackLength - arrowLength) {
    pressedPart = kEndButton;
    position = Saturate(int64_t{position} + lineStep);
    Update(kEndButton, 1);
  } else if (a < thumbStart || a > int64_t{thumbStart} + thumbLength) {
    pressedPart = kNoPart;
    // A press on the bare track jumps once and returns without starting the clock, so no drag
    // follows.
    position = ScrollBarTrackPosition(a, arrowLength, unitPixels, position);
    Update(kNoPart, 0);
    return;
  } else {
    pressedPart = kThumb;
    // The release will then fire DragEnded, even if the thumb has not moved.
    dragging = 1;
  }
  if (self.IsSet()) StartHolding();
}

void rg_CorvaneGunDongTiao::OnHeldTick() {
  // Read twice, as the asynchronous key state is; the second reading counts.
  GetInputState().IsKeyDown(kVkLButton);
  const bool held = GetInputState().IsKeyDown(kVkLButton);
  if (!held) {
    CObjectPointer self = self_.Pointer();
    // The clock and the held flags are cleared before DragEnded fires, so its handler finds the
    // drag finished.
    clock.SetInterval(0);
    buttonHeld = 0;
    if (dragging) {
      dragging = 0;
      DragEnded.Fire(this);
      if (!self.IsSet()) return;
    }
    pressedPart = kNoPart;
    Update(kNoPart, 0);
    return;
  }
  // A held end button therefore steps only once, at the press; only the thumb follows the cursor.
  if (!buttonHeld || pressedPart != kThumb) return;
  const int32_t c = CursorAlong();
  lastDragCoordinate = c;
  dragPosition = ScrollBarDragPosition(pressPosition, int64_t{c} - pressCoordinate, unitPixels,
                                       maximum, position);
  // Ticks without a change of position skip the redraw.
  if (dragPosition != position) {
    position = dragPosition;
    Update(kThumb, 1);
  }
}

// The buttons jump to the first and last position; a press between them only redraws. With a
// maximum of 0 Update turns the 1 into 0.
void rg_CorvaneGunDongTiao::RightPressAt(int32_t x, int32_t y) {
  const int32_t a = Along(x, y);
  if (a < arrowLength) {
    pressedPart = kStartButton;
    position = 1;
  } else if (a > trackLength - arrowLength) {
    pressedPart = kEndButton;
    position = maximum;
  }
  Update(pressedPart, 1);
}

void rg_CorvaneGunDongTiao::RightRelease() {
  pressedPart = kNoPart;
  Update(kNoPart, 0);
}

// Positive notches move towards the start; Update catches a step past either end.
void rg_CorvaneGunDongTiao::WheelBy(int32_t notches) {
  position = Saturate(int64_t{position} - notches);
  Update(kNoPart, 0);
}

void rg_CorvaneGunDongTiao::Layout() {
  const int32_t w = GetClientWidth(), h = GetClientHeight();
  // With no area the previous metrics stay in force.
  if (w == 0 || h == 0) return;
  // The canvas must move first, since UpdateMetrics measures its window and Update computes the
  // thumb from those lengths.
  canvas.Move(0, 0, w, h);
  UpdateMetrics();
  Update(kNoPart, 0);
}
