/*
 * Tests a caption label with an accent bar, a rule beneath and an optional dotted guide line. The
 * geometry is checked first as plain arithmetic on the caption height; the fixture then measures
 * the real caption, computes the same geometry and looks for the parts at those pixels. Properties
 * are written directly and take effect at the next Repaint, which a hidden label puts off until it
 * is shown. Clicks and streaming are tested at the end.
 */
#include "components/section_label.h"

#include <gtest/gtest.h>

#include "platform/ui/test_input.h"
#include "tests/components/component_test_support.h"
#include "tests/ui_common/gui_test_support.h"

TEST(SectionLabelGeometryTest, TruncatesEveryProductWithAFraction) {
  // A caption 20 pixels high: a bar 4 x 26, the rule at 26, the caption at
  // (8, 4) and the guide at x = 2 from y = 33.
  EXPECT_EQ(ComputeSectionLabelGeometry(20, 0), (SectionLabelGeometry{4, 26, 8, 4, 2, 33}));
  // Fractions are cut, not rounded: 17 / 5 = 3.4 gives a bar 3 wide, and 17 + 5.1 = 22.1 a height
  // of 22. The guide starts at 22 * 1.3 = 28.6, cut to 28.
  EXPECT_EQ(ComputeSectionLabelGeometry(17, 0), (SectionLabelGeometry{3, 22, 6, 3, 1, 28}));
  // A given bar width replaces the derived one and moves what depends on it: the caption to 9 + 4
  // = 13 and the guide to 9 / 2, cut to 4. The heights stay.
  EXPECT_EQ(ComputeSectionLabelGeometry(20, 9), (SectionLabelGeometry{9, 26, 13, 4, 4, 33}));
  EXPECT_EQ(ComputeSectionLabelGeometry(4, 0), (SectionLabelGeometry{0, 5, 0, 0, 0, 6}));
  for (int h = 0; h < 400; ++h) {
    SectionLabelGeometry g = ComputeSectionLabelGeometry(h, 0);
    // Multiplying by 3 before dividing by 10 keeps multiples of ten exact: a height of 10 must
    // give 13, and a product cut from just below would show as 12.
    EXPECT_EQ(g.barHeight, h + static_cast<int>(h * 3.0 / 10.0 + 1e-9)) << h;
  }
}

namespace {

constexpr int kW = 300, kH = 120;
constexpr ColorRef kAccent = 0xE2AB5F;

class SectionLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    label.canvas.SetFontFromText(u", 14, 1, 0, 0, 0, 0");
    ASSERT_TRUE(label.Create(&window.form, 1, 5, 5, kW, kH));
    label.SetClickHandler(&LogEvent<'C'>, log.Ptr());
    PumpEvents();
    // The expected places come from the measured text height, so the pixel checks hold for
    // whatever height the font has. The 0 asks for the derived bar width.
    g = ComputeSectionLabelGeometry(label.canvas.MeasureTextHeight(label.caption), 0);
  }
  CTestWindow window;
  CFakeInputState input;
  EventLog log;
  rg_CorvaneBiaoQian2 label;
  SectionLabelGeometry g{};
};

}  // namespace

TEST_F(SectionLabelTest, DrawsBarRuleAndCaptionInTheAccentColour) {
  const rg_HuaBan& c = label.canvas;
  EXPECT_EQ(label.caption, u"Corvane标签");
  EXPECT_EQ(c.GetWindowRect(), (WinRect{0, 0, kW, kH}));
  ASSERT_GT(g.barWidth, 1);
  // The filled bar covers (0, 0)-(barWidth, barHeight), its edges left out.
  EXPECT_EQ(c.GetPixel(0, 0), kAccent);
  EXPECT_EQ(c.GetPixel(g.barWidth - 1, g.barHeight - 1), kAccent);
  EXPECT_EQ(c.GetPixel(g.barWidth, g.barHeight / 2 + 1) == kAccent, false);
  // The rule runs across the whole width at barHeight, one pixel thick.
  for (int x : {0, kW / 2, kW - 1}) EXPECT_EQ(c.GetPixel(x, g.barHeight), kAccent) << x;
  // The pixels just above and below the rule are background, which proves it one pixel thick; they
  // are taken at the right edge, away from the bar and caption.
  EXPECT_EQ(c.GetPixel(kW - 1, g.barHeight + 1), kButtonFaceColour);
  EXPECT_EQ(c.GetPixel(kW - 1, g.barHeight - 1), kButtonFaceColour);
  // The caption starts at (captionX, captionY), in the accent colour.
  InkBox caption = FindInk(c, kButtonFaceColour, g.barWidth + 1, 0, kW, g.barHeight);
  EXPECT_NEAR(caption.left, g.captionX, 1);
  EXPECT_GE(caption.top, g.captionY);
  EXPECT_TRUE(HasColour(c, kAccent, g.barWidth + 1, 0, kW, g.barHeight, 40));
  // No guide line unless asked for.
  EXPECT_TRUE(FindInk(c, kButtonFaceColour, 0, g.barHeight + 1, kW, kH).Empty());
}

TEST_F(SectionLabelTest, TheGuideLineIsDottedAndRunsToTheBottom) {
  label.showDivider = 1;
  label.Repaint();
  const rg_HuaBan& c = label.canvas;
  EXPECT_EQ(c.GetPixel(g.guideX, g.guideTop), 0xC0C0C0u);
  EXPECT_EQ(c.GetPixel(g.guideX, g.guideTop + 1), kButtonFaceColour);
  EXPECT_EQ(c.GetPixel(g.guideX, g.guideTop + 2), 0xC0C0C0u);
  EXPECT_EQ(c.GetPixel(g.guideX, g.guideTop - 1), kButtonFaceColour);
  InkBox guide = FindInk(c, kButtonFaceColour, 0, g.barHeight + 1, kW, kH);
  EXPECT_EQ(guide.left, g.guideX);
  // The right edge of an ink box is exclusive, so this means one pixel wide.
  EXPECT_EQ(guide.right, g.guideX + 1);
  // Dots fall on every second pixel, so the last one may stop short of the bottom edge.
  EXPECT_GE(guide.bottom, kH - 2);
}

TEST_F(SectionLabelTest, MinusTwoFollowsTheAccentColourAtTheNextRepaint) {
  label.showDivider = 1;
  // The divider has no colour of its own now and must take the accent, here changed before the
  // same repaint.
  label.dividerColour = UseNormalColour;
  label.accentColour = 0x3C8C2E;
  label.Repaint();
  EXPECT_EQ(label.canvas.GetPixel(0, 0), 0x3C8C2Eu);
  EXPECT_EQ(label.canvas.GetPixel(g.guideX, g.guideTop), 0x3C8C2Eu);
  EXPECT_TRUE(HasColour(label.canvas, 0x3C8C2E, g.barWidth + 1, 0, kW, g.barHeight, 40));
  label.textColour = 0x0000FF;
  // g still holds the derived width, so the checks below use 12 directly; g.barHeight remains
  // valid because the bar width does not affect it.
  label.barWidth = 12;
  label.Repaint();
  EXPECT_EQ(label.canvas.GetPixel(11, 1), 0x3C8C2Eu);
  EXPECT_TRUE(HasColour(label.canvas, 0x0000FF, 13, 0, kW, g.barHeight, 40));
}

TEST_F(SectionLabelTest, AHiddenLabelDrawsNothingUntilShown) {
  label.Hide();
  EXPECT_EQ(label.paintEnabled, 0);
  label.accentColour = 0x0000FF;
  label.SetCaption(u"隐藏");
  // The new accent and caption are stored, but the old pixels stay.
  EXPECT_EQ(label.canvas.GetPixel(0, 0), kAccent);
  label.Show();
  EXPECT_EQ(label.paintEnabled, 1);
  EXPECT_EQ(label.canvas.GetPixel(0, 0), 0x0000FFu);
}

TEST_F(SectionLabelTest, ALeftPressRaisesClick) {
  SimulateClick(label.canvas, SimulatedButton::kLeft, 50, 50);
  SimulateClick(label.canvas, SimulatedButton::kRight, 50, 50);
  // The right click left no entry in the log.
  EXPECT_EQ(log.events, (std::vector<std::string>{"C"}));
}

TEST_F(SectionLabelTest, StreamsItsPropertiesInOrder) {
  label.accentColour = 0x010203;
  label.caption = u"流式";
  label.barWidth = 7;
  label.showDivider = 1;
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    label.WriteToStream(&out);
  }
  rg_CorvaneBiaoQian2 copy;
  CMemoryStreamDevice in(dev.Bytes());
  CDataStream s(&in);
  copy.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), 0);
  EXPECT_EQ(copy.accentColour, 0x010203u);
  EXPECT_EQ(copy.caption, u"流式");
  EXPECT_EQ(copy.barWidth, 7);
  EXPECT_EQ(copy.showDivider, 1);
  EXPECT_EQ(copy.paintEnabled, 1);  // streamed as it stood
  // CopyFrom carries the caption over without a stream, and Reset brings the default caption back.
  rg_CorvaneBiaoQian2 fresh;
  EXPECT_TRUE(fresh.CopyFrom(copy));
  EXPECT_EQ(fresh.caption, u"流式");
  fresh.Reset();
  EXPECT_EQ(fresh.caption, u"Corvane标签");
}
