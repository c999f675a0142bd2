/*
 * Does the arithmetic for laying out and scrolling a list, without state or drawing.
 * ComputeVisibleColumns decides which columns fit, and its result feeds ComputeListScrollRanges.
 * That function sizes the horizontal range at 5 positions per column, the same step
 * ListFirstColumnFromPosition divides by, so the two must change together.
 */
#include "components/list_metrics.h"

#include <algorithm>

#include "text/text_helpers.h"

// The fixed height acts as a minimum only: 10 with a text height of 16 still gives 16. Values
// below 1 mean none is set.
int32_t ListRowHeight(int32_t fixedRowHeight, int32_t textHeight, int32_t checkBoxSize,
                      int32_t rowImageSize) {
  const int32_t h = fixedRowHeight >= 1 ? fixedRowHeight : textHeight;
  return std::max({h, checkBoxSize, textHeight, rowImageSize});
}

int32_t ListHeaderHeight(int32_t fixedHeaderHeight, int32_t headerTextHeight, int32_t checkBoxSize,
                         int32_t headerImageSize, int32_t rowSpacing) {
  const int32_t h = fixedHeaderHeight >= 1 ? fixedHeaderHeight : headerTextHeight;
  return std::max({h, checkBoxSize, headerTextHeight, headerImageSize}) + rowSpacing;
}

int32_t ListVisibleRowCount(int32_t canvasHeight, int32_t pitch) {
  if (pitch <= 0) return 0;
  const int32_t room = canvasHeight - 2;
  if (room <= 0) return 0;
  // Rounds up so that a partly visible last row counts: height 102 and pitch 30 leave room for
  // 100, and 129 / 30 = 4.
  return (room + pitch - 1) / pitch;
}

ListVisibleColumns ComputeVisibleColumns(const std::vector<int32_t>& widths, int32_t first,
                                         int32_t canvasWidth) {
  ListVisibleColumns v;
  int32_t left = 0, previousRight = 0;
  for (int32_t i = std::max(first, 0); i < static_cast<int32_t>(widths.size()); ++i) {
    if (!v.indexes.empty() && previousRight >= canvasWidth) break;
    if (v.indexes.empty() && canvasWidth <= 0) break;
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(left) + widths[i], canvasWidth);
    v.indexes.push_back(i);
    v.rights.push_back(static_cast<int32_t>(right));
    previousRight = static_cast<int32_t>(right);
    // Neighbours share one pixel of border. Widths 50, 50, 50 on a canvas of 90 give rights 50 and
    // 90: the second spans 49 to 99, is clipped, and ends the loop.
    left = previousRight - 1;
  }
  return v;
}

ListScrollRanges ComputeListScrollRanges(const ListVisibleColumns& visible, int32_t canvasWidth,
                                         int32_t columnCount, int32_t rowCount,
                                         int32_t visibleRowCount) {
  ListScrollRanges r;
  int32_t hidden = 0;
  if (visible.Count() > 0) {
    // A last column touching the canvas edge may be cut off, so it counts as hidden too. With 5
    // columns, 2 visible and the last clipped, hidden is 1 + 5 - 2 = 4 and the maximum 25.
    hidden = (visible.LastRight() == canvasWidth ? 1 : 0) + columnCount - visible.Count();
    r.horizontal = hidden > 0;
  }
  // Horizontal scrolling costs one row of room, so it must be settled before the vertical range.
  const int32_t extra = r.horizontal ? 1 : 0;
  r.vertical = rowCount + extra - visibleRowCount >= 0;
  if (r.horizontal) r.horizontalMaximum = (hidden + 1) * 5;
  if (r.vertical) r.verticalMaximum = rowCount + extra - visibleRowCount + 2;
  return r;
}

int32_t ListFirstColumnFromPosition(int32_t position, int32_t columnCount) {
  const int32_t column = RoundUpNumber(false, position / 5.0) - 1;
  // Position 10 gives 10 / 5 - 1 = column 1, and 0 is raised from -1 to 0. The inner max keeps the
  // bounds valid for an empty list.
  return std::clamp(column, 0, std::max(columnCount - 1, 0));
}

// Reads a leading whole number and ignores what follows: " 42%" gives 42, and text without digits
// gives 0.
int32_t ListProgressValue(const CWString& text) {
  const std::u16string& s = text.Str();
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    if (v > 1000) v = 1000;  // far past 100; only 1-100 draw
  }
  return static_cast<int32_t>(negative ? -v : v);
}

CWString FitTextWithEllipsis(const std::function<int32_t(const CWString&)>& measure,
                             const CWString& text, int32_t room, int32_t ellipsisWidth) {
  if (measure(text) <= room) return text;
  const int32_t textRoom = room - ellipsisWidth;
  // Room for exactly the dots still yields "..", less than that yields nothing.
  if (textRoom < 0) return CWString();
  // Cut points lie between whole characters: never inside a surrogate pair.
  std::vector<int> cuts;
  const std::u16string& s = text.Str();
  for (int i = 0; i <= static_cast<int>(s.size()); ++i) {
    if (i > 0 && i < static_cast<int>(s.size()) && (s[i] & 0xFC00) == 0xDC00 &&
        (s[i - 1] & 0xFC00) == 0xD800) {
      continue;
    }
    cuts.push_back(i);
  }
  // The widths grow with the prefix: the last cut whose prefix fits.
  size_t lo = 0, hi = cuts.size() - 1;  // prefix at lo fits (empty), at hi does not
  // Halving keeps calls to measure few: 1000 cut points take about 10.
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (measure(text.Left(cuts[mid])) <= textRoom) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return text.Left(cuts[lo]) + u"..";
}
