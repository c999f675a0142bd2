/*
 * Checks a push button by its pixels, its public fields and the events it raises. The fixture puts
 * one button on a test window, with a fake pointer and a log that receives the clicks; the tests
 * then set fields or simulate mouse input and compare what was drawn and logged. Fields are plain
 * data, so a change shows only after a repaint. A repaint also processes pending events through a
 * hook, and several tests use that to run code, queue input or destroy the button in the middle of
 * one.
 */
#include "components/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "components/check_box.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/clock.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "tests/components/component_test_support.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

constexpr int kW = 160, kH = 48;

// Members are destroyed in reverse order, so the button goes first, while its log, the fake input
// and the parent window still exist.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    button.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may rely on a
    // created button.
    ASSERT_TRUE(button.Create(&window.form, 1, 10, 10, kW, kH));
    button.SetClickHandler(&LogEvent<'C'>, log.Ptr());
    button.SetDoubleClickHandler(&LogEvent<'D'>, log.Ptr());
    button.SetRightClickHandler(&LogEvent<'R'>, log.Ptr());
    PumpEvents();
  }
  // Samples (80, 24). This is the face colour only while no caption or picture covers that point.
  ColorRef Centre() { return button.canvas.GetPixel(kW / 2, kH / 2); }
  ColorRef Corner() { return button.canvas.GetPixel(0, 0); }

  CTestWindow window;
  CFakeInputState input;
  EventLog log;
  rg_CorvaneAnNiu button;
};

}  // namespace

TEST_F(ButtonTest, FillsTheWholeClientAreaOnceShown) {
  EXPECT_EQ(button.paintEnabled, 1);
  EXPECT_EQ(button.canvas.GetWindowRect(), (WinRect{0, 0, kW, kH}));
  EXPECT_EQ(Centre(), 0xECECECu);
  EXPECT_EQ(Corner(), 0xC0C0C0u);
  EXPECT_EQ(button.canvas.GetPixel(kW - 1, kH - 1), 0xC0C0C0u);
  // One pixel in from the corner is already face colour, so the border is exactly one pixel wide
  // there.
  EXPECT_EQ(button.canvas.GetPixel(kW - 2, kH - 2), 0xECECECu);
  EXPECT_EQ(button.GetClassInfo().Name(), "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneAnNiu");
  EXPECT_TRUE(button.IsKindOf(rg_ZuJianBuJuQi::ClassInfo()));
  // Created without a size, the button falls back to 500 by 350.
  rg_CorvaneAnNiu sized;
  sized.Create(&window.form, 2, 0, 0);
  EXPECT_EQ(sized.GetWidth(), 500);
  EXPECT_EQ(sized.GetHeight(), 350);
}

TEST_F(ButtonTest, EachStateHasItsFaceAndBorderColours) {
  struct Case {
    // The states are 0 normal, 1 hover, 2 pressed and 3 disabled. The pressed look of a checked
    // button needs both toggle and checked: the last row has checked alone and keeps the normal
    // face. For a checked toggle the hover border also changes, from 0xDB8417 to 0xC0C0C0, while
    // disabled wins over both flags.
    int32_t state, toggle, checked;
    ColorRef face, border;
  };
  const Case cases[] = {
      {0, 0, 0, 0xECECEC, 0xC0C0C0},
      {1, 0, 0, 0xFBF1E5, 0xDB8417},
      {2, 0, 0, 0xFBF1E5, 0xC0C0C0},
      {3, 0, 0, 0xECECEC, 0xC0C0C0},
      // A checked toggle shows pressed in the normal and hover states.
      {0, 1, 1, 0xFBF1E5, 0xC0C0C0},
      {1, 1, 1, 0xFBF1E5, 0xC0C0C0},
      {3, 1, 1, 0xECECEC, 0xC0C0C0},
      {0, 0, 1, 0xECECEC, 0xC0C0C0},
  };
  for (const Case& c : cases) {
    button.state = c.state;
    button.toggleMode = c.toggle;
    button.checked = c.checked;
    button.Repaint();
    EXPECT_EQ(Centre(), c.face) << c.state << c.toggle << c.checked;
    EXPECT_EQ(Corner(), c.border) << c.state << c.toggle << c.checked;
  }
  // -1 as the base colour: the button face, through the base-colour sentinel.
  button.state = 0;
  button.toggleMode = 0;
  button.backgroundColours.normal = UseBaseColour;
  button.borderColours.normal = UseNormalColour;  // and the border: the caption colour
  // A colour found nowhere else on the button, so a border of 0x0000AA can only have come from the
  // caption colour.
  button.textColours.normal = 0x0000AA;
  button.Repaint();
  EXPECT_EQ(Centre(), kButtonFaceColour);
  EXPECT_EQ(Corner(), 0x0000AAu);
}

TEST_F(ButtonTest, ACheckedToggleKeepsTheCaptionColourOfItsRealState) {
  button.toggleMode = 1;
  button.checked = 1;
  button.SetCaption(u"工工工");
  const int w = button.canvas.MeasureTextWidth(u"工工工"),
            h = button.canvas.MeasureTextHeight(u"工");
  // The box the centred caption should fill. Searching only there keeps the border out of the
  // result.
  const int x = (kW - w) / 2, y = (kH - h) / 2;
  EXPECT_TRUE(HasColour(button.canvas, 0x000000, x, y, x + w, y + h));
  button.state = 1;
  button.Repaint();
  EXPECT_TRUE(HasColour(button.canvas, 0x0000FF, x, y, x + w, y + h));
  // Blending the hover text 0x0000FF with the face 0xFBF1E5 keeps the lowest byte between 0xE5 and
  // 0xFF, far more than 60 from 0, so antialiased edges can't pass for black.
  EXPECT_FALSE(HasColour(button.canvas, 0x000000, x, y, x + w, y + h, 60));
  EXPECT_EQ(button.canvas.GetPixel(2, 2), 0xFBF1E5u);  // the pressed face all the same
}

TEST_F(ButtonTest, PictureAndCaptionAreCentredTogether) {
  button.SetNormalImageFromResource(522);
  button.SetCaption(u"确定");
  const rg_WeiTuDuiXiangLei& pic = button.normalImage;
  ASSERT_EQ(pic.GetWidth(), 32);
  const int bw = button.canvas.MeasureTextWidth(u"确定");
  const int bh = button.canvas.MeasureTextHeight(u"确定");
  // Picture, a gap of 5 and caption are centred as one block, never closer than 5 to the left
  // edge. A caption 22 wide gives px = (160 - 32 - 5 - 22) / 2 = 50, and py is (48 - 32) / 2 = 8.
  const int px = std::max(5, (kW - 32 - 5 - bw) / 2), py = (kH - 32) / 2;
  // Every opaque pixel of the picture is where it belongs.
  int checked = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Only fully opaque pixels can be compared directly, as the others would be mixed with the
      // face.
      if (pic.GetAlpha(x, y) == 255) {
        ASSERT_EQ(button.canvas.GetPixel(px + x, py + y), pic.GetPixel(x, y)) << x << "," << y;
        ++checked;
      }
    }
  }
  // Guards against a pass without evidence: a picture with few opaque pixels would leave the loop
  // with little to compare.
  EXPECT_GT(checked, 400);
  const int tx = px + 32 + 5, ty = (kH - bh) / 2;
  // The picture's last column is px + 31, so a search from px + 33 sees only the caption. The
  // outermost pixels are left out because the border would count as ink.
  InkBox caption = FindInk(button.canvas, 0xECECEC, px + 33, 1, kW - 1, kH - 1);
  EXPECT_GE(caption.left, tx - 1);
  EXPECT_LE(caption.right, tx + bw + 1);
  EXPECT_GE(caption.top, ty);
  EXPECT_LE(caption.bottom, ty + bh);
  // Without centring the picture starts at the left padding.
  button.centreContent = 0;
  // Only the horizontal position changes, to x = 3. The check below still uses the centred py.
  button.leftPadding = 3;
  button.Repaint();
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (pic.GetAlpha(x, y) == 255) {
        ASSERT_EQ(button.canvas.GetPixel(3 + x, py + y), pic.GetPixel(x, y));
      }
    }
  }
}

TEST_F(ButtonTest, CaptionLinesKeepTheirHeightAndGapEvenWhenEmpty) {
  button.SetCaption(u"A\r\n\r\nB");
  const int h = button.canvas.MeasureTextHeight(u"A");
  // Three lines with two gaps of 2 between them. With a line height of 12 the block is 40 high and
  // starts at y0 = 4; the lines then begin at 4, 18 and 32.
  const int block = 3 * h + 2 * 2;
  const int y0 = (kH - block) / 2;
  InkBox first = FindInk(button.canvas, 0xECECEC, 1, 1, kW - 1, y0 + h);
  // This band covers the empty line and the gaps on both sides, 16 up to 32 in the same example,
  // so a third line that moved up would leave ink in it.
  InkBox middle = FindInk(button.canvas, 0xECECEC, 1, y0 + h, kW - 1, y0 + 2 * h + 4);
  InkBox last = FindInk(button.canvas, 0xECECEC, 1, y0 + 2 * h + 4, kW - 1, kH - 1);
  EXPECT_FALSE(first.Empty());
  EXPECT_TRUE(middle.Empty());
  EXPECT_FALSE(last.Empty());
  EXPECT_GE(first.top, y0);
  EXPECT_LE(last.bottom, y0 + block);
  // Each line is centred within the widest.
  const int wa = button.canvas.MeasureTextWidth(u"A");
  // The tolerance allows for the blank margin a glyph may have beside its ink.
  EXPECT_NEAR(first.left, (kW - wa) / 2, 2);
}

TEST_F(ButtonTest, AStretchedPictureCoversTheButtonWithoutBorderOrCaption) {
  button.normalImage = rg_WeiTuDuiXiangLei::Filled(10, 10, 0x336699);
  button.stretchImage = 1;
  // Set last, because its repaint is what brings the two field changes above to the screen.
  button.SetCaption(u"不画");
  // The picture's colour serves as the background here and the region includes the edges, so a
  // single pixel of border, caption or bare face would be counted.
  InkBox other = FindInk(button.canvas, 0x336699, 0, 0, kW, kH);
  EXPECT_TRUE(other.Empty());
}

TEST_F(ButtonTest, AnImageWidthWithoutPictureStillReservesItsPlace) {
  button.imageWidth = 40;
  button.SetCaption(u"A");
  const int w = button.canvas.MeasureTextWidth(u"A");
  // The formula for a real picture, with 40 as its width. A caption 8 wide gives px = (160 - 40 -
  // 5 - 8) / 2 = 53 and ink near 53 + 45 = 98, the 45 being the reserved width plus the gap.
  const int px = std::max(5, (kW - 40 - 5 - w) / 2);
  InkBox ink = FindInk(button.canvas, 0xECECEC, 1, 1, kW - 1, kH - 1);
  EXPECT_NEAR(ink.left, px + 45, 1);
}

TEST_F(ButtonTest, APressFlipsCheckedShowsPressedAndThenRaisesClick) {
  // Records what the button looks like at the moment Click arrives. After the press has returned
  // it would be too late to tell whether the pressed face was drawn before or after the event.
  struct Seen : CBaseObject {
    ColorRef faceAtClick = 0;
    int32_t stateAtClick = -1;
    rg_CorvaneAnNiu* b = nullptr;
    CSelfPointer self{this};
  } seen;
  seen.b = &button;
  button.SetClickHandler(
      [](CBaseObject* r, CBaseObject*, intptr_t) {
        auto* s = static_cast<Seen*>(r);
        s->faceAtClick = s->b->canvas.GetPixel(kW / 2, kH / 2);
        s->stateAtClick = s->b->state;
        return int32_t{0};
      },
      seen.self.Pointer());
  SimulateMousePress(button.canvas, SimulatedButton::kLeft, 20, 20);
  EXPECT_EQ(seen.stateAtClick, 2);
  EXPECT_EQ(seen.faceAtClick, 0xFBF1E5u);
  EXPECT_EQ(button.checked, 1);  // also outside toggle mode
  SimulateMouseRelease(button.canvas, SimulatedButton::kLeft, 20, 20);
  // The pointer is still over the button, so a release goes back to hover and not to normal.
  EXPECT_EQ(button.state, 1);
  // A second full click flips checked again, from 1 to 0.
  SimulateClick(button.canvas, SimulatedButton::kLeft, 20, 20);
  EXPECT_EQ(button.checked, 0);
}

TEST_F(ButtonTest, ADoubleClickFlipsOnceAndRaisesClickThenDoubleClick) {
  SimulateDoubleClick(button.canvas, SimulatedButton::kLeft, 30, 20);
  EXPECT_EQ(log.events, (std::vector<std::string>{"C", "D"}));
  // Two flips would end at 0, so 1 shows that the second press of the pair did not flip it.
  EXPECT_EQ(button.checked, 1);
}

TEST_F(ButtonTest, ARightClickShowsPressedWhileDownAndNeverChangesChecked) {
  // With toggle mode on, a wrong flip of checked would also change the face, not just the field.
  button.toggleMode = 1;
  SimulateMousePress(button.canvas, SimulatedButton::kRight, 30, 20);
  EXPECT_EQ(button.state, 2);
  EXPECT_EQ(Centre(), 0xFBF1E5u);
  EXPECT_TRUE(log.events.empty());
  SimulateMouseRelease(button.canvas, SimulatedButton::kRight, 30, 20);
  EXPECT_EQ(button.state, 1);
  EXPECT_EQ(button.checked, 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"R"}));
}

TEST_F(ButtonTest, ADisabledButtonRaisesNothingAndStaysDisabledButRepaintsOnAPress) {
  button.state = 3;
  button.Repaint();
  button.backgroundColours.disabled = 0x00FF00;  // shows only after a repaint
  EXPECT_EQ(Centre(), 0xECECECu);
  SimulateMouseMove(button.canvas, 30, 20);
  SimulateDoubleClick(button.canvas, SimulatedButton::kLeft, 30, 20);
  SimulateClick(button.canvas, SimulatedButton::kRight, 30, 20);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(button.state, 3);
  EXPECT_EQ(button.checked, 0);
  // An interval of 0 means the hover clock is stopped: moving over a disabled button must not
  // start it.
  EXPECT_EQ(button.clock.GetInterval(), 0);
  EXPECT_EQ(Centre(), 0x00FF00u);
}

TEST_F(ButtonTest, HoverPollingEndsWhenThePointerLeaves) {
  SimulateMouseMove(button.canvas, 30, 20);
  EXPECT_EQ(button.state, 1);
  EXPECT_EQ(button.clock.GetInterval(), 50);
  EXPECT_EQ(button.hoverX, 30);
  EXPECT_EQ(button.hoverY, 20);
  int32_t sx = 30, sy = 20;
  // Converts in place: from here on sx and sy are the screen position of client point (30, 20).
  ClientToScreenPoint(button.canvas, sx, sy);
  EXPECT_EQ(button.hoverScreenX, sx);
  EXPECT_EQ(button.hoverScreenY, sy);
  // On the far edge (inclusive) the pointer still counts as inside.
  input.SetCursor(sx + (kW - 30), sy + (kH - 20));
  // One polling interval, so exactly one check of the pointer's position falls due.
  AdvanceClocks(50);
  EXPECT_EQ(button.state, 1);
  input.SetCursor(sx + (kW - 29), sy);
  AdvanceClocks(50);
  EXPECT_EQ(button.state, 0);
  EXPECT_EQ(button.clock.GetInterval(), 0);
  EXPECT_EQ(Centre(), 0xECECECu);
}

TEST_F(ButtonTest, LeavingWithTheButtonHeldEndsThePressedStateAtTheNextTick) {
  SimulateMousePress(button.canvas, SimulatedButton::kLeft, 30, 20);
  ASSERT_EQ(button.state, 2);
  // Five pixels left of the button. The button gets no message about this position, so only its
  // polling clock can notice that the pointer has left.
  int32_t sx = -5, sy = 20;
  ClientToScreenPoint(button.canvas, sx, sy);
  input.SetCursor(sx, sy);
  AdvanceClocks(50);
  EXPECT_EQ(button.state, 0);
  SimulateMouseRelease(button.canvas, SimulatedButton::kLeft, -5, 20);  // outside: unseen
  EXPECT_EQ(button.state, 0);
}

namespace {

// A DoEvents hook that runs something during a repaint's event processing.
struct DoEventsProbe {
  // Runs once, in the first event processing after it is set.
  std::function<void()> during;
  int calls = 0, depth = 0, maxDepth = 0;
  void Install() {
    // Starts from the current hooks and replaces one of them, so the others go on working.
    UiHooks h = GetUiHooks();
    h.doEvents = [this] {
      ++calls;
      ++depth;
      // Records the deepest nesting, which stays 1 unless event processing is entered again from
      // within itself.
      maxDepth = std::max(maxDepth, depth);
      if (during) {
        // Copied and cleared before the call, so event processing started by f can't run it a
        // second time.
        auto f = during;
        during = nullptr;
        f();
      }
      --depth;
    };
    SetUiHooks(h);
  }
  ~DoEventsProbe() {
    UiHooks h = GetUiHooks();
    // The installed hook holds a pointer to this object and must not outlive it, so plain event
    // processing takes its place.
    h.doEvents = [] { ProcessUiEvents(); };
    SetUiHooks(h);
  }
};

}  // namespace

TEST_F(ButtonTest, ARepaintAskedForDuringARepaintDrawsAtOnceWithoutNesting) {
  DoEventsProbe probe;
  probe.Install();
  ColorRef drawnInside = 0;
  probe.during = [&] {
    button.backgroundColours.normal = 0x224466;
    button.Repaint();  // from an event handled while the first repaint runs
    // Read while the outer repaint is still running. A request merely put off until later would
    // leave the old colour here.
    drawnInside = Centre();
  };
  // The outer repaint enters the hook, whose function changes the colour and repaints. That inner
  // repaint draws without calling the hook, hence one call at depth 1.
  button.Repaint();
  EXPECT_EQ(drawnInside, 0x224466u);
  EXPECT_EQ(probe.maxDepth, 1);
  EXPECT_EQ(probe.calls, 1);  // the inner repaint processed no events itself
  EXPECT_EQ(Centre(), 0x224466u);
}

namespace {

// Every pixel of a button's face.
std::vector<ColorRef> Face(const rg_CorvaneAnNiu& b) {
  // Reads kW by kH pixels row by row, so two results are comparable only for buttons created at
  // that size.
  std::vector<ColorRef> pixels;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pixels.push_back(b.canvas.GetPixel(x, y));
  return pixels;
}

// A Click handler that runs a job: it changes the caption a few times and
// lets events through, as the main window's runs do. Each time it checks
// the face against a button that draws the same caption and state.
struct CaptionJob : CBaseObject {
  rg_CorvaneAnNiu* job = nullptr;
  rg_CorvaneAnNiu* reference = nullptr;
  std::vector<bool> drawn;
  CSelfPointer self{this};
  static int32_t OnClick(CBaseObject* r, CBaseObject*, intptr_t) {
    auto* j = static_cast<CaptionJob*>(r);
    // Three rounds, with captions ending in (1), (2) and (3), so a face left over from an earlier
    // round can't match the reference.
    for (int n = 1; n <= 3; ++n) {
      const CWString caption = u"停止翻译(" + CWString::FromInt(n) + u")";
      j->job->SetCaption(caption);
      // Captured before the reference is touched: its repaint may deliver the queued release,
      // which changes this button's state and face.
      const std::vector<ColorRef> face = Face(*j->job);
      // The reference's own repaint processes events (the release) too.
      j->reference->state = j->job->state;
      j->reference->SetCaption(caption);
      j->drawn.push_back(face == Face(*j->reference));
      // Delivers whatever input is still queued while the handler runs, so the later captions are
      // set from inside nested event processing.
      ProcessUiEvents();
    }
    return 0;
  }
};

}  // namespace

TEST_F(ButtonTest, AClickInTheSameEventBatchAsTheHoverStillDrawsItsJobsCaptions) {
  rg_CorvaneAnNiu reference;
  reference.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  // Same font and size as the fixture's button, placed below it, so equal caption and state must
  // give equal pixels.
  ASSERT_TRUE(reference.Create(&window.form, 2, 10, 100, kW, kH));
  PumpEvents();
  CaptionJob job;
  job.job = &button;
  job.reference = &reference;
  button.SetCaption(u"选择文件夹开始翻译");
  button.SetClickHandler(&CaptionJob::OnClick, job.self.Pointer());
  // The pointer enters and presses at once: the press is handled within
  // the events that the hover's repaint processes.
  ASSERT_TRUE(QueueMouseInput(button.canvas, QueuedMouse::kMove, 20, 20));
  ASSERT_TRUE(QueueMouseInput(button.canvas, QueuedMouse::kPress, 20, 20));
  ASSERT_TRUE(QueueMouseInput(button.canvas, QueuedMouse::kRelease, 20, 20));
  // A single call handles the queue: the move starts the hover repaint, the press arrives inside
  // it and runs the job, and the job's own event processing lets the release in.
  ProcessUiEvents();
  EXPECT_EQ(job.drawn, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(button.state, 1);
  // The job has ended and the pointer is still inside, so both buttons should now show the last
  // caption in the hover state.
  reference.state = 1;
  reference.Repaint();
  EXPECT_TRUE(Face(button) == Face(reference));
}

TEST_F(ButtonTest, AButtonDestroyedWhileItsRepaintProcessesEventsRaisesNoClick) {
  auto doomed = std::make_unique<rg_CorvaneAnNiu>();
  ASSERT_TRUE(doomed->Create(&window.form, 5, 200, 200, 80, 30));
  doomed->SetClickHandler(&LogEvent<'C'>, log.Ptr());
  // Lets the events of creation pass first, so that the probe's one-time function is still unused
  // when Press repaints.
  PumpEvents();
  DoEventsProbe probe;
  probe.Install();
  probe.during = [&] { doomed.reset(); };
  // Kept apart because doomed is null once the hook has run, while the call on the object is still
  // on the stack.
  rg_CorvaneAnNiu* raw = doomed.get();
  // Press repaints and then raises Click. The hook deletes the button between the two steps, so
  // the code after the repaint must find out that the object is gone before it uses a member.
  raw->Press();  // must not touch the destroyed button after its repaint
  EXPECT_EQ(doomed, nullptr);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ButtonTest, AButtonDestroyedWhileTheRepaintOfARightReleaseRunsRaisesNoRightClick) {
  auto doomed = std::make_unique<rg_CorvaneAnNiu>();
  ASSERT_TRUE(doomed->Create(&window.form, 5, 200, 200, 80, 30));
  doomed->SetRightClickHandler(&LogEvent<'R'>, log.Ptr());
  PumpEvents();
  DoEventsProbe probe;
  probe.Install();
  probe.during = [&] { doomed.reset(); };
  rg_CorvaneAnNiu* raw = doomed.get();
  // The same order on the right button's release: repaint first, then the event. Deletion in
  // between must suppress the event.
  raw->RightRelease();
  EXPECT_EQ(doomed, nullptr);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ButtonTest, AButtonDestroyedInItsOwnClickWithItsClockRunningHearsNothingMore) {
  // Owns the button and receives its Click, so the handler can delete the sender while the sender
  // is still raising the event.
  struct Owner : CBaseObject {
    std::unique_ptr<rg_CorvaneAnNiu> b;
    int clicks = 0;
    CSelfPointer self{this};
  } owner;
  owner.b = std::make_unique<rg_CorvaneAnNiu>();
  ASSERT_TRUE(owner.b->Create(&window.form, 5, 200, 200, 80, 30));
  PumpEvents();
  owner.b->SetClickHandler(
      [](CBaseObject* r, CBaseObject*, intptr_t) {
        auto* o = static_cast<Owner*>(r);
        ++o->clicks;
        o->b.reset();  // inside the canvas's own mouse event
        return int32_t{0};
      },
      owner.self.Pointer());
  // Gives the test a way to reach the window after the button and its own canvas object are gone.
  rg_HuaBan canvas = owner.b->canvas;  // shares the canvas window
  // A QPointer becomes null when its widget is deleted, so it shows when that happens without
  // dangling.
  QPointer<QWidget> widget = canvas.HostWidget();
  SimulateMousePress(canvas, SimulatedButton::kLeft, 5, 5);  // moves there first: hover clock on
  EXPECT_EQ(owner.clicks, 1);
  EXPECT_EQ(owner.b, nullptr);
  EXPECT_FALSE(canvas.IsCreated());
  // The window goes only after the event; meanwhile it still gets messages.
  ASSERT_FALSE(widget.isNull());
  // Sent straight to the widget that is waiting to be deleted. A listener left attached would be
  // called here for a destroyed button.
  QMouseEvent move(QEvent::MouseMove, QPointF(7, 7), QPointF(7, 7), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(widget.data(), &move);
  input.SetCursor(-100, -100);
  // Four polling intervals with the pointer far outside: a hover clock that had survived its
  // button would fire now.
  AdvanceClocks(200);
  PumpEvents();
  EXPECT_TRUE(widget.isNull());
  EXPECT_EQ(owner.clicks, 1);
  EXPECT_EQ(RunningClockCount(), 0);
}

TEST_F(ButtonTest, PropertiesStreamInOrderAndAShortReadKeepsTheRest) {
  button.SetCaption(u"流");
  button.state = 1;
  button.checked = 1;
  button.extraValue = 42;
  button.imageTextGap = 9;
  button.transparentColour = 0xFFFFFF;
  button.normalImage = CAppInstance::LoadPictureResource(524);
  button.borderColours.disabled = 0x010101;
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    button.WriteToStream(&out);
  }
  rg_CorvaneAnNiu copy;
  {
    CMemoryStreamDevice in(dev.Bytes());
    CDataStream s(&in);
    copy.ReadFromStream(&s);
    EXPECT_EQ(s.Error(), 0);
    // Nothing is left over, so reading takes exactly the bytes that writing produced. A field
    // added to one side alone would break this or the values below.
    EXPECT_EQ(in.Remaining(), 0u);
  }
  EXPECT_EQ(copy.GetCaption(), u"流");
  EXPECT_EQ(copy.state, 1);
  EXPECT_EQ(copy.checked, 1);
  EXPECT_EQ(copy.extraValue, 42);
  EXPECT_EQ(copy.imageTextGap, 9);
  EXPECT_EQ(copy.transparentColour, 0xFFFFFFu);
  EXPECT_EQ(copy.normalImage.GetWidth(), 60);
  EXPECT_EQ(copy.borderColours.disabled, 0x010101u);

  // The stream ends inside the pictures: everything before is read, the
  // colour sets keep their values, the error is -3.
  size_t cut = dev.Bytes().size() - 12 * 4 - 8 * 3 - 100;
  std::vector<uint8_t> part(dev.Bytes().begin(), dev.Bytes().begin() + static_cast<long>(cut));
  rg_CorvaneAnNiu partial;
  // Neither the written 0x010101 nor the default 0xC0C0C0, so finding it afterwards proves that
  // the short read left the field alone.
  partial.borderColours.disabled = 0x777777;
  CMemoryStreamDevice shortDev(part);
  CDataStream s(&shortDev);
  partial.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), CDataStream::kReadError);
  EXPECT_EQ(partial.extraValue, 42);
  EXPECT_EQ(partial.transparentColour, 0xFFFFFFu);
  EXPECT_TRUE(partial.normalImage.IsEmpty());
  EXPECT_EQ(partial.borderColours.disabled, 0x777777u);
}

TEST_F(ButtonTest, CopiesShareTheWindowsButNeverTheBindings) {
  button.checked = 1;
  button.normalImage = CAppInstance::LoadPictureResource(525);
  // Clone hands back an object the caller must delete, so the unique_ptr takes it over at once.
  std::unique_ptr<CBaseObject> c(button.Clone());
  auto* clone = static_cast<rg_CorvaneAnNiu*>(c.get());
  EXPECT_EQ(clone->checked, 1);
  // The same data address means the picture is shared and not duplicated.
  EXPECT_EQ(clone->normalImage.Data(), button.normalImage.Data());
  EXPECT_EQ(clone->canvas.GetSystemHandle(), button.canvas.GetSystemHandle());
  EXPECT_FALSE(clone->Click.IsBound());
  EXPECT_TRUE(button.IsEqual(button));
  EXPECT_FALSE(clone->IsEqual(button));  // children compare by identity

  rg_CorvaneXuanZhongKuang box;
  // Copying between different classes is refused and reported by the return value.
  EXPECT_FALSE(box.CopyFrom(button));
  rg_CorvaneAnNiu other;
  EXPECT_TRUE(other.CopyFrom(button));
  EXPECT_EQ(other.checked, 1);
  EXPECT_FALSE(other.Click.IsBound());
  // Puts the defaults back in the copy alone. The click at the end shows that the original kept
  // its window and its handler.
  other.Reset();
  EXPECT_EQ(other.checked, 0);
  EXPECT_EQ(other.imageTextGap, 5);
  EXPECT_TRUE(other.normalImage.IsEmpty());
  // The original still hears its own window after all this.
  SimulateClick(button.canvas, SimulatedButton::kLeft, 5, 5);
  EXPECT_EQ(log.events, (std::vector<std::string>{"C"}));
}

namespace {

// A receiver whose Click handler rebinds the event while it runs.
struct Rebinder : CBaseObject {
  rg_CorvaneAnNiu* button = nullptr;
  std::vector<std::string> calls;
  CSelfPointer self{this};
  static int32_t First(CBaseObject* r, CBaseObject* sender, intptr_t user) {
    auto* me = static_cast<Rebinder*>(r);
    me->calls.push_back("first");
    EXPECT_EQ(sender, me->button);
    // No user value was given when the handler was bound, so 0 arrives.
    EXPECT_EQ(user, 0);
    // Takes effect from the next click on; the one being handled does not go on to call Second.
    me->button->SetClickHandler(&Second, me->self.Pointer());  // no lock is held here
    return 0;
  }
  static int32_t Second(CBaseObject* r, CBaseObject*, intptr_t) {
    auto* me = static_cast<Rebinder*>(r);
    me->calls.push_back("second");
    me->button->SetClickHandler(nullptr, CObjectPointer());
    return 0;
  }
};

}  // namespace

TEST_F(ButtonTest, AHandlerMayRebindOrClearItsOwnEvent) {
  Rebinder r;
  r.button = &button;
  button.SetClickHandler(&Rebinder::First, r.self.Pointer());
  // The first click calls First, the second calls Second, and the third finds nothing bound, so
  // three clicks leave two entries.
  for (int i = 0; i < 3; ++i) SimulateClick(button.canvas, SimulatedButton::kLeft, 20, 20);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"first", "second"}));
  // Clearing Click leaves the button listening to its own window.
  EXPECT_TRUE(button.IsListenerAttached());
  button.state = 2;
  button.SetSize(100, 30);
  // The canvas has followed the button from 160 to 100 wide.
  EXPECT_EQ(button.canvas.GetClientWidth(), 100);
}
