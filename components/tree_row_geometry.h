#pragma once

#include <cstdint>

// Where the parts of one row of the tree box stand (item-canvas
// coordinates). Levels of any value give positions without overflow; the
// paint clamps them to what a canvas can draw.
struct TreeRowMetrics {
  int32_t margin = 6;
  int32_t rowGap = 3;
  int32_t rowHeight = 15;
  int32_t textHeight = 15;
  int32_t iconSize = 0;
  int32_t checkColumnWidth = 0;
  int32_t rowOffsetX = 0;
};

struct TreeRowGeometry {
  int64_t y;       // top of the row
  int64_t x0;      // the level's x: the expand glyph's left
  int64_t glyphY;  // top of the glyph and the check box
  int64_t checkX;
  int64_t iconX, iconY;
  int64_t textX, textY;
};

// `rowHeight` when at least 1, else the text height; then at least 15, the
// text height and the icon size.
int32_t TreeRowHeight(int32_t rowHeight, int32_t textHeight, int32_t iconSize);
// Rows that fit in the client height, a partly visible last row counted.
int32_t TreeRowsFit(int32_t clientHeight, int32_t rowGap, int32_t rowHeight);
TreeRowGeometry ComputeTreeRowGeometry(const TreeRowMetrics& m, int32_t slot, int64_t level);
