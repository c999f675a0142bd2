/*
 * Checks the arithmetic behind a list control: row and header heights, visible columns, scroll
 * ranges, progress values and shortened texts. The functions take plain numbers and texts, so no
 * window is needed. The column tests chain two steps: ComputeVisibleColumns finds which columns
 * show, and ComputeListScrollRanges takes that result to size the scroll bars.
 */
#include "components/list_metrics.h"

#include <gtest/gtest.h>

namespace {

TEST(ListMetricsTest, RowAndHeaderHeights) {
  // In these four calls the height is the largest of the arguments, so -1 and 0 simply lose. The
  // header does the same with its first four and then adds the last: 17 + 10 = 27.
  EXPECT_EQ(ListRowHeight(5, 17, 15, 0), 17);
  EXPECT_EQ(ListRowHeight(40, 17, 15, 0), 40);
  EXPECT_EQ(ListRowHeight(-1, 12, 15, 0), 15);
  EXPECT_EQ(ListRowHeight(-1, 12, 15, 24), 24);
  EXPECT_EQ(ListHeaderHeight(-1, 17, 15, 0, 10), 27);
  EXPECT_EQ(ListHeaderHeight(30, 17, 15, 0, 10), 40);
  // The numbers fit 2 px taken off first and a partly visible row counted: 270 is ten rows of 27,
  // 271 opens an eleventh, and a height of 2 leaves none.
  EXPECT_EQ(ListVisibleRowCount(272, 27), 10);
  EXPECT_EQ(ListVisibleRowCount(273, 27), 11);
  EXPECT_EQ(ListVisibleRowCount(2, 27), 0);
}

TEST(ListMetricsTest, VisibleColumnsShareABorderAndAreCutAtTheEdge) {
  const ListVisibleColumns v = ComputeVisibleColumns({100, 100, 100}, 0, 150);
  EXPECT_EQ(v.indexes, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(v.rights, (std::vector<int32_t>{100, 150}));
  // Right edges count from the first shown column. Neighbours overlap by one pixel, so the second
  // edge is 50 + 60 - 1 = 109.
  const ListVisibleColumns from1 = ComputeVisibleColumns({100, 50, 60}, 1, 500);
  EXPECT_EQ(from1.indexes, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(from1.rights, (std::vector<int32_t>{50, 109}));
}

TEST(ListMetricsTest, ScrollMaxima) {
  // Three columns, two visible, the second cut at the edge.
  const ListVisibleColumns v = ComputeVisibleColumns({100, 100, 100}, 0, 150);
  // The maximum of 15 is three steps of 5: one column out of sight, one cut at the edge, and one
  // more.
  ListScrollRanges r = ComputeListScrollRanges(v, 150, 3, 0, 10);
  EXPECT_TRUE(r.horizontal);
  EXPECT_EQ(r.horizontalMaximum, 15);
  // 100 rows, 10 slots, no horizontal bar.
  const ListVisibleColumns all = ComputeVisibleColumns({100}, 0, 400);
  r = ComputeListScrollRanges(all, 400, 1, 100, 10);
  EXPECT_FALSE(r.horizontal);
  EXPECT_TRUE(r.vertical);
  // 100 - 10 + 2 = 92. Nine rows fit in the ten slots, so the next call needs no bar.
  EXPECT_EQ(r.verticalMaximum, 92);
  r = ComputeListScrollRanges(all, 400, 1, 9, 10);
  EXPECT_FALSE(r.vertical);
}

TEST(ListMetricsTest, HorizontalPositionMapsFiveToAColumnUpToTheLast) {
  // Positions start at 1, so 1 to 5 belong to column 0 and 6 to 10 to column 1.
  EXPECT_EQ(ListFirstColumnFromPosition(1, 3), 0);
  EXPECT_EQ(ListFirstColumnFromPosition(5, 3), 0);
  EXPECT_EQ(ListFirstColumnFromPosition(6, 3), 1);
  EXPECT_EQ(ListFirstColumnFromPosition(10, 3), 1);
  // A column wider than the list: the maximum is (1 + 1 + 1) * 5 for two
  // columns, and its end still shows the last column.
  const ListVisibleColumns v = ComputeVisibleColumns({900, 900}, 1, 400);
  const ListScrollRanges r = ComputeListScrollRanges(v, 400, 2, 0, 10);
  EXPECT_EQ(r.horizontalMaximum, 15);
  // Position 15 would map to column 2, which does not exist with two columns, so the last index,
  // 1, is given.
  EXPECT_EQ(ListFirstColumnFromPosition(r.horizontalMaximum, 2), 1);
}

TEST(ListMetricsTest, ProgressValues) {
  struct Case {
    const char16_t* text;
    int32_t value;
  } cases[] = {{u"45", 45}, {u"45%", 45},  {u"100", 100}, {u" +7x", 7}, {u"-3", -3},
               {u"0", 0},   {u"101", 101}, {u"", 0},      {u"abc", 0},  {u"99999999999999", 1000}};
  // The number at the front counts and the rest is ignored. Values above 100 or below 0 are passed
  // on as they are, while one with far too many digits gives 1000.
  for (const Case& c : cases) EXPECT_EQ(ListProgressValue(c.text), c.value);
}

// A width of 10 per code unit, 0 for a high surrogate.
int32_t FakeWidth(const CWString& s) {
  int32_t w = 0;
  // The low surrogate still counts 10, so a whole pair is as wide as one plain character.
  for (char16_t c : s.Str()) w += (c & 0xFC00) == 0xD800 ? 0 : 10;
  return w;
}

TEST(ListMetricsTest, EllipsisKeepsTheLongestPrefixThatFits) {
  EXPECT_EQ(FitTextWithEllipsis(&FakeWidth, u"abcdef", 60, 8), u"abcdef");
  // The dots take 8: five characters make 50 + 8 = 58, which fits in 59, while the full 60 does
  // not.
  EXPECT_EQ(FitTextWithEllipsis(&FakeWidth, u"abcdef", 59, 8), u"abcde..");
  EXPECT_EQ(FitTextWithEllipsis(&FakeWidth, u"abcdef", 30, 8), u"ab..");
  // With less room than the dots need, the result is empty.
  EXPECT_EQ(FitTextWithEllipsis(&FakeWidth, u"abcdef", 7, 8), u"");
  EXPECT_EQ(FitTextWithEllipsis(&FakeWidth, u"abcdef", 8, 8), u"..");
  // Never half a surrogate pair.
  EXPECT_EQ(FitTextWithEllipsis(&FakeWidth, u"a\U0001F600bcdef", 23, 8), u"a..");
  // "a" and the pair make 20, and with the dots exactly 28, so equal width still fits.
  EXPECT_EQ(FitTextWithEllipsis(&FakeWidth, u"a\U0001F600bcdef", 28, 8), u"a\U0001F600..");
  // Where the fraction search never ends: the longest too-wide text less
  // one character is narrower than the room.
  for (int room = 0; room < 200; ++room) {
    const CWString cut = FitTextWithEllipsis(&FakeWidth, CWString(15, u'x'), room, 5);
    if (room >= 150) {
      EXPECT_EQ(cut.Length(), 15);
    } else if (room >= 5) {
      // As many characters of 10 as fit beside dots of 5, plus the two dots: room 149 gives 14 + 2
      // = 16.
      EXPECT_EQ(cut.Length(), (room - 5) / 10 + 2) << room;
    }
  }
}

}  // namespace
