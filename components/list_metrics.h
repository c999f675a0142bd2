#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/wstring.h"

// Geometry of the super list box as pure functions, in pixels.

// fixedRowHeight when 1 or more, else the text height; then at least the
// check box size, the text height and the row image size.
int32_t ListRowHeight(int32_t fixedRowHeight, int32_t textHeight, int32_t checkBoxSize,
                      int32_t rowImageSize);
// The same from the header's values, plus the row spacing.
int32_t ListHeaderHeight(int32_t fixedHeaderHeight, int32_t headerTextHeight, int32_t checkBoxSize,
                         int32_t headerImageSize, int32_t rowSpacing);
// Row slots on a canvas of that client height, the last one maybe cut.
int32_t ListVisibleRowCount(int32_t canvasHeight, int32_t pitch);

// The columns a header paint shows from `first`, in display order: each
// starts one pixel left of the previous one's right edge (neighbours share a
// border) and the right edges are cut to the canvas width.
struct ListVisibleColumns {
  std::vector<int32_t> rights;
  std::vector<int32_t> indexes;
  int32_t Count() const { return static_cast<int32_t>(indexes.size()); }
  int32_t LastRight() const { return rights.empty() ? 0 : rights.back(); }
};
ListVisibleColumns ComputeVisibleColumns(const std::vector<int32_t>& widths, int32_t first,
                                         int32_t canvasWidth);

// Whether the bars are needed, and their maxima (positions run from 1).
struct ListScrollRanges {
  bool horizontal = false;
  bool vertical = false;
  int32_t horizontalMaximum = 0;
  int32_t verticalMaximum = 0;
};
ListScrollRanges ComputeListScrollRanges(const ListVisibleColumns& visible, int32_t canvasWidth,
                                         int32_t columnCount, int32_t rowCount,
                                         int32_t visibleRowCount);
// The first visible column for a horizontal position (five per column): at
// most the last column, so a column wider than the list stays reachable.
int32_t ListFirstColumnFromPosition(int32_t position, int32_t columnCount);

// A progress cell's value: leading white space, a sign and the digits up to
// the first other character; 0 without digits.
int32_t ListProgressValue(const CWString& text);

// The text when it fits the room; else its longest prefix that fits the
// room less the ellipsis width, with ".." appended ("" when that room is
// below 0). A surrogate pair is never cut. `measure` gives a text's width.
CWString FitTextWithEllipsis(const std::function<int32_t(const CWString&)>& measure,
                             const CWString& text, int32_t room, int32_t ellipsisWidth);
