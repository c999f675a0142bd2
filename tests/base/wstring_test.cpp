/*
 * Pins down the edge rules of the wide string class and the search and split helpers beside it.
 * Most tests run a table of inputs against exact results, so a changed rule shows up as one
 * failing row. The unit searches are instead compared with plain standard-library loops over many
 * generated buffers, because they must agree at whatever length, alignment and match position they
 * meet.
 */
#include "base/wstring.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <clocale>
#include <vector>

#include "base/unit_search.h"

#include "base/arrays.h"

// Forward, a negative start counts as 0 and one beyond the end finds nothing. Backward, start is
// the end that a match may not cross, with -1 for the whole text: "abc" from 5 gives 0, because
// the match at 3 would end at 6, while from 6 it gives 3.
TEST(CWStringTest, FindForwardAndBackwardEdgeRules) {
  CWString t(u"abcabc");
  struct Case {
    const char16_t* sub;
    int start;
    bool ignoreCase;
    bool backward;
    int expect;
  } cases[] = {
      {u"b", 0, false, false, 1},  {u"b", 2, false, false, 4},   {u"b", -5, false, false, 1},
      {u"B", 0, true, false, 1},   {u"B", 0, false, false, -1},  {u"b", 7, false, false, -1},
      {u"", 3, false, false, 3},   {u"abc", -1, false, true, 3}, {u"abc", 5, false, true, 0},
      {u"abc", 6, false, true, 3}, {u"c", 2, false, true, -1},   {u"c", 3, false, true, 2},
      {u"x", -1, false, true, -1}, {u"b", 7, false, true, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.Find(c.sub, c.start, c.ignoreCase, c.backward), c.expect)
        << CWString(c.sub) << " start " << c.start << " backward " << c.backward;
  }
}

// The unit searches against a plain loop, at every length, offset and
// position, with units that share bytes or sign bits with the ones sought.
TEST(CWStringTest, UnitSearchesFindTheFirstMatch) {
  // 0x3C00 is '<' (0x003C) with its bytes swapped, 0x003D is its neighbour, and 0x8000 and 0xFFFF
  // have the top bit set, so a comparison by single bytes or by signed values would report false
  // hits.
  const char16_t fill[] = {u'a', 0xFFFF, 0x8000, 0x3C00, 0x003D, u' '};
  // The largest offset and length reach 42 units, well inside the 80.
  std::u16string buffer(80, u'a');
  for (int length = 0; length <= 40; ++length) {
    for (int offset = 0; offset < 3; ++offset) {
      // -1 plants no '<', and it also lets the loop body run once for length 0, which covers the
      // empty range.
      for (int at = -1; at < length; ++at) {
        for (int f = 0; f < 6; ++f) {
          for (int i = 0; i < length; ++i) buffer[offset + i] = fill[(i + f) % 6];
          if (at >= 0) buffer[offset + at] = u'<';
          if (at >= 0 && at + 3 < length) buffer[offset + at + 3] = u'>';
          const char16_t* p = buffer.data() + offset;
          const char16_t* e = p + length;
          const char16_t* one = std::find(p, e, u'<');
          EXPECT_EQ(FindUnit(p, e, u'<'), one == e ? nullptr : one) << length << " " << at;
          const char16_t* any =
              std::find_if(p, e, [](char16_t c) { return c == u'>' || c == 0x8000; });
          // '>' is passed twice on purpose: a repeated unit must not change the result.
          EXPECT_EQ(FindAnyUnit(p, e, u'>', 0x8000, u'>'), any == e ? nullptr : any);
          const char16_t* four = std::find_if(p, e, [](char16_t c) {
            return c == u'>' || c == u'<' || c == 0x003D || c == 0xFFFF;
          });
          EXPECT_EQ(FindAnyUnit(p, e, u'>', u'<', 0x003D, 0xFFFF), four == e ? nullptr : four);
          // Every hit, in order, and a stop after the second.
          std::vector<const char16_t*> all, expected, two;
          const char16_t units[] = {u'<', 0x8000};
          ForEachUnitOf(p, e, units, [&](const char16_t* q) {
            all.push_back(q);
            return true;
          });
          for (const char16_t* q = p; q < e; ++q)
            if (*q == u'<' || *q == 0x8000) expected.push_back(q);
          EXPECT_EQ(all, expected);
          // Returning false from the callback ends the walk, so two never grows past two entries.
          ForEachUnitOf(p, e, units, [&](const char16_t* q) {
            two.push_back(q);
            return two.size() < 2;
          });
          EXPECT_EQ(two.size(), std::min<size_t>(2, expected.size()));
        }
      }
    }
  }
}

TEST(CWStringTest, LeftRightMidClip) {
  CWString t(u"hello");
  EXPECT_EQ(t.Left(2), u"he");
  EXPECT_EQ(t.Left(0), u"");
  EXPECT_EQ(t.Left(9), u"hello");
  EXPECT_EQ(t.Right(3), u"llo");
  EXPECT_EQ(t.Right(-1), u"");
  EXPECT_EQ(t.Mid(1, 3), u"ell");
  EXPECT_EQ(t.Mid(3, 99), u"lo");
  EXPECT_EQ(t.Mid(5, 1), u"");
  // A negative start moves to 0 without shortening the count, so two units still come back.
  EXPECT_EQ(t.Mid(-2, 2), u"he");
}

// Matches do not overlap, and inserted text is not searched again: "aXa" with a replaced by aa
// ends as "aaXaa". Text before start is kept, a count of -1 means no limit, 0 changes nothing, and
// an empty search text leaves the string as it was.
TEST(CWStringTest, ReplaceRules) {
  struct Case {
    const char16_t* text;
    const char16_t* find;
    const char16_t* repl;
    int start, count;
    bool ic;
    const char16_t* expect;
  } cases[] = {
      {u"aaaa", u"aa", u"b", 0, -1, false, u"bb"},  {u"aXa", u"a", u"aa", 0, -1, false, u"aaXaa"},
      {u"abab", u"ab", u"x", 1, -1, false, u"abx"}, {u"abab", u"ab", u"x", 0, 1, false, u"xab"},
      {u"abab", u"ab", u"x", 0, 0, false, u"abab"}, {u"ABab", u"ab", u"x", 0, -1, true, u"xx"},
      {u"ab", u"", u"x", 0, -1, false, u"ab"},      {u"ab", u"abc", u"x", 0, -1, false, u"ab"},
      {u"ab", u"b", u"x", 2, -1, false, u"ab"},
  };
  for (const auto& c : cases) {
    CWString t(c.text);
    t.Replace(c.find, c.repl, c.start, c.count, c.ic);
    EXPECT_EQ(t, c.expect) << CWString(c.text);
  }
}

TEST(CWStringTest, Utf8RoundTripAndMalformedInput) {
  CWString s = CWString::FromUtf8("a\xE4\xB8\xAD\xF0\x9F\x98\x80");
  // The last character lies above U+FFFF and takes a surrogate pair, so three characters make four
  // units.
  ASSERT_EQ(s.Length(), 4);
  EXPECT_EQ(s[1], 0x4E2D);
  EXPECT_EQ(s[2], 0xD83D);
  EXPECT_EQ(s.ToUtf8(), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
  // A bad byte costs one U+FFFD and decoding goes on.
  CWString bad = CWString::FromUtf8(
      "a\xFF"
      "b\xE4\xB8"
      "c");
  // The cut-off sequence E4 B8 gives a single U+FFFD for its two bytes, and the c after it
  // survives.
  EXPECT_EQ(bad, u"a\uFFFDb\uFFFDc");
  CWString lone(u"x\xD800y");
  EXPECT_EQ(lone.ToUtf8(), "x\xEF\xBF\xBDy");
}

TEST(CWStringTest, TrimsAndCaseFolding) {
  CWString t(u" \t\x01 ab\u3000 \r\n");
  // Control characters and ASCII blanks go at both ends, but the ideographic space U+3000 counts
  // as text and shields nothing beyond itself.
  EXPECT_EQ(t.Trimmed(), u"ab\u3000");
  EXPECT_EQ(CWString(u"AbÄ").LowerAscii(), u"abÄ");
  EXPECT_EQ(CWString(u"abc").CompareNoCase(u"ABD"), -1);
  EXPECT_TRUE(CWString(u"HeLLo").EqualsNoCase(u"hello"));
}

TEST(CWStringTest, NumbersIgnoreTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the returned buffer, so the name is copied first.
  std::string saved = old ? old : "C";
  // German writes a decimal comma, which would show in the results below if the conversions
  // followed the locale.
  bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  EXPECT_EQ(CWString::FromDouble(2.0), u"2");
  EXPECT_EQ(CWString::FromDouble(1.5), u"1.5");
  EXPECT_EQ(CWString::FromDouble(1e16), u"1E+16");
  EXPECT_EQ(CWString::FromDouble(5e-7), u"0");
  EXPECT_EQ(CWString::FromDouble(0.1 + 0.2), u"0.3");
  EXPECT_DOUBLE_EQ(CWString(u" 3.25abc").ToDouble(), 3.25);
  EXPECT_DOUBLE_EQ(CWString(u"-1e3").ToDouble(), -1000);
  EXPECT_DOUBLE_EQ(CWString(u"x1").ToDouble(), 0);
  EXPECT_EQ(CWString(u"  -42z").ToInt(), -42);
  EXPECT_EQ(CWString(u"+7").ToInt(), 7);
  EXPECT_EQ(CWString(u"99999999999").ToInt(), INT32_MAX);
  // The restore comes before GTEST_SKIP, which returns from the test at once.
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
}

TEST(SplitTextTest, Options) {
  auto a = SplitText(u"a, b,,c,", u",");
  ASSERT_EQ(a.GetCount(), 5);
  EXPECT_EQ(a[1], u" b");
  EXPECT_EQ(a[4], u"");
  auto b = SplitText(u"a, b,,c,", u",", true, true);
  ASSERT_EQ(b.GetCount(), 3);
  EXPECT_EQ(b[1], u"b");
  // Empty text gives no pieces at all, not one empty piece.
  EXPECT_EQ(SplitText(u"", u",").GetCount(), 0);
  auto c = SplitTextByChars(u"a|b;c", u"|;");
  ASSERT_EQ(c.GetCount(), 3);
  EXPECT_EQ(c[2], u"c");
}
