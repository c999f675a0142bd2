// Painting, layout and scrolling of the tree box.
#include <algorithm>
#include <map>

#include "components/tree_box.h"
#include "components/tree_row_geometry.h"
#include "text/text_helpers.h"

namespace {

constexpr ColorRef kSelectionColour = 0xC06000;
constexpr ColorRef kLineColour = 0xC0C0C0;
// Longer text is cut to this length and given "..", so what is measured and drawn has at most 1002
// units.
constexpr int32_t kMaxTextUnits = 1000;
constexpr int32_t kMaxCanvasWidth = 65535;

// Far outside any canvas, but safe to add to.
int32_t Px(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); }

// Builds the comma-separated font description that SetFontFromText takes. Face Arial, size 9, bold
// and underlined gives "Arial, 9, 1, 0, 1, 0, 0".
CWString FontText(const CWString& face, int32_t size, bool bold, bool underline) {
  return face + CWString(u", ") + CWString::FromInt(size) + CWString(bold ? u", 1" : u", 0") +
         CWString(u", 0") + CWString(underline ? u", 1" : u", 0") + CWString(u", 0, 0");
}

}  // namespace

// A negative firstItem keeps the current top item, and another value becomes the new top. Row
// metrics come first, then the rows, the tree lines and the scroll bars, because each stage uses
// results of the one before.
void rg_CorvaneShuXingKuang::Repaint(int32_t firstItem) {
  if (autoRedraw != 1 || paintEnabled != 1) return;
  if (repaintDepth_ > 4) return;  // scroll bar reports re-entering the paint
  ++repaintDepth_;
  CObjectPointer self = self_.Pointer();
  StartIndexBuilds();
  itemCanvas.SetBackgroundColour(backColour);
  // The colour -1 means "not set". The field itself is overwritten here, so a later change of
  // backColour no longer reaches it.
  if (itemBackColour == static_cast<ColorRef>(-1)) itemBackColour = backColour;
  if (firstItem < 0) {
    firstItem = topItem;
  } else if (firstItem != topItem) {
    // The remembered location belongs to the old top item and must be dropped with it.
    topLocationItem_ = -1;
    topItem = firstItem;
    topGone_ = false;
  }
  // The plain font has to be set before measuring: textHeight feeds the row height, which in turn
  // decides rowsFit.
  itemCanvas.SetFontFromText(FontText(fontFace, fontSize, false, false));
  textHeight = itemCanvas.MeasureTextHeight(CWString(u"A"));
  rowHeightPx = TreeRowHeight(rowHeight, textHeight, iconSize);
  checkColumnWidth = showCheckBoxes == 1 ? 15 : 0;
  rowsFit = TreeRowsFit(GetClientHeight(), rowGap, rowHeightPx);

  itemCanvas.BeginRedraw();
  itemCanvas.Clear();
  // These five lists run in parallel, one entry per painted slot, so they are cleared together and
  // PaintRows adds to all of them for each row.
  rowItems.clear();
  rowGlyphX.clear();
  rowCheckX.clear();
  rowLabelStart.clear();
  rowLabelEnd.clear();
  // The visible row list must be current before GetItemOfVisibleRow and visibleCount are used
  // below.
  if (!IsVisibleRowListCurrent()) {
    BuildVisibleRows(-1);
    topLocationItem_ = -1;
  }
  if (topGone_ || (topItem >= itemCount && itemCount > 0)) {
    // The top item went: show the last full page.
    const int32_t step = std::max(rowGap + rowHeightPx, 1);
    // Visible rows count from 1. With a client height of 200 and a step of 20, full is 10, so 50
    // visible rows put row 41 on top and rows 41 to 50 fill the page.
    const int32_t full = std::max(GetClientHeight() / step, 1);
    topItem = std::max(GetItemOfVisibleRow(std::max(visibleCount - full + 1, 1)), 0);
    topLocationItem_ = -1;
    topGone_ = false;
  }
  int32_t contentWidth = 0;
  // Fills rowItems and rowGlyphX, which PaintTreeLines reads, and contentWidth, which sets the
  // canvas width.
  PaintRows(contentWidth);
  if (showLines == 1) PaintTreeLines();
  bool grew = false;
  LayOutScrollBars(contentWidth, grew);
  --repaintDepth_;
  if (!self.IsSet()) return;
  // The canvas has just been widened, so the rows are painted again at the new width. The depth is
  // already lowered, so this pass counts at the same depth as the one it replaces.
  if (grew) {
    Repaint(-1);  // closes the bracket
    return;
  }
  itemCanvas.EndRedraw();
}

// Walks the items from topItem, carrying the location `at` along so that LocateItem is needed only
// when it is unset. Raises contentWidth to the right edge of the widest text plus the margin.
void rg_CorvaneShuXingKuang::PaintRows(int32_t& contentWidth) {
  TreeRowMetrics m{margin, rowGap, rowHeightPx, textHeight, iconSize, checkColumnWidth, rowOffsetX};
  const int32_t canvasWidth = itemCanvas.GetClientWidth();
  TreeItemLocation at;
  int32_t a = topItem;
  // The remembered location holds only for the same item and the same state of the data, hence
  // both tests.
  if (topLocationItem_ == a && topLocationFor_ == changeNumber_) at = topLocation_;
  for (int32_t slot = 0; slot < rowsFit; ++slot) {
    if (a < 0 || a >= itemCount) break;
    if (!at.IsSet() && !LocateItem(a, at)) break;
    if (slot == 0) {
      topLocation_ = at;
      topLocationItem_ = a;
      topLocationFor_ = changeNumber_;
    }
    const TreeRowGeometry g = ComputeTreeRowGeometry(m, slot, at.level);
    const int32_t y = Px(g.y);
    const bool selected = a == selectedItem;
    rowItems.push_back(a);
    // The full-width band goes down before glyphs, icon and text, which would otherwise be
    // covered. With y 100, rowGap 4 and row height 20 it spans 98 to 122.
    if (selected && fullRowSelect == 1) {
      itemCanvas.SetPenColour(backColour);
      itemCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
      itemCanvas.SetBrushColour(kSelectionColour);
      itemCanvas.DrawRectangle(0, y - rowGap / 2, canvasWidth, y + rowGap / 2 + rowHeightPx);
    }
    CWString text = GetItemText(a, &at);
    if (text.Length() > kMaxTextUnits) text = text.Left(kMaxTextUnits) + CWString(u"..");
    // The state byte holds two facts: below 2 the item is collapsed, and 1 or 3 makes its text
    // bold. So 0 is collapsed and plain, 3 is expanded and bold.
    const int32_t e = HeaderByte(at, 16);
    const bool hot = hotTracking == 1 && a == hotItem && !selected;
    // Must precede MeasureTextWidth, since bold text has a different width.
    itemCanvas.SetFontFromText(FontText(fontFace, fontSize, e == 1 || e == 3, hot));
    const int32_t xt = Px(g.textX);
    const int32_t w = itemCanvas.MeasureTextWidth(text);
    contentWidth = std::max(contentWidth, Px(static_cast<int64_t>(xt) + w + margin));
    const int32_t glyphY = Px(g.glyphY);
    // HasChildren gets a copy, so `at` stays on this row for the header reads that follow.
    TreeItemLocation probe = at;
    if (HasChildren(a, &probe)) {
      DrawExpandGlyph(Px(g.x0), glyphY, glyphBox, e);
      rowGlyphX.push_back(Px(g.x0));
    } else {
      rowGlyphX.push_back(kNoX);
    }
    // DrawCheckBox returns false for a state outside 0 to 2. The row then gets kNoX, as it does
    // when the check column is off.
    if (checkColumnWidth > 0 && DrawCheckBox(Px(g.checkX), glyphY, glyphBox, HeaderByte(at, 17))) {
      rowCheckX.push_back(Px(g.checkX));
    } else {
      rowCheckX.push_back(kNoX);
    }
    if (iconSize > 0) {
      int32_t image = HeaderInt(at, 4);
      // An item without a selected image has -1 here and keeps its normal one.
      if (selected && HeaderInt(at, 8) != -1) image = HeaderInt(at, 8);
      if (image >= 0 && image < images.GetCount()) {
        // Only the count of images is tested, so imageTransparentColours must have an entry for
        // each image.
        const ColorRef transparent = imageTransparentColours[image];
        itemCanvas.DrawPicture(images[image], Px(g.iconX), Px(g.iconY), iconSize, iconSize,
                               transparent);
      }
    }
    if (fullRowSelect == 1) {
      rowLabelStart.push_back(0);
      rowLabelEnd.push_back(canvasWidth);
    } else {
      // The label range includes the icon. Text at 60 with width 50, icon size 16 and margin 4
      // gives 40 to 110.
      rowLabelStart.push_back(xt - (iconSize > 0 ? iconSize + margin : 0));
      rowLabelEnd.push_back(xt + w);
    }
    if (selected) {
      if (fullRowSelect == 0) {
        itemCanvas.SetPenColour(backColour);
        itemCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
        itemCanvas.SetBrushColour(kSelectionColour);
        itemCanvas.DrawRectangle(xt - 2, y - rowGap / 2, xt + w + 2, y + rowGap / 2 + rowHeightPx);
      }
      itemCanvas.SetTextColour(0xFFFFFF);
      itemCanvas.SetTextBackground(true, kSelectionColour);
    } else {
      // A stored colour of -1 means the tree's default, and itemColoursOff_ forces that default on
      // all items.
      const int32_t own = itemColoursOff_ ? -1 : HeaderInt(at, 18);
      const int32_t ownBack = itemColoursOff_ ? -1 : HeaderInt(at, 22);
      itemCanvas.SetTextColour(own != -1 ? static_cast<ColorRef>(own) : itemTextColour);
      itemCanvas.SetTextBackground(true,
                                   ownBack != -1 ? static_cast<ColorRef>(ownBack) : itemBackColour);
    }
    itemCanvas.DrawText(xt, Px(g.textY), text);
    // A collapsed item's descendants are not shown, so the walk jumps over its subtree. Otherwise
    // index and location both move on by one record, and they must stay in step.
    if (e < 2) {
      a = SkipSubtree(a, at);
    } else {
      ++a;
      if (a < itemCount && !NextItem(at)) break;
    }
  }
  itemCanvas.SetTextBackground(false);
}

// Joins siblings with vertical lines and gives each a short horizontal stub. Root items at level 0
// get neither. It relies on rowItems and rowGlyphX from the PaintRows call just before.
void rg_CorvaneShuXingKuang::PaintTreeLines() {
  if (rowItems.empty()) return;
  itemCanvas.SetPenColour(kLineColour);
  itemCanvas.SetPenStyle(rg_HuaBan::kPenSolid);
  const int32_t height = itemCanvas.GetClientHeight();
  const int32_t step = rowGap + rowHeightPx;
  const int32_t first = rowItems.front(), last = rowItems.back();
  struct Row {
    int32_t middle, cx, stubEnd;
  };
  std::map<int64_t, Row> byLevel;  // the last painted row of each level
  // Lower than any level, so the first row never triggers the erase below.
  int64_t previousLevel = INT64_MIN;
  for (size_t s = 0; s < rowItems.size(); ++s) {
    const int32_t item = rowItems[s];
    TreeItemLocation at;
    if (!LocateItem(item, at)) break;
    const int64_t level = at.level;
    const int64_t x0 = static_cast<int64_t>(margin) + rowOffsetX + level * (margin + 15);
    Row row;
    row.middle = Px(margin + static_cast<int64_t>(s) * step + rowHeightPx / 2);
    row.cx = Px(x0 - margin);
    // The stub stops at the expand glyph, or runs 15 pixels further across the empty glyph column.
    row.stubEnd = Px(rowGlyphX[s] != kNoX ? x0 : x0 + 15);
    auto stub = [&](const Row& r) { itemCanvas.DrawLine(r.cx, r.middle, r.stubEnd, r.middle); };
    // Returning to a shallower level ends the deeper groups. For levels 1, 2, 1, 2 the second 1
    // removes the entry for 2, so the last row is not joined to a child of another parent.
    if (level < previousLevel)
      byLevel.erase(byLevel.upper_bound(level), byLevel.upper_bound(previousLevel));
    auto found = byLevel.find(level);
    if (found != byLevel.end()) {
      if (level > 0) {
        itemCanvas.DrawLine(row.cx, found->second.middle, row.cx, row.middle);
        stub(found->second);
        stub(row);
      }
    } else if (level > 0) {
      // No sibling is painted above this row. If one lies above the view, the line comes in from
      // the top edge.
      const int32_t previous = GetPreviousSibling(item, &at);
      if (previous >= 0 && previous < first) {
        itemCanvas.DrawLine(row.cx, 0, row.cx, row.middle);
        stub(row);
      }
    }
    byLevel[level] = row;
    if (level > 0) {
      // A next sibling below the view takes the line to the bottom edge. The value -1 for none
      // never passes this test.
      const int32_t next = GetNextSibling(item, &at);
      if (next > last) {
        itemCanvas.DrawLine(row.cx, row.middle, row.cx, height);
        stub(row);
      }
    }
    previousLevel = level;
  }
  // The lines of open ancestors that pass through the whole view.
  if (!IsParentCacheValid() || !IsSiblingCacheValid()) return;
  // The guard ends the climb after itemCount steps, even if the parent links formed a loop.
  for (int32_t a = GetParentItem(first), guard = 0; a >= 0 && guard < itemCount; ++guard) {
    TreeItemLocation at;
    if (!LocateItem(a, at)) break;
    // An ancestor whose next sibling is within the view needs nothing here, as that sibling's row
    // already drew the line from the top.
    if (at.level >= 1 && GetNextSibling(a, &at) > last) {
      const int32_t x = Px(static_cast<int64_t>(at.level) * (margin + 15) + rowOffsetX);
      itemCanvas.DrawLine(x, 0, x, height);
    }
    a = GetParentItem(a, &at);
  }
}

// Sizes the canvas, then places and shows the bars. When the canvas has to widen, it sets grew and
// returns before touching the bars, since the caller repaints and comes back here.
void rg_CorvaneShuXingKuang::LayOutScrollBars(int32_t contentWidth, bool& grew) {
  // Tested after the bar updates below, so that members are left alone once the control has gone.
  CObjectPointer self = self_.Pointer();
  const int32_t clientWidth = GetClientWidth(), clientHeight = GetClientHeight();
  // With rowsFit 10 the bar appears from 10 visible rows on, while 9 do without it.
  vScrollShown = rowsFit - 1 < visibleCount ? 1 : 0;
  const int32_t vw = vScrollShown ? vScroll.GetWidth() + 1 : 0;
  const int32_t width = std::min(std::max(contentWidth, clientWidth - vw), kMaxCanvasWidth);
  if (width != itemCanvas.GetWidth() && width > 0) {
    grew = width > itemCanvas.GetWidth();
    itemCanvas.SetSize(width, std::max(clientHeight, 1));
    if (grew) return;
  }
  canvasWidth_ = itemCanvas.GetWidth();
  // The horizontal bar stays hidden while the vertical one is being dragged.
  hScrollShown = clientWidth - vw < canvasWidth_ && vScroll.dragging == 0 ? 1 : 0;
  const int32_t vBarWidth = vScroll.GetWidth(), hBarHeight = hScroll.GetHeight();
  hScroll.Move(1, clientHeight - hBarHeight - 1,
               std::max(clientWidth - (vScrollShown ? vBarWidth : 0) - 2, 0), hBarHeight);
  vScroll.Move(clientWidth - vBarWidth - 1, 1, vBarWidth,
               std::max(clientHeight - (hScrollShown ? hBarHeight : 0) - 2, 0));
  hScroll.UpdateMetrics();
  vScroll.UpdateMetrics();
  if (hScrollShown) {
    // One step equals one text height, the same unit OnScrollBarPositionChanged uses, and the
    // final 1 is there because positions start at 1.
    const int32_t maximum =
        RoundUpNumber(
            false, static_cast<double>(canvasWidth_ + vw - clientWidth) / std::max(textHeight, 1)) +
        1;
    if (maximum != hScroll.maximum) {
      hScroll.maximum = maximum;
      hScroll.Update(0, 0);
    }
  } else {
    hScroll.position = 1;
    hScroll.Update(0, 0);
  }
  if (!self.IsSet()) return;
  if (vScrollShown) {
    // For 50 visible rows and rowsFit 11 this gives 41, so the last position shows rows 41 to 50.
    // A shown horizontal bar adds one position, as it covers part of the canvas.
    const int32_t maximum = visibleCount + (hScrollShown ? 1 : 0) - rowsFit + 2;
    if (maximum != vScroll.maximum) {
      vScroll.maximum = maximum;
      vScroll.Update(0, 0);
    }
  } else {
    vScroll.position = 1;
    vScroll.Update(0, 0);
  }
  if (!self.IsSet()) return;
  vFiller.Move(vScroll.GetLeft(), vScroll.GetTop(), vBarWidth + 1, clientHeight);
  hFiller.Move(hScroll.GetLeft(), hScroll.GetTop(), clientWidth, hBarHeight + 1);
  vScroll.SetVisible(vScrollShown == 1);
  vFiller.SetVisible(vScrollShown == 1);
  hScroll.SetVisible(hScrollShown == 1);
  hFiller.SetVisible(hScrollShown == 1);
  // Fillers stand behind their bars, the item canvas behind them all.
  vFiller.BringToTop();
  hFiller.BringToTop();
  vScroll.BringToTop();
  hScroll.BringToTop();
  // Raised last, or the canvas and bars would hide an open editor.
  if (IsLabelEditOpen()) labelEditor.BringToTop();
}

// Draws a boxed minus sign and, for the collapsed states 0 and 1, adds the vertical stroke that
// makes it a plus. Size 11 puts both strokes at offset 5.
bool rg_CorvaneShuXingKuang::DrawExpandGlyph(int32_t x, int32_t y, int32_t size,
                                             int32_t expandState) {
  itemCanvas.SetPenStyle(rg_HuaBan::kPenSolid);
  itemCanvas.SetPenColour(0xFF8080);
  itemCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
  itemCanvas.SetBrushColour(0xFFFFFF);
  itemCanvas.DrawRectangle(x + 2, y + 2, x + size - 2, y + size - 2);
  itemCanvas.SetPenColour(0x000000);
  const int32_t m = (size - 4) / 2 + 2;
  itemCanvas.DrawLine(x + 4, y + m, x + size - 4, y + m);
  if (expandState < 2) itemCanvas.DrawLine(x + m, y + 4, x + m, y + size - 4);
  return true;
}

// State 0 is an empty box, 1 a filled square and 2 a triangle in the lower left half. Other values
// draw nothing and return false, which tells PaintRows that the row has no box.
bool rg_CorvaneShuXingKuang::DrawCheckBox(int32_t x, int32_t y, int32_t size, int32_t checkState) {
  if (checkState > 2 || checkState < 0) return false;
  itemCanvas.SetPenStyle(rg_HuaBan::kPenSolid);
  itemCanvas.SetPenColour(0xFF0000);
  itemCanvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
  itemCanvas.SetBrushColour(0xFFFFFF);
  itemCanvas.DrawRectangle(x, y, x + size, y + size);
  itemCanvas.SetPenColour(itemCanvas.GetBackgroundColour());
  itemCanvas.SetBrushColour(0x0000FF);
  if (checkState == 1) {
    itemCanvas.DrawRectangle(x + 2, y + 2, x + size - 2, y + size - 2);
  } else if (checkState == 2) {
    itemCanvas.DrawPolygon({{x + 2, y + 1}, {x + 2, y + size - 3}, {x + size - 2, y + size - 3}});
  }
  return true;
}

void rg_CorvaneShuXingKuang::OnResized() {
  const int32_t w = GetClientWidth(), h = GetClientHeight();
  if (w <= 0 || h <= 0) return;
  // The height must be set here, because LayOutScrollBars resizes the canvas only when its width
  // changes.
  itemCanvas.SetSize(std::max(itemCanvas.GetWidth(), 1), h);
  Repaint(-1);
}

// Horizontal scrolling just moves the canvas, while vertical scrolling repaints from another top
// item. An open label edit is committed first.
void rg_CorvaneShuXingKuang::OnScrollBarPositionChanged(const CWinControl* bar, int32_t position) {
  if (IsLabelEditOpen()) {
    itemCanvas.SetFocus();  // the editor's focus loss commits
    CommitLabelEdit();
  }
  if (bar == &hScroll) {
    const int32_t vw = vScrollShown ? vScroll.GetWidth() + 1 : 0;
    // The last position aligns the canvas's right edge with the visible area: 300 - 17 - 500 gives
    // -217. Others move by text heights, so position 3 at height 16 gives -32.
    const int32_t left = position == hScroll.maximum
                             ? GetClientWidth() - vw - itemCanvas.GetWidth()
                             : Px((1 - static_cast<int64_t>(position)) * textHeight);
    itemCanvas.SetPosition(left, 0);
    return;
  }
  // The position is a visible row number counted from 1. If no item answers to it, -1 keeps the
  // present top.
  const int32_t item = GetItemOfVisibleRow(position);
  Repaint(item >= 0 ? item : -1);
}
