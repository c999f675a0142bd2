#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/win_control.h"

// A child window to draw on, over a back buffer that keeps its content until
// it is drawn over (also across resizes). Drawing follows GDI: rectangles
// and lines leave out their right and bottom edge and their end point, and
// text at a point is placed by its top-left corner. A new canvas has the
// button-face background, a solid black pen one pixel wide, a solid white
// brush, black text on a transparent background.
class rg_HuaBan : public CObjectOf<rg_HuaBan, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_HuaBan";
  static constexpr auto Fields() {
    using T = rg_HuaBan;
    return std::make_tuple(fields::Deep(&T::persistentBuffer_), fields::Deep(&T::background_),
                           fields::Deep(&T::penColour_), fields::Deep(&T::penStyle_),
                           fields::Deep(&T::penWidth_), fields::Deep(&T::brushColour_),
                           fields::Deep(&T::brushStyle_), fields::Deep(&T::textColour_),
                           fields::Deep(&T::textBackColour_), fields::Deep(&T::textOpaque_));
  }

  enum PenStyle : int32_t { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenNull = 5 };
  enum BrushStyle : int32_t { kBrushSolid = 0, kBrushNull = 1 };

  rg_HuaBan() = default;

  void SetPersistentBuffer(bool on) { persistentBuffer_ = on ? 1 : 0; }
  bool HasPersistentBuffer() const { return persistentBuffer_ != 0; }
  // 0xFF000000 and -1 are the button face.
  void SetBackgroundColour(ColorRef colour);
  ColorRef GetBackgroundColour() const { return background_; }
  void SetPenColour(ColorRef colour) { penColour_ = colour; }
  ColorRef GetPenColour() const { return penColour_; }
  void SetPenStyle(int32_t style) { penStyle_ = style; }
  int32_t GetPenStyle() const { return penStyle_; }
  void SetPenWidth(int32_t width) { penWidth_ = width < 1 ? 1 : width; }
  int32_t GetPenWidth() const { return penWidth_; }
  void SetBrushColour(ColorRef colour) { brushColour_ = colour; }
  ColorRef GetBrushColour() const { return brushColour_; }
  void SetBrushStyle(int32_t style) { brushStyle_ = style; }
  int32_t GetBrushStyle() const { return brushStyle_; }
  void SetTextColour(ColorRef colour) { textColour_ = colour; }
  ColorRef GetTextColour() const { return textColour_; }
  // An opaque text background fills each text's cell first.
  void SetTextBackground(bool opaque, ColorRef colour = 0xFFFFFF) {
    textOpaque_ = opaque ? 1 : 0;
    textBackColour_ = colour;
  }

  // Fills the whole canvas with the background colour.
  void Clear();
  void DrawRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // A rectangle whose corners are arcs of an ellipse of the given size.
  void DrawRoundRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t ellipseWidth = 5, int32_t ellipseHeight = 5);
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DrawPolygon(const std::vector<WinPoint>& points);
  // One line of text with its top-left corner at (x, y).
  void DrawText(int32_t x, int32_t y, const CWString& text);
  int32_t MeasureTextWidth(const CWString& text) const;
  // The height of the font's character cell (also for an empty text).
  int32_t MeasureTextHeight(const CWString& text) const;
  // A picture at (x, y) at its own size, or stretched to the width and height
  // given (0 = its own); pixels of the transparent colour are left out
  // (0 = none, -1 = a plain copy).
  void DrawPicture(const rg_WeiTuDuiXiangLei& picture, int32_t x, int32_t y, int32_t width = 0,
                   int32_t height = 0, ColorRef transparent = 0);

  // The redraw bracket: nothing is shown between the two; the end shows the
  // whole canvas anew.
  void BeginRedraw();
  void EndRedraw();

  // The colour of a pixel of the back buffer; 0xFFFFFFFF outside or
  // without a window.
  ColorRef GetPixel(int32_t x, int32_t y) const;
  // A copy of the back buffer.
  rg_WeiTuDuiXiangLei Snapshot() const;

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void OnHostCreated() override;

 private:
  int32_t persistentBuffer_ = 0;
  ColorRef background_ = 0xFF000000;
  ColorRef penColour_ = 0x000000;
  int32_t penStyle_ = kPenSolid;
  int32_t penWidth_ = 1;
  ColorRef brushColour_ = 0xFFFFFF;
  int32_t brushStyle_ = kBrushSolid;
  ColorRef textColour_ = 0x000000;
  ColorRef textBackColour_ = 0xFFFFFF;
  int32_t textOpaque_ = 0;
};
