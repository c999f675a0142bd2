#include "components/super_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

constexpr int32_t kListW = 400, kListH = 300;

// Writes down the list's events; answers the two vetoes as told.
class ListOwner : public CBaseObject {
 public:
  int32_t OnRightClicked() {
    events.push_back("right");
    return 0;
  }
  int32_t OnCommitting(int32_t row, int32_t column, CWString before, CWString edited) {
    events.push_back("commit " + std::to_string(row) + "," + std::to_string(column) + " " +
                     before.ToUtf8() + ">" + edited.ToUtf8());
    return refuseCommit;
  }
  int32_t OnStarting(int32_t row, int32_t column, int32_t reason) {
    events.push_back("start " + std::to_string(row) + "," + std::to_string(column) + " " +
                     std::to_string(reason));
    return refuseStart;
  }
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
    g_ListSortFlag = 1;
    ASSERT_TRUE(list.Create(&window.form, 1, 10, 10, kListW, kListH));
    PumpEvents();
    owner.Bind(list);
  }
  void AddColumns(std::initializer_list<int32_t> widths) {
    int i = 0;
    for (int32_t w : widths) list.AddColumn(CWString(u"列") + CWString::FromInt(i++), w, -1);
  }
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) list.InsertRow(-1, CWString(u"row ") + CWString::FromInt(i), 0, i);
  }
  // The centre of a row's slot in cell `column`'s span.
  int32_t SlotY(int32_t slot) const { return slot * list.RowPitch() + list.RowPitch() / 2; }
  int32_t ColumnX(int32_t column) const {
    return column == 0 ? 40 : list.VisibleColumnRights()[column - 1] + 20;
  }
  void Press(int32_t x, int32_t y, int32_t flags = 0) {
    SimulateMousePress(list.rowCanvas, SimulatedButton::kLeft, x, y, flags);
    SimulateMouseRelease(list.rowCanvas, SimulatedButton::kLeft, x, y, flags);
    PumpEvents();
  }
  void PressRow(int32_t slot, int32_t flags = 0) {
    SimulateMouseMove(list.rowCanvas, 60, SlotY(slot));
    Press(60, SlotY(slot), flags);
  }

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
  EXPECT_EQ(list.AddColumn(u"a", 100, -1), 0);
  EXPECT_EQ(list.AddColumn(u"b", 100, 2), 1);
  list.InsertRow(-1, u"x", 0, 0);
  EXPECT_EQ(list.AddColumn(u"c", 100, -1), -1);
  EXPECT_EQ(list.GetColumnCount(), 2);
  list.ClearRows();
  EXPECT_EQ(list.AddColumn(u"c", 100, -1), 2);
  EXPECT_EQ(list.GetColumnTitle(1), u"b");
  EXPECT_EQ(list.GetColumnTitle(3), u"");
  EXPECT_EQ(list.GetColumnTitle(-1), u"");
  EXPECT_EQ(list.SetColumnTitle(3, u"z"), 0);
  EXPECT_EQ(list.SetColumnTitle(2, u"z"), 1);
  EXPECT_EQ(list.GetColumnTitle(2), u"z");

  rg_CorvaneChaoLieKuangBiaoTouLie column = list.GetColumn(1);
  EXPECT_EQ(column.headerImage, 2);
  column.Reset();
  EXPECT_EQ(column.title, u"");
  EXPECT_EQ(column.width, 200);
  EXPECT_EQ(column.headerImage, -1);
}

TEST_F(SuperListTest, RowsCellsAndRefusalValues) {
  AddColumns({100, 100, 100});
  EXPECT_EQ(list.InsertRow(-1, u"T", 0, 7, rg_WenBenShuZuLei()), 0);
  EXPECT_EQ(list.GetCellText(0, 0), u"T");
  EXPECT_EQ(list.GetCellText(0, 1), u"");
  EXPECT_EQ(list.GetRowUserValue(0), 7);
  list.InsertRow(-1, u"", 1, 8, rg_WenBenShuZuLei{u"a", u"b", u"c", u"d", u"e"});
  EXPECT_EQ(list.GetCellText(1, 2), u"c");
  EXPECT_FALSE(FindListCell(list.GetRowRecord(1), 3).present);
  list.InsertRow(5, u"appended", 0, 9);
  EXPECT_EQ(list.GetRowUserValue(2), 9);
  EXPECT_EQ(list.InsertRow(1, u"inserted", 0, 10), 1);
  EXPECT_EQ(list.GetRowUserValue(2), 8);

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
  EXPECT_EQ(list.GetRowCount(), 4);

  EXPECT_EQ(list.SetRowImage(0, 2), 1);
  EXPECT_EQ(list.GetRowImage(0), 2);
  EXPECT_EQ(list.RemoveFirstRow(), 1);
  EXPECT_EQ(list.GetRowUserValue(0), 10);
  list.ClearRows();
  EXPECT_EQ(list.RemoveFirstRow(), 0);
}

TEST_F(SuperListTest, CheckStatesToggleByMode) {
  AddColumns({100});
  AddRows(1);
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
  EXPECT_EQ(list.GetSelectedRow(), -1);
  EXPECT_EQ(list.GetCurrentRow(), -1);
  AddRows(6);
  list.SetMultiSelect(1);
  PressRow(4);
  input.SetKeyDown(kVkControl, true);
  PressRow(2);
  input.SetKeyDown(kVkControl, false);
  EXPECT_EQ(list.GetSelectedRows(), (rg_ZhengShuShuZuLei{4, 2}));
  list.SetMultiSelect(0);
  EXPECT_EQ(list.GetSelectedRow(), 4);
}

TEST_F(SuperListTest, RowImagesFromResources) {
  list.AddRowImageFromResource(500);
  list.AddRowImageFromResource(501);
  EXPECT_GT(list.RowHeight(), 0);
  const CWString before = list.GetCellText(0, 0);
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

TEST_F(SuperListTest, MarkerLookingValuesNeverMoveACell) {
  AddColumns({100, 100, 100});
  list.InsertRow(-1, u"", 0x04030201, 0x04030201,
                 rg_WenBenShuZuLei{u"\u01A1\u0302\u4E04", u"\u0201\u0403", u"z"});
  EXPECT_EQ(list.GetCellText(0, 0), u"\u01A1\u0302\u4E04");
  EXPECT_EQ(list.GetCellText(0, 1), u"\uFFFD");
  EXPECT_EQ(list.GetCellText(0, 2), u"z");
  list.SetCellColours(0, 0, 0x04030201, 0x04030201);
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
  list.fixedRowHeight = 5;
  list.UpdateFontsAndMetrics();
  EXPECT_EQ(list.RowHeight(), std::max(text, 15));
  list.fixedRowHeight = 40;
  list.UpdateFontsAndMetrics();
  EXPECT_EQ(list.RowHeight(), 40);
  EXPECT_EQ(list.VisibleRowCount(), (list.rowCanvas.GetClientHeight() - 2 + 49) / 50);
}

TEST_F(SuperListTest, VerticalRangeAndPosition) {
  AddColumns({100});
  // Ten slots exactly, and no horizontal bar.
  list.fixedRowHeight = 17;
  list.rowSpacing = 10;
  list.UpdateFontsAndMetrics();
  const int32_t headerHeight = list.headerCanvas.GetHeight();
  list.Move(10, 10, kListW, 272 + headerHeight);
  PumpEvents();
  ASSERT_EQ(list.VisibleRowCount(), 10);
  list.autoRedraw = 0;
  AddRows(100);
  list.autoRedraw = 1;
  list.Refresh(0);
  PumpEvents();
  EXPECT_TRUE(list.VerticalBarShown());
  EXPECT_FALSE(list.HorizontalBarShown());
  EXPECT_EQ(list.verticalBar.maximum, 92);
  list.verticalBar.position = 92;
  list.verticalBar.Update(0, 0);
  EXPECT_EQ(list.FirstVisibleRow(), 91);
  // EnsureVisible scrolls back up as well.
  // so that the row lands in the second slot from the bottom.
  list.EnsureVisible(50);
  EXPECT_EQ(list.FirstVisibleRow(), 42);
  EXPECT_EQ(list.verticalBar.position, 43);
  list.EnsureVisible(45);
  EXPECT_EQ(list.FirstVisibleRow(), 42);
  list.EnsureVisible(20);
  EXPECT_EQ(list.FirstVisibleRow(), 12);
  EXPECT_EQ(list.verticalBar.position, 13);
}

TEST_F(SuperListTest, HorizontalRangeAndAColumnWiderThanTheList) {
  AddColumns({200, 300, 200});
  PumpEvents();
  ASSERT_EQ(list.VisibleColumnIndexes(), (rg_ZhengShuShuZuLei{0, 1}));
  EXPECT_TRUE(list.HorizontalBarShown());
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
  EXPECT_EQ(wide.FirstVisibleColumn(), 1);
  EXPECT_EQ(wide.VisibleColumnIndexes(), (rg_ZhengShuShuZuLei{1}));
  wide.Destroy();
}

TEST_F(SuperListTest, RepaintsOutsideTheViewDrawNothing) {
  AddColumns({100});
  AddRows(3);
  PumpEvents();
  const int64_t full = list.FullRepaintCount();
  list.RepaintRows(50, -1, 0);
  list.RepaintRows(50, -1, 1);
  EXPECT_EQ(list.FullRepaintCount(), full);
  list.autoRedraw = 0;
  AddRows(10);
  list.RepaintRows();
  EXPECT_EQ(list.FullRepaintCount(), full);
  list.autoRedraw = 1;
  list.RepaintRows();
  EXPECT_EQ(list.FullRepaintCount(), full + 1);
}

}  // namespace
