#pragma once

#include <cstdint>

#include "base/sync.h"
#include "components/component_events.h"
#include "platform/ui/canvas.h"
#include "platform/ui/clock.h"
#include "platform/ui/win_container.h"

// Where the thumb of a scroll bar goes. The track between the two square
// end buttons (one pixel kept free at each side) is `available` long; the
// thumb is as much shorter than it as the range is long, but never shorter
// than an end button, and moves `unitPixels` per position unit.
//
// Without room to travel (a bar about three end buttons long) or without a
// range (maximum below 1) `unitPixels` is 0: the thumb stands at the
// track's start and no click or drag can move the position, rather than
// dividing by zero.
struct ScrollBarThumb {
  int32_t position;  // clamped: first at least 1, then at most maximum
  int32_t thumbLength;
  int32_t thumbStart;  // canvas pixels along the axis
  double unitPixels;
};
ScrollBarThumb ComputeScrollBarThumb(int32_t trackLength, int32_t arrowLength, int32_t maximum,
                                     int32_t position);
// Half away from zero, after a 1e-6 nudge; within 1e-6 of zero is 0.
int32_t RoundScrollOffset(double value);
// The position a click in the track at coordinate `a` jumps to; the
// current one when the thumb cannot travel.
int32_t ScrollBarTrackPosition(int32_t a, int32_t arrowLength, double unitPixels, int32_t position);
// The position a thumb drag `diff` pixels from where it was pressed gives,
// clamped to 1..maximum; the current one when the thumb cannot travel.
int32_t ScrollBarDragPosition(int32_t pressPosition, int64_t diff, double unitPixels,
                              int32_t maximum, int32_t position);

// The owner-drawn scroll bar: two square end buttons and a rounded thumb
// on one canvas. The position stays within 1..maximum; the end buttons step
// it by `lineStep`, a click in the track jumps the thumb there, a right
// click on an end button goes to that end, the wheel steps it, and the
// thumb can be dragged.
//
// Owners set the public fields and call Update(0, 0); after changing
// `orientation` they call UpdateMetrics first. Every Update that finds the
// position changed since the last report raises PositionChanged(position),
// whoever changed it; the release of a dragged thumb raises DragEnded.
//
// A held button is polled every 30 ms from the input state (the release is
// found also outside the window, without capturing the mouse); there is no
// repeat while an end button is held. The second press of a double click is
// not a press here, so a double click steps once.
class rg_CorvaneGunDongTiao : public CObjectOf<rg_CorvaneGunDongTiao, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneGunDongTiao";
  static constexpr int32_t kCanvasId = 101;
  static constexpr int32_t kClockId = 102;
  static constexpr int32_t kHeldInterval = 30;
  enum Part : int32_t { kNoPart = 0, kStartButton = 1, kEndButton = 2, kThumb = 3 };

  using PositionSlot = ComponentEvent<int32_t(int32_t position)>;

  rg_CorvaneGunDongTiao();
  rg_CorvaneGunDongTiao(const rg_CorvaneGunDongTiao&) = delete;
  rg_CorvaneGunDongTiao& operator=(const rg_CorvaneGunDongTiao& other) {
    CopyFrom(other);
    return *this;
  }

  int32_t GetDesignWidth() const override { return 500; }
  int32_t GetDesignHeight() const override { return 350; }
  void BuildContent() override;

  // Takes the lengths from the canvas window along and across the axis;
  // 0 without a window.
  void UpdateMetrics();
  // Clamps the position, places the thumb, draws with `part` (1 start
  // button, 2 end button, 3 thumb) in the pressed colour, look 1 showing an
  // end button pushed in, and reports a changed position.
  void Update(int32_t part, int32_t look);
  void SetPositionChangedHandler(PositionSlot::Handler h, const CObjectPointer& receiver);
  void SetDragEndedHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);

  // What the mouse and the clock do; public so that owners and tests can
  // drive them. Coordinates are the canvas's client coordinates.
  void LeftPressAt(int32_t x, int32_t y);
  void RightPressAt(int32_t x, int32_t y);
  void RightRelease();
  void WheelBy(int32_t notches);
  void OnHeldTick();
  void Layout();

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order; the stream order ends with `dragging`.
  static constexpr auto Fields() {
    using T = rg_CorvaneGunDongTiao;
    return std::make_tuple(
        fields::Deep(&T::lineStep), fields::Identity(&T::canvas), fields::Deep(&T::orientation),
        fields::Deep(&T::maximum), fields::Deep(&T::position), fields::Deep(&T::reportedPosition),
        fields::Deep(&T::dragPosition), fields::Identity(&T::clock), fields::Deep(&T::unitPixels),
        fields::Deep(&T::buttonHeld), fields::Deep(&T::pressCoordinate),
        fields::Deep(&T::pressPosition), fields::Deep(&T::thumbLength),
        fields::Deep(&T::thumbStart), fields::Deep(&T::pressedPart), fields::Deep(&T::arrowLength),
        fields::Deep(&T::trackLength), fields::Deep(&T::lastDragCoordinate),
        fields::Skip(&T::PositionChanged), fields::Skip(&T::DragEnded), fields::Deep(&T::dragging));
  }
  int32_t lineStep = 1;
  int32_t dragging = 0;
  rg_HuaBan canvas;
  int32_t orientation = 0;  // 0 horizontal, else vertical
  int32_t maximum = 100;
  int32_t position = 1;
  int32_t reportedPosition = 0;
  int32_t dragPosition = 0;
  rg_ShiZhong clock;
  double unitPixels = 0.0;
  int32_t buttonHeld = 0;
  int32_t pressCoordinate = 0;
  int32_t pressPosition = 0;
  int32_t thumbLength = 0;
  int32_t thumbStart = 0;
  int32_t pressedPart = kNoPart;
  int32_t arrowLength = 0;
  int32_t trackLength = 0;
  int32_t lastDragCoordinate = 0;
  PositionSlot PositionChanged;
  ComponentEventSlot DragEnded;

 private:
  bool Vertical() const { return orientation != 0; }
  // The coordinate along the axis of a canvas point or a screen point.
  int32_t Along(int32_t x, int32_t y) const { return Vertical() ? y : x; }
  int32_t CursorAlong() const;
  void Draw(int32_t part, int32_t look);
  void DrawEndButton(int32_t offset, bool pressed, bool pushedIn);
  // The held button and the cursor where it was pressed; the clock polls.
  void StartHolding();

  CSelfPointer self_{this};
};
