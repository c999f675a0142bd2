/*
 * Drives the tree control in a test window with simulated mouse, keyboard, wheel and file-drop
 * input, then compares the events its owner logged, its public row tables and the painted pixels.
 * The tests on the common fixture start from the same small sample, already painted. A step is
 * usually input, then PumpEvents so that queued work runs, then Take, which empties the log so
 * that the next expectation covers just the next step. Bulk edits run with autoRedraw at 0 and end
 * with a Repaint, a selection or another call that brings the painted rows up to date. The
 * lifetime tests keep the tree on the heap instead, so that it can be destroyed in the middle of
 * one of its own calls.
 */
#include "components/tree_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/component_events.h"
#include "components/tree_row_geometry.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "tests/components/component_test_support.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

using Tree = rg_CorvaneShuXingKuang;
// These are Windows virtual-key codes. The log shows them in decimal, so 0x28 appears as "key 40"
// and 0x71 as "key 113".
constexpr int32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kF2 = 0x71;

// The owner of a tree: writes down every event, answers the vetoes.
class TreeOwner : public CBaseObject {
 public:
  // The reasons expected below are 0 for a change made by code, 1 for a left press or a press on
  // empty space, 2 for an arrow key and 3 for a right press on another item.
  int32_t OnSelection(int32_t item, int32_t reason) {
    Log("sel " + std::to_string(item) + " " + std::to_string(reason));
    return 0;
  }
  // A nonzero answer is a veto. The question is logged before the answer is given, so a refused
  // attempt still shows up in the log.
  int32_t OnExpandToggling(int32_t item) {
    Log("expand? " + std::to_string(item));
    return vetoExpand;
  }
  int32_t OnCheckToggling(int32_t item) {
    Log("check? " + std::to_string(item));
    return vetoCheck;
  }
  int32_t OnCheckToggled(int32_t item) {
    Log("checked " + std::to_string(item));
    return 0;
  }
  int32_t OnKey(int32_t key, int32_t) {
    Log("key " + std::to_string(key));
    return 0;
  }
  int32_t OnRightClicked() {
    Log("right");
    return 0;
  }
  int32_t OnHot(int32_t item) {
    Log("hot " + std::to_string(item));
    return 0;
  }
  int32_t OnEditStarting(int32_t item) {
    Log("edit? " + std::to_string(item));
    return vetoEdit;
  }
  // Logs the old and the new text as "commit 4 other>alpha". A nonzero answer makes the tree keep
  // the old text.
  int32_t OnCommitted(int32_t item, const CWString& before, const CWString& after) {
    Log("commit " + std::to_string(item) + " " + before.ToUtf8() + ">" + after.ToUtf8());
    return vetoCommit;
  }
  // Joins the paths of one call into one entry, each path ended by ";". Three files reported in
  // three calls would give three entries and fail the comparison.
  int32_t OnFiles(const rg_WenBenShuZuLei& paths) {
    std::string all;
    for (const CWString& p : paths) all += p.ToUtf8() + ";";
    Log("files " + all);
    return 0;
  }
  // Each handler is registered with the same pointer to this owner, and the wrapper turns the call
  // into one of the members above. A new handler needs a line here, or its events never reach the
  // log.
  void Bind(Tree& tree) {
    const CObjectPointer& me = self_.Pointer();
    tree.SetSelectionChangedHandler(&MemberHandler<&TreeOwner::OnSelection>, me);
    tree.SetExpandTogglingHandler(&MemberHandler<&TreeOwner::OnExpandToggling>, me);
    tree.SetCheckTogglingHandler(&MemberHandler<&TreeOwner::OnCheckToggling>, me);
    tree.SetCheckToggledHandler(&MemberHandler<&TreeOwner::OnCheckToggled>, me);
    tree.SetKeyDownHandler(&MemberHandler<&TreeOwner::OnKey>, me);
    tree.SetItemRightClickedHandler(&MemberHandler<&TreeOwner::OnRightClicked>, me);
    tree.SetHotItemChangedHandler(&MemberHandler<&TreeOwner::OnHot>, me);
    tree.SetLabelEditStartingHandler(&MemberHandler<&TreeOwner::OnEditStarting>, me);
    tree.SetLabelEditCommittedHandler(&MemberHandler<&TreeOwner::OnCommitted>, me);
    tree.SetFilesDroppedHandler(&MemberHandler<&TreeOwner::OnFiles>, me);
  }
  void Log(const std::string& s) { events.push_back(s); }
  // Leaves the log empty, so a second call in a row returns nothing.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  // The events but the hot-item changes that the pointer's moves bring.
  std::vector<std::string> TakeClicks() {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Take has already emptied the log, so the dropped hot entries are gone and a later Take won't
    // find them.
    for (std::string& e : Take())
      if (e.rfind("hot ", 0) != 0) out.push_back(std::move(e));
    return out;
  }

  std::vector<std::string> events;
  // 0 lets the action go on. A veto stays in force until the test sets it back, so a test that
  // goes on after a refusal must clear it first.
  int32_t vetoExpand = 0, vetoCheck = 0, vetoEdit = 0, vetoCommit = 0;

 private:
  CSelfPointer self_{this};
};

using Events = std::vector<std::string>;

// root(0) [a(1) [a1(2)] b(3)] other(4), root expanded.
void FillSample(Tree& tree) {
  // With autoRedraw at 0 nothing is painted while the items go in, and the closing Repaint paints
  // once. The fourth argument of AppendItem is the expand state, 2 for open, and the last is the
  // level: "a1" at level 2 right after "a" at level 1 becomes its child.
  tree.autoRedraw = 0;
  tree.AppendItem(u"root", 0, 0, 2, 0);
  tree.AppendItem(u"a", 1, 0, 0, 1);
  tree.AppendItem(u"a1", 2, 0, 0, 2);
  tree.AppendItem(u"b", 3, 0, 0, 1);
  tree.AppendItem(u"other", 4, 0, 0, 0);
  tree.autoRedraw = 1;
  tree.Repaint(-1);
}

// Hands each test a 300 by 200 control that shows rows for items 0, 1, 3 and 4, with item 2 hidden
// under the closed "a". Filling the sample raises no events, and the tests rely on that when they
// compare their first Take.
class TreeBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Create(&window.form, 1, 10, 10, 300, 200));
    PumpEvents();
    // Bound after the creation events have run, so nothing they cause can land in the log.
    owner.Bind(tree);
    FillSample(tree);
    PumpEvents();
  }
  // The middle of a painted row's text.
  int32_t RowY(int32_t row) const {
    // Pure arithmetic, so the row need not exist. With margin 6, gap 3 and height 15, row 2 gives
    // 6 + 2 * 18 + 7 = 49, and row 8 gives 157, which is below the sample's rows but still inside
    // the control.
    return tree.margin + row * (tree.rowGap + tree.rowHeightPx) + tree.rowHeightPx / 2;
  }
  // Reads the table of the last paint, so the row must be a painted one, and the value is out of
  // date once a repaint has moved the labels.
  int32_t TextX(int32_t row) const { return tree.rowLabelStart[row] + 2; }
  void Press(int32_t x, int32_t y, SimulatedButton b = SimulatedButton::kLeft) {
    SimulateClick(tree.itemCanvas, b, x, y);
    PumpEvents();
  }
  // Keys go to the canvas that the rows are painted on, not to the tree object itself.
  void Key(int32_t key, int32_t flags = 0) {
    SimulateKey(tree.itemCanvas, key, CWString(), flags);
    PumpEvents();
  }

  // Members are destroyed in reverse order, so the tree goes first, while its owner and the window
  // it was created in still exist. Moving the tree up would end that.
  CTestWindow window;
  CFakeInputState input;
  TreeOwner owner;
  Tree tree;
};

TEST(TreeRowGeometryTest, RowPartsFollowTheMetrics) {
  TreeRowMetrics m;  // margin 6, gap 3, row 15, text 15, no icon, no check box
  TreeRowGeometry g = ComputeTreeRowGeometry(m, 0, 0);
  EXPECT_EQ(g.x0, 6);
  // The glyph box takes 15 and the space after it 4, so the text of a plain row starts 19 past x0.
  EXPECT_EQ(g.textX, g.x0 + 19);
  EXPECT_EQ(g.y, 6);
  g = ComputeTreeRowGeometry(m, 2, 3);
  EXPECT_EQ(g.y, 6 + 2 * 18);
  // One level indents by 21, the 15 of the glyph box plus the margin of 6, and one row steps by
  // 18, the height of 15 plus the gap of 3. Level 3 therefore starts at 69.
  EXPECT_EQ(g.x0, 6 + 3 * 21);
  m.checkColumnWidth = 15;
  m.iconSize = 21;
  m.rowHeight = 21;
  g = ComputeTreeRowGeometry(m, 0, 1);
  EXPECT_EQ(g.checkX, g.x0 + 19);
  // The parts follow each other: glyph 15, space 4, check box 15, space 6, which puts the icon 40
  // past x0. The icon's 21 and another 6 put the text 67 past x0.
  EXPECT_EQ(g.iconX, g.x0 + 15 + 4 + 15 + 6);
  EXPECT_EQ(g.textX, g.iconX + 21 + 6);
  // The glyph box of 15 is centred in the row of 21, which leaves 3 above it.
  EXPECT_EQ(g.glyphY, g.y + 3);
  // No overflow for extreme levels.
  EXPECT_LT(ComputeTreeRowGeometry(m, 0, INT32_MIN).x0, 0);
  // This can hold only if x0 is wider than 32 bits, which is why the paint test casts it to int
  // before it reads pixels.
  EXPECT_GT(ComputeTreeRowGeometry(m, 0, INT32_MAX).x0, INT32_MAX);
  // The first argument is a wish, not a promise: -1 falls back to 15, 30 is large enough to stand,
  // and 5 is raised to the largest argument, 21.
  EXPECT_EQ(TreeRowHeight(-1, 12, 0), 15);
  EXPECT_EQ(TreeRowHeight(30, 12, 0), 30);
  EXPECT_EQ(TreeRowHeight(5, 17, 21), 21);
  // The division by the row step rounds up: 180 / 18 is exactly 10, and one more pixel starts an
  // eleventh row.
  EXPECT_EQ(TreeRowsFit(180, 3, 15), 10);
  EXPECT_EQ(TreeRowsFit(181, 3, 15), 11);  // a partly visible row counts
}

TEST_F(TreeBoxTest, PaintRecordsRowsAndDrawsGlyphsChecksSelectionAndLines) {
  // Rows are not item numbers here: with item 2 hidden, row 2 shows item 3 and row 3 shows item 4.
  // The checks below index the tables by row but set states by item.
  ASSERT_EQ(tree.rowItems, (std::vector<int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(tree.visibleCount, 4);
  const TreeRowMetrics m{tree.margin, tree.rowGap, tree.rowHeightPx, tree.textHeight, 0, 0, 0};
  const TreeRowGeometry root = ComputeTreeRowGeometry(m, 0, 0);
  const TreeRowGeometry a = ComputeTreeRowGeometry(m, 1, 1);
  EXPECT_EQ(tree.rowGlyphX[0], root.x0);
  EXPECT_EQ(tree.rowGlyphX[1], a.x0);
  // Row 2 shows "b", which has no children and so gets no glyph.
  EXPECT_EQ(tree.rowGlyphX[2], Tree::kNoX);
  EXPECT_EQ(tree.rowLabelStart[0], root.textX);
  EXPECT_EQ(tree.rowLabelEnd[0] - tree.rowLabelStart[0],
            tree.itemCanvas.MeasureTextWidth(CWString(u"root")));
  const rg_HuaBan& c = tree.itemCanvas;
  // The glyph box outline, and a minus for the open root, a plus for "a".
  const int gx = static_cast<int>(root.x0), gy = static_cast<int>(root.glyphY);
  EXPECT_TRUE(Near(c.GetPixel(gx + 2, gy + 5), 0xFF8080, 8));
  EXPECT_TRUE(Near(c.GetPixel(gx + 5, gy + 7), 0x000000, 8));
  // Pixel (7, 5) of the box lies on the upright stroke of the plus. It is white in the open root
  // and black in the closed "a", so it tells the two signs apart.
  EXPECT_TRUE(Near(c.GetPixel(gx + 7, gy + 5), 0xFFFFFF, 8));
  const int ax = static_cast<int>(a.x0), ay = static_cast<int>(a.glyphY);
  EXPECT_TRUE(Near(c.GetPixel(ax + 7, ay + 5), 0x000000, 8));
  // Lines: "a" and "b" are joined at the connector x of level 1.
  const int cx = static_cast<int>(a.x0) - tree.margin;
  EXPECT_TRUE(Near(c.GetPixel(cx, RowY(1) + 3), 0xC0C0C0, 8));
  // Selection and check boxes.
  tree.showCheckBoxes = 1;
  tree.SetItemCheckState(3, 1, false);
  // Writing the field directly raises no event and paints nothing, so the Repaint below has to
  // come before the pixel checks.
  tree.selectedItem = 4;
  tree.Repaint(-1);
  EXPECT_NE(tree.rowCheckX[2], Tree::kNoX);
  // Only glyphY is taken from this geometry, because m has no check box column and its x values
  // would not match the row as now painted. The x comes from the table of the last paint.
  const int kx = tree.rowCheckX[2], ky = static_cast<int>(ComputeTreeRowGeometry(m, 2, 1).glyphY);
  EXPECT_TRUE(Near(c.GetPixel(kx, ky + 7), 0xFF0000, 8));
  EXPECT_TRUE(Near(c.GetPixel(kx + 7, ky + 7), 0x0000FF, 8));
  // The selection colour is looked for in the two pixels left of the text, where no letter can
  // cover it.
  EXPECT_TRUE(HasColour(c, 0xC06000, tree.rowLabelStart[3] - 2, RowY(3) - 3, tree.rowLabelStart[3],
                        RowY(3) + 3, 8));
  EXPECT_TRUE(HasColour(c, 0xFFFFFF, tree.rowLabelStart[3], RowY(3) - 4, tree.rowLabelEnd[3],
                        RowY(3) + 4, 8));
  // Check state 3 draws no box.
  tree.SetItemCheckState(3, 3, false);
  // No Repaint is called here: the row tables are already renewed when SetItemCheckState returns.
  EXPECT_EQ(tree.rowCheckX[2], Tree::kNoX);
}

TEST_F(TreeBoxTest, RepaintWhileOffOrHiddenChangesNothing) {
  const std::vector<int32_t> rows = tree.rowItems;
  tree.autoRedraw = 0;
  // A new top item would change the row list if the paint went ahead, so an unchanged list shows
  // that it did not. The value stays at 4 for the hidden case below too.
  tree.topItem = 4;
  tree.Repaint(-1);
  EXPECT_EQ(tree.rowItems, rows);
  tree.autoRedraw = 1;
  tree.Hide();
  PumpEvents();
  EXPECT_EQ(tree.paintEnabled, 0);
  tree.Repaint(-1);
  EXPECT_EQ(tree.rowItems, rows);
}

TEST_F(TreeBoxTest, VerticalBarFromRowsFitMinusOne) {
  EXPECT_EQ(tree.vScrollShown, 0);
  // Bar positions and visible row numbers count from 1, while item numbers count from 0.
  EXPECT_EQ(tree.vScroll.position, 1);
  tree.autoRedraw = 0;
  // Stops as soon as visibleCount equals rowsFit, the smallest count for which the bar is
  // expected. BuildVisibleRows brings visibleCount up to date, as nothing is painted inside the
  // loop.
  while (tree.visibleCount <= tree.rowsFit - 1) {
    tree.AppendItem(u"more", 0, 0, 0, 0);
    tree.BuildVisibleRows(-1);
  }
  tree.autoRedraw = 1;
  tree.Repaint(-1);
  EXPECT_EQ(tree.visibleCount, tree.rowsFit);
  EXPECT_EQ(tree.vScrollShown, 1);
  EXPECT_TRUE(tree.vScroll.IsVisible());
  // If 11 rows are visible and 11 fit, the maximum is 2 without a horizontal bar, so the view can
  // move by one row. A horizontal bar adds one more step.
  EXPECT_EQ(tree.vScroll.maximum, tree.visibleCount + tree.hScrollShown - tree.rowsFit + 2);
  // The wheel scrolls by rows; the bar's report repaints from there.
  SimulateWheel(tree.itemCanvas, -1, 20, 20);
  PumpEvents();
  EXPECT_EQ(tree.vScroll.position, 2);
  EXPECT_EQ(tree.topItem, tree.GetItemOfVisibleRow(2));
}

TEST_F(TreeBoxTest, KeysMoveTheSelectionAndAskBeforeOpening) {
  Key(kDown);  // no selection counts as row 1
  // Row 2 holds item 1, and 2 is also the reason for an arrow key. The key itself is reported
  // after the change it caused.
  EXPECT_EQ(owner.Take(), (Events{"sel 1 2", "key 40"}));
  Key(kUp);
  EXPECT_EQ(owner.Take(), (Events{"sel 0 2", "key 38"}));
  Key(kUp);  // the first row: only the key
  EXPECT_EQ(owner.Take(), (Events{"key 38"}));
  Key(kDown);
  owner.Take();
  // Right asks first; a veto keeps "a" closed.
  owner.vetoExpand = 1;
  Key(kRight);
  EXPECT_EQ(owner.Take(), (Events{"expand? 1", "key 39"}));
  EXPECT_EQ(tree.GetItemExpandState(1), 0);
  owner.vetoExpand = 0;
  tree.SetItemExpandState(1, 1);  // bold
  Key(kRight);
  EXPECT_EQ(owner.Take(), (Events{"expand? 1", "key 39"}));
  // The state is a set of bits, 1 for bold and 2 for open. Opening a bold item gives 3, and
  // closing it must leave the 1 in place.
  EXPECT_EQ(tree.GetItemExpandState(1), 3);
  EXPECT_EQ(tree.rowItems, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  Key(kLeft);
  EXPECT_EQ(tree.GetItemExpandState(1), 1);
  EXPECT_EQ(tree.visibleCount, 4);
  owner.Take();
  // A scroll bar's canvas keeps the keys it gets after a click.
  SimulateKey(tree.vScroll.canvas, kDown);
  PumpEvents();
  // With "a" closed again, the row after item 1 shows item 3.
  EXPECT_EQ(owner.Take(), (Events{"sel 3 2", "key 40"}));
  Key(kUp);
  owner.Take();
  // F2 opens the editor even with label editing off.
  Key(kF2);
  EXPECT_TRUE(tree.IsLabelEditOpen());
  EXPECT_EQ(owner.Take(), (Events{"edit? 1", "key 113"}));
}

TEST_F(TreeBoxTest, MousePressesOnGlyphCheckBoxLabelAndEmptySpace) {
  tree.showCheckBoxes = 1;
  tree.Repaint(-1);
  // The glyph of "a" opens it unless vetoed.
  owner.vetoExpand = 1;
  // 7 is the middle of the box, which is 15 wide.
  Press(tree.rowGlyphX[1] + 7, RowY(1));
  EXPECT_EQ(tree.GetItemExpandState(1), 0);
  owner.vetoExpand = 0;
  Press(tree.rowGlyphX[1] + 7, RowY(1));
  EXPECT_EQ(tree.GetItemExpandState(1), 2);
  // Both presses asked, the refused one too, and neither selected anything or made an item hot.
  // With "a" open, row and item numbers now agree until the end of this test.
  EXPECT_EQ(owner.Take(), (Events{"expand? 1", "expand? 1"}));
  // The check box of "b" (row 3 now) cycles 0, 1, 0; a veto stops it.
  Press(tree.rowCheckX[3] + 7, RowY(3));
  EXPECT_EQ(tree.GetItemCheckState(3), 1);
  owner.vetoCheck = 1;
  Press(tree.rowCheckX[3] + 7, RowY(3));
  EXPECT_EQ(tree.GetItemCheckState(3), 1);
  owner.vetoCheck = 0;
  Press(tree.rowCheckX[3] + 7, RowY(3));
  EXPECT_EQ(tree.GetItemCheckState(3), 0);
  // The question in the middle has no "checked" after it: that event comes only when the state has
  // really changed.
  EXPECT_EQ(owner.Take(), (Events{"check? 3", "checked 3", "check? 3", "check? 3", "checked 3"}));
  // Labels: a left press selects, a right press on another item selects
  // and reports it, on the selected one only reports.
  Press(TextX(3), RowY(3));
  Press(TextX(4), RowY(4), SimulatedButton::kRight);
  Press(TextX(4), RowY(4), SimulatedButton::kRight);
  EXPECT_EQ(owner.TakeClicks(), (Events{"sel 3 1", "sel 4 3", "right", "right"}));
  // Below the last row: nothing, unless presses there clear the selection.
  Press(TextX(0), RowY(8));
  EXPECT_EQ(owner.TakeClicks(), Events{});
  tree.clickEmptyClearsSelection = 1;
  Press(TextX(0), RowY(8), SimulatedButton::kRight);
  // A press on empty space reports item -1 with reason 1, even from the right button, and no
  // right-click event follows.
  EXPECT_EQ(owner.TakeClicks(), (Events{"sel -1 1"}));
  EXPECT_EQ(tree.selectedItem, -1);
}

TEST_F(TreeBoxTest, DoubleClicksToggleOnLabelsOnly) {
  SimulateDoubleClick(tree.itemCanvas, SimulatedButton::kLeft, tree.rowGlyphX[1] + 7, RowY(1));
  PumpEvents();
  EXPECT_EQ(tree.GetItemExpandState(1), 2);  // the glyph press once, the double click ignored
  owner.Take();
  SimulateDoubleClick(tree.itemCanvas, SimulatedButton::kLeft, TextX(1), RowY(1));
  PumpEvents();
  EXPECT_EQ(tree.GetItemExpandState(1), 0);
  // The first press selects, and the double click then asks once and toggles once, which takes the
  // state from 2 back to 0.
  EXPECT_EQ(owner.TakeClicks(), (Events{"sel 1 1", "expand? 1"}));
  owner.vetoExpand = 1;
  SimulateDoubleClick(tree.itemCanvas, SimulatedButton::kLeft, TextX(1), RowY(1));
  PumpEvents();
  EXPECT_EQ(tree.GetItemExpandState(1), 0);
}

TEST_F(TreeBoxTest, HotItemFollowsTheMouseOverLabels) {
  EXPECT_EQ(tree.notifiedHotItem, 0);
  SimulateMouseMove(tree.itemCanvas, TextX(0), RowY(0));
  PumpEvents();
  EXPECT_EQ(tree.hotItem, 0);
  EXPECT_EQ(owner.Take(), Events{});  // item 0 counts as notified at first
  SimulateMouseMove(tree.itemCanvas, TextX(1), RowY(1));
  PumpEvents();
  EXPECT_EQ(owner.Take(), (Events{"hot 1"}));
  SimulateMouseMove(tree.itemCanvas, tree.rowLabelEnd[1] + 40, RowY(1));
  PumpEvents();
  EXPECT_EQ(tree.hotItem, -1);
  // Leaving a label sets hotItem to -1 but raises no event. A handler hears of the items entered,
  // not of the gaps between them.
  EXPECT_EQ(owner.Take(), Events{});
  // The events above came with hotTracking at its initial value, so they do not depend on setting
  // it.
  tree.hotTracking = 1;
  SimulateMouseMove(tree.itemCanvas, TextX(3), RowY(3));
  PumpEvents();
  EXPECT_EQ(owner.Take(), (Events{"hot 4"}));  // row 3 shows item 4
}

TEST_F(TreeBoxTest, LabelEditingCommitsOnceAndHonoursVetoes) {
  tree.labelEditEnabled = 1;
  Press(TextX(3), RowY(3));
  // Drops the events of the selecting press, so the lists below hold just what the presses under
  // test raise.
  owner.Take();
  // Without icons the text starts past the margin; a press before it
  // starts nothing.
  Press(tree.rowLabelStart[3] + 2, RowY(3));
  EXPECT_EQ(owner.TakeClicks(), Events{});
  owner.vetoEdit = 1;
  // With a margin of 6 this is 10 past the label's start. The press before it, at 2, was still
  // inside the margin.
  Press(tree.rowLabelStart[3] + tree.margin + 4, RowY(3));
  EXPECT_FALSE(tree.IsLabelEditOpen());
  EXPECT_EQ(owner.TakeClicks(), (Events{"edit? 4"}));
  owner.vetoEdit = 0;
  Press(tree.rowLabelStart[3] + tree.margin + 4, RowY(3));
  ASSERT_TRUE(tree.IsLabelEditOpen());
  EXPECT_TRUE(tree.labelEditor.IsVisible());
  EXPECT_EQ(tree.labelEditor.GetText().Str(), u"other");
  // The editor sits on the top edge of row 3, not on its middle: with margin 6 and a step of 18
  // that is 60.
  EXPECT_EQ(tree.labelEditor.GetTop(), tree.margin + 3 * (tree.rowGap + tree.rowHeightPx));
  owner.Take();
  tree.labelEditor.SetText(u"alpha");
  SimulateKey(tree.labelEditor, 13);
  tree.itemCanvas.SetFocus();  // the focus loss after Enter commits nothing more
  PumpEvents();
  EXPECT_EQ(owner.TakeClicks(), (Events{"commit 4 other>alpha"}));
  EXPECT_EQ(tree.GetItemText(4).Str(), u"alpha");
  EXPECT_FALSE(tree.labelEditor.IsVisible());
  // A vetoed commit keeps the old text.
  ASSERT_TRUE(tree.BeginLabelEdit(4, -1));
  tree.labelEditor.SetText(u"beta");
  owner.vetoCommit = 1;
  // Losing the focus is a way to commit, just as Enter is, so the veto has to be set before this
  // line. The direct CommitLabelEdit after it must not bring the refused text in either.
  tree.itemCanvas.SetFocus();
  PumpEvents();
  tree.CommitLabelEdit();
  EXPECT_EQ(tree.GetItemText(4).Str(), u"alpha");
  // Removing the edited item closes the editor without a commit.
  owner.vetoCommit = 0;
  ASSERT_TRUE(tree.BeginLabelEdit(3, -1));
  owner.Take();
  // An empty buffer puts nothing in the item's place, so this removes item 3 and "other" moves
  // from 4 to 3. The log then holds a selection report with reason 0 and no commit.
  tree.ReplaceItemSubtree(3, Tree::kReplaceWithItem, CByteBuffer(), 0);
  EXPECT_FALSE(tree.IsLabelEditOpen());
  tree.CommitLabelEdit();
  EXPECT_EQ(owner.Take(), (Events{"sel 3 0"}));
}

TEST_F(TreeBoxTest, ThreeFilesDroppedRaiseOneEvent) {
  ASSERT_TRUE(tree.fileDrop.RegisterWindow(tree.itemCanvas.GetSystemHandle()));
  const std::string dir = ::testing::TempDir();
  std::vector<CWString> paths;
  for (const char* name : {"x.txt", "y.htm", "z.html"}) {
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The files stay empty; they are made so that the dropped paths exist on disk.
    std::fclose(f);
    paths.push_back(CWString::FromUtf8(path));
  }
  ASSERT_TRUE(SimulateFileDrop(tree.itemCanvas, paths));
  PumpEvents();
  std::string expected = "files ";
  for (const CWString& p : paths) expected += p.ToUtf8() + ";";
  EXPECT_EQ(owner.Take(), (Events{expected}));
  // The second drop must report its own path alone, which shows that nothing is carried over from
  // the first.
  ASSERT_TRUE(SimulateFileDrop(tree.itemCanvas, {paths[2]}));
  PumpEvents();
  EXPECT_EQ(owner.Take(), (Events{"files " + paths[2].ToUtf8() + ";"}));
}

TEST_F(TreeBoxTest, EnsureVisibleOpensAncestorsAndScrolls) {
  tree.SetSelectedItem(2);  // inside the closed "a"
  EXPECT_EQ(tree.GetItemExpandState(1), 2);
  EXPECT_NE(std::find(tree.rowItems.begin(), tree.rowItems.end(), 2), tree.rowItems.end());
  // Opening "a" to show its child asks no "expand?" question. A veto guards what the user does,
  // not this call.
  EXPECT_EQ(owner.Take(), (Events{"sel 2 0"}));
  tree.autoRedraw = 0;
  for (int i = 0; i < 40; ++i) tree.AppendItem(u"more", 0, 0, 0, 0);
  tree.autoRedraw = 1;
  tree.SetSelectedItem(tree.itemCount - 1);
  EXPECT_EQ(tree.rowItems.back() >= tree.itemCount - 2, true);
  EXPECT_NE(std::find(tree.rowItems.begin(), tree.rowItems.end(), tree.itemCount - 1),
            tree.rowItems.end());
}

TEST_F(TreeBoxTest, ATopItemThatIsGoneGivesWayToTheLastFullPage) {
  tree.autoRedraw = 0;
  tree.Clear();
  for (int i = 0; i < 60; ++i) tree.AppendItem(u"item", 0, 0, 0, 0);
  tree.autoRedraw = 1;
  // Makes item 55 the top although only five items are left from there, so the page is not full.
  tree.Repaint(55);
  ASSERT_EQ(tree.rowItems.front(), 55);
  // Removing the last twenty items takes the top item with them.
  for (int i = 0; i < 20; ++i)
    tree.ReplaceItemSubtree(40, Tree::kReplaceWithItem, CByteBuffer(), 0);
  // This counts whole rows and rounds down, unlike TreeRowsFit. If ten rows fit whole, the top
  // after the removals is 30 and row 9 shows item 39, the last one left.
  const int32_t full = tree.GetClientHeight() / (tree.rowGap + tree.rowHeightPx);
  EXPECT_EQ(tree.topItem, 40 - full);
  EXPECT_EQ(tree.rowItems.front(), 40 - full);
  EXPECT_EQ(tree.rowItems[static_cast<size_t>(full) - 1], 39);
  // Items removed before the top move it back with them.
  tree.ReplaceItemSubtree(0, Tree::kReplaceWithItem, CByteBuffer(), 0);
  EXPECT_EQ(tree.topItem, 39 - full);
  tree.Clear();
  EXPECT_EQ(tree.topItem, 0);
}

TEST_F(TreeBoxTest, ClosingAnAncestorOfTheTopItemBringsThatAncestorToTheTop) {
  // first(0), a(1) with 50 children, b(52) with 500, both open.
  tree.autoRedraw = 0;
  tree.Clear();
  tree.AppendItem(u"first", 0, 0, 0, 0);
  tree.AppendItem(u"a", 0, 0, 2, 0);
  for (int i = 0; i < 50; ++i) tree.AppendItem(u"a child", 0, 0, 0, 1);
  tree.AppendItem(u"b", 0, 0, 2, 0);
  for (int i = 0; i < 500; ++i) tree.AppendItem(u"b child", 0, 0, 0, 1);
  tree.autoRedraw = 1;
  tree.Repaint(-1);
  tree.SetSelectedItem(1);
  PumpEvents();
  // With everything open, item n stands in visible row n + 1. Thirty notches down from position 1
  // give position 31, which is item 30.
  tree.OnWheel(-30);  // the view among a's children, a selected above it
  PumpEvents();
  ASSERT_EQ(tree.rowItems.front(), 30);
  Key(kLeft);  // closes a
  ASSERT_EQ(tree.GetItemExpandState(1), 0);
  EXPECT_EQ(tree.topItem, 1);
  ASSERT_FALSE(tree.rowItems.empty());
  EXPECT_EQ(tree.rowItems.front(), 1);
  EXPECT_EQ(tree.rowItems[1], 52);
  // Each painted item must still have an entry among the visible rows, so no child of the closed
  // "a" may remain.
  for (int32_t item : tree.rowItems) EXPECT_GE(tree.FindVisibleRowEntry(item), 0) << item;
  // The bar names the same row, so scrolling goes on from there.
  EXPECT_EQ(tree.vScroll.position, 2);
  // One notch from position 2 leads to visible row 3, which is "b", because the 50 children no
  // longer count.
  tree.OnWheel(-1);
  EXPECT_EQ(tree.rowItems.front(), 52);
}

TEST_F(TreeBoxTest, TheVerticalBarFollowsATopItemMovedByEdits) {
  tree.autoRedraw = 0;
  tree.Clear();
  for (int i = 0; i < 100; ++i) tree.AppendItem(u"item", 0, 0, 0, 0);
  tree.autoRedraw = 1;
  tree.Repaint(-1);
  tree.OnWheel(-49);
  ASSERT_EQ(tree.rowItems.front(), 49);
  ASSERT_EQ(tree.vScroll.position, 50);
  // The cases run in order on the same tree, each from the top the one before left: 49, then 39,
  // then 40, then 0.
  struct Case {
    const char* what;
    std::function<void()> edit;
    int32_t top;
  } cases[] = {
      {"ten removed above",
       [&] {
         for (int i = 0; i < 10; ++i)
           tree.ReplaceItemSubtree(0, Tree::kReplaceWithItem, CByteBuffer(), 0);
       },
       39},
      // Under a closed item: the top item moves, its row does not.
      {"one inserted above", [&] { tree.InsertItem(0, u"child", 0, -1, 0, 0); }, 40},
      {"imported", [&] { tree.ImportItems(tree.ExportItems()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit();
    PumpEvents();
    EXPECT_EQ(tree.rowItems.front(), c.top);
    // The bar names the row shown, so one notch moves one row.
    EXPECT_EQ(tree.vScroll.position, tree.GetVisibleRowNumber(c.top));
    tree.OnWheel(-1);
    // Compares through row numbers, because the next row need not hold the next item number when a
    // closed item hides its children.
    EXPECT_EQ(tree.rowItems.front(), tree.GetItemOfVisibleRow(tree.GetVisibleRowNumber(c.top) + 1));
    // Turns the notch back, as the next case counts on this case's top.
    tree.OnWheel(1);
  }
}

TEST_F(TreeBoxTest, LongTextsAreCutAndTheHorizontalBarReachesTheirEnd) {
  const CWString longText(std::u16string(2000, u'W'));
  tree.SetItemFields(4, &longText, -1, -1);
  // Of the 2000 letters the first 1000 are painted, followed by two dots, so the label is as wide
  // as that shortened text.
  const int32_t cut =
      tree.itemCanvas.MeasureTextWidth(CWString(std::u16string(1000, u'W')) + CWString(u".."));
  EXPECT_EQ(tree.rowLabelEnd[3] - tree.rowLabelStart[3], cut);
  EXPECT_EQ(tree.itemCanvas.GetWidth(), tree.rowLabelEnd[3] + tree.margin);
  // A large font passes the widest canvas there is.
  tree.fontSize = 72;
  tree.Repaint(4);
  EXPECT_EQ(tree.itemCanvas.GetWidth(), 65535);
  tree.fontSize = 11;
  tree.Repaint(0);
  EXPECT_EQ(tree.hScrollShown, 1);
  EXPECT_TRUE(tree.hScroll.IsVisible());
  // A shorter text: the bar's maximum puts the canvas's right edge at the
  // vertical bar's left edge (here the client's right edge).
  const CWString wide(std::u16string(60, u'W'));
  tree.SetItemFields(4, &wide, -1, -1);
  ASSERT_EQ(tree.hScrollShown, 1);
  tree.hScroll.position = tree.hScroll.maximum;
  tree.hScroll.Update(0, 0);
  // When the vertical bar is shown, its width and one more pixel are taken off the client width.
  EXPECT_EQ(tree.itemCanvas.GetLeft() + tree.itemCanvas.GetWidth(),
            tree.GetClientWidth() - (tree.vScrollShown ? tree.vScroll.GetWidth() + 1 : 0));
  tree.hScroll.position = 1;
  tree.hScroll.Update(0, 0);
  EXPECT_EQ(tree.itemCanvas.GetLeft(), 0);
}

TEST(TreeBoxLifetimeTest, ATreeDestroyedByPendingEventsStopsItsCallers) {
  CTestWindow window;
  TreeOwner owner;
  auto tree = std::make_unique<Tree>();
  ASSERT_TRUE(tree->Create(&window.form, 1, 10, 10, 300, 200));
  PumpEvents();
  owner.Bind(*tree);
  FillSample(*tree);
  // The call is only queued here. Nothing processes events until SetSelectedItem does, so the tree
  // is destroyed inside that call.
  PostToUiThread([&] { tree.reset(); });
  Tree* raw = tree.get();
  raw->SetSelectedItem(1);  // processes the pending call, which destroys the tree
  EXPECT_EQ(tree, nullptr);
  // The missing "sel" entry shows that the call ended once the tree was gone and did not go on to
  // the handler.
  EXPECT_EQ(owner.Take(), Events{});
}

TEST(TreeBoxLifetimeTest, ASelectionHandlerThatDestroysTheTreeEndsTheSelection) {
  CTestWindow window;
  auto tree = std::make_unique<Tree>();
  ASSERT_TRUE(tree->Create(&window.form, 1, 10, 10, 300, 200));
  PumpEvents();
  FillSample(*tree);
  // Destroys the tree from inside the tree's own event, so the code that raised it must touch no
  // member after the handler returns.
  struct Destroyer : CBaseObject {
    std::unique_ptr<Tree>* tree = nullptr;
    std::vector<std::string> events;
    int32_t OnSelection(int32_t item, int32_t reason) {
      events.push_back("sel " + std::to_string(item) + " " + std::to_string(reason));
      tree->reset();
      return 0;
    }
    CSelfPointer self{this};
  } destroyer;
  destroyer.tree = &tree;
  tree->SetSelectionChangedHandler(&MemberHandler<&Destroyer::OnSelection>,
                                   destroyer.self.Pointer());
  Tree* raw = tree.get();
  raw->pendingReason = 2;  // as the Down key leaves it
  raw->SetSelectedItem(1);
  EXPECT_EQ(tree, nullptr);
  // Exactly one event, with the reason set above, is left to be reported before the call ends.
  EXPECT_EQ(destroyer.events, Events{"sel 1 2"});
}

// Adds nothing to the fixture; it puts the test below into a suite of its own.
class TreeBoxLinesThreadsTest : public TreeBoxTest {};

TEST_F(TreeBoxLinesThreadsTest, PassThroughLinesOnceTablesAreValid) {
  // Holds back calls queued for the UI thread until RunPendingUiCalls, so a finished index build
  // cannot deliver its result before the first pixel check.
  SetManualUiCalls(true);
  // A parent whose children run past the view, scrolled to a middle child.
  tree.autoRedraw = 0;
  tree.Clear();
  tree.AppendItem(u"top", 0, 0, 2, 0);
  tree.AppendItem(u"group", 0, 0, 2, 1);
  for (int i = 0; i < 40; ++i) tree.AppendItem(u"leaf", 0, 0, 0, 2);
  tree.AppendItem(u"after", 0, 0, 0, 1);
  tree.autoRedraw = 1;
  // Item 20 is a leaf in the middle of "group", whose own row is out of view. Since "after"
  // follows at level 1, the line of "group" has to run through all the leaf rows.
  tree.Repaint(20);
  const int x = 1 * (tree.margin + 15);  // the line of "group" (level 1)
  const int y = tree.margin + 2;
  // The parent tables are not ready yet, so the line from a row outside the view is not drawn.
  EXPECT_FALSE(Near(tree.itemCanvas.GetPixel(x, y), 0xC0C0C0, 8));
  // The order matters: the join waits for the builds to finish, and only then can the pending
  // calls bring their results to the tree.
  tree.JoinIndexBuilds();
  RunPendingUiCalls();
  // Switched back before the first ASSERT, which would leave the test on failure and keep later
  // tests in manual mode.
  SetManualUiCalls(false);
  ASSERT_TRUE(tree.IsParentCacheValid());
  tree.Repaint(-1);
  EXPECT_TRUE(Near(tree.itemCanvas.GetPixel(x, y), 0xC0C0C0, 8));
}

}  // namespace
