/*
 * Draws on a canvas and reads single pixels back to pin down edges, patterns, text placement and
 * picture copying as GDI defines them. The fixture gives each test a white canvas of 120 by 80
 * inside a test window, and Count totals the pixels of one colour to catch stray drawing that a
 * few samples would miss. Two tests use a canvas without a window, and the last one carries
 * settings through a stream into a second canvas.
 */
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/application.h"
#include "platform/ui/colours.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The font is set before the window is created, so the canvas has to keep it until then.
    canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
    ASSERT_TRUE(canvas.Create(&window.form, 7, 10, 10, 120, 80));
    canvas.SetBackgroundColour(0xFFFFFF);
    // The background colour alone does not repaint the pixels; Clear fills them with it, giving
    // the tests their white ground.
    canvas.Clear();
  }
  // Pixels of one colour within a rectangle [l, r) x [t, b).
  int Count(ColorRef c, int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += canvas.GetPixel(x, y) == c;
    return n;
  }
  CTestWindow window;
  rg_HuaBan canvas;
};

}  // namespace

TEST(CanvasDefaultsTest, NewCanvasHasGdiDefaults) {
  rg_HuaBan c;
  // The stored background is resolved first, because it may be a marker for the button face and
  // not a plain colour.
  EXPECT_EQ(ResolveBackgroundColour(c.GetBackgroundColour()), kButtonFaceColour);
  EXPECT_EQ(c.GetPenColour(), 0x000000u);
  EXPECT_EQ(c.GetPenWidth(), 1);
  EXPECT_EQ(c.GetPenStyle(), rg_HuaBan::kPenSolid);
  EXPECT_EQ(c.GetBrushColour(), 0xFFFFFFu);
  EXPECT_EQ(c.GetBrushStyle(), rg_HuaBan::kBrushSolid);
  EXPECT_EQ(c.GetTextColour(), 0x000000u);
  EXPECT_EQ(GetSysColor(kColorBtnFace), kButtonFaceColour);
}

TEST(CanvasDefaultsTest, WithoutAWindowNothingIsDrawnButTextIsMeasured) {
  rg_HuaBan c;
  c.Clear();
  c.DrawRectangle(0, 0, 10, 10);
  c.DrawText(0, 0, u"abc");
  // With nothing to read from, GetPixel returns all bits set, which no 24-bit colour can equal.
  EXPECT_EQ(c.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_GT(c.MeasureTextWidth(u"abc"), 0);
  // Empty text still has the height of a line.
  EXPECT_GT(c.MeasureTextHeight(u""), 0);
}

TEST_F(CanvasTest, RectangleLeavesOutItsRightAndBottomEdge) {
  canvas.SetPenColour(0x0000FF);
  canvas.SetBrushColour(0x00FF00);
  canvas.DrawRectangle(10, 5, 20, 15);
  // Outline on x = 10 and 19, y = 5 and 14; brush inside.
  EXPECT_EQ(canvas.GetPixel(10, 5), 0x0000FFu);
  EXPECT_EQ(canvas.GetPixel(19, 14), 0x0000FFu);
  EXPECT_EQ(canvas.GetPixel(20, 10), 0xFFFFFFu);
  EXPECT_EQ(canvas.GetPixel(15, 15), 0xFFFFFFu);
  EXPECT_EQ(canvas.GetPixel(15, 10), 0x00FF00u);
  // The frame is 10 by 10 pixels: two full rows of 10 and two columns of 8 without the corners
  // make 36, which leaves 8 x 8 = 64 for the brush.
  EXPECT_EQ(Count(0x0000FF, 0, 0, 120, 80), 2 * 10 + 2 * 8);
  EXPECT_EQ(Count(0x00FF00, 0, 0, 120, 80), 8 * 8);
}

TEST_F(CanvasTest, RectangleWithoutBrushIsAFrameOnly) {
  canvas.SetBrushStyle(rg_HuaBan::kBrushNull);
  canvas.SetPenColour(0x123456);
  canvas.DrawRectangle(0, 0, 120, 80);
  EXPECT_EQ(canvas.GetPixel(0, 0), 0x123456u);
  EXPECT_EQ(canvas.GetPixel(119, 79), 0x123456u);
  EXPECT_EQ(canvas.GetPixel(60, 40), 0xFFFFFFu);
  // The full canvas loses only its border, two rows of 120 and two columns of 78, or 396 pixels.
  EXPECT_EQ(Count(0x123456, 0, 0, 120, 80), 2 * 120 + 2 * 78);
}

TEST_F(CanvasTest, LinesLeaveOutTheirEndPointAndDotsAlternate) {
  canvas.SetPenColour(0xFF0000);
  canvas.DrawLine(5, 3, 15, 3);
  // From x = 5 to 15 the line covers 5 to 14, ten pixels, so lines joined end to start do not draw
  // a point twice.
  EXPECT_EQ(Count(0xFF0000, 0, 3, 120, 4), 10);
  EXPECT_EQ(canvas.GetPixel(5, 3), 0xFF0000u);
  EXPECT_EQ(canvas.GetPixel(15, 3), 0xFFFFFFu);
  canvas.SetPenStyle(rg_HuaBan::kPenDot);
  canvas.DrawLine(7, 10, 7, 30);
  for (int y = 10; y < 30; ++y) {
    // Dots are one pixel on and one off, counted from the start of the line: y = 10 is drawn, 11
    // is not.
    EXPECT_EQ(canvas.GetPixel(7, y), (y - 10) % 2 == 0 ? 0xFF0000u : 0xFFFFFFu) << y;
  }
  EXPECT_EQ(canvas.GetPixel(7, 30), 0xFFFFFFu);
}

TEST_F(CanvasTest, TextIsPlacedByItsTopLeftCorner) {
  canvas.SetTextColour(0x000000);
  const CWString text = u"翻译 Test";
  const int w = canvas.MeasureTextWidth(text), h = canvas.MeasureTextHeight(text);
  canvas.DrawText(20, 30, text);
  int ink = 0, outside = 0, minY = 1000;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (canvas.GetPixel(x, y) == 0xFFFFFFu) continue;
      // One extra column is allowed on the right, since a glyph's edge may reach just past its
      // measured width.
      bool in = x >= 20 && x < 20 + w + 1 && y >= 30 && y < 30 + h;
      (in ? ink : outside)++;
      minY = std::min(minY, y);
    }
  }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(outside, 0);
  // The glyphs start near the top of the cell, not above it (a baseline
  // placement would put them above y = 30).
  EXPECT_GE(minY, 30);
  EXPECT_LT(minY, 30 + h / 2);
}

TEST_F(CanvasTest, OpaqueTextFillsItsCell) {
  canvas.SetTextBackground(true, 0x00FFFF);
  canvas.DrawText(0, 0, u"ab");
  const int w = canvas.MeasureTextWidth(u"ab"), h = canvas.MeasureTextHeight(u"ab");
  // The last pixel of the measured cell has the background colour and the one diagonally past it
  // does not, so the fill is exactly w by h.
  EXPECT_EQ(canvas.GetPixel(w - 1, h - 1), 0x00FFFFu);
  EXPECT_EQ(canvas.GetPixel(w, h), 0xFFFFFFu);
}

TEST_F(CanvasTest, PicturesAtTheirSizeStretchedOrWithAColourLeftOut) {
  // Colours keep red in the low byte, as a Windows COLORREF does, so 0x0000FF is red.
  rg_WeiTuDuiXiangLei red = rg_WeiTuDuiXiangLei::Filled(4, 3, 0x0000FF);
  canvas.DrawPicture(red, 2, 2);
  EXPECT_EQ(Count(0x0000FF, 0, 0, 120, 80), 12);
  canvas.Clear();
  canvas.DrawPicture(red, 0, 0, 10, 6);
  // Stretching the 4 x 3 picture to 10 x 6 must fill all 60 pixels without gaps. A width and
  // height of zero, as used below, mean the picture's own size.
  EXPECT_EQ(Count(0x0000FF, 0, 0, 120, 80), 60);
  canvas.Clear();
  // The colour key leaves out every pixel of its colour; -1 copies plainly.
  canvas.DrawPicture(red, 0, 0, 0, 0, 0x0000FF);
  EXPECT_EQ(Count(0x0000FF, 0, 0, 120, 80), 0);
  canvas.DrawPicture(red, 0, 0, 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(Count(0x0000FF, 0, 0, 120, 80), 12);
  canvas.Clear();
  // An empty picture draws nothing, so all 9600 pixels stay white.
  canvas.DrawPicture(rg_WeiTuDuiXiangLei(), 0, 0);
  EXPECT_EQ(Count(0xFFFFFF, 0, 0, 120, 80), 120 * 80);
}

TEST_F(CanvasTest, BackBufferKeepsItsContentAcrossResizes) {
  canvas.SetPenColour(0xFF00FF);
  canvas.DrawLine(0, 0, 50, 0);
  canvas.SetBackgroundColour(0xFF000000);  // the button face fills new parts
  canvas.SetSize(200, 100);
  // The events are run first so that the resize has reached the widget before its size and pixels
  // are read.
  PumpEvents();
  EXPECT_EQ(canvas.GetClientWidth(), 200);
  EXPECT_EQ(canvas.GetPixel(10, 0), 0xFF00FFu);
  // This point lies outside the old 120 x 80 area, so it shows what fills the new part, while the
  // old line is kept.
  EXPECT_EQ(canvas.GetPixel(150, 90), kButtonFaceColour);
  canvas.Clear();
  EXPECT_EQ(canvas.GetPixel(10, 0), kButtonFaceColour);
}

TEST_F(CanvasTest, RedrawBracketStopsAndResumesUpdates) {
  canvas.BeginRedraw();
  EXPECT_FALSE(canvas.HostWidget()->updatesEnabled());
  canvas.SetPenColour(0);
  canvas.DrawLine(0, 0, 3, 0);
  canvas.EndRedraw();
  EXPECT_TRUE(canvas.HostWidget()->updatesEnabled());
  // The line drawn between the two calls is in the back buffer; only the painting on screen was
  // held up.
  EXPECT_EQ(canvas.GetPixel(2, 0), 0u);
}

TEST_F(CanvasTest, StreamsItsDrawingSettings) {
  canvas.SetPenColour(0x010203);
  canvas.SetBrushStyle(rg_HuaBan::kBrushNull);
  canvas.SetText(u"cap");
  CMemoryStreamDevice dev;
  {
    // The inner block ends the writing stream before the bytes are taken from the device.
    CDataStream out(&dev);
    canvas.WriteToStream(&out);
  }
  rg_HuaBan copy;
  CMemoryStreamDevice in(dev.Bytes());
  CDataStream s(&in);
  copy.ReadFromStream(&s);
  // A zero error shows that the reader found as much data as it expected, so both sides agree on
  // the layout.
  EXPECT_EQ(s.Error(), 0);
  EXPECT_EQ(copy.GetPenColour(), 0x010203u);
  EXPECT_EQ(copy.GetBrushStyle(), rg_HuaBan::kBrushNull);
  EXPECT_EQ(copy.GetText(), u"cap");
}
