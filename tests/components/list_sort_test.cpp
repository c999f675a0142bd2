/*
 * Checks the order in which the list sort places rows, in two ways: against a plain insertion
 * model, over rows full of ties, missing cells and malformed values, and against written-out
 * results for single columns. The model decides by RowGoesBefore, so it tests the placement, while
 * the fixed results pin down what the sort keys mean. ListSortOrder gives row indices, which
 * SortedTexts turns back into cell texts. The number and date readers are also tested on their
 * own.
 */
#include "components/list_sort.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <stdexcept>
#include <string>

#include "components/list_row_record.h"

namespace {

// The rows placed one by one, each by a binary search over those placed.
std::vector<int32_t> InsertionOrder(const std::vector<const CByteBuffer*>& rows, int32_t kind,
                                    int32_t column, int32_t direction) {
  const ListSortKind* k = FindListSortKind(kind);
  std::vector<int32_t> placed;
  for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r) {
    if (placed.empty()) {
      placed.push_back(r);
      continue;
    }
    auto before = [&](int32_t at) {
      return RowGoesBefore(k, column, direction, *rows[r], *rows[placed[at]]);
    };
    // lo and hi bound the rows still in question, both included. Windows of one and two rows end
    // the search directly: with two, mid would be hi, and going right would leave the window
    // empty. From three up both sides keep at least one row; with m = 3, mid is lo + 1 and one row
    // is left on either side.
    int32_t lo = 0, hi = static_cast<int32_t>(placed.size()) - 1, at = 0;
    for (;;) {
      const int32_t m = hi - lo + 1;
      if (m == 1) {
        at = before(lo) ? lo : lo + 1;
        break;
      }
      if (m == 2) {
        at = before(lo) ? lo : before(hi) ? hi : hi + 1;
        break;
      }
      const int32_t mid = lo + m / 2;
      if (before(mid)) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    placed.insert(placed.begin() + at, r);
  }
  return placed;
}

CByteBuffer Row(int32_t image, int32_t user, uint8_t check, uint8_t bold,
                std::initializer_list<CWString> cells) {
  rg_WenBenShuZuLei t;
  for (const CWString& s : cells) t.Add(s);
  CByteBuffer r = MakeListRow(u"", image, user, t, 3);
  WriteRowByte(r, kRowCheckState, check);
  WriteRowByte(r, kRowBold, bold);
  return r;
}

std::vector<CByteBuffer> MixedRows() {
  // Rows 0 and 5 agree in image, user value and first two cells, so keys tie and the effect of the
  // direction on ties shows. Row 1 has no third cell, and 2024-02-30 is no real day.
  std::vector<CByteBuffer> rows = {
      Row(1, 5, 0, 0, {u"b.txt", u"10", u"2024-01-05 10:00:00"}),
      Row(0, -3, 1, 1, {u"a.htm", u"9"}),
      Row(2, 5, 2, 0, {u"b.txt", u"abc", u"2023/12/31"}),
      Row(1, 7, 3, 0, {u"..", u"2.5", u""}),
      Row(-1, 0, 0, 1, {u"中文", u" -1e2", u"2024年1月5日 9:00"}),
      Row(1, 5, 1, 0, {u"b.txt", u"10", u"not a date"}),
      Row(3, 2, 0, 0, {u"z", u"  真 ", u"2024-02-30"}),
      Row(0, 9, 2, 0, {u"", u"TRUE", u"2024-01-05 10:00:00"}),
  };
  WriteCellColours(rows[2], 1, 0x00FF00, 0x0000FF);
  WriteCellColours(rows[5], 2, 5, 6);
  return rows;
}

TEST(ListSortTest, EveryKindBothWaysMatchesTheInsertion) {
  const std::vector<CByteBuffer> rows = MixedRows();
  std::vector<const CByteBuffer*> ptrs;
  for (const CByteBuffer& r : rows) ptrs.push_back(&r);
  for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1}) {
    for (int32_t column : {0, 1, 2}) {
      for (int32_t direction : {0, 1}) {
        EXPECT_EQ(ListSortOrder(ptrs, kind, column, direction),
                  InsertionOrder(ptrs, kind, column, direction))
            << "kind " << kind << " column " << column << " direction " << direction;
      }
    }
  }
}

std::vector<CWString> SortedTexts(std::initializer_list<CWString> texts, int32_t kind,
                                  int32_t direction) {
  std::vector<CByteBuffer> rows;
  for (const CWString& t : texts) rows.push_back(Row(0, 0, 0, 0, {t}));
  std::vector<const CByteBuffer*> ptrs;
  // The pointers are taken in a second loop because push_back may move the rows while the vector
  // grows.
  for (const CByteBuffer& r : rows) ptrs.push_back(&r);
  std::vector<CWString> out;
  for (int32_t i : ListSortOrder(ptrs, kind, 0, direction)) out.push_back(ReadCellText(rows[i], 0));
  return out;
}

using Texts = std::vector<CWString>;

TEST(ListSortTest, NumbersTextsAndTruthValues) {
  // By number, abc counts as 0 and leads. By text, 10 comes before 2.5 because 1 sorts before 2.
  EXPECT_EQ(SortedTexts({u"10", u"9", u"abc", u"2.5"}, 1, 1), (Texts{u"abc", u"2.5", u"9", u"10"}));
  EXPECT_EQ(SortedTexts({u"10", u"9", u"abc", u"2.5"}, 0, 1), (Texts{u"10", u"2.5", u"9", u"abc"}));
  EXPECT_EQ(SortedTexts({u"ab", u"a", u"b"}, 0, 0), (Texts{u"b", u"ab", u"a"}));
  // Empty text counts as false and the spaces around 1 are ignored; within each truth value the
  // input order stays.
  EXPECT_EQ(SortedTexts({u"真", u"假", u"TRUE", u"false", u" 1 ", u"0", u""}, 3, 1),
            (Texts{u"假", u"false", u"0", u"", u"真", u"TRUE", u" 1 "}));
  EXPECT_EQ(SortedTexts({u"x.TXT", u"y.htm", u"z"}, 13, 1), (Texts{u"z", u"x.TXT", u"y.htm"}));
  // 中文 ties here with the four letters of abcd and keeps its earlier place; under kind 12 it is
  // shorter than abc and leads.
  EXPECT_EQ(SortedTexts({u"中文", u"abcd", u"abc"}, 11, 1), (Texts{u"abc", u"中文", u"abcd"}));
  EXPECT_EQ(SortedTexts({u"中文", u"abcd", u"abc"}, 12, 1), (Texts{u"中文", u"abc", u"abcd"}));
  EXPECT_EQ(SortedTexts({u"v12", u"a3b", u"x"}, 10, 1), (Texts{u"x", u"a3b", u"v12"}));
}

TEST(ListSortTest, EqualKeysKeepTheirOrderAscendingAndReverseDescending) {
  std::vector<CByteBuffer> rows;
  for (int i = 0; i < 6; ++i) rows.push_back(Row(0, i, 0, 0, {i % 2 ? u"b" : u"a"}));
  std::vector<const CByteBuffer*> ptrs;
  for (const CByteBuffer& r : rows) ptrs.push_back(&r);
  EXPECT_EQ(ListSortOrder(ptrs, 0, 0, 1), (std::vector<int32_t>{0, 2, 4, 1, 3, 5}));
  // Descending is the exact reverse, ties included, whereas the next line's kind 42 leaves the
  // rows as given.
  EXPECT_EQ(ListSortOrder(ptrs, 0, 0, 0), (std::vector<int32_t>{5, 3, 1, 4, 2, 0}));
  EXPECT_EQ(ListSortOrder(ptrs, 42, 0, 0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(ListSortTest, NumberReaderKeepsToItsGrammar) {
  struct Case {
    const char16_t* text;
    double value;
  } cases[] = {{u"  -2.5e1x", -25}, {u"+3", 3},  {u".5", 0.5}, {u"5.", 5}, {u"1e", 1}, {u"1e+", 1},
               {u"nan", 0},         {u"inf", 0}, {u"0x10", 0}, {u"", 0},   {u"-", 0},  {u"\t7", 7}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ListSortNumber(c.text), c.value) << CWString(c.text).ToUtf8();
  EXPECT_TRUE(std::isinf(ListSortNumber(u"1e999")));
  EXPECT_EQ(ListSortNumber(u"1e-999"), 0.0);
}

TEST(ListSortTest, DatesReadYearFirstAndNonDatesComeFirst) {
  const double earliest = ListSortDate(u"");
  EXPECT_EQ(earliest, ListSortDate(u"not a date"));
  EXPECT_EQ(earliest, ListSortDate(u"2024-02-30"));
  EXPECT_EQ(earliest, ListSortDate(u"2024-01-05 24:00"));
  EXPECT_LT(earliest, ListSortDate(u"0001-01-01"));
  // Dates are counted in days from 1970-01-01, so noon adds 0.5.
  EXPECT_DOUBLE_EQ(ListSortDate(u"1970-01-02"), 1.0);
  EXPECT_DOUBLE_EQ(ListSortDate(u"1970/1/1 12:00"), 0.5);
  EXPECT_EQ(ListSortDate(u"2024年1月5日"), ListSortDate(u"2024-01-05 00:00:00"));
  EXPECT_LT(ListSortDate(u"2023/12/31 23:59:59"), ListSortDate(u"2024-01-01"));
  EXPECT_DOUBLE_EQ(ListSortDate(u"2000-03-01") - ListSortDate(u"2000-02-28"), 2.0);
}

TEST(ListSortTest, NumbersReadTheSameUnderACommaLocale) {
  // A later setlocale call may overwrite the returned text, so it is copied.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  const std::locale oldGlobal;
  try {
    std::locale::global(std::locale("de_DE.UTF-8"));
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  const double number = ListSortNumber(u"2.5");
  const Texts sorted = SortedTexts({u"10", u"9,5", u"2.5"}, 1, 1);
  const Texts byFirstNumber = SortedTexts({u"v1.5", u"v1,7", u"v1.25"}, 10, 1);
  // Setting a named global locale also sets the C locale, so setlocale comes last to put the exact
  // old one back.
  std::locale::global(oldGlobal);
  std::setlocale(LC_ALL, old.c_str());
  EXPECT_DOUBLE_EQ(number, 2.5);
  EXPECT_EQ(sorted, (Texts{u"2.5", u"9,5", u"10"}));
  // The comma ends the number, so v1,7 gives 1 and leads; read as 1.7 it would come last.
  EXPECT_EQ(byFirstNumber, (Texts{u"v1,7", u"v1.25", u"v1.5"}));
}

}  // namespace
