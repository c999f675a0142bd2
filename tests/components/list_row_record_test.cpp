/*
 * Pins down the byte layout of a list row and the functions that read and change its cells. A row
 * is one buffer: 14 header bytes, then for each cell two 4-byte colours and UTF-16 text, with a
 * 4-byte marker between neighbours. Cells store no length, so their boundaries depend on finding
 * the markers. The tests therefore aim at what could shift a boundary: marker bytes inside values,
 * cells not there yet and records cut short.
 */
#include "components/list_row_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "components/record_marker.h"

namespace {

// The image 2 and the user value 7 are the numbers that the header checks look for; columns caps
// how many of the texts become cells.
CByteBuffer Row(std::initializer_list<CWString> texts, int32_t columns = 3) {
  rg_WenBenShuZuLei t;
  for (const CWString& s : texts) t.Add(s);
  return MakeListRow(u"", 2, 7, t, columns);
}

// Two texts in three columns make two cells. Column 2 still reads as an empty text with colours
// -1, so only FindListCell tells a missing cell from an empty one.
TEST(ListRowRecordTest, NewRowHasTheHeaderAndCellLayout) {
  const CByteBuffer row = Row({u"ab", u"c"});
  // 14 header bytes, cell 0 (8 + 4), marker, cell 1 (8 + 2).
  ASSERT_EQ(row.Size(), 14u + 12u + 4u + 10u);
  EXPECT_EQ(ReadRowInt(row, kRowImage), 2);
  EXPECT_EQ(ReadRowInt(row, kRowSelectedImage), -1);
  EXPECT_EQ(ReadRowInt(row, kRowUserValue), 7);
  EXPECT_EQ(ReadRowByte(row, kRowBold), 0);
  EXPECT_EQ(ReadRowByte(row, kRowCheckState), 0);
  // The two colours of cell 0 follow the header directly, at 14 and 18; -1 is what a cell has
  // before any colour is written.
  EXPECT_EQ(ReadRowInt(row, 14), -1);
  EXPECT_EQ(ReadRowInt(row, 18), -1);
  EXPECT_EQ(row.Find(kRecordMarker, 4), 26);
  EXPECT_EQ(ReadCellText(row, 0), u"ab");
  EXPECT_EQ(ReadCellText(row, 1), u"c");
  EXPECT_EQ(ReadCellText(row, 2), u"");
  EXPECT_FALSE(FindListCell(row, 2).present);
  EXPECT_EQ(ReadCellTextColour(row, 2), -1);
  EXPECT_EQ(ReadCellBackColour(row, 1), -1);
}

TEST(ListRowRecordTest, ACellReadsAsItsColoursAndText) {
  ListRowRecord row = Row({u"ab", u"c"});
  WriteCellColours(row, 1, 0x123456, 0x654321);
  // Columns 2 and -1 have no cell, and both read as the default values instead of failing.
  struct Case {
    int32_t column, textColour, backColour;
    const char16_t* text;
  } cases[] = {
      {0, -1, -1, u"ab"}, {1, 0x123456, 0x654321, u"c"}, {2, -1, -1, u""}, {-1, -1, -1, u""}};
  for (const Case& c : cases) {
    const ListCellRecord cell = ReadListCell(row, c.column);
    EXPECT_EQ(cell.textColour, c.textColour) << c.column;
    EXPECT_EQ(cell.backColour, c.backColour) << c.column;
    EXPECT_EQ(cell.text, c.text) << c.column;
  }
}

TEST(ListRowRecordTest, TextsBeyondTheColumnsAreDroppedAndEmptyTextsUseTheText) {
  EXPECT_FALSE(FindListCell(Row({u"a", u"b", u"c", u"d", u"e"}), 3).present);
  EXPECT_EQ(ReadCellText(Row({u"a", u"b", u"c", u"d"}), 2), u"c");
  // With no texts in the array, the single text argument becomes cell 0 and the other columns get
  // no cell.
  const CByteBuffer one = MakeListRow(u"T", 0, 7, rg_WenBenShuZuLei(), 3);
  EXPECT_EQ(ReadCellText(one, 0), u"T");
  EXPECT_FALSE(FindListCell(one, 1).present);
}

// Header values, colours and texts that hold the marker's bytes anywhere
// but at a whole code unit of a text never move a cell boundary.
TEST(ListRowRecordTest, MarkerBytesInValuesOrTextsNeverMoveABoundary) {
  // In little-endian order 0x04030201 is stored as the bytes 1, 2, 3, 4, the same as the marker.
  CByteBuffer row = MakeListRow(u"x", 0x04030201, 0x04030201, rg_WenBenShuZuLei(), 3);
  WriteCellColours(row, 0, 0x04030201, 0x04030201);
  // Stored as A1 01 02 03 04 4E: the marker's bytes start at odd offset 1, across code units, so
  // the text is kept unchanged.
  WriteCellText(row, 1, u"\u01A1\u0302\u4E04");
  // Stored as it is, this would give 01 02 03 04 at a whole code unit, a real marker. The pair is
  // replaced by one U+FFFD, so the text reads back altered but the cell stays whole.
  WriteCellText(row, 2, u"\u0201\u0403z");
  EXPECT_EQ(ReadCellText(row, 0), u"x");
  EXPECT_EQ(ReadCellText(row, 1), u"\u01A1\u0302\u4E04");
  EXPECT_EQ(ReadCellText(row, 2), u"\uFFFDz");
  EXPECT_EQ(ReadCellTextColour(row, 0), 0x04030201);
  EXPECT_EQ(ReadRowInt(row, kRowUserValue), 0x04030201);
}

TEST(ListRowRecordTest, SetCellTextAppendsMissingCellsAndKeepsColours) {
  CByteBuffer row = Row({u"a"});
  // Writing column 2 of a row with one cell has to add an empty cell 1 first, since a cell's
  // column is its place among the markers.
  WriteCellText(row, 2, u"T");
  EXPECT_EQ(ReadCellText(row, 1), u"");
  EXPECT_EQ(ReadCellTextColour(row, 1), -1);
  EXPECT_EQ(ReadCellBackColour(row, 1), -1);
  EXPECT_EQ(ReadCellText(row, 2), u"T");
  WriteCellColours(row, 1, 0x123456, 0x654321);
  // The longer text moves cell 2 further back in the buffer; the colours of cell 1 and the text of
  // cell 2 must both survive that.
  WriteCellText(row, 1, u"longer text");
  EXPECT_EQ(ReadCellText(row, 1), u"longer text");
  EXPECT_EQ(ReadCellTextColour(row, 1), 0x123456);
  EXPECT_EQ(ReadCellBackColour(row, 1), 0x654321);
  EXPECT_EQ(ReadCellText(row, 2), u"T");
  WriteCellText(row, 0, u"");
  EXPECT_EQ(ReadCellText(row, 0), u"");
  EXPECT_EQ(ReadCellText(row, 1), u"longer text");
}

TEST(ListRowRecordTest, ACellWhoseColoursRunPastTheRecordIsMissing) {
  CByteBuffer row = Row({u"a", u"b"});
  // The row shrinks from 38 to 31 bytes while cell 1 starts at 28, so 3 of its 8 colour bytes are
  // left.
  row.Resize(row.Size() - 2 - 5);  // cut cell 1 inside its colours
  EXPECT_TRUE(FindListCell(row, 0).present);
  EXPECT_FALSE(FindListCell(row, 1).present);
  EXPECT_EQ(ReadCellText(row, 1), u"");
  CByteBuffer header(std::vector<uint8_t>(14, 0));
  EXPECT_FALSE(FindListCell(header, 0).present);
}

// Runs a write on the record with a deadline, so that a write that never
// ends fails the test instead of hanging the suite.
bool EndsWithin(CByteBuffer& record, const std::function<void(CByteBuffer&)>& write) {
  auto done = std::make_shared<std::promise<CByteBuffer>>();
  std::future<CByteBuffer> written = done->get_future();
  // The thread is detached and may still run after the deadline, when the caller is gone. So it
  // works on its own copies of record and write and shares ownership of the promise. The caller's
  // record changes only when the write has ended in time.
  std::thread([done, record, write]() mutable {
    write(record);
    done->set_value(std::move(record));
  }).detach();
  if (written.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return false;
  record = written.get();
  return true;
}

TEST(ListRowRecordTest, WritingACellAfterACutLastCellEndsAndKeepsTheCellsBefore) {
  // 14 header bytes, cell 0 (8 + "a"), marker, cell 1 (8 + "bc"): 40 bytes.
  CByteBuffer whole = Row({u"a", u"bc"});
  WriteCellColours(whole, 0, 0x111111, 0x222222);
  WriteCellColours(whole, 1, 0x333333, 0x444444);
  ASSERT_EQ(whole.Size(), 40u);
  const ListCellRecord fresh{-1, -1, u""};
  const ListCellRecord a{0x111111, 0x222222, u"a"};
  // In the whole row cell 0 has its colours at 14 and its text at 22, the marker is at 24, and
  // cell 1 has its colours at 28 and its text at 36. Size 39 thus leaves one and a half characters
  // of "bc", read as "b", while size 32 leaves half the colours, and the cell reads as a fresh
  // one.
  struct Case {
    const char* what;
    size_t size;
    std::vector<ListCellRecord> before;  // the cells read before the write
  } cases[] = {
      {"an odd byte into the last text", 39, {a, {0x333333, 0x444444, u"b"}}},
      {"right after the last colours", 36, {a, {0x333333, 0x444444, u""}}},
      {"an odd part into the last colours", 31, {a, fresh}},
      {"an even part into the last colours", 32, {a, fresh}},
      {"right after a marker", 28, {a, fresh}},
      {"an odd byte into cell 0's text", 23, {{0x111111, 0x222222, u""}, fresh}},
      {"an odd part into cell 0's colours", 19, {fresh, fresh}},
  };
  for (const Case& c : cases) {
    for (const bool colours : {false, true}) {
      CByteBuffer row = whole;
      row.Resize(c.size);
      const bool ended = EndsWithin(row, [colours](CByteBuffer& r) {
        if (colours)
          WriteCellColours(r, 3, 0x555555, 0x666666);
        else
          WriteCellText(r, 3, u"T");
      });
      ASSERT_TRUE(ended) << c.what;
      std::vector<ListCellRecord> expected = c.before;
      // The write goes to column 3, so column 2 has to be filled in with a fresh cell; with the
      // two cells in before, that makes four.
      expected.push_back(fresh);
      expected.push_back(colours ? ListCellRecord{0x555555, 0x666666, u""}
                                 : ListCellRecord{-1, -1, u"T"});
      for (int32_t i = 0; i < 4; ++i) {
        const ListCellRecord cell = ReadListCell(row, i);
        const ListCellRecord& e = expected[static_cast<size_t>(i)];
        // Cells that were cut or missing before the write must be complete afterwards, not merely
        // read as defaults.
        EXPECT_TRUE(FindListCell(row, i).present) << c.what << ", cell " << i;
        EXPECT_EQ(cell.text, e.text) << c.what << ", cell " << i;
        EXPECT_EQ(cell.textColour, e.textColour) << c.what << ", cell " << i;
        EXPECT_EQ(cell.backColour, e.backColour) << c.what << ", cell " << i;
      }
    }
  }
}

TEST(ListRowRecordTest, ToggleFollowsTheCheckMode) {
  // Mode 2 switches between 0 and 1, and mode 3 goes round 0, 1, 2; states outside those ranges,
  // such as 3 or 255, go to 0. Mode 5 adds 1 in the cases here, and 127 to 128 shows that the
  // state counts as an unsigned byte.
  struct Case {
    uint8_t state;
    int32_t mode;
    uint8_t expected;
  } cases[] = {{0, 2, 1}, {1, 2, 0}, {3, 2, 0}, {0, 3, 1},     {1, 3, 2},  {2, 3, 0},
               {3, 3, 0}, {1, 5, 2}, {7, 5, 8}, {127, 5, 128}, {255, 2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ToggledCheckState(c.state, c.mode), c.expected) << int(c.state) << " " << c.mode;
}

}  // namespace
