#pragma once

#include <cstdint>

#include "platform/ui/window_types.h"

// System colours. The button face is one fixed value, never the toolkit's
// style palette, so that every machine draws the same pixels.
inline constexpr ColorRef kButtonFaceColour = 0xF0F0F0;

// Index of the system button-face colour (COLOR_BTNFACE).
inline constexpr int kColorBtnFace = 15;
inline constexpr int kColorWindow = 5;
inline constexpr int kColorWindowText = 8;
inline constexpr int kColorHighlight = 13;
inline constexpr int kColorHighlightText = 14;
inline constexpr int kColorGrayText = 17;
inline constexpr int kColorBtnText = 18;

// The colour of a system colour index (GetSysColor).
ColorRef GetSysColor(int index);

// Background colours where 0xFF000000 and -1 both stand for the button face.
constexpr ColorRef ResolveBackgroundColour(ColorRef c) {
  return (c == 0xFF000000u || c == 0xFFFFFFFFu) ? kButtonFaceColour : (c & 0x00FFFFFFu);
}
