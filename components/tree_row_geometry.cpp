/*
 * Works out a row's height, how many rows fit, and the positions of one row's parts. A check
 * column or icon of size 0 takes no room, so what follows it moves left.
 */
#include "components/tree_row_geometry.h"

#include <algorithm>
#include <cmath>

#include "text/text_helpers.h"

namespace {

int64_t RoundHalfAway(double v) { return static_cast<int64_t>(std::llround(v)); }

}  // namespace

int32_t TreeRowHeight(int32_t rowHeight, int32_t textHeight, int32_t iconSize) {
  const int32_t h = rowHeight >= 1 ? rowHeight : textHeight;
  return std::max({h, 15, textHeight, iconSize});
}

int32_t TreeRowsFit(int32_t clientHeight, int32_t rowGap, int32_t rowHeight) {
  const int32_t step = rowGap + rowHeight;
  if (step <= 0) return 0;
  return RoundUpNumber(false, static_cast<double>(clientHeight) / step);
}

TreeRowGeometry ComputeTreeRowGeometry(const TreeRowMetrics& m, int32_t slot, int64_t level) {
  TreeRowGeometry g;
  const int64_t inset = static_cast<int64_t>(m.margin * 0.8);
  g.y = m.margin + static_cast<int64_t>(slot) * (m.rowGap + m.rowHeight);
  // At margin 6 and offset 0, level 2 starts at 6 + 2 * 21 = 48.
  g.x0 = static_cast<int64_t>(m.margin) + m.rowOffsetX + level * (m.margin + 15);
  // Halves round away from zero: a row 20 high gives 2.5, so the glyph stands 3 below the row's
  // top.
  g.glyphY = g.y + RoundHalfAway((m.rowHeight - 15) / 2.0);
  g.checkX = g.x0 + inset + 15;
  g.iconX = g.x0 + 15 + inset + (m.checkColumnWidth > 0 ? m.checkColumnWidth + m.margin : 0);
  g.iconY = g.y + RoundHalfAway((m.rowHeight - m.iconSize) / 2.0);
  g.textX = g.iconX + (m.iconSize > 0 ? m.iconSize + m.margin : 0);
  g.textY = g.y + RoundHalfAway((m.rowHeight - m.textHeight) / 2.0);
  return g;
}
