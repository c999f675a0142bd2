/*
 * Tests a scroll bar from its arithmetic up to its behaviour on a window. The geometry tests call
 * the pure functions for thumb placement, rounding, clicks and drags; the fixture tests then send
 * simulated mouse input to a real bar and compare its fields, its pixels and the reports its owner
 * collects. Held buttons and drags are followed by a clock, so these tests must advance the fake
 * clock by 30 before the bar notices a moved cursor or a released button. A position written
 * directly takes effect through Update, which clamps it, redraws and reports a change.
 */
#include "components/scroll_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "base/data_stream.h"
#include "components/component_events.h"
#include "platform/ui/clock.h"
#include "platform/ui/test_input.h"
#include "tests/components/component_test_support.h"
#include "tests/ui_common/gui_test_support.h"
#include "text/text_helpers.h"

namespace {

// kPen draws the outlines and grip lines, and kPressedPen takes its place on the pressed part; the
// fill stays the same, so pressed parts are told apart by their lines alone.
constexpr ColorRef kTrack = 0xECECEC, kFill = 0xEEF5FF, kPen = 0xB99D7F, kPressedPen = 0x8050FF;

// The owner of a bar: writes down each reported position and drag end.
class BarOwner : public CBaseObject {
 public:
  void OnPosition(int32_t p) { positions.push_back(p); }
  void OnDragEnded() { ++dragEnds; }
  // Handlers replace nothing in the owner, so one owner can serve several bars and its lists then
  // mix their reports.
  void Bind(rg_CorvaneGunDongTiao& bar) {
    bar.SetPositionChangedHandler(&MemberHandler<&BarOwner::OnPosition>, self_.Pointer());
    bar.SetDragEndedHandler(&MemberHandler<&BarOwner::OnDragEnded>, self_.Pointer());
  }
  std::vector<int32_t> positions;
  int dragEnds = 0;

 private:
  CSelfPointer self_{this};
};

// A vertical bar 17 x 200 on a shown window, its first report taken.
class ScrollBarTest : public ::testing::Test {
 protected:
  // A maximum of 100 gives round numbers: the thumb is 64 long, starts at 18 and moves one pixel
  // per unit.
  void SetUp() override { Make(bar, 17, 200, 100); }
  // The order matters. Orientation decides which side is the track, so the metrics are worked out
  // after it is set, and the first Update runs before the owner is bound, so that its report goes
  // unheard and positions starts empty. A test that wants the first report binds before updating
  // instead.
  void Make(rg_CorvaneGunDongTiao& b, int32_t w, int32_t h, int32_t maximum, int32_t vertical = 1) {
    ASSERT_TRUE(b.Create(&window.form, 1, 20, 20, w, h));
    b.orientation = vertical;
    b.maximum = maximum;
    b.UpdateMetrics();
    b.Update(0, 0);
    owner.Bind(b);
    PumpEvents();
  }
  ColorRef At(int x, int y) const { return bar.canvas.GetPixel(x, y); }
  // Converts a canvas point in place, because the fake cursor and the drag coordinates are in
  // screen pixels while the simulated clicks are in canvas pixels.
  void ScreenOf(int32_t& x, int32_t& y) const { ClientToScreenPoint(bar.canvas, x, y); }

  // Members are destroyed in reverse order, so the bar goes first, while the owner its handlers
  // point to and the window it sits on still exist.
  CTestWindow window;
  CFakeInputState input;
  BarOwner owner;
  rg_CorvaneGunDongTiao bar;
};

}  // namespace

TEST(ScrollBarGeometry, PlacesTheThumbForTheRange) {
  struct Case {
    int32_t track, arrow, maximum, position;
    int32_t wantPosition, wantLength, wantStart;
    double wantUnit;
  };
  // The numbers follow from the space between the buttons less one pixel at either end: 200 - 2 *
  // 18 = 164. The thumb gives up one pixel per unit of the maximum but is never shorter than the
  // arrow: 164 - 100 = 64, while 164 - 1000 falls back to 17. The rest is travel, divided by the
  // maximum: 100 / 100 = 1.0 and 147 / 1000 = 0.147. The thumb starts at 18 plus the rounded
  // (position - 1) * unit.
  const Case cases[] = {
      {200, 17, 100, 1, 1, 64, 18, 1.0},
      {200, 17, 100, 100, 100, 64, 117, 1.0},
      {200, 17, 100, 500, 100, 64, 117, 1.0},  // clamped
      {200, 17, 100, -3, 1, 64, 18, 1.0},
      {200, 17, 1000, 1, 1, 17, 18, 0.147},
      {200, 17, 1000, 1000, 1000, 17, 18 + 147, 0.147},
      // No room to travel: the thumb stays at the start, nothing divides by 0.
      {51, 17, 100, 50, 50, 17, 18, 0.0},
      {40, 17, 100, 50, 50, 17, 18, 0.0},
      // Without a range the position is lowered to the maximum.
      {200, 17, 0, 7, 0, 164, 18, 0.0},
      {200, 17, INT32_MIN, 7, INT32_MIN, INT32_MAX, 18, 0.0},
      {200, 17, INT32_MAX, INT32_MIN, 1, 17, 18, 147.0 / INT32_MAX},
      {0, 0, 100, 1, 1, 0, 1, 0.0},  // before the window exists
  };
  for (const Case& c : cases) {
    const ScrollBarThumb t = ComputeScrollBarThumb(c.track, c.arrow, c.maximum, c.position);
    EXPECT_EQ(t.position, c.wantPosition) << c.track << " " << c.maximum << " " << c.position;
    EXPECT_EQ(t.thumbLength, c.wantLength) << c.track << " " << c.maximum;
    EXPECT_EQ(t.thumbStart, c.wantStart) << c.track << " " << c.maximum << " " << c.position;
    EXPECT_NEAR(t.unitPixels, c.wantUnit, 1e-9) << c.track << " " << c.maximum;
  }
}

TEST(ScrollBarGeometry, RoundsOffsetsHalfAwayFromZero) {
  // 0.4999995 already counts as a half while 0.49 does not, so a product that falls a hair short
  // still rounds up. 146.853 is 999 * 0.147, the offset of the last position in a range of 1000. A
  // value too large for the result stops at INT32_MAX.
  const std::pair<double, int32_t> cases[] = {
      {0.0, 0},  {1e-7, 0}, {-1e-7, 0}, {0.49, 0},   {0.4999995, 1}, {0.5, 1},
      {2.49, 2}, {2.5, 3},  {-2.5, -3}, {-2.49, -2}, {146.853, 147}, {1e300, INT32_MAX},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(RoundScrollOffset(value), want) << value;
}

TEST(ScrollBarGeometry, ClicksAndDragsCountInUnits) {
  // The click is measured from the first thumb pixel: 100 - 17 - 1 = 82 pixels, divided by the
  // unit and rounded up. The last argument is the current position, handed back when the unit is
  // 0.
  EXPECT_EQ(ScrollBarTrackPosition(100, 17, 1.0, 1), 82);
  EXPECT_EQ(ScrollBarTrackPosition(100, 17, 0.147, 1), RoundUpNumber(false, 82 / 0.147));
  // 15 pixels at 0.147 per unit: 102.04 rounded up.
  EXPECT_EQ(ScrollBarDragPosition(1, 15, 0.147, 1000, 1), 104);
  // Negative distances round away from zero as well: -102.04 becomes -103, and 500 - 103 = 397.
  // The next calls leave the range and are clamped to 1 and to the maximum.
  EXPECT_EQ(ScrollBarDragPosition(500, -15, 0.147, 1000, 1), 397);
  EXPECT_EQ(ScrollBarDragPosition(1, -15, 0.147, 1000, 9), 1);
  EXPECT_EQ(ScrollBarDragPosition(990, 150, 0.147, 1000, 9), 1000);
  // The distance is 64 bits wide and the quotient here, 4e18, is far beyond the position's type,
  // so it must be clamped before it is narrowed.
  EXPECT_EQ(ScrollBarDragPosition(1, INT64_C(4000000000), 1e-9, INT32_MAX, 1), INT32_MAX);
  // Without room to travel neither moves the position, in either direction.
  for (int64_t diff : {-15, 0, 15}) EXPECT_EQ(ScrollBarDragPosition(1, diff, 0.0, 100, 50), 50);
  for (int32_t a : {-5, 17, 30}) EXPECT_EQ(ScrollBarTrackPosition(a, 17, 0.0, 50), 50);
}

TEST_F(ScrollBarTest, KnowsItsClassDesignSizeAndLengths) {
  EXPECT_EQ(bar.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneGunDongTiao");
  EXPECT_TRUE(bar.IsKindOf(rg_ZuJianBuJuQi::ClassInfo()));
  EXPECT_EQ(bar.trackLength, 200);
  EXPECT_EQ(bar.arrowLength, 17);
  EXPECT_EQ(bar.thumbLength, 64);
  EXPECT_DOUBLE_EQ(bar.unitPixels, 1.0);
  EXPECT_EQ(bar.thumbStart, 18);
  EXPECT_EQ(bar.canvas.GetWindowRect(), (WinRect{0, 0, 17, 200}));
  // Created without a size, the bar takes its design size. Lying flat, its track is the width and
  // its arrow the height, the reverse of the upright bar above.
  rg_CorvaneGunDongTiao sized;
  ASSERT_TRUE(sized.Create(&window.form, 2, 0, 0));
  EXPECT_EQ(sized.GetWidth(), 500);
  EXPECT_EQ(sized.GetHeight(), 350);
  EXPECT_EQ(sized.trackLength, 500);  // horizontal by default
  EXPECT_EQ(sized.arrowLength, 350);
}

TEST_F(ScrollBarTest, DrawsEndButtonsThumbAndFiveGripLines) {
  // The start button: outline, fill, the inner square inset by 17 / 5.33.
  EXPECT_EQ(At(0, 0), kPen);
  EXPECT_EQ(At(16, 8), kPen);
  EXPECT_EQ(At(8, 16), kPen);
  EXPECT_EQ(At(1, 1), kFill);
  // 17 / 5.33 is 3.19, cut to 3, so the inner square has its sides at 3 and at 16 - 3 = 13.
  EXPECT_EQ(At(3, 8), kPen);
  EXPECT_EQ(At(13, 8), kPen);
  EXPECT_EQ(At(2, 8), kFill);
  EXPECT_EQ(At(8, 8), kFill);
  // The end button, the same from 183.
  EXPECT_EQ(At(8, 183), kPen);
  EXPECT_EQ(At(8, 186), kPen);
  EXPECT_EQ(At(8, 185), kFill);
  // The track around the thumb (18 to 81).
  EXPECT_EQ(At(8, 17), kTrack);
  EXPECT_EQ(At(8, 100), kTrack);
  EXPECT_EQ(At(8, 82), kTrack);
  EXPECT_EQ(At(8, 18), kPen);
  EXPECT_EQ(At(8, 81), kPen);
  EXPECT_EQ(At(8, 30), kFill);
  // Grip lines at m - 4 ... m + 4 around m = 18 + 32, across the whole bar.
  for (int y = 45; y <= 55; ++y) {
    const bool line = y >= 46 && y <= 54 && (y - 46) % 2 == 0;
    EXPECT_EQ(At(8, y), line ? kPen : kFill) << y;
  }
  EXPECT_EQ(At(1, 50), kPen);
  EXPECT_EQ(At(15, 50), kPen);
  // At the last position the thumb starts at 117.
  bar.position = 100;
  // Update takes in the new position: 18 + (100 - 1) * 1.0 = 117.
  bar.Update(0, 0);
  EXPECT_EQ(At(8, 116), kTrack);
  EXPECT_EQ(At(8, 117), kPen);
  EXPECT_EQ(At(8, 130), kFill);
}

TEST_F(ScrollBarTest, ShowsThePressedPartInItsColourAndLook) {
  // The first argument picks the part, 1 for the start button, 2 for the end button and 3 for the
  // thumb; the second asks for the pushed-in look.
  bar.Update(1, 1);
  // Pushed in: squares inset by 2, 4 and 6 in the pressed colour.
  for (int x = 0; x <= 8; ++x) {
    const bool line = x == 0 || x == 2 || x == 4 || x == 6;
    EXPECT_EQ(At(x, 8), line ? kPressedPen : kFill) << x;
  }
  EXPECT_EQ(At(8, 183), kPen);  // the other button as it was
  // Naming another part releases the previous one, so the start button must be back in the normal
  // pen.
  bar.Update(2, 0);
  EXPECT_EQ(At(0, 8), kPen);
  EXPECT_EQ(At(8, 183), kPressedPen);
  EXPECT_EQ(At(8, 186), kPressedPen);  // pressed, not pushed in: one inner square
  EXPECT_EQ(At(8, 185), kFill);
  bar.Update(3, 1);
  EXPECT_EQ(At(8, 18), kPressedPen);
  EXPECT_EQ(At(8, 50), kPressedPen);
}

TEST_F(ScrollBarTest, AShortThumbHasTwoGripLines) {
  // Horizontal, 10 high: a range of 168 leaves a thumb of 10, 167 one of 11.
  struct Case {
    int32_t maximum;
    std::vector<int> lines;
  };
  // The usable length is 200 - 2 * 11 = 178, so 178 - 168 = 10 and 178 - 167 = 11. Both thumbs
  // have their middle at 11 + 5 = 16, and one pixel of length decides between two lines side by
  // side and five with gaps.
  const Case cases[] = {{168, {15, 16}}, {167, {12, 14, 16, 18, 20}}};
  for (const Case& c : cases) {
    rg_CorvaneGunDongTiao flat;
    Make(flat, 200, 10, c.maximum, 0);
    ASSERT_EQ(flat.thumbStart, 11);
    ASSERT_EQ(flat.thumbLength, c.maximum == 168 ? 10 : 11);
    // The first and last pixels of the thumb belong to its outline and are left out of the check.
    for (int x = 12; x < 11 + flat.thumbLength - 1; ++x) {
      const bool line = std::find(c.lines.begin(), c.lines.end(), x) != c.lines.end();
      EXPECT_EQ(flat.canvas.GetPixel(x, 5), line ? kPen : kFill) << c.maximum << " " << x;
    }
  }
}

TEST_F(ScrollBarTest, ReportsTheFirstUpdateAndEveryChangeButNoneAtTheEnds) {
  rg_CorvaneGunDongTiao fresh;
  BarOwner first;
  // Bound before the first Update, so this owner hears the starting position, which the fixture's
  // owner misses.
  first.Bind(fresh);
  fresh.Update(0, 0);  // no window yet: clamps and reports all the same
  EXPECT_EQ(first.positions, (std::vector<int32_t>{1}));

  SimulateClick(bar.canvas, SimulatedButton::kLeft, 8, 5);  // start button at 1
  // One tick lets the clock see the button released, so the next press starts from a bar at rest.
  AdvanceClocks(30);
  EXPECT_TRUE(owner.positions.empty());
  bar.position = 5;
  bar.Update(0, 0);
  EXPECT_EQ(owner.positions, (std::vector<int32_t>{5}));
  bar.position = 100;
  bar.Update(0, 0);
  // The position is already at the maximum, so the step is clamped away and nothing is reported.
  SimulateClick(bar.canvas, SimulatedButton::kLeft, 8, 195);  // end button at the maximum
  AdvanceClocks(30);
  EXPECT_EQ(owner.positions, (std::vector<int32_t>{5, 100}));
}

TEST_F(ScrollBarTest, EndButtonsStepOnceAndStayPressedWhileHeld) {
  bar.lineStep = 3;
  SimulateMousePress(bar.canvas, SimulatedButton::kLeft, 8, 195);
  // One step of 3 from position 1, taken at the press itself, before the clock has run.
  EXPECT_EQ(bar.position, 4);
  EXPECT_EQ(bar.pressedPart, 2);
  EXPECT_EQ(bar.buttonHeld, 1);
  EXPECT_EQ(bar.clock.GetInterval(), 30);
  AdvanceClocks(300);  // no repeat
  EXPECT_EQ(bar.position, 4);
  // 185 lies on the square inset by 2 from 183, which only the pushed-in look draws, so this pixel
  // shows that the button is still down after ten ticks.
  EXPECT_EQ(At(8, 185), kPressedPen);
  SimulateMouseRelease(bar.canvas, SimulatedButton::kLeft, 8, 195);
  AdvanceClocks(30);
  EXPECT_EQ(bar.pressedPart, 0);
  EXPECT_EQ(bar.buttonHeld, 0);
  EXPECT_EQ(bar.clock.GetInterval(), 0);
  EXPECT_EQ(At(8, 185), kFill);
  SimulateClick(bar.canvas, SimulatedButton::kLeft, 8, 5);
  AdvanceClocks(30);
  EXPECT_EQ(owner.positions, (std::vector<int32_t>{4, 1}));
}

TEST_F(ScrollBarTest, ADoubleClickStepsOnce) {
  SimulateDoubleClick(bar.canvas, SimulatedButton::kLeft, 8, 195);
  AdvanceClocks(30);
  // The second press of the double click adds no step of its own: 1 becomes 2, not 3.
  EXPECT_EQ(bar.position, 2);
  EXPECT_EQ(owner.positions, (std::vector<int32_t>{2}));
}

TEST_F(ScrollBarTest, ATrackClickJumpsThereAtOnce) {
  SimulateMousePress(bar.canvas, SimulatedButton::kLeft, 8, 100);
  // 100 - 18 = 82, and the thumb then starts at 18 + 81 = 99. Nothing stays pressed, so no clock
  // is started.
  EXPECT_EQ(bar.position, 82);
  EXPECT_EQ(bar.thumbStart, 99);
  EXPECT_EQ(bar.pressedPart, 0);
  EXPECT_EQ(bar.clock.GetInterval(), 0);
  SimulateMouseRelease(bar.canvas, SimulatedButton::kLeft, 8, 100);
  // Before the thumb, then beyond the last position.
  SimulateClick(bar.canvas, SimulatedButton::kLeft, 8, 40);
  EXPECT_EQ(bar.position, 22);
  // 180 - 18 = 162 lies beyond the range and is clamped to 100.
  SimulateClick(bar.canvas, SimulatedButton::kLeft, 8, 180);
  EXPECT_EQ(bar.position, 100);
  EXPECT_EQ(owner.positions, (std::vector<int32_t>{82, 22, 100}));
}

TEST_F(ScrollBarTest, RightClicksGoToTheEndsAndTheWheelSteps) {
  SimulateMousePress(bar.canvas, SimulatedButton::kRight, 8, 195);
  EXPECT_EQ(bar.position, 100);
  // A right press marks the button without the clock; the release alone must restore it, as the
  // zero interval at the end confirms.
  EXPECT_EQ(bar.pressedPart, 2);
  EXPECT_EQ(At(8, 183), kPressedPen);
  SimulateMouseRelease(bar.canvas, SimulatedButton::kRight, 8, 195);
  EXPECT_EQ(bar.pressedPart, 0);
  EXPECT_EQ(At(8, 183), kPen);
  SimulateClick(bar.canvas, SimulatedButton::kRight, 8, 100);  // in the track: nothing
  EXPECT_EQ(bar.position, 100);
  SimulateWheel(bar.canvas, 3, 8, 100);  // away from the user: toward 1
  // Three notches of one unit each: 100 - 3 = 97, then two back to 99.
  EXPECT_EQ(bar.position, 97);
  SimulateWheel(bar.canvas, -2, 8, 100);
  EXPECT_EQ(bar.position, 99);
  SimulateClick(bar.canvas, SimulatedButton::kRight, 8, 5);
  EXPECT_EQ(bar.position, 1);
  EXPECT_EQ(owner.positions, (std::vector<int32_t>{100, 97, 99, 1}));
  EXPECT_EQ(bar.clock.GetInterval(), 0);
}

TEST_F(ScrollBarTest, DragsTheThumbAndEndsTheDragWhenReleasedOutside) {
  // A range of 1000 shortens the thumb to 17 pixels, 18 to 34, and the unit to 0.147, so the press
  // at 20 lands on the thumb and small moves cover many units.
  bar.maximum = 1000;
  bar.Update(0, 0);
  ASSERT_EQ(bar.thumbLength, 17);
  int32_t sx = 8, sy = 20;
  ScreenOf(sx, sy);
  SimulateMousePress(bar.canvas, SimulatedButton::kLeft, 8, 20);
  EXPECT_EQ(bar.pressedPart, 3);
  EXPECT_EQ(bar.dragging, 1);
  // The press is remembered in screen pixels, so the drag can go on outside the window.
  EXPECT_EQ(bar.pressCoordinate, sy);
  EXPECT_EQ(bar.clock.GetInterval(), 30);
  input.SetCursor(sx + 40, sy + 15);  // sideways does not matter
  AdvanceClocks(30);
  EXPECT_EQ(bar.position, 104);
  EXPECT_EQ(bar.lastDragCoordinate, sy + 15);
  EXPECT_EQ(At(8, bar.thumbStart), kPressedPen);
  AdvanceClocks(30);  // no move, no report
  input.SetCursor(sx, sy + 5);
  // The distance counts from the press, not from the last tick: 1 + 35 = 36, where counting back
  // from 104 would give another result.
  AdvanceClocks(30);
  EXPECT_EQ(bar.position, 36);  // 5 / 0.147 = 34.01 rounded up
  input.SetCursor(sx, sy - 50);
  AdvanceClocks(30);
  EXPECT_EQ(bar.position, 1);
  EXPECT_EQ(owner.dragEnds, 0);
  // Released far outside the window: the clock finds it.
  input.SetCursor(sx + 900, sy + 900);
  // The cursor is now 900 pixels further down, yet the position must stay at 1: the tick that
  // finds the button up ends the drag without following the cursor.
  input.SetKeyDown(kVkLButton, false);
  AdvanceClocks(30);
  EXPECT_EQ(owner.dragEnds, 1);
  EXPECT_EQ(bar.dragging, 0);
  EXPECT_EQ(bar.buttonHeld, 0);
  EXPECT_EQ(bar.pressedPart, 0);
  EXPECT_EQ(bar.clock.GetInterval(), 0);
  EXPECT_EQ(At(8, bar.thumbStart), kPen);
  EXPECT_EQ(owner.positions, (std::vector<int32_t>{104, 36, 1}));
  // The clock has stopped, so the end of the drag is reported once and not again.
  AdvanceClocks(300);
  EXPECT_EQ(owner.dragEnds, 1);
}

TEST_F(ScrollBarTest, ABarWithoutRoomNeverMovesByClickOrDrag) {
  rg_CorvaneGunDongTiao small;
  // 51 - 2 * 18 = 15 pixels cannot hold the minimum thumb of 17, so there is no travel and the
  // unit is 0.
  Make(small, 17, 51, 100);
  small.position = 50;
  small.Update(0, 0);
  ASSERT_DOUBLE_EQ(small.unitPixels, 0.0);
  EXPECT_EQ(small.thumbStart, 18);
  SimulateClick(small.canvas, SimulatedButton::kLeft, 8, 17);  // the one track pixel
  EXPECT_EQ(small.position, 50);
  int32_t sx = 8, sy = 25;
  ClientToScreenPoint(small.canvas, sx, sy);
  SimulateMousePress(small.canvas, SimulatedButton::kLeft, 8, 25);
  ASSERT_EQ(small.pressedPart, 3);
  for (int d : {15, -15, 300}) {
    input.SetCursor(sx, sy + d);
    AdvanceClocks(30);
    EXPECT_EQ(small.position, 50) << d;
  }
  // A drag that moved nothing still reports its end.
  input.SetKeyDown(kVkLButton, false);
  AdvanceClocks(30);
  EXPECT_EQ(owner.dragEnds, 1);
  // The end buttons still step.
  SimulateClick(small.canvas, SimulatedButton::kLeft, 8, 48);
  AdvanceClocks(30);
  EXPECT_EQ(small.position, 51);
}

TEST_F(ScrollBarTest, CopiesPropertiesButNotBindingsAndComparesByIdentity) {
  bar.position = 40;
  bar.lineStep = 7;
  bar.Update(0, 0);
  rg_CorvaneGunDongTiao copy;
  copy = bar;
  EXPECT_EQ(copy.position, 40);
  EXPECT_EQ(copy.lineStep, 7);
  EXPECT_DOUBLE_EQ(copy.unitPixels, 1.0);
  EXPECT_FALSE(copy.PositionChanged.IsBound());
  EXPECT_FALSE(copy.IsEqual(bar));  // the canvas is a window: identity
  EXPECT_TRUE(bar.IsEqual(bar));

  // Stream order: the text, lineStep, canvas, ..., and dragging last.
  bar.dragging = 1;
  CMemoryStreamDevice dev;
  {
    // The inner scope ends the stream before the device's bytes are read.
    CDataStream out(&dev);
    bar.WriteToStream(&out);
  }
  rg_CorvaneGunDongTiao read;
  {
    CMemoryStreamDevice in(dev.Bytes());
    CDataStream s(&in);
    read.ReadFromStream(&s);
    EXPECT_EQ(s.Error(), 0);
    EXPECT_EQ(in.Remaining(), 0u);
  }
  EXPECT_EQ(read.lineStep, 7);
  EXPECT_EQ(read.position, 40);
  EXPECT_EQ(read.trackLength, 200);
  EXPECT_EQ(read.dragging, 1);
}

TEST_F(ScrollBarTest, ADestroyedBarWithItsClockRunningRaisesNothing) {
  auto held = std::make_unique<rg_CorvaneGunDongTiao>();
  Make(*held, 17, 200, 100);
  SimulateMousePress(held->canvas, SimulatedButton::kLeft, 8, 30);
  ASSERT_EQ(held->dragging, 1);
  // The bar is destroyed in mid-drag with its clock running. The release and the ticks that follow
  // would report a drag end if the clock still reached it.
  held.reset();
  input.SetKeyDown(kVkLButton, false);
  AdvanceClocks(100);
  EXPECT_EQ(owner.dragEnds, 0);
}
