#pragma once

#include <cstdint>

#include "base/wstring.h"

// How the window layer reads a seven-item font text ("face, size, bold,
// italic, underline, strike-out, angle"): its own rules, stricter than the
// font description's (a switch is on only when it reads exactly "1").
struct FontSpec {
  CWString face;            // empty: the default face; at most 31 characters
  int32_t pixelHeight = 0;  // 0: the default height
  int32_t weight = 400;     // 700 when bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int32_t angle = 0;  // tenths of a degree, 0..3599
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The largest character height the window layer hands to the font engine.
inline constexpr int32_t kMaxFontPixelHeight = 4096;

// Reads a font text. `dpi` is the screen's vertical dots per inch.
FontSpec ParseFontText(const CWString& text, int32_t dpi);

// |size| x dpi / 72, rounded to the nearest whole number, computed without
// overflow and limited to kMaxFontPixelHeight.
int32_t FontPixelHeight(int64_t size, int32_t dpi);
