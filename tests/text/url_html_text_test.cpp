/*
 * Runs fixed inputs through the text helpers and compares exact output: character decoding, URL
 * and quoted-text encoding, range merging and backward byte search. The second argument of
 * DecodeCharEscapes picks the notation: 1 reads HTML references, 0 reads backslash and percent
 * escapes, and 2 leaves both as they are. The entity table is checked row by row against the name
 * lookup and the decoder together. EscapeQuotedText is fed back through mode 0, so a change to
 * either one must keep them inverse.
 */
#include "text/url_html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/arrays.h"
#include "text/html_entities.h"

namespace {

struct TextCase {
  std::u16string in;
  std::u16string want;
};

}  // namespace

TEST(HtmlEntityTableTest, HoldsEveryRowOnce) {
  const CWString& table = g_HtmlEntityTable;
  // The addresses are compared because the function must hand out the global itself and not a
  // copy.
  EXPECT_EQ(&table, &HtmlEntityTable());
  EXPECT_EQ(table.Length(), 1605);
  const rg_WenBenShuZuLei rows = SplitText(table, u"\r\n");
  ASSERT_EQ(rows.GetCount(), 101);
  EXPECT_EQ(rows[0], u"&quot; &#34;");
  EXPECT_EQ(rows[100], u"&rdquo; &#8221;");
  EXPECT_FALSE(table.StartsWith(u"\r\n"));
  EXPECT_FALSE(table.EndsWith(u"\r\n"));
  // Every row decodes to the code it names.
  for (const CWString& row : rows) {
    // For "&quot; &#34;" sep is 5, so Mid(1, 4) gives "quot" and the text from index 9 is "34;",
    // which ToInt must read as 34 despite the semicolon. Left(6) is then the whole reference
    // "&quot;" for the decoder.
    const int sep = row.Find(u"; &#");
    ASSERT_GT(sep, 1) << row;
    const CWString name = row.Mid(1, sep - 1);
    const int32_t code = row.Mid(sep + 4).ToInt();
    EXPECT_EQ(HtmlEntityCode(name), code) << row;
    EXPECT_EQ(DecodeCharEscapes(row.Left(sep + 1), 1), CWString(1, static_cast<char16_t>(code)))
        << row;
  }
}

// Names are matched with their case, so "amp" is found and "AMP" is not. A name without a row, the
// empty one included, gives -1, and "nbsp" gives a plain space, 32.
TEST(HtmlEntityTableTest, KeepsItsOwnCodesAndGaps) {
  const struct {
    const char16_t* name;
    int32_t code;
  } cases[] = {{u"nbsp", 32},    {u"circ", 194}, {u"ring", 197}, {u"ieth", 240}, {u"amp", 38},
               {u"ldquo", 8220}, {u"yuml", 255}, {u"Acirc", -1}, {u"Aring", -1}, {u"Auml", -1},
               {u"eth", -1},     {u"AMP", -1},   {u"", -1},      {u"euro", -1}};
  for (const auto& c : cases) EXPECT_EQ(HtmlEntityCode(c.name), c.code) << CWString(c.name);
}

// Mode 1 makes a single pass, so "&amp;lt;" ends as "&lt;" and is not decoded again. Hex
// references need a small x, exactly four digits and the semicolon. Decimal and named ones may
// lack the semicolon only at the end of the text: "&#65" is "A", but "&#65x" stays.
TEST(DecodeCharEscapesTest, HtmlReferences) {
  const TextCase cases[] = {
      {u"a &lt;b&gt; &amp; c", u"a <b> & c"},
      {u"&nbsp;", u" "},
      {u"&#20013;", u"中"},
      {u"&#x4e2d;", u"中"},
      {u"&#x4E2D;", u"中"},
      {u"&#X4e2d;", u"&#X4e2d;"},
      {u"&#x4e2;", u"&#x4e2;"},
      {u"&#x4e2dz", u"&#x4e2dz"},
      {u"&#x4e2d5;", u"&#x4e2d5;"},
      {u"&#x10000;", u"&#x10000;"},
      {u"&#65", u"A"},
      {u"x&#65;&#66;y", u"xABy"},
      {u"&#65x", u"&#65x"},
      {u"&amp", u"&"},
      {u"&foo;", u"&foo;"},
      {u"&foo", u"&foo"},
      {u"AT&T rocks", u"AT&T rocks"},
      {u"&Amp;", u"&Amp;"},
      {u"& b", u"& b"},
      {u"&;", u"&;"},
      {u"&#;", u"&#;"},
      {u"a&", u"a&"},
      {u"&amp;lt;", u"&lt;"},
      {u"&circ;&ldquo;", u"\u00C2\u201C"},
      {u"", u""},
      // Values beyond one code unit become surrogate pairs; 0, surrogate codes and
      // values beyond U+10FFFF become U+FFFD.
      {u"&#128512;", u"\U0001F600"},
      {u"&#1114111;", u"\U0010FFFF"},
      {u"&#65536;", u"\U00010000"},
      {u"&#0;", u"\uFFFD"},
      {u"&#55357;", u"\uFFFD"},
      {u"&#57343;", u"\uFFFD"},
      {u"&#1114112;", u"\uFFFD"},
      {u"&#99999999999999999999;", u"\uFFFD"},
      {u"&#x0000;", u"\uFFFD"},
      {u"&#xd83d;", u"\uFFFD"},
      {u"&#65535;", u"\uFFFF"},
      // 0x80-0x9F are read as a browser reads them: code page 1252's
      // characters, its five gaps as they are.
      {u"&#150;&#x0080;&#159;", u"\u2013\u20AC\u0178"},
      {u"&#129;&#157;&#127;&#160;", u"\u0081\u009D\u007F\u00A0"},
      // Escapes are not decoded in this mode.
      {u"\\u4e2d %u4e2d", u"\\u4e2d %u4e2d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCharEscapes(c.in, 1), CWString(c.want)) << CWString(c.in);
  }
}

TEST(DecodeCharEscapesTest, BackslashAndPercentEscapes) {
  const TextCase cases[] = {
      {u"\\u4e2d", u"中"},
      {u"%u4E2D", u"中"},
      {u"a\\nb", u"a\nb"},
      {u"a\\rb", u"a\rb"},
      {u"\\t|\\b|\\f", u"\t|\b|\f"},
      {u"\\u12", u"\\u12"},
      {u"\\uZZZZ", u"\\uZZZZ"},
      {u"%u12G4", u"%u12G4"},
      {u"\\u12345", u"\u12345"},
      {u"\\ud83d\\ude00", u"\U0001F600"},
      {u"100%", u"100%"},
      {u"%41", u"%41"},
      {u"%", u"%"},
      {u"\\", u"\\"},
      {u"a\\", u"a\\"},
      {u"\\\\", u"\\"},
      {u"\\\\n", u"\\n"},
      {u"\\\"", u"\""},
      {u"\\/", u"/"},
      {u"\\x", u"x"},
      {u"\\U4e2d", u"U4e2d"},
      {u"&lt;", u"&lt;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCharEscapes(c.in, 0), CWString(c.want)) << CWString(c.in);
  }
  EXPECT_EQ(DecodeCharEscapes(u"&lt;\\n", 2), CWString(u"&lt;\\n"));
}

// The text is encoded byte by byte as UTF-8, so one Chinese character gives three groups. Slash,
// colon and hash pass through, while "?", "&", "=", "+" and "%" do not.
TEST(UrlEncodeUtf8Test, Cases) {
  const TextCase cases[] = {
      {u"a b&c=d", u"a%20b%26c%3Dd"},
      {u"50%+", u"50%25%2B"},
      {u"\r\n", u"%0D%0A"},
      {u"x/y?z", u"x/y%3Fz"},
      {u"中", u"%E4%B8%AD"},
      {u"/:#;,!'\"\t~", u"/:#;,!'\"\t~"},
      {u"\U0001F600", u"%F0%9F%98%80"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEncodeUtf8(c.in), CWString(c.want)) << CWString(c.in);
}

TEST(EscapeQuotedTextTest, GivesJsonStringBodies) {
  const TextCase cases[] = {
      {u"it's \"a\"/b", u"it's \\\"a\\\"\\/b"},
      {u"\r\n", u"\\r\\n"},
      {u"a\tb", u"a\\tb"},
      {u"\\", u"\\\\"},
      {u"\b\f\x01\x1F", u"\\b\\f\\u0001\\u001F"},
      {u"中 x", u"中 x"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeQuotedText(c.in), CWString(c.want)) << CWString(c.in);
  }

  // Any text: no raw control character is left, every backslash starts a JSON
  // escape, and the escape decoder gives the text back (also when escaped twice).
  std::u16string all;
  // Covers all 128 ASCII codes, NUL included, so no control character can be missed.
  for (char16_t c = 0; c < 0x80; ++c) all += c;
  all += u"中\u00A0";
  const CWString escaped = EscapeQuotedText(all);
  for (int i = 0; i < escaped.Length(); ++i) {
    ASSERT_GE(escaped[i], 0x20) << i;
    if (escaped[i] == u'\\') {
      ASSERT_LT(i + 1, escaped.Length());
      EXPECT_NE(std::u16string_view(u"\"\\/bfnrtu").find(escaped[i + 1]),
                std::u16string_view::npos);
      // Steps over the character after the backslash. Otherwise the second half of an escaped
      // backslash would be taken for the start of another escape.
      ++i;
    }
  }
  EXPECT_EQ(DecodeCharEscapes(escaped, 0), CWString(all));
  EXPECT_EQ(DecodeCharEscapes(DecodeCharEscapes(EscapeQuotedText(escaped), 0), 0), CWString(all));
}

TEST(NormaliseRangesTest, Cases) {
  struct Case {
    std::vector<int32_t> starts, lengths, wantStarts, wantLengths;
  };
  // Ranges are sorted by start, the longest wins among equal starts, and one that begins before
  // the last kept end is dropped. In the first case 10+8 ends at 18, so 12 goes and 18 stays.
  const Case cases[] = {
      {{10, 0, 10, 12, 18}, {5, 3, 8, 10, 2}, {0, 10, 18}, {3, 8, 2}},
      {{}, {}, {}, {}},
      {{7}, {2}, {7}, {2}},
      {{0, 5}, {5, 1}, {0, 5}, {5, 1}},         // starting at the end of the one before
      {{0, 2, 6}, {4, 10, 1}, {0, 6}, {4, 1}},  // a dropped range does not move the end
      {{0, 2, 5}, {10, 3, 1}, {0}, {10}},
      {{3, 3, 3}, {2, 6, 6}, {3}, {6}},
      {{3, 1, 2}, {1, 1}, {1, 3}, {1, 1}},  // the pair without a length is dropped
  };
  for (const auto& c : cases) {
    rg_ZhengShuShuZuLei s(c.starts), l(c.lengths);
    NormaliseRanges(s, l);
    EXPECT_EQ(s.Items(), c.wantStarts);
    EXPECT_EQ(l.Items(), c.wantLengths);
  }
}

TEST(FindBytesBackwardTest, Cases) {
  const CByteBuffer hay(std::string_view("abcab"));
  const CByteBuffer ab(std::string_view("ab"));
  // The whole match must lie before end: with end 4 the "ab" at 3 would reach 5, so the one at 0
  // is found. An end beyond the data acts as its length, and an empty pattern is never found.
  const struct {
    const char* pattern;
    int32_t end;
    int32_t want;
  } cases[] = {{"ab", 5, 3}, {"ab", 4, 0}, {"ab", -1, -1}, {"ab", 100, 3},  {"ab", 1, -1},
               {"ab", 2, 0}, {"", 5, -1},  {"zz", 5, -1},  {"abcab", 5, 0}, {"abcabc", 9, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindBytesBackward(hay, CByteBuffer(std::string_view(c.pattern)), c.end), c.want)
        << c.pattern << " " << c.end;
  }
  EXPECT_EQ(FindBytesBackward(CByteBuffer(), ab, 3), -1);
}
