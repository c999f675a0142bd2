#include "components/super_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/data_stream.h"
#include "components/button.h"
#include "components/list_row_record.h"
#include "components/record_marker.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/clock.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_types.h"
#include "tests/components/component_test_support.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

// Pixel checks and column widths in the tests are chosen for this size; columns adding up to more
// than 400 bring up the horizontal bar.
constexpr int32_t kListW = 400, kListH = 300;

// Writes down the list's events; answers the two vetoes as told.
class ListOwner : public CBaseObject {
 public:
  int32_t OnRightClicked() {
    events.push_back("right");
    return 0;
  }
  // The log entry shows both texts, as in "commit 2,1 old>new". A nonzero return refuses the edit,
  // and the cell keeps its old text.
  int32_t OnCommitting(int32_t row, int32_t column, CWString before, CWString edited) {
    events.push_back("commit " + std::to_string(row) + "," + std::to_string(column) + " " +
                     before.ToUtf8() + ">" + edited.ToUtf8());
    return refuseCommit;
  }
  // Called before the editor opens; a nonzero return keeps it closed.
  int32_t OnStarting(int32_t row, int32_t column, int32_t reason) {
    events.push_back("start " + std::to_string(row) + "," + std::to_string(column) + " " +
                     std::to_string(reason));
    return refuseStart;
  }
  // The reason tells the source: 1 for a left press, 2 for the arrow keys, 3 for a right press.
  // Row -1 means the selection was cleared.
  void OnSelection(int32_t row, int32_t reason) {
    events.push_back("select " + std::to_string(row) + " " + std::to_string(reason));
  }
  void OnHover(int32_t row, int32_t column) {
    events.push_back("hover " + std::to_string(row) + "," + std::to_string(column));
  }
  void OnHeader(int32_t column) { events.push_back("header " + std::to_string(column)); }
  void OnToggled(int32_t row, int32_t state) {
    events.push_back("toggled " + std::to_string(row) + " " + std::to_string(state));
  }
  void OnDouble(int32_t row, int32_t column) {
    events.push_back("double " + std::to_string(row) + "," + std::to_string(column));
  }
  void Bind(rg_CorvaneChaoLieKuang& list) {
    using O = ListOwner;
    // The handlers are bound through this pointer to the owner, so the owner has to be in place
    // for as long as the list can raise events.
    const CObjectPointer& p = self_.Pointer();
    list.SetRowRightClickedHandler(&MemberHandler<&O::OnRightClicked>, p);
    list.SetCellEditCommittingHandler(&MemberHandler<&O::OnCommitting>, p);
    list.SetCellEditStartingHandler(&MemberHandler<&O::OnStarting>, p);
    list.SetSelectionChangedHandler(&MemberHandler<&O::OnSelection>, p);
    list.SetHoverCellChangedHandler(&MemberHandler<&O::OnHover>, p);
    list.SetHeaderColumnClickedHandler(&MemberHandler<&O::OnHeader>, p);
    list.SetRowCheckToggledHandler(&MemberHandler<&O::OnToggled>, p);
    list.SetCellDoubleClickedHandler(&MemberHandler<&O::OnDouble>, p);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> e;
    // The swap leaves the log empty, so the next Take() returns just what happened since this one.
    e.swap(events);
    return e;
  }
  std::vector<std::string> events;
  int32_t refuseCommit = 0;
  int32_t refuseStart = 0;

 private:
  CSelfPointer self_{this};
};

using Events = std::vector<std::string>;

class SuperListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sort flag is global and the sorting test sets it to 0, so each test starts by putting it
    // back to 1.
    g_ListSortFlag = 1;
    ASSERT_TRUE(list.Create(&window.form, 1, 10, 10, kListW, kListH));
    PumpEvents();
    // Bound after creation and pumping, so events raised while the list is set up do not reach the
    // log.
    owner.Bind(list);
  }
  void AddColumns(std::initializer_list<int32_t> widths) {
    int i = 0;
    for (int32_t w : widths) list.AddColumn(CWString(u"列") + CWString::FromInt(i++), w, -1);
  }
  void AddRows(int n) {
    // Index -1 appends. The user value is the loop number, counted from 0 on each call, so a
    // second call repeats the values.
    for (int i = 0; i < n; ++i) list.InsertRow(-1, CWString(u"row ") + CWString::FromInt(i), 0, i);
  }
  // The centre of a row's slot in cell `column`'s span.
  int32_t SlotY(int32_t slot) const { return slot * list.RowPitch() + list.RowPitch() / 2; }
  int32_t ColumnX(int32_t column) const {
    // The right edges are listed by visible position, so `column` is a true column number only
    // while column 0 is the first one shown. Column 0 gets a fixed 40 pixels, inside each width
    // used with this helper.
    return column == 0 ? 40 : list.VisibleColumnRights()[column - 1] + 20;
  }
  void Press(int32_t x, int32_t y, int32_t flags = 0) {
    SimulateMousePress(list.rowCanvas, SimulatedButton::kLeft, x, y, flags);
    SimulateMouseRelease(list.rowCanvas, SimulatedButton::kLeft, x, y, flags);
    PumpEvents();
  }
  void PressRow(int32_t slot, int32_t flags = 0) {
    // The move comes first so that the list knows which cell is under the pointer when the press
    // arrives.
    SimulateMouseMove(list.rowCanvas, 60, SlotY(slot));
    Press(60, SlotY(slot), flags);
  }
  struct ScreenPoint {
    int32_t x, y;
  };
  // Puts the pointer over the header at (x, y) and lets the hover timer see
  // it; returns that point on the screen.
  ScreenPoint HoverHeader(int32_t x, int32_t y) {
    ScreenPoint screen{x, y};
    ClientToScreenPoint(list.headerCanvas, screen.x, screen.y);
    // The clock reads the cursor from the input state while the handler gets client coordinates,
    // so both have to name the same point.
    input.SetCursor(screen.x, screen.y);
    list.OnListCanvasMouseMove(&list.headerCanvas, x, y);
    // Twenty milliseconds let the hover clock run and pick up the new position.
    AdvanceClocks(20);
    return screen;
  }

  // The list is declared last and so destroyed first, while its owner, the input state and the
  // window still exist.
  CTestWindow window{640, 400};
  CFakeInputState input;
  ListOwner owner;
  rg_CorvaneChaoLieKuang list;
};

// ---------------------------------------------------------------------------
// Records and operations

TEST_F(SuperListTest, ColumnsAreFixedWhileRowsExist) {
  EXPECT_EQ(list.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneChaoLieKuang");
  EXPECT_EQ(rg_CorvaneChaoLieKuangBiaoTouLie::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneChaoLieKuangBiaoTouLie");
  // AddColumn answers the new column's index, or -1 when rows exist and the columns are therefore
  // fixed.
  EXPECT_EQ(list.AddColumn(u"a", 100, -1), 0);
  EXPECT_EQ(list.AddColumn(u"b", 100, 2), 1);
  list.InsertRow(-1, u"x", 0, 0);
  EXPECT_EQ(list.AddColumn(u"c", 100, -1), -1);
  EXPECT_EQ(list.GetColumnCount(), 2);
  // Clearing the rows lifts the restriction, and the next column gets index 2 because the two
  // earlier ones stayed.
  list.ClearRows();
  EXPECT_EQ(list.AddColumn(u"c", 100, -1), 2);
  EXPECT_EQ(list.GetColumnTitle(1), u"b");
  EXPECT_EQ(list.GetColumnTitle(3), u"");
  EXPECT_EQ(list.GetColumnTitle(-1), u"");
  EXPECT_EQ(list.SetColumnTitle(3, u"z"), 0);
  EXPECT_EQ(list.SetColumnTitle(2, u"z"), 1);
  EXPECT_EQ(list.GetColumnTitle(2), u"z");

  // The image index 2 was given to AddColumn above. Reset() then brings back the defaults: no
  // title, width 200, image -1.
  rg_CorvaneChaoLieKuangBiaoTouLie column = list.GetColumn(1);
  EXPECT_EQ(column.headerImage, 2);
  column.Reset();
  EXPECT_EQ(column.title, u"");
  EXPECT_EQ(column.width, 200);
  EXPECT_EQ(column.headerImage, -1);
}

// After the inserts the user values run 7, 10, 8, 9: the row with 10 goes in at index 1 and moves
// 8 to index 2, while 9 was appended.
TEST_F(SuperListTest, RowsCellsAndRefusalValues) {
  AddColumns({100, 100, 100});
  // Without an array of cell texts the row's own text lands in column 0 and the other cells read
  // as empty.
  EXPECT_EQ(list.InsertRow(-1, u"T", 0, 7, rg_WenBenShuZuLei()), 0);
  EXPECT_EQ(list.GetCellText(0, 0), u"T");
  EXPECT_EQ(list.GetCellText(0, 1), u"");
  EXPECT_EQ(list.GetRowUserValue(0), 7);
  // Five texts for three columns: the first three are kept, and the record has no cell 3.
  list.InsertRow(-1, u"", 1, 8, rg_WenBenShuZuLei{u"a", u"b", u"c", u"d", u"e"});
  EXPECT_EQ(list.GetCellText(1, 2), u"c");
  EXPECT_FALSE(FindListCell(list.GetRowRecord(1), 3).present);
  // An index past the end appends: with two rows present, 5 becomes row 2.
  list.InsertRow(5, u"appended", 0, 9);
  EXPECT_EQ(list.GetRowUserValue(2), 9);
  EXPECT_EQ(list.InsertRow(1, u"inserted", 0, 10), 1);
  EXPECT_EQ(list.GetRowUserValue(2), 8);

  // Writing cell 2 skips cell 1, which must still read as empty and without a colour.
  EXPECT_EQ(list.SetCellText(0, 2, u"T2"), 1);
  EXPECT_EQ(list.GetCellText(0, 1), u"");
  EXPECT_EQ(list.GetCellTextColour(0, 1), -1);
  EXPECT_EQ(list.GetCellText(0, 2), u"T2");

  // Every operation with a bad index answers its refusal value.
  struct Refusal {
    int32_t got, expected;
  } refusals[] = {
      {list.SetCellText(0, 3, u"x"), 0},   {list.SetCellText(9, 0, u"x"), 0},
      {list.SetCellText(-1, 0, u"x"), 0},  {list.SetRowImage(9, 1), 0},
      {list.GetRowImage(9), -1},           {list.GetRowUserValue(-1), 0},
      {list.SetRowCheckState(9, 1, 0), 0}, {list.GetRowCheckState(9), 0},
      {list.GetCellTextColour(0, 5), -1},  {list.GetCellTextColour(9, 0), -1},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(r.got, r.expected);
  EXPECT_EQ(list.GetCellText(9, 0), u"");
  EXPECT_EQ(list.GetCellText(0, -1), u"");
  // None of the refused calls added or removed a row.
  EXPECT_EQ(list.GetRowCount(), 4);

  EXPECT_EQ(list.SetRowImage(0, 2), 1);
  EXPECT_EQ(list.GetRowImage(0), 2);
  // With 7 gone, the row inserted at index 1 moves to the front.
  EXPECT_EQ(list.RemoveFirstRow(), 1);
  EXPECT_EQ(list.GetRowUserValue(0), 10);
  list.ClearRows();
  EXPECT_EQ(list.RemoveFirstRow(), 0);
}

TEST_F(SuperListTest, CheckStatesToggleByMode) {
  AddColumns({100});
  AddRows(1);
  // Sets a starting state, then toggles three times by passing 255 as the state, and returns what
  // was seen after each toggle.
  auto cycle = [&](int32_t mode, uint8_t start) {
    list.checkMode = mode;
    list.SetRowCheckState(0, start, 0);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
      list.SetRowCheckState(0, 255, 0);
      seen.push_back(list.GetRowCheckState(0));
    }
    return seen;
  };
  // Mode 3 runs through 0, 1, 2 and back to 0, while mode 2 only alternates between 0 and 1.
  // Started from state 3, mode 2 goes to 0 first.
  EXPECT_EQ(cycle(3, 0), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(cycle(2, 0), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(cycle(2, 3), (std::vector<int>{0, 1, 0}));
}

TEST_F(SuperListTest, SelectionInBothModes) {
  AddColumns({100});
  AddRows(6);
  PressRow(2);
  EXPECT_EQ(list.GetSelectedRow(), 2);
  list.ClearRows();
  // Clearing the rows must also clear the selected and the current row, or both would point at
  // rows that no longer exist.
  EXPECT_EQ(list.GetSelectedRow(), -1);
  EXPECT_EQ(list.GetCurrentRow(), -1);
  AddRows(6);
  list.SetMultiSelect(1);
  PressRow(4);
  input.SetKeyDown(kVkControl, true);
  PressRow(2);
  input.SetKeyDown(kVkControl, false);
  // Rows are listed in the order they were selected, not by index. Going back to single selection
  // keeps the first entry, row 4.
  EXPECT_EQ(list.GetSelectedRows(), (rg_ZhengShuShuZuLei{4, 2}));
  list.SetMultiSelect(0);
  EXPECT_EQ(list.GetSelectedRow(), 4);
}

TEST_F(SuperListTest, RowImagesFromResources) {
  list.AddRowImageFromResource(500);
  list.AddRowImageFromResource(501);
  EXPECT_GT(list.RowHeight(), 0);
  const CWString before = list.GetCellText(0, 0);
  // A resource that cannot be loaded leaves the list without row images, although two were added
  // before; the painted text below shows it.
  list.AddRowImageFromResource(99999);
  AddColumns({100});
  AddRows(1);
  list.SetRowImage(0, 0);
  PumpEvents();
  // No image list any more: the text starts at the padding.
  const InkBox ink = FindInk(list.rowCanvas, 0xFFFFFF, 2, 2, 98, list.RowPitch() - 1);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.left, list.cellPadding + 2);
  EXPECT_EQ(before, u"");
}

// The number 0x04030201 stored low byte first is 01 02 03 04. The first text holds those bytes at
// an odd offset and is kept; the second consists of exactly those bytes and reads back as one
// replacement character. In both cases the cells after it stay where they are.
TEST_F(SuperListTest, MarkerLookingValuesNeverMoveACell) {
  AddColumns({100, 100, 100});
  list.InsertRow(-1, u"", 0x04030201, 0x04030201,
                 rg_WenBenShuZuLei{u"\u01A1\u0302\u4E04", u"\u0201\u0403", u"z"});
  EXPECT_EQ(list.GetCellText(0, 0), u"\u01A1\u0302\u4E04");
  EXPECT_EQ(list.GetCellText(0, 1), u"\uFFFD");
  EXPECT_EQ(list.GetCellText(0, 2), u"z");
  list.SetCellColours(0, 0, 0x04030201, 0x04030201);
  // This text begins with the bytes 02 03 04, the tail of that sequence, so only a neighbouring
  // byte could complete it.
  list.SetCellText(0, 1, u"\u0302\u4E04");
  EXPECT_EQ(list.GetCellText(0, 2), u"z");
  EXPECT_EQ(list.GetRowUserValue(0), 0x04030201);
}

// ---------------------------------------------------------------------------
// Metrics, layout and scrolling

TEST_F(SuperListTest, MetricsFollowTheFixedHeights) {
  AddColumns({100});
  const int32_t text = list.TextHeight();
  ASSERT_GT(text, 5);
  // Five is less than the text needs, so the height falls back to the text height, with 15 as its
  // lower limit.
  list.fixedRowHeight = 5;
  list.UpdateFontsAndMetrics();
  EXPECT_EQ(list.RowHeight(), std::max(text, 15));
  list.fixedRowHeight = 40;
  list.UpdateFontsAndMetrics();
  EXPECT_EQ(list.RowHeight(), 40);
  // The pitch is 50, the height of 40 plus a gap of 10. Two pixels go off the client height, and
  // adding 49 rounds up, so a row that is partly in view counts.
  EXPECT_EQ(list.VisibleRowCount(), (list.rowCanvas.GetClientHeight() - 2 + 49) / 50);
}

TEST_F(SuperListTest, VerticalRangeAndPosition) {
  AddColumns({100});
  // Ten slots exactly, and no horizontal bar.
  list.fixedRowHeight = 17;
  // The pitch is 17 + 10 = 27, and the 272 used below the header is 10 * 27 + 2, which gives
  // exactly ten slots.
  list.rowSpacing = 10;
  list.UpdateFontsAndMetrics();
  const int32_t headerHeight = list.headerCanvas.GetHeight();
  list.Move(10, 10, kListW, 272 + headerHeight);
  PumpEvents();
  ASSERT_EQ(list.VisibleRowCount(), 10);
  // Redrawing is off while the rows go in; the single Refresh afterwards brings the bars up to
  // date for all 100.
  list.autoRedraw = 0;
  AddRows(100);
  list.autoRedraw = 1;
  list.Refresh(0);
  PumpEvents();
  EXPECT_TRUE(list.VerticalBarShown());
  EXPECT_FALSE(list.HorizontalBarShown());
  // 100 rows less 10 slots plus 2. Bar positions count from 1, so the end position 92 puts row 91
  // on top and row 99 in the second slot from the bottom.
  EXPECT_EQ(list.verticalBar.maximum, 92);
  list.verticalBar.position = 92;
  list.verticalBar.Update(0, 0);
  EXPECT_EQ(list.FirstVisibleRow(), 91);
  // EnsureVisible scrolls back up as well.
  // so that the row lands in the second slot from the bottom.
  list.EnsureVisible(50);
  // Of the ten slots 0 to 9 the second from the bottom is slot 8, so the first row is 50 - 8 = 42
  // and the bar stands one higher.
  EXPECT_EQ(list.FirstVisibleRow(), 42);
  EXPECT_EQ(list.verticalBar.position, 43);
  // Rows 42 to 51 are in view, so row 45 needs no scrolling.
  list.EnsureVisible(45);
  EXPECT_EQ(list.FirstVisibleRow(), 42);
  list.EnsureVisible(20);
  // The same rule applies when scrolling up: 20 - 8 = 12.
  EXPECT_EQ(list.FirstVisibleRow(), 12);
  EXPECT_EQ(list.verticalBar.position, 13);
}

TEST_F(SuperListTest, HorizontalRangeAndAColumnWiderThanTheList) {
  AddColumns({200, 300, 200});
  PumpEvents();
  // The columns need 700 pixels and the list has 400, so column 1 is cut at the right edge, yet
  // counts as visible.
  ASSERT_EQ(list.VisibleColumnIndexes(), (rg_ZhengShuShuZuLei{0, 1}));
  EXPECT_TRUE(list.HorizontalBarShown());
  // Five bar positions for each of the three columns.
  EXPECT_EQ(list.horizontalBar.maximum, 15);
  list.ClearRows();

  rg_CorvaneChaoLieKuang wide;
  ASSERT_TRUE(wide.Create(&window.form, 2, 10, 10, kListW, kListH));
  PumpEvents();
  wide.AddColumn(u"a", 100, -1);
  wide.AddColumn(u"wide", 900, -1);
  PumpEvents();
  wide.horizontalBar.position = wide.horizontalBar.maximum;
  wide.horizontalBar.Update(0, 0);
  // At the end of the bar the last column becomes the first visible one, although its 900 pixels
  // do not fit the view.
  EXPECT_EQ(wide.FirstVisibleColumn(), 1);
  EXPECT_EQ(wide.VisibleColumnIndexes(), (rg_ZhengShuShuZuLei{1}));
  wide.Destroy();
}

TEST_F(SuperListTest, EnsureVisibleScrollsToAColumnAndUpScrollsToTheRow) {
  AddColumns({200, 200, 200, 200});
  list.autoRedraw = 0;
  AddRows(40);
  list.autoRedraw = 1;
  list.Refresh(0);
  ASSERT_TRUE(list.HorizontalBarShown());
  list.EnsureVisible(0, 3);
  // Columns 0-2 were in view (2 cut): one step right shows 3.
  EXPECT_EQ(list.FirstVisibleColumn(), 1);
  // A column takes five bar positions and counting starts at 1, so column 1 begins at 1 + 5 = 6
  // and column 0 at 1.
  EXPECT_EQ(list.horizontalBar.position, 6);
  EXPECT_EQ(list.VisibleColumnIndexes(), (rg_ZhengShuShuZuLei{1, 2, 3}));
  list.EnsureVisible(0, 0);
  EXPECT_EQ(list.FirstVisibleColumn(), 0);
  EXPECT_EQ(list.horizontalBar.position, 1);

  list.EnsureVisible(30);
  const int32_t first = list.FirstVisibleRow();
  ASSERT_GT(first, 5);
  // Select the first visible row, then Up moves above the view.
  list.OnListCanvasButtonDown(&list.rowCanvas, 0, 40, list.RowPitch() / 2, 0);
  ASSERT_EQ(list.GetSelectedRow(), first);
  owner.Take();
  list.OnListCanvasKeyDown(&list.rowCanvas, kVkUp, 0);
  // The row above lies outside the view, so the key has to scroll by one as well as select. The
  // bar then reads (first - 1) + 1.
  EXPECT_EQ(list.GetSelectedRow(), first - 1);
  EXPECT_EQ(list.FirstVisibleRow(), first - 1);
  EXPECT_EQ(list.verticalBar.position, first);
  EXPECT_EQ(owner.Take(), (Events{"select " + std::to_string(first - 1) + " 2"}));
}

TEST_F(SuperListTest, EnsureVisibleWithAColumnKeepsTheVerticalBarInStep) {
  AddColumns({150, 150, 150});
  list.autoRedraw = 0;
  AddRows(40);
  list.autoRedraw = 1;
  list.Refresh(0);
  ASSERT_TRUE(list.VerticalBarShown());
  // Opening the editor on a row below the view scrolls to it, and the bar
  // follows, so its next step starts from there.
  ASSERT_EQ(list.BeginCellEdit(30, 2, 2), 1);
  const int32_t first = list.FirstVisibleRow();
  ASSERT_GT(first, 0);
  EXPECT_EQ(list.verticalBar.position, first + 1);
  // Closes the editor before the wheel turns.
  list.CommitCellEdit();
  SimulateWheel(list.rowCanvas, -1, 50, 50);
  PumpEvents();
  // One wheel step adds one row to the new position. A bar left at its old place would carry the
  // view back to the top rows.
  EXPECT_EQ(list.FirstVisibleRow(), first + 1);
}

TEST_F(SuperListTest, EnsureVisibleOnAOneSlotListShowsTheRow) {
  AddColumns({100});
  AddRows(10);
  // Room for the header and a single slot. The second slot from the bottom does not exist here, so
  // the wanted row itself has to become the first one.
  list.Move(10, 10, kListW, list.headerCanvas.GetHeight() + list.RowPitch());
  PumpEvents();
  ASSERT_EQ(list.VisibleRowCount(), 1);
  // The rows cover a scroll down, a further one down and one back up.
  for (int32_t row : {5, 9, 2}) {
    list.EnsureVisible(row);
    EXPECT_EQ(list.FirstVisibleRow(), row);
  }
}

TEST_F(SuperListTest, RepaintsOutsideTheViewDrawNothing) {
  AddColumns({100});
  AddRows(3);
  PumpEvents();
  const int64_t full = list.FullRepaintCount();
  // Row 50 is far beyond the three rows, so neither call may fall back to a full repaint.
  list.RepaintRows(50, -1, 0);
  list.RepaintRows(50, -1, 1);
  EXPECT_EQ(list.FullRepaintCount(), full);
  list.autoRedraw = 0;
  AddRows(10);
  // While automatic redraw is off, even a direct request for all rows is ignored; once it is on,
  // the same call counts as one full repaint.
  list.RepaintRows();
  EXPECT_EQ(list.FullRepaintCount(), full);
  list.autoRedraw = 1;
  list.RepaintRows();
  EXPECT_EQ(list.FullRepaintCount(), full + 1);
}

// ---------------------------------------------------------------------------
// Painting

class SuperListPaintTest : public SuperListTest {
 protected:
  void SetUp() override {
    SuperListTest::SetUp();
    AddColumns({120, 120, 120});
    PumpEvents();
  }
  // Reads a pixel in client coordinates. Colours carry blue in the high byte and red in the low
  // one, so 0xFF0000 is blue and 0x0000FF is red.
  ColorRef Row(int x, int y) const { return list.rowCanvas.GetPixel(x, y); }
  ColorRef Head(int x, int y) const { return list.headerCanvas.GetPixel(x, y); }
};

TEST_F(SuperListPaintTest, HeaderCellsBordersAndTheEmptyRest) {
  const int32_t h = list.headerCanvas.GetClientHeight();
  // The header takes the text height, at least 15, plus 10 pixels.
  EXPECT_EQ(h, std::max(list.TextHeight(), 15) + 10);
  EXPECT_EQ(Head(0, 0), 0xB99D7Fu);                                      // border
  EXPECT_EQ(Head(60, h - 3), 0xDBEAEBu);                                 // cell
  // Neighbouring columns share one border pixel, so the first column of 120 covers x 0 to 119 and
  // the second begins at 119.
  EXPECT_EQ(Head(119, h / 2), 0xB99D7Fu);                                // shared border
  EXPECT_EQ(Head(380, h / 2), 0xF0F0F0u);                                // right of the last column
  EXPECT_TRUE(HasColour(list.headerCanvas, 0x000000, 4, 2, 60, h - 2));  // title
}

TEST_F(SuperListPaintTest, HoverColourFollowsTheHeaderColumnUnderThePointer) {
  const int32_t h = list.headerCanvas.GetClientHeight();
  // x 150 lies in the second column. The probes use y h - 3, near the bottom edge, to stay clear
  // of the title text.
  const auto [sx, sy] = HoverHeader(150, h / 2);
  EXPECT_EQ(list.HeaderColumnUnderPointer(), 1);
  EXPECT_EQ(Head(200, h - 3), 0xEEF5FFu);
  EXPECT_EQ(Head(60, h - 3), 0xDBEAEBu);
  // Held down: white.
  input.SetKeyDown(kVkLButton, true);
  // The cursor has not moved, so the redraw alone has to pick up the pressed button.
  list.Refresh(1);
  EXPECT_EQ(Head(200, h - 3), 0xFFFFFFu);
  input.SetKeyDown(kVkLButton, false);
  // Leaving the header stops the clock and takes the hover colour away.
  input.SetCursor(sx, sy + 200);
  AdvanceClocks(20);
  EXPECT_EQ(list.headerHoverClock.GetInterval(), 0);
  EXPECT_EQ(Head(200, h - 3), 0xDBEAEBu);
}

TEST_F(SuperListPaintTest, GridSelectionAndCellBackgrounds) {
  AddRows(3);
  const int32_t pitch = list.RowPitch();
  EXPECT_EQ(Row(0, 5), 0xB99D7Fu);            // outline
  EXPECT_EQ(Row(60, pitch), 0xC7C7C7u);       // horizontal grid line
  EXPECT_EQ(Row(119, pitch / 2), 0xC7C7C7u);  // vertical grid line
  EXPECT_EQ(Row(60, 3), 0xFFFFFFu);
  // The selection colour spans the whole row, even at x 300 in the third column, and the text is
  // still painted over it.
  PressRow(1);
  EXPECT_EQ(Row(100, pitch + 3), 0xECECECu);
  EXPECT_EQ(Row(300, pitch + 3), 0xECECECu);
  EXPECT_TRUE(HasColour(list.rowCanvas, 0x000000, 4, pitch + 1, 100, 2 * pitch));
  // A cell background shows behind a text on an unselected row, and the
  // selection colour wins on a selected one.
  list.SetCellColours(0, 1, 0x0000FF, 0x00FFFF);
  list.SetCellColours(1, 1, -1, 0x00FFFF);
  list.SetCellText(0, 1, u"x");
  list.SetCellText(1, 1, u"y");
  list.SetCellColours(2, 1, -1, 0x00FFFF);
  EXPECT_EQ(Row(230, 3), 0x00FFFFu);
  EXPECT_TRUE(HasColour(list.rowCanvas, 0x0000FF, 121, 1, 239, pitch));
  EXPECT_EQ(Row(230, pitch + 3), 0xECECECu);
  EXPECT_EQ(Row(230, 2 * pitch + 3), 0xFFFFFFu);  // no text, no colour
}

// Cell (1,1) has a background colour but no text, and such a cell does not paint its colour.
// Moving the selection away must redraw it just as a full repaint would.
TEST_F(SuperListPaintTest, AColouredEmptyCellLosesTheSelectionColour) {
  AddRows(3);
  const int32_t pitch = list.RowPitch();
  list.SetCellColours(1, 1, -1, 0x00FFFF);
  PressRow(1);
  EXPECT_EQ(Row(230, pitch + 3), 0xECECECu);
  PressRow(2);
  // Unselected and empty: the row's own background, as a full repaint
  // draws it.
  EXPECT_EQ(Row(230, pitch + 3), 0xFFFFFFu);
  list.RepaintRows();
  EXPECT_EQ(Row(230, pitch + 3), 0xFFFFFFu);
}

TEST_F(SuperListPaintTest, CheckGlyphsImagesAndProgressBars) {
  list.rowCheckBoxes = 1;
  list.checkMode = 3;
  list.progressColumn = 1;
  list.AddRowImageFromResource(510);
  const int32_t pitch = list.RowPitch();
  for (int i = 0; i < 4; ++i) list.InsertRow(-1, u"t", 0, i);
  // Each row gets its own index as its state, so slots 0 to 3 show the four states from top to
  // bottom.
  for (int i = 0; i < 4; ++i) list.SetRowCheckState(i, static_cast<uint8_t>(i), 0);
  const int32_t box = list.checkBoxSize, pad = list.cellPadding;
  // The box is centred in the slot. The added pixel is for the grid line at the slot's top.
  auto boxTop = [&](int slot) { return slot * pitch + (pitch - box) / 2 + 1; };
  // The outline is blue, state 1 fills red, state 2 a red triangle.
  EXPECT_EQ(Row(pad, boxTop(0)), 0xFF0000u);
  EXPECT_EQ(Row(pad + box / 2, boxTop(0) + box / 2), 0xFFFFFFu);
  EXPECT_EQ(Row(pad + box / 2, boxTop(1) + box / 2), 0x0000FFu);
  // The triangle fills the lower left: a point near the bottom left corner is red, one near the
  // top right corner stays white.
  EXPECT_EQ(Row(pad + 4, boxTop(2) + box - 5), 0x0000FFu);
  EXPECT_EQ(Row(pad + box - 4, boxTop(2) + 3), 0xFFFFFFu);
  // State 3: no box, and the image starts at the padding.
  EXPECT_NE(Row(pad, boxTop(3)), 0xFF0000u);
  const int32_t image = list.RowHeight();
  const InkBox ink = FindInk(list.rowCanvas, 0xFFFFFF, 1, 3 * pitch + 1, 119, 4 * pitch);
  EXPECT_GE(ink.left, pad);
  EXPECT_LE(ink.left, pad + 2);
  // Row 0: the image follows the box.
  const InkBox first = FindInk(list.rowCanvas, 0xFFFFFF, pad + box + 1, 1, 119, pitch);
  // Left to right a row holds padding, box, padding, then the image. Two pixels of tolerance allow
  // for blank pixels at the image's edge.
  EXPECT_GE(first.left, pad + box + pad);
  EXPECT_LE(first.left, pad + box + pad + 2);
  EXPECT_LE(first.right - first.left, 119);
  (void)image;

  // A bar needs a number in range, with or without a percent sign. Of the values tried, 0, 101, an
  // empty text and letters draw none.
  struct Case {
    const char16_t* text;
    bool bar;
  } cases[] = {{u"45", true},   {u"45%", true}, {u"100", true}, {u"0", false},
               {u"101", false}, {u"", false},   {u"abc", false}};
  for (const Case& c : cases) {
    list.SetCellText(0, 1, c.text);
    const bool drawn = Row(122, pitch / 2) == 0x9BFFD5u;
    EXPECT_EQ(drawn, c.bar) << CWString(c.text).ToUtf8();
    if (CWString(c.text) == u"45") {
      // The inner width is 239 - 119 - 2 = 118, and 45 percent of it is 53 in whole pixels. The
      // bar so ends near x 173: 172 is coloured and 174 is not.
      const int32_t end = 120 + (239 - 119 - 2) * 45 / 100;
      EXPECT_EQ(Row(end - 1, pitch / 2), 0x9BFFD5u);
      EXPECT_NE(Row(end + 1, pitch / 2), 0x9BFFD5u);
    }
  }
}

TEST_F(SuperListPaintTest, RemovingTheFirstRowLeavesNoCopyOfTheLast) {
  AddRows(3);
  const int32_t pitch = list.RowPitch();
  ASSERT_FALSE(FindInk(list.rowCanvas, 0xFFFFFF, 2, 2 * pitch + 2, 118, 3 * pitch - 1).Empty());
  // The other rows move up a slot, so the last one goes from slot 2 to slot 1, and its old pixels
  // in slot 2 have to be erased.
  ASSERT_EQ(list.RemoveFirstRow(), 1);
  PumpEvents();
  // The slot the last row left is empty again, its grid kept.
  EXPECT_TRUE(FindInk(list.rowCanvas, 0xFFFFFF, 2, 2 * pitch + 2, 118, 3 * pitch - 1).Empty());
  EXPECT_EQ(Row(60, 3 * pitch), 0xC7C7C7u);
  EXPECT_FALSE(FindInk(list.rowCanvas, 0xFFFFFF, 2, pitch + 2, 118, 2 * pitch - 1).Empty());
}

TEST_F(SuperListPaintTest, LongTextsAreCutWithAnEllipsis) {
  list.InsertRow(-1, CWString(80, u'W'), 0, 0);
  const int32_t pitch = list.RowPitch();
  const InkBox ink = FindInk(list.rowCanvas, 0xFFFFFF, 1, 1, 118, pitch - 1);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.right, 120 - list.cellPadding / 2);
  // The text may use the column less the padding on the left and half of it on the right; with the
  // default padding of 5 that is 120 - 5 - 2 = 113 pixels.
  const CWString cut = rg_CorvaneChaoLieKuang::FitTextWithEllipsis(
      list.rowCanvas, CWString(80, u'W'), 120 - list.cellPadding - list.cellPadding / 2,
      list.EllipsisWidth());
  EXPECT_TRUE(cut.EndsWith(u".."));
  EXPECT_LE(list.rowCanvas.MeasureTextWidth(cut), 120 - list.cellPadding - list.cellPadding / 2);
  // A column narrower than ".." plus the start shows nothing.
  EXPECT_EQ(
      rg_CorvaneChaoLieKuang::FitTextWithEllipsis(list.rowCanvas, u"abc", 2, list.EllipsisWidth()),
      u"");
}

// ---------------------------------------------------------------------------
// Mouse, keys and clocks

class SuperListInputTest : public SuperListTest {
 protected:
  void SetUp() override {
    SuperListTest::SetUp();
    AddColumns({120, 120, 120});
    AddRows(8);
    PumpEvents();
    // Discards whatever the setup raised, so that a test's log starts empty.
    owner.Take();
  }
};

TEST_F(SuperListInputTest, MultipleSelectionWithCtrlShiftAndKeys) {
  list.SetMultiSelect(1);
  PressRow(2);
  input.SetKeyDown(kVkShift, true);
  PressRow(5);
  input.SetKeyDown(kVkShift, false);
  // Shift extends from the earlier press on row 2 to row 5, both ends included. Ctrl on row 3 then
  // takes just that row out.
  EXPECT_EQ(list.GetSelectedRows(), (rg_ZhengShuShuZuLei{2, 3, 4, 5}));
  input.SetKeyDown(kVkControl, true);
  PressRow(3);
  input.SetKeyDown(kVkControl, false);
  EXPECT_EQ(list.GetSelectedRows(), (rg_ZhengShuShuZuLei{2, 4, 5}));
  SimulateKey(list.rowCanvas, 0x41, u"a", 0x2000);
  EXPECT_EQ(list.GetSelectedRows().GetCount(), 8);
  // The first move after a press only ends the pending drag.
  EXPECT_EQ(owner.Take(), (Events{"hover 2,0", "select 2 1", "select 5 1", "select 3 1"}));
}

TEST_F(SuperListInputTest, ShiftWithNothingSelectedSelectsThePressedRow) {
  list.SetMultiSelect(1);
  // With no earlier press there is no row to extend from, so the range shrinks to the pressed row
  // itself.
  input.SetKeyDown(kVkShift, true);
  PressRow(4);
  input.SetKeyDown(kVkShift, false);
  EXPECT_EQ(list.GetSelectedRows(), (rg_ZhengShuShuZuLei{4}));
  EXPECT_EQ(list.GetSelectedRow(), 4);
}

TEST_F(SuperListInputTest, DraggingSelectsTheRowsBetween) {
  list.SetMultiSelect(1);
  int32_t sx = 60, sy = SlotY(1);
  ClientToScreenPoint(list.rowCanvas, sx, sy);
  input.SetCursor(sx, sy);
  list.OnListCanvasButtonDown(&list.rowCanvas, 0, 60, SlotY(1), 0);
  input.SetKeyDown(kVkLButton, true);
  // This small move with the button down starts the drag clock; from then on the clock reads the
  // cursor itself.
  list.OnListCanvasMouseMove(&list.rowCanvas, 60, SlotY(1) + 3);
  EXPECT_EQ(list.dragClock.GetInterval(), 10);
  // Two pitches below row 1 is row 3, and the next tick selects everything between them.
  input.SetCursor(sx, sy + 2 * list.RowPitch());
  AdvanceClocks(10);
  EXPECT_EQ(list.GetSelectedRows(), (rg_ZhengShuShuZuLei{1, 2, 3}));
  input.SetKeyDown(kVkLButton, false);
  // The clock notices the released button on its next tick and stops itself, shown by an interval
  // of 0.
  AdvanceClocks(10);
  EXPECT_EQ(list.dragClock.GetInterval(), 0);
}

TEST_F(SuperListInputTest, UpAndDownMoveTheSelection) {
  // With nothing selected Down goes to row 0. Up on row 0 stays there and raises no event, so the
  // log holds only the two real moves.
  SimulateKey(list.rowCanvas, kVkDown);
  EXPECT_EQ(list.GetSelectedRow(), 0);
  SimulateKey(list.rowCanvas, kVkUp);
  EXPECT_EQ(list.GetSelectedRow(), 0);
  SimulateKey(list.rowCanvas, kVkDown);
  EXPECT_EQ(owner.Take(), (Events{"select 0 2", "select 1 2"}));
}

TEST_F(SuperListInputTest, RightPressesAndEmptyClicks) {
  list.clearSelectionOnEmptyClick = 1;
  SimulateMouseMove(list.rowCanvas, 60, SlotY(3));
  SimulateClick(list.rowCanvas, SimulatedButton::kRight, 60, SlotY(3));
  PumpEvents();
  EXPECT_EQ(owner.Take(), (Events{"hover 3,0", "select 3 3", "right"}));
  // Slot 9 lies below the eight rows. The press clears the selection and reports row -1, but no
  // right click, since there is no row to report.
  const int32_t below = SlotY(9);
  SimulateClick(list.rowCanvas, SimulatedButton::kRight, 60, below);
  PumpEvents();
  EXPECT_EQ(owner.Take(), (Events{"select -1 3"}));
  EXPECT_EQ(list.GetSelectedRow(), -1);
}

TEST_F(SuperListInputTest, CheckBoxesToggleWithoutChangingTheSelection) {
  list.rowCheckBoxes = 1;
  list.spaceTogglesChecks = 1;
  list.Refresh(0);
  const int32_t pitch = list.RowPitch();
  // One pixel below the top edge of the box in slot 1, computed from the same centring the
  // painting uses.
  const int32_t y = pitch + (pitch - list.checkBoxSize) / 2 + 2;
  list.OnListCanvasButtonDown(&list.rowCanvas, 0, list.cellPadding + 2, y, 0);
  EXPECT_EQ(list.GetRowCheckState(1), 1);
  EXPECT_EQ(list.GetSelectedRow(), -1);
  EXPECT_EQ(owner.Take(), (Events{"toggled 1 1"}));
  // The press at x 60 misses the box, so it selects row 1 and leaves the check state at 1.
  PressRow(1);
  owner.Take();
  // Space toggles the selected row from 1 to 0, but without the event that a press on the box
  // raises.
  SimulateKey(list.rowCanvas, kVkSpace, u" ");
  EXPECT_EQ(list.GetRowCheckState(1), 0);
  EXPECT_TRUE(owner.Take().empty());
  // The header box gives every row its new state.
  list.headerCheckBox = 1;
  list.Refresh(0);
  const int32_t b = (list.headerCanvas.GetClientHeight() - list.checkBoxSize) / 2 + 1;
  list.OnListCanvasButtonDown(&list.headerCanvas, 0, list.cellPadding + 1, b + 1, 0);
  EXPECT_EQ(list.HeaderCheckState(), 1);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(list.GetRowCheckState(r), 1);
  // Eight rows changed at once, and no toggle event is raised for them.
  EXPECT_TRUE(owner.Take().empty());
}

TEST_F(SuperListInputTest, HeaderClickAndColumnResize) {
  const int32_t h = list.headerCanvas.GetClientHeight();
  const auto [sx, sy] = HoverHeader(150, h / 2);
  list.OnListCanvasButtonDown(&list.headerCanvas, 0, 150, h / 2, 0);
  EXPECT_EQ(owner.Take(), (Events{"header 1"}));
  // The right grip of column 0.
  input.SetCursor(sx - 150 + 118, sy);
  AdvanceClocks(20);
  EXPECT_EQ(list.ResizeColumn(), 0);
  EXPECT_EQ(list.headerCanvas.GetCursor(), CursorShape::kSizeWE);
  input.SetKeyDown(kVkLButton, true);
  // The press on the grip starts the resizing. It must not count as a header click, so the log is
  // still empty at the end.
  list.OnListCanvasButtonDown(&list.headerCanvas, 0, 118, h / 2, 0);
  input.SetCursor(sx - 150 + 118 + 30, sy);
  AdvanceClocks(20);
  // The cursor moved 30 pixels to the right of the grip, so the width grows from 120 to 150.
  EXPECT_EQ(list.GetColumn(0).width, 150);
  input.SetCursor(sx - 150 + 118 - 500, sy);
  AdvanceClocks(20);
  // Dragging 500 pixels to the left would give a negative width; it stops at 1.
  EXPECT_EQ(list.GetColumn(0).width, 1);
  input.SetKeyDown(kVkLButton, false);
  AdvanceClocks(20);
  EXPECT_EQ(list.resizeClock.GetInterval(), 0);
  EXPECT_TRUE(owner.Take().empty());
}

// A pointer that jumps onto the header and presses at once has had no hover
// tick: the press sorts by the column under its own position.
TEST_F(SuperListInputTest, AHeaderPressActsOnTheColumnUnderItsOwnPosition) {
  const int32_t h = list.headerCanvas.GetClientHeight();
  list.OnListCanvasButtonDown(&list.headerCanvas, 0, ColumnX(1), h / 2, 0);
  EXPECT_EQ(owner.Take(), (Events{"header 1"}));
  HoverHeader(ColumnX(1), h / 2);
  list.OnListCanvasMouseMove(&list.headerCanvas, ColumnX(2), h / 2);
  list.OnListCanvasButtonDown(&list.headerCanvas, 0, ColumnX(2), h / 2, 0);
  EXPECT_EQ(owner.Take(), (Events{"header 2"}));
  EXPECT_EQ(list.resizeClock.GetInterval(), 0);
}

TEST_F(SuperListInputTest, DoubleClicksReachCellsOnly) {
  // The move makes cell (2,1) the one under the pointer before the double click. The presses raise
  // events too, so the log is searched, not compared as a whole.
  SimulateMouseMove(list.rowCanvas, ColumnX(1), SlotY(2));
  SimulateDoubleClick(list.rowCanvas, SimulatedButton::kLeft, ColumnX(1), SlotY(2));
  PumpEvents();
  const Events e = owner.Take();
  EXPECT_NE(std::find(e.begin(), e.end(), "double 2,1"), e.end());
  SimulateDoubleClick(list.headerCanvas, SimulatedButton::kLeft, 30, 5);
  PumpEvents();
  // rfind with position 0 matches only at the start, so this checks that no entry begins with
  // "double".
  for (const std::string& s : owner.Take()) EXPECT_NE(s.rfind("double", 0), 0u) << s;
}

TEST_F(SuperListInputTest, ADoubleClickActsOnTheCellUnderItsOwnPosition) {
  struct Case {
    int32_t fromRow, fromColumn, toRow, toColumn;
  };
  const Case cases[] = {{1, 0, 4, 0}, {1, 2, 4, 2}, {4, 0, 1, 2}};
  for (const Case& c : cases) {
    SimulateMouseMove(list.rowCanvas, ColumnX(c.fromColumn), SlotY(c.fromRow));
    SimulateDoubleClick(list.rowCanvas, SimulatedButton::kLeft, ColumnX(c.fromColumn),
                        SlotY(c.fromRow));
    // One jump to the other cell: the move right after the press is the one
    // a pending drag takes.
    SimulateMouseMove(list.rowCanvas, ColumnX(c.toColumn), SlotY(c.toRow));
    SimulateDoubleClick(list.rowCanvas, SimulatedButton::kLeft, ColumnX(c.toColumn),
                        SlotY(c.toRow));
    PumpEvents();
    Events doubles;
    for (const std::string& e : owner.Take())
      if (e.rfind("double", 0) == 0) doubles.push_back(e);
    const auto cell = [](int32_t row, int32_t column) {
      return "double " + std::to_string(row) + "," + std::to_string(column);
    };
    EXPECT_EQ(doubles, (Events{cell(c.fromRow, c.fromColumn), cell(c.toRow, c.toColumn)}))
        << c.fromRow << "," << c.fromColumn << " to " << c.toRow << "," << c.toColumn;
  }
}

TEST_F(SuperListInputTest, EditingWithBothVetoesAndOneCommit) {
  // Refused start: nothing opens.
  owner.refuseStart = 1;
  EXPECT_EQ(list.BeginCellEdit(2, 1, 2), 0);
  EXPECT_FALSE(list.editor.IsVisible());
  owner.refuseStart = 0;
  // A row or column that does not exist is refused before the owner is asked; the log holds just
  // the one start for cell (2,1).
  EXPECT_EQ(list.BeginCellEdit(9, 1, 2), 0);
  EXPECT_EQ(list.BeginCellEdit(2, 3, 2), 0);
  EXPECT_EQ(owner.Take(), (Events{"start 2,1 2"}));

  list.SetCellText(2, 1, u"old");
  ASSERT_EQ(list.BeginCellEdit(2, 1, 2), 1);
  EXPECT_TRUE(list.editor.IsVisible());
  EXPECT_EQ(list.editor.GetText(), u"old");
  // The editor sits over the cell, its left edge at the border shared with column 0 and its top
  // one pixel below the slot's upper grid line.
  EXPECT_EQ(list.editor.GetLeft(), list.VisibleColumnRights()[0] - 1);
  EXPECT_EQ(list.editor.GetTop(), list.rowCanvas.GetTop() + 2 * list.RowPitch() + 1);
  list.editor.SetText(u"new");
  // Enter commits; the focus loss that hiding brings does not commit again.
  SimulateKey(list.editor, kVkReturn, u"\r");
  PumpEvents();
  // By now the editor is closed, so this further commit must do nothing; the log shows a single
  // commit.
  list.CommitCellEdit();
  EXPECT_FALSE(list.editor.IsVisible());
  EXPECT_EQ(list.GetCellText(2, 1), u"new");
  EXPECT_EQ(owner.Take(), (Events{"start 2,1 2", "commit 2,1 old>new"}));

  // A refused commit keeps the old text.
  owner.refuseCommit = 1;
  // The owner is asked and says no, so the attempt is in the log while the cell still reads "new".
  ASSERT_EQ(list.BeginCellEdit(2, 1, 2), 1);
  list.editor.SetText(u"newer");
  list.CommitCellEdit();
  EXPECT_EQ(list.GetCellText(2, 1), u"new");
  // Empty and unchanged texts raise nothing.
  ASSERT_EQ(list.BeginCellEdit(2, 1, 2), 1);
  // An empty editor counts as no edit: the cell keeps its text and the owner is not asked.
  list.editor.SetText(u"");
  list.CommitCellEdit();
  ASSERT_EQ(list.BeginCellEdit(2, 1, 2), 1);
  list.CommitCellEdit();
  EXPECT_EQ(owner.Take(),
            (Events{"start 2,1 2", "commit 2,1 new>newer", "start 2,1 2", "start 2,1 2"}));
}

TEST_F(SuperListInputTest, LosingTheFocusCommitsOnce) {
  list.SetCellText(3, 0, u"before");
  ASSERT_EQ(list.BeginCellEdit(3, 0, 2), 1);
  // Pumping lets the editor receive the focus, without which the press below would take nothing
  // away from it.
  PumpEvents();
  ASSERT_TRUE(list.editor.HasFocus());
  list.editor.SetText(u"after");
  // A press on the rows takes the focus away from the editor.
  Press(ColumnX(1), SlotY(5));
  EXPECT_FALSE(list.editor.IsVisible());
  EXPECT_EQ(list.GetCellText(3, 0), u"after");
  const Events e = owner.Take();
  // Counted rather than compared, since the press also raises hover and selection events.
  EXPECT_EQ(std::count(e.begin(), e.end(), "commit 3,0 before>after"), 1);
  list.CommitCellEdit();
  EXPECT_TRUE(owner.Take().empty());
}

TEST_F(SuperListInputTest, F2EditsThePressedCellUntilACommit) {
  // Nothing selected: F2 does nothing.
  SimulateKey(list.rowCanvas, kVkF1 + 1);
  EXPECT_FALSE(list.editor.IsVisible());
  SimulateMouseMove(list.rowCanvas, ColumnX(2), SlotY(4));
  // F2 edits the cell last pressed, so the column comes from this press, not from the selection,
  // which holds only a row.
  Press(ColumnX(2), SlotY(4));
  owner.Take();
  SimulateKey(list.rowCanvas, kVkF1 + 1);
  ASSERT_TRUE(list.editor.IsVisible());
  EXPECT_EQ(list.EditRow(), 4);
  EXPECT_EQ(list.EditColumn(), 2);
  EXPECT_EQ(owner.Take(), (Events{"start 4,2 2"}));
  list.CommitCellEdit();
  // The commit forgets the pressed cell: F2 opens nothing until a press.
  list.rowCanvas.SetFocus();
  SimulateKey(list.rowCanvas, kVkF1 + 1);
  EXPECT_FALSE(list.editor.IsVisible());
  EXPECT_TRUE(owner.Take().empty());
}

TEST_F(SuperListInputTest, SecondPressOnACellOpensTheEditor) {
  list.editOnSecondClick = 1;
  SimulateMouseMove(list.rowCanvas, ColumnX(2), SlotY(1));
  // The first press only selects the cell; a second one on the same cell opens the editor.
  Press(ColumnX(2), SlotY(1));
  EXPECT_FALSE(list.editor.IsVisible());
  Press(ColumnX(2), SlotY(1));
  EXPECT_TRUE(list.editor.IsVisible());
  EXPECT_EQ(list.EditRow(), 1);
  EXPECT_EQ(list.EditColumn(), 2);
}

// ---------------------------------------------------------------------------
// Sorting

TEST_F(SuperListInputTest, SortKeepsADotDotRowFirst) {
  list.ClearRows();
  const char16_t* texts[] = {u"..", u"c", u"a", u"..", u"b"};
  // The user values record the original order, so they show where each row went and tell the two
  // ".." rows apart.
  for (int i = 0; i < 5; ++i) list.InsertRow(-1, texts[i], 0, i);
  g_ListSortFlag = 1;
  EXPECT_EQ(list.SortRows(0, 0), 1);
  std::vector<int32_t> users;
  for (int i = 0; i < 5; ++i) users.push_back(list.GetRowUserValue(i));
  // Flag 1 sorts ascending: row 0 stays, then come "..", a, b and c. Only a \"..\" in first place
  // is held; the second one sorts as ordinary text.
  EXPECT_EQ(users, (std::vector<int32_t>{0, 3, 2, 4, 1}));
  EXPECT_EQ(list.autoRedraw, 1);
  EXPECT_EQ(list.SortDirection(), 1);
  g_ListSortFlag = 0;
  list.SortRows(0, 0);
  users.clear();
  for (int i = 0; i < 5; ++i) users.push_back(list.GetRowUserValue(i));
  // With flag 0 the rest is descending, so the second ".." ends up last while row 0 still leads.
  EXPECT_EQ(users, (std::vector<int32_t>{0, 1, 4, 2, 3}));
  // Alone.
  list.ClearRows();
  list.InsertRow(-1, u"..", 0, 7);
  EXPECT_EQ(list.SortRows(0, 0), 1);
  EXPECT_EQ(list.GetRowCount(), 1);
  EXPECT_EQ(list.GetRowUserValue(0), 7);
  // Refused: a bad column or no rows, autoRedraw untouched.
  list.autoRedraw = 0;
  EXPECT_EQ(list.SortRows(0, 3), 0);
  list.ClearRows();
  EXPECT_EQ(list.SortRows(0, 0), 0);
  EXPECT_EQ(list.autoRedraw, 0);
}

TEST_F(SuperListInputTest, WheelScrollsTheRows) {
  list.autoRedraw = 0;
  AddRows(40);
  list.autoRedraw = 1;
  list.Refresh(0);
  ASSERT_TRUE(list.VerticalBarShown());
  SimulateWheel(list.rowCanvas, -3, 50, 50);
  PumpEvents();
  // Three steps down scroll three rows. Two steps up over the header then move the same rows back,
  // 3 - 2 = 1.
  EXPECT_EQ(list.FirstVisibleRow(), 3);
  SimulateWheel(list.headerCanvas, 2, 50, 5);
  PumpEvents();
  EXPECT_EQ(list.FirstVisibleRow(), 1);
}

TEST(SuperListObjectTest, StreamsCopiesAndComparesItsMembers) {
  // No window is created for these lists; columns, rows and settings work without one.
  rg_CorvaneChaoLieKuang a;
  a.textColour = 0x123456;
  a.cellPadding = 7;
  a.autoRedraw = 0;
  a.rowFontFace = u"宋体";
  a.AddColumn(u"标题", 120, 2);
  a.AddColumn(u"进度", 80, -1);
  a.InsertRow(-1, u"one", 3, 4, rg_WenBenShuZuLei{u"one", u"two"});
  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    a.WriteToStream(&out);
    // Flushed before the error check and before the device's bytes are read.
    out.Flush();
    EXPECT_EQ(out.Error(), 0);
  }
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  rg_CorvaneChaoLieKuang b;
  b.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_EQ(b.textColour, 0x123456u);
  EXPECT_EQ(b.cellPadding, 7);
  EXPECT_EQ(b.autoRedraw, 0);
  EXPECT_EQ(b.rowFontFace, u"宋体");
  EXPECT_EQ(b.GetColumnTitle(0), u"标题");
  EXPECT_EQ(b.GetCellText(0, 1), u"two");
  EXPECT_EQ(b.GetRowImage(0), 3);
  // A short stream leaves the rest and reports -3.
  std::vector<uint8_t> cut(device.Bytes().begin(), device.Bytes().begin() + 10);
  CMemoryStreamDevice shortDevice(cut);
  CDataStream shortStream(&shortDevice);
  rg_CorvaneChaoLieKuang c;
  c.ReadFromStream(&shortStream);
  EXPECT_EQ(shortStream.Error(), CDataStream::kReadError);
  EXPECT_EQ(c.cellPadding, 5);

  // Clone() returns an object the caller has to delete, hence the unique_ptr.
  std::unique_ptr<CBaseObject> clone(a.Clone());
  auto* copy = static_cast<rg_CorvaneChaoLieKuang*>(clone.get());
  EXPECT_EQ(copy->GetCellText(0, 0), u"one");
  EXPECT_EQ(copy->cellPadding, 7);
  // Arrays and children compare by identity: a list equals only itself.
  EXPECT_TRUE(a.IsEqual(a));
  EXPECT_FALSE(a.IsEqual(*copy));
  rg_CorvaneAnNiu button;
  // Copying from an object of a different class is refused with false.
  EXPECT_FALSE(a.CopyFrom(button));
  a.Reset();
  EXPECT_EQ(a.cellPadding, 5);
  EXPECT_EQ(a.GetRowCount(), 0);
}

}  // namespace
