/*
 * Tests the check box, which wraps one toggle button filling its whole area. Simulated input goes
 * to the inner button's canvas, and Shows compares that canvas with the two pictures loaded in
 * SetUp to tell which look is on screen. Flips made by a click are logged as "C", while SetChecked
 * changes the look without an event. Copying and streaming are checked for the inner button as
 * well as for the box's own numbers.
 */
#include "components/check_box.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/application.h"
#include "platform/ui/clock.h"
#include "platform/ui/test_input.h"
#include "tests/components/component_test_support.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

// SetUp calls Create without a size, so these are the box's default measures.
constexpr int kW = 189, kH = 36;

class CheckBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unchecked = CAppInstance::LoadPictureResource(524);
    checkedPic = CAppInstance::LoadPictureResource(525);
    box.button.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
    ASSERT_TRUE(box.Create(&window.form, 141, 20, 20));
    box.SetCaption(u"遍历子目录");
    box.SetChangedHandler(&LogEvent<'C'>, log.Ptr());
    PumpEvents();
  }
  // Whether the canvas shows the picture at the button's place for it.
  bool Shows(const rg_WeiTuDuiXiangLei& pic) {
    // The picture stands at the left edge, since the left padding is 0, and is centred vertically.
    // Pixels that are not fully opaque are skipped because they may be blended with the face.
    const int py = (box.button.canvas.GetClientHeight() - pic.GetHeight()) / 2;
    for (int y = 0; y < pic.GetHeight(); ++y)
      for (int x = 0; x < pic.GetWidth(); ++x)
        if (pic.GetAlpha(x, y) == 255 &&
            box.button.canvas.GetPixel(x, py + y) != pic.GetPixel(x, y))
          return false;
    return true;
  }

  // Declared before the box and so destroyed after it, as are the input state and the log.
  CTestWindow window;
  CFakeInputState input;
  EventLog log;
  rg_CorvaneXuanZhongKuang box;
  rg_WeiTuDuiXiangLei unchecked, checkedPic;
};

}  // namespace

TEST_F(CheckBoxTest, IsABoxOfOneToggleButtonOverTheWholeArea) {
  EXPECT_EQ(box.GetWidth(), kW);
  EXPECT_EQ(box.GetHeight(), kH);
  EXPECT_EQ(box.button.GetWindowRect(), (WinRect{0, 0, kW, kH}));
  EXPECT_EQ(box.button.toggleMode, 1);
  EXPECT_EQ(box.button.transparentColour, 0xFFFFFFu);
  EXPECT_EQ(box.button.leftPadding, 0);
  EXPECT_EQ(box.button.centreContent, 0);
  EXPECT_EQ(box.imageId1, 526);
  EXPECT_EQ(box.imageId2, 527);
  // The frame disappears into the face: no border colour anywhere.
  EXPECT_EQ(box.button.canvas.GetPixel(0, 0), kButtonFaceColour);
  EXPECT_EQ(box.button.canvas.GetPixel(kW - 1, kH - 1), kButtonFaceColour);
  EXPECT_TRUE(Shows(unchecked));
  // Shows that the two pictures differ in their opaque pixels; without that, a match in the other
  // tests would say nothing about the checked state.
  EXPECT_FALSE(Shows(checkedPic));
  // The caption follows the picture after the 5-pixel gap.
  InkBox caption = FindInk(box.button.canvas, kButtonFaceColour, 61, 0, kW, kH);
  // The pictures are 60 pixels wide, so the caption is expected at 65, give or take one.
  EXPECT_NEAR(caption.left, 60 + 5, 1);
  EXPECT_TRUE(HasColour(box.button.canvas, 0x000000, 61, 0, kW, kH));
  EXPECT_EQ(box.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneXuanZhongKuang");
}

TEST_F(CheckBoxTest, APressFlipsTheStateAndRaisesChanged) {
  SimulateMousePress(box.button.canvas, SimulatedButton::kLeft, 30, 15);
  // The flip and its event come with the press, before any release.
  EXPECT_EQ(box.IsChecked(), 1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"C"}));
  EXPECT_TRUE(Shows(checkedPic));
  SimulateMouseRelease(box.button.canvas, SimulatedButton::kLeft, 30, 15);
  EXPECT_TRUE(Shows(checkedPic));  // state 1 with checked 1: still the checked look
  // Moving the pointer away and letting one hover interval pass brings the state back to 0, so the
  // next check shows that the checked picture does not depend on hovering.
  input.SetCursor(-500, -500);
  AdvanceClocks(50);
  EXPECT_EQ(box.button.state, 0);
  EXPECT_TRUE(Shows(checkedPic));
  SimulateClick(box.button.canvas, SimulatedButton::kLeft, 30, 15);
  EXPECT_EQ(box.IsChecked(), 0);
  input.SetCursor(-500, -500);
  AdvanceClocks(50);
  EXPECT_TRUE(Shows(unchecked));
  // One event for each of the two flips; hovering, leaving and releasing added none.
  EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(CheckBoxTest, ADoubleClickFlipsOnce) {
  SimulateDoubleClick(box.button.canvas, SimulatedButton::kLeft, 10, 10);
  EXPECT_EQ(box.IsChecked(), 1);
  // A second flip would have logged another "C" and left the box unchecked.
  EXPECT_EQ(log.events, (std::vector<std::string>{"C"}));
}

TEST_F(CheckBoxTest, SetCheckedShowsAtOnceWithoutChanged) {
  box.SetChecked(1);
  EXPECT_TRUE(Shows(checkedPic));
  box.SetChecked(0);
  EXPECT_TRUE(Shows(unchecked));
  // Setting the state from code raises nothing, so a Changed handler can call SetChecked without
  // setting off the event again.
  EXPECT_TRUE(log.events.empty());
}

TEST_F(CheckBoxTest, ADisabledBoxNeitherFlipsNorRaises) {
  box.button.state = 3;
  // The state was written directly to the field, so the disabled look appears only after this.
  box.button.Repaint();
  SimulateClick(box.button.canvas, SimulatedButton::kLeft, 10, 10);
  EXPECT_EQ(box.IsChecked(), 0);
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(HasColour(box.button.canvas, 0xC0C0C0, 61, 0, kW, kH, 24));  // silver caption
}

TEST_F(CheckBoxTest, ACheckedBoxUnderThePointerShowsTheCheckedPictureAndARedCaption) {
  box.SetChecked(1);
  SimulateMouseMove(box.button.canvas, 100, 15);
  EXPECT_EQ(box.button.state, 1);
  EXPECT_TRUE(Shows(checkedPic));
  EXPECT_TRUE(HasColour(box.button.canvas, 0x0000FF, 61, 0, kW, kH));
  // The red caption replaces the black one: its colour follows the hover state, while the picture
  // follows the checked state.
  EXPECT_FALSE(HasColour(box.button.canvas, 0x000000, 61, 0, kW, kH, 60));
}

TEST_F(CheckBoxTest, ShowsTheHandCursorWithoutMovingTheUsersPointer) {
  EXPECT_EQ(box.button.GetCursor(), CursorShape::kHand);
  // The canvas takes the cursor of the button's window.
  EXPECT_EQ(box.button.canvas.HostWidget()->cursor().shape(), Qt::PointingHandCursor);
  rg_CorvaneXuanZhongKuang another;
  ASSERT_TRUE(another.Create(&window.form, 142, 20, 80));
  // Creating boxes and giving them the hand cursor must not count as a move of the pointer.
  EXPECT_EQ(input.CursorMoves(), 0);
}

TEST_F(CheckBoxTest, CopyingTakesTheInnerButtonAndBothNumbers) {
  box.SetChecked(1);
  box.button.imageTextGap = 11;
  box.imageId1 = 1;
  rg_CorvaneXuanZhongKuang other;
  EXPECT_TRUE(other.CopyFrom(box));
  EXPECT_EQ(other.IsChecked(), 1);
  EXPECT_EQ(other.button.imageTextGap, 11);
  EXPECT_EQ(other.imageId1, 1);
  // The copy shares the picture data and does not duplicate it.
  EXPECT_EQ(other.button.pressedImage.Data(), box.button.pressedImage.Data());
  EXPECT_FALSE(other.Changed.IsBound());
  rg_CorvaneAnNiu plain;
  // Through an opaque pointer: the optimizer would otherwise warn about the
  // branch that the class check rules out.
  CBaseObject* volatile source = &plain;
  EXPECT_FALSE(other.CopyFrom(*source));
  // The refused copy left the earlier state untouched.
  EXPECT_EQ(other.IsChecked(), 1);
  // The original keeps working.
  SimulateClick(box.button.canvas, SimulatedButton::kLeft, 10, 10);
  EXPECT_EQ(box.IsChecked(), 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"C"}));
}

TEST_F(CheckBoxTest, StreamsItsTextTheWholeButtonAndBothNumbers) {
  box.SetChecked(1);
  // The default is 527, so 77 can reach the copy only through the stream.
  box.imageId2 = 77;
  box.SetText(u"box");
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    box.WriteToStream(&out);
  }
  rg_CorvaneXuanZhongKuang copy;
  CMemoryStreamDevice in(dev.Bytes());
  CDataStream s(&in);
  copy.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), 0);
  EXPECT_EQ(copy.GetText(), u"box");
  EXPECT_EQ(copy.IsChecked(), 1);
  EXPECT_EQ(copy.GetCaption(), u"遍历子目录");
  EXPECT_EQ(copy.button.pressedImage.GetWidth(), 60);
  EXPECT_EQ(copy.imageId2, 77);
}
