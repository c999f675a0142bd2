/*
 * Runs the text helpers over tables of inputs and expected results, without files, to fix their
 * edge cases: empty text, odd modes, out-of-range indexes, clamped numbers and markers that are
 * not found. Some helpers return a new value, while others also change an argument, such as the
 * text, the position box or the cell record; those tests check both and start from a fresh object
 * wherever earlier state would matter. The last test repeats number helpers under a locale with a
 * decimal comma and restores the process locale afterwards.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Stops at the first NUL, so the text can't contain one. A character outside the 16-bit range
// would be added as its two surrogate units.
rg_ZiFuShuZuLei Chars(const char16_t* s) {
  rg_ZiFuShuZuLei a;
  for (; *s; ++s) a.Add(*s);
  return a;
}

CWString FromChars(const rg_ZiFuShuZuLei& a) {
  CWString s;
  for (char16_t c : a) s += c;
  return s;
}

TEST(TrimBlankTest, ModesAndBlankSet) {
  const CWString text = CWString(u"\u3000 abc\u00A0");
  // Mode 0 trims both ends, 1 the start, 2 the end, and 3 removes blanks inside the text as well;
  // 7 and -1 change nothing. Control characters, U+00A0 and U+3000 count as blanks along with the
  // space.
  struct Case {
    CWString in;
    int mode;
    CWString want;
  } cases[] = {
      {text, 0, u"abc"},
      {text, 1, u"abc\u00A0"},
      {text, 2, u"\u3000 abc"},
      {text, 7, text},
      {text, -1, text},
      {u"a b\u3000c", 3, u"abc"},
      {CWString(u"\t\r\n\x01 x\x1F", 7), 0, u"x"},
      {u"\u3000\u00A0 ", 0, u""},
      {u"\u3000\u00A0 ", 3, u""},
      {u"", 0, u""},
      // Other wide spaces are no blanks here.
      {u"\u2003x\u2003", 0, u"\u2003x\u2003"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrimBlank(c.in, c.mode), c.want) << c.in << " mode " << c.mode;
}

// Empty text gives 32, the code of a space. A character beyond 16 bits gives its high surrogate,
// so U+1F600 yields 0xD83D and not the full code point.
TEST(FirstCharCodeTest, FirstUnitOrBlank) {
  EXPECT_EQ(FirstCharCode(u""), 32);
  EXPECT_EQ(FirstCharCode(u"中a"), u'中');
  EXPECT_EQ(FirstCharCode(u"\U0001F600"), 0xD83D);
}

TEST(TakeFirstLineTest, Cases) {
  // The first line that isn't blank is returned trimmed, but it is cut from the text only when CR
  // LF follows it directly. From "  Title\r\nBody" the part "Title\r\n" goes and the indent stays,
  // while in "Title  \r\nBody" the two trailing spaces prevent any removal.
  struct Case {
    CWString in;
    CWString line;
    CWString left;
  } cases[] = {
      {u"\r\n  \r\n  Title\r\nBody", u"Title", u"\r\n  \r\n  Body"},
      {u"Title", u"Title", u"Title"},
      {u"Title  \r\nBody", u"Title", u"Title  \r\nBody"},
      {u"A\nB", u"A", u"A\nB"},  // bare LF: nothing removed
      {u"A\r\nB\r\n", u"A", u"B\r\n"},
      {u"\r\n \r\n\t\r\n", u"", u"\r\n \r\n\t\r\n"},
      {u"", u"", u""},
      // Only the line itself goes, not an equal text further down.
      {u"Title  \r\nTitle\r\nEnd", u"Title", u"Title  \r\nTitle\r\nEnd"},
      {u"x\r\nab\r\n", u"x", u"ab\r\n"},
  };
  for (const auto& c : cases) {
    // The function edits its argument, so it works on a copy and the row can still be printed in a
    // failure message.
    CWString text = c.in;
    EXPECT_EQ(TakeFirstLine(text), c.line) << c.in;
    EXPECT_EQ(text, c.left) << c.in;
  }
}

TEST(NumberInTextTest, Cases) {
  // Indexes count runs of digits and dots from 1, or from the end when negative. Index 0 and any
  // index past either end give the sum: "a1.5b22" has two runs, so 3 and -3 both yield 1.5 + 22 =
  // 23.5. A lone dot is a run worth 0, a minus sign is ignored, and "1.2.3" is read up to its
  // second dot.
  struct Case {
    CWString text;
    int index;
    double want;
  } cases[] = {
      {u"a1.5b22", 1, 1.5},   {u"a1.5b22", 2, 22},  {u"a1.5b22", 0, 23.5}, {u"a1.5b22", 3, 23.5},
      {u"a1.5b22", -3, 23.5}, {u"a1.5b22", -1, 22}, {u"a1.5b22", -2, 1.5}, {u"v. 3", 1, 0},
      {u"v. 3", 2, 3},        {u"-5", 1, 5},        {u"no digits", 1, 0},  {u"no digits", 0, 0},
      {u"1.2.3", 1, 1.2},     {u".5", 1, 0.5},      {u"7.", 1, 7},         {u"x0042y", 1, 42},
      {u"", -1, 0},           {u"1 2 3", kMin, 6},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(NumberInText(c.text, c.index), c.want) << c.text << " #" << c.index;
  }
  // A run too long for a double overflows instead of reading as 0.
  EXPECT_TRUE(std::isinf(NumberInText(CWString(400, u'9'), 1)));
  // The opposite extreme: a value too small for a double becomes 0, not an error.
  EXPECT_DOUBLE_EQ(NumberInText(u"0." + CWString(400, u'0') + u"1", 1), 0);
}

TEST(HexTextTest, IntToHex) {
  // At least two digits come out, so 5 is "05". A negative value is shown as its 32-bit pattern,
  // -2 as FFFFFFFE, except -1, which gives empty text.
  struct Case {
    int32_t v;
    const char16_t* want;
  } cases[] = {{5, u"05"},        {0, u"00"},          {255, u"FF"}, {256, u"100"},    {10, u"0A"},
               {0x4E2D, u"4E2D"}, {kMax, u"7FFFFFFF"}, {-1, u""},    {-2, u"FFFFFFFE"}};
  for (const auto& c : cases) EXPECT_EQ(FromChars(IntToHexText(c.v)), c.want) << c.v;
}

TEST(HexTextTest, HexToInt) {
  struct Case {
    const char16_t* text;
    int32_t want;
  } cases[] = {
      {u"4e2D", 0x4E2D},
      {u"", 0},
      {u"0", 0},
      {u"ff", 255},
      {u"7FFFFFFF", kMax},
      // Eight digits wrap around as a 32-bit pattern ...
      {u"FFFFFFFF", -1},
      {u"80000000", kMin},
      // ... leading zeros are no extra digits, and beyond eight it clamps.
      {u"000000000000001F", 31},
      {u"100000000", kMax},
      {u"FFFFFFFFFFFFFFFFFF", kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexTextToInt(Chars(c.text)), c.want) << CWString(c.text);
    // The overload taking a string has to agree with the one taking an array of units on every
    // row.
    EXPECT_EQ(HexTextToInt(CWString(c.text)), c.want) << CWString(c.text);
  }
  // The round trip holds for these non-negative values. -1 would not survive it, because its empty
  // text reads back as 0.
  for (int32_t v : {0, 1, 9, 10, 255, 4096, 0x4E2D, 0x10FFFF, kMax}) {
    EXPECT_EQ(HexTextToInt(IntToHexText(v)), v);
  }
}

TEST(RoundUpNumberTest, Cases) {
  // Any fraction lifts the whole part by one, also below zero: -1.5 has the whole part -1 and
  // gives 0, not the ceiling -1. A tiny value such as 1e-7 still gives 0, although 2.0000001 gives
  // 3. NaN gives 0, and the flag turns 0 into 1.
  struct Case {
    bool atLeastOne;
    double v;
    int32_t want;
  } cases[] = {
      {false, 0, 0},
      {true, 0, 1},
      {false, 2.0, 2},
      {false, 2.01, 3},
      {false, 2.0000001, 3},
      {false, -1.5, 0},
      {false, -2, -2},
      {true, 5, 5},
      {false, 0.5, 1},
      {false, 1e-7, 0},
      // Beyond the 32-bit range the result clamps instead of overflowing.
      {false, 1e16, kMax},
      {false, 3e9, kMax},
      {false, 2.5e9, kMax},
      {false, -1e16, kMin},
      {false, 2147483647.5, kMax},
      {false, std::nan(""), 0},
      {false, HUGE_VAL, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundUpNumber(c.atLeastOne, c.v), c.want) << c.v;
}

TEST(TextDisplayHeightTest, CellsAndLines) {
  // With a null record the cell is 6 wide and 12 high, so a width of 60 holds ten cells. Text is
  // measured in GBK bytes plus a terminator: "1234567890" needs 11 cells, hence two lines and a
  // height of 24.
  struct Case {
    CWString text;
    int32_t width;
    int32_t want;
  } cases[] = {
      {u"abc", 60, 12},
      {u"abc\r\n", 60, 36},  // «abc», the empty last piece, the added CR LF piece
      {u"", 60, 0},
      {u"123456789", 60, 12},   // 10 bytes with the terminator: one line of ten cells
      {u"1234567890", 60, 24},  // 11 bytes
      {u"中文字", 60, 12},      // 2 bytes each in GBK: 7 bytes
      {u"中文字中文", 60, 24},  // 11 bytes
      {u"a\r\nb", 60, 24},
  };
  for (const auto& c : cases) {
    // Created anew for each row because the call stores the default cell in a null record.
    rg_CorvaneWeiZhiLei cell = NullObject<rg_CorvaneWeiZhiLei>();
    EXPECT_EQ(TextDisplayHeight(c.text, c.width, cell), c.want) << c.text;
  }
}

TEST(TextDisplayHeightTest, DefaultCellStaysInRecord) {
  rg_CorvaneWeiZhiLei cell = NullObject<rg_CorvaneWeiZhiLei>();
  // Field6 and Field7 serve as the origin of a box with inclusive far edges: 100 + 6 - 1 = 105
  // goes to Field8 and 200 + 12 - 1 = 211 to Field9.
  cell.Field6 = 100;
  cell.Field7 = 200;
  TextDisplayHeight(u"x", 60, cell);
  EXPECT_EQ(cell.StartOffset, 6);
  EXPECT_EQ(cell.EndOffset, 12);
  EXPECT_EQ(cell.Field8, 105);
  EXPECT_EQ(cell.Field9, 211);

  rg_CorvaneWeiZhiLei fixed = NullObject<rg_CorvaneWeiZhiLei>();
  fixed.Field1 = 0;  // edges do not follow the size
  TextDisplayHeight(u"x", 60, fixed);
  EXPECT_EQ(fixed.StartOffset, 6);
  EXPECT_EQ(fixed.Field8, 0);

  // A record that is not null keeps its own cell: 10 x 20 in a box 30 wide.
  rg_CorvaneWeiZhiLei own;
  own.StartOffset = 10;
  own.EndOffset = 20;
  EXPECT_EQ(TextDisplayHeight(u"abcdef", 30, own), 60);  // 7 bytes, 3 cells a line
  // The call leaves a record that isn't null as it was: neither the cell size nor the edges are
  // filled in.
  EXPECT_EQ(own.StartOffset, 10);
  EXPECT_EQ(own.Field8, 0);
}

TEST(TextDisplayHeightTest, NarrowBoxOrZeroCellHoldsOneCellPerLine) {
  // A width of 3 holds no whole 6-wide cell, and a cell width of 0 can't be divided by. Both fall
  // back to one cell per line, so "ab" with its terminator takes 3 lines of 12.
  rg_CorvaneWeiZhiLei cell;
  cell.StartOffset = 6;
  cell.EndOffset = 12;
  EXPECT_EQ(TextDisplayHeight(u"ab", 3, cell), 36);
  cell.StartOffset = 0;
  EXPECT_EQ(TextDisplayHeight(u"ab", 60, cell), 36);
}

TEST(JoinTextsTest, Cases) {
  // Named variables, because the table keeps pointers to them and a temporary would be gone before
  // the loop runs.
  rg_WenBenShuZuLei withEmpty{u"a", u"", u"b"};
  rg_WenBenShuZuLei pair{u"ab", u"cd"};
  rg_WenBenShuZuLei files{u"/x/a.txt", u"b.tar.gz", u"/c.d/e"};
  struct Case {
    const rg_WenBenShuZuLei* items;
    CWString sep;
    // A positive count drops units from the front of each item and a negative one from its end, so
    // 1 turns "ab" into "b" and -1 into "a". Counts beyond the length empty the item. kMin is
    // included because its negation doesn't fit in an int.
    int drop;
    bool keepEmpty;
    // Strips the folder as well as the last extension: "/x/a.txt" becomes "a" and "b.tar.gz"
    // becomes "b.tar". The dot in the folder name of "/c.d/e" doesn't count.
    bool dropExt;
    CWString want;
  } cases[] = {
      {&withEmpty, u",", 0, true, false, u"a,,b"},  {&withEmpty, u",", 0, false, false, u"a,b"},
      {&pair, u"", 1, false, false, u"bd"},         {&pair, u"", -1, false, false, u"ac"},
      {&pair, u"+", 5, true, false, u"+"},          {&pair, u"+", 5, false, false, u""},
      {&pair, u"+", -5, false, false, u""},         {&pair, u"+", kMin, false, false, u""},
      {&files, u"|", 0, false, true, u"a|b.tar|e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinTexts(*c.items, c.sep, c.drop, c.keepEmpty, c.dropExt), c.want) << c.want;
  }
  EXPECT_EQ(JoinTexts(rg_WenBenShuZuLei(), u",", 0, true, false), u"");
  // Leading empty items leave no separator without keepEmpty.
  EXPECT_EQ(JoinTexts(rg_WenBenShuZuLei{u"", u"", u"x", u""}, u";"), u"x");
  // With keepEmpty a leading empty item counts like any other, so its separator stays.
  EXPECT_EQ(JoinTexts(rg_WenBenShuZuLei{u"", u"x"}, u";", 0, true), u";x");
}

TEST(TextBetweenTest, ForwardWalksThroughMatches) {
  const CWString text = u"<a>x</a><a>y</a>";
  // The box carries the search position from call to call. The first match ends behind its right
  // marker at 3 + 1 + 4 = 8, where the next search begins; -2 reports that no match was left.
  rg_ZhengShuLei box(0);
  EXPECT_EQ(TextBetween(text, u"<a>", u"</a>", box), u"x");
  EXPECT_EQ(box.value, 8);
  EXPECT_EQ(TextBetween(text, u"<a>", u"</a>", box), u"y");
  EXPECT_EQ(box.value, 16);
  EXPECT_EQ(TextBetween(text, u"<a>", u"</a>", box), u"");
  EXPECT_EQ(box.value, -2);
}

TEST(TextBetweenTest, Cases) {
  // Searching forward, the box ends up behind the right marker, or at the text length if that
  // marker is empty. With rightFirst it gets the position one before the left marker: in "Disk
  // (C:)" the bracket is at 5, so 4 is stored. A left marker at 0, or an empty one, thus gives -1,
  // which is still a success, unlike -2.
  struct Case {
    CWString text, left, right;
    int32_t box;
    bool rightFirst, ignoreCase;
    CWString want;
    int32_t boxAfter;
  } cases[] = {
      // An empty left marker ignores the box.
      {u"ab|cd|", u"", u"|", 4, false, false, u"ab", 3},
      {u"ab|cd|", u"", u"|", -2, false, false, u"ab", 3},
      // An empty right marker runs to the end.
      {u"key=value", u"=", u"", 0, false, false, u"value", 9},
      {u"<A>x</A>", u"<a>", u"</a>", 0, false, true, u"x", 8},
      {u"<A>x</A>", u"<a>", u"</a>", 0, false, false, u"", -2},
      {u"<a>x", u"<a>", u"</a>", 0, false, false, u"", -2},
      {u"<a>x</a>", u"<a>", u"</a>", 99, false, false, u"", -2},
      {u"", u"<", u">", 0, false, false, u"", -2},
      // Right first: the nearest left marker ending before the right one.
      {u"Disk (C:)", u"(", u":)", 0, true, true, u"C", 4},
      {u"(:)", u"(", u":)", 0, true, true, u"", -2},
      {u"a(b(c)d", u"(", u")", 0, true, false, u"c", 2},
      {u"a(b(c)d", u"", u")", 0, true, false, u"a(b(c", -1},
      {u"x:)", u"(", u":)", 0, true, false, u"", -2},
      {u"ab", u"a", u"", 0, true, false, u"b", -1},
      // A right marker at the very start: the left one is looked for in the
      // whole text, and the reversed range gives "".
      {u")x(", u"(", u")", 0, true, false, u"", 1},
  };
  for (const auto& c : cases) {
    rg_ZhengShuLei box(c.box);
    EXPECT_EQ(TextBetween(c.text, c.left, c.right, box, c.rightFirst, c.ignoreCase), c.want)
        << c.text << " " << c.left << " " << c.right;
    EXPECT_EQ(box.value, c.boxAfter) << c.text << " " << c.left << " " << c.right;
  }
}

TEST(TextBetweenTest, NullBoxIsStillReadAndWritten) {
  rg_ZhengShuLei box = NullObject<rg_ZhengShuLei>();
  // Being null doesn't make the box read as 0: the search starts at 3, skips "[a]" and finds "b".
  // Writing 6 back doesn't clear the null state either.
  box.value = 3;
  EXPECT_EQ(TextBetween(u"[a][b]", u"[", u"]", box), u"b");
  EXPECT_EQ(box.value, 6);
  EXPECT_TRUE(box.IsNull());
}

TEST(ReplaceTextTest, Cases) {
  // A count of -1 means no limit, and a negative start is taken as 0. Text before the start is
  // kept in the result. Inserted text isn't searched again, so replacing "a" by "aa" in "aaa" ends
  // at six letters. An empty search text changes nothing.
  struct Case {
    CWString text, find, repl;
    int start, count;
    CWString want;
  } cases[] = {
      {u"aXaXa", u"a", u"b", 0, -1, u"bXbXb"}, {u"aXaXa", u"a", u"b", 1, -1, u"aXbXb"},
      {u"aXaXa", u"a", u"b", 0, 2, u"bXbXa"},  {u"aXaXa", u"a", u"b", 0, 0, u"aXaXa"},
      {u"AXa", u"a", u"b", 0, -1, u"AXb"},     {u"aaa", u"a", u"aa", 0, -1, u"aaaaaa"},
      {u"abc", u"", u"x", 0, -1, u"abc"},      {u"abc", u"abcd", u"x", 0, -1, u"abc"},
      {u"abc", u"c", u"x", 3, -1, u"abc"},     {u"abc", u"a", u"x", -5, -1, u"xbc"},
  };
  for (const auto& c : cases) {
    CWString original = c.text;
    EXPECT_EQ(ReplaceText(c.text, c.find, c.repl, c.start, c.count), c.want) << c.want;
    EXPECT_EQ(c.text, original);
  }
}

TEST(ContainsKeywordTest, Cases) {
  // Mode 0 needs one keyword to occur, mode 1 needs all of them, and mode 2 compares the whole
  // text. With suffixes given, keyword and suffix must occur joined, so "abc" with ".txt" isn't
  // found in "abc.htm". Each character of the separators splits on its own, as ";," does. Empty
  // text fails in modes 0 and 2 here, even against an empty keyword.
  struct Case {
    CWString text, keywords;
    int mode;
    CWString suffixes, separators;
    bool want;
  } cases[] = {
      {u"Hello World", u"foo|WORLD", 0, u"", u"|", true},
      {u"abc.htm", u"abc", 0, u".txt|.htm", u"|", true},
      {u"abc.htm", u"abc", 0, u".txt", u"|", false},
      {u"abc", u"abc", 0, u".txt|", u"|", true},  // an empty suffix keeps the bare keyword
      {u"Hello World", u"hello|world", 1, u"", u"|", true},
      {u"Hello World", u"hello|moon", 1, u"", u"|", false},
      {u"Hello World", u"hello world", 2, u"", u"|", true},
      {u"Hello World", u"hello", 2, u"", u"|", false},
      {u"", u"a", 0, u"", u"|", false},
      {u"", u"", 2, u"", u"|", false},
      {u"abc", u"", 0, u"", u"|", false},
      {u"abc", u"", 1, u"", u"|", true},          // no keyword fails mode 1
      {u"a b", u" x ; B ", 0, u"", u";,", true},  // pieces are trimmed
      {u"a b", u"x,y", 0, u"", u";,", false},
      {u"Ä", u"ä", 0, u"", u"|", false},  // ASCII case only
      {u"backup_folder", u"翻译结果|BACKUP", 0, u"", u"|", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContainsKeyword(c.text, c.keywords, c.mode, c.suffixes, c.separators), c.want)
        << c.text << " / " << c.keywords << " mode " << c.mode;
  }
}

TEST(ResizeTextArrayTest, CutsAndPads) {
  rg_WenBenShuZuLei a{u"a", u"b", u"c"};
  ResizeTextArray(a, 1);
  EXPECT_EQ(a, (rg_WenBenShuZuLei{u"a"}));
  // Growing back adds empty items; the "b" and "c" cut off before don't return.
  ResizeTextArray(a, 3);
  EXPECT_EQ(a, (rg_WenBenShuZuLei{u"a", u"", u""}));
  ResizeTextArray(a, 0);
  EXPECT_EQ(a.GetCount(), 0);
  ResizeTextArray(a, -1);
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(SmallFormatsTest, BoolAndTwoDigits) {
  EXPECT_EQ(BoolToDigit(true), u"1");
  EXPECT_EQ(BoolToDigit(false), u"0");
  // Negative numbers give "x", and numbers of three digits pass through without being cut.
  struct Case {
    int32_t v;
    const char16_t* want;
  } cases[] = {{-3, u"x"}, {kMin, u"x"}, {0, u"00"},  {7, u"07"},
               {9, u"09"}, {10, u"10"},  {12, u"12"}, {123, u"123"}};
  for (const auto& c : cases) EXPECT_EQ(TwoDigitText(c.v), c.want) << c.v;
}

// Milliseconds in 64 bits: 400 days are 34,560,000,000 ms, far beyond a 32-bit integer.
constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

TEST(DurationTextTest, Units) {
  // The unit is chosen before rounding, so 59999 ms stays in seconds and shows as 60 instead of
  // becoming one minute. A month counts 30 days and a year 360: 400 / 360 gives 1.11, where 365
  // would give 1.1. Negative durations stay in milliseconds.
  struct Case {
    int64_t ms;
    const char16_t* want;
  } cases[] = {
      {0, u"0 毫秒"},     {999, u"999 毫秒"},      {1000, u"1 秒"},        {1500, u"1.5 秒"},
      {90000, u"1.5 分"}, {kHour, u"1 时"},        {45 * kDay, u"1.5 月"}, {400 * kDay, u"1.11 年"},
      {59999, u"60 秒"},  {36 * kHour, u"1.5 天"}, {-5, u"-5 毫秒"},       {1234, u"1.23 秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.ms), c.want) << c.ms;
}

TEST(RoundToDecimalsTest, HalvesAwayFromZero) {
  // 1.125 is exact in binary, which makes it a true half at two decimals. A negative count rounds
  // left of the decimal point: 1250 with -2 becomes 1300.
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {{2.5, 0, 3},      {-2.5, 0, -3},    {1.125, 2, 1.13}, {-1.125, 2, -1.13},
               {1.234, 2, 1.23}, {1250, -2, 1300}, {0, 2, 0},        {1e300, 2, 1e300}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.n), c.want) << c.x;
  EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
}

// Restores the process locale at the end of a test.
class CommaLocale {
 public:
  // Both old locales are taken before the change. The name is copied into a string because a later
  // setlocale call may overwrite the buffer it returns.
  CommaLocale() : old_(std::setlocale(LC_ALL, nullptr)), oldGlobal_() {
    try {
      // Sets the C library's locale too.
      std::locale::global(std::locale("de_DE.UTF-8"));
      active_ = true;
    } catch (const std::runtime_error&) {
      // std::locale throws when the system lacks the named locale; nothing has been changed by
      // then, and the test skips itself.
      active_ = false;
    }
  }
  ~CommaLocale() {
    // Setting the global C++ locale can also set the C one, so the C locale is restored last to
    // get its exact old value.
    std::locale::global(oldGlobal_);
    std::setlocale(LC_ALL, old_.c_str());
  }
  bool Active() const { return active_; }

 private:
  std::string old_;
  std::locale oldGlobal_;
  bool active_ = false;
};

TEST(NumberTextsTest, SameUnderCommaLocale) {
  CommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  // Makes sure that the comma is really in force, as the checks below would prove nothing under a
  // decimal point.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(DurationText(1500), u"1.5 秒");
  EXPECT_EQ(DurationText(1234), u"1.23 秒");
  EXPECT_DOUBLE_EQ(NumberInText(u"a1.5b", 1), 1.5);
  // The comma splits the text into the runs 1 and 5, and index 0 adds them up.
  EXPECT_DOUBLE_EQ(NumberInText(u"a1,5b", 0), 6);  // a comma is never a decimal point
  EXPECT_EQ(RoundUpNumber(false, 2.01), 3);
  EXPECT_EQ(RoundUpNumber(false, 2.0), 2);
  EXPECT_DOUBLE_EQ(RoundToDecimals(1.125, 2), 1.13);
}

}  // namespace
