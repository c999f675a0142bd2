#include "translation/sentence_lines.h"

#include <gtest/gtest.h>

#include "base/arrays.h"

namespace {

std::vector<int> PieceLengths(const CWString& joined) {
  std::vector<int> out;
  for (const CWString& p : SplitText(joined, u"\r\n")) out.push_back(p.Length());
  return out;
}

CWString Repeat(char16_t c, int n) { return CWString(n, c); }

}  // namespace

// The no-break space and U+3000 count as blanks. A limit of 0 means no cutting, and a lone line
// feed ends a line even though the output is joined with "\r\n". The last two arguments wrap each
// line separately.
TEST(SentenceLinesTest, TrimsAndDropsBlankLines) {
  CWString text = u"  one \r\n \u00A0\u3000 \r\n\r\n two\r\n";
  EXPECT_EQ(SplitIntoSentenceLines(text, 0), u"one\r\ntwo");
  EXPECT_EQ(SplitIntoSentenceLines(u"a\nb", 0, u"<", u">"), u"<a>\r\n<b>");
  EXPECT_EQ(SplitIntoSentenceLines(u"", 10), u"");
}

TEST(SentenceLinesTest, CutsLongLines) {
  struct Case {
    const char* what;
    CWString line;
    int limit;
    std::vector<int> pieces;
  };
  CWString at1800 = Repeat(u'a', 1800) + u"。" + Repeat(u'b', 699);
  CWString noMark = Repeat(u'a', 2500);
  CWString quoteAfterEnd = Repeat(u'a', 1990) + u"。”" + Repeat(u'b', 508);
  CWString commaAfterEnd =
      Repeat(u'a', 1800) + u"。" + Repeat(u'b', 99) + u"，" + Repeat(u'c', 599);
  CWString earlyMark = u"a，" + Repeat(u'b', 2498);
  CWString decimal = Repeat(u'a', 1000) + u"3.14" + Repeat(u'b', 1496);
  CWString stopBlank = Repeat(u'a', 1000) + u". " + Repeat(u'b', 1498);
  Case cases[] = {
      {"sentence end", at1800, 2000, {1801, 699}},
      {"hard cut", noMark, 2000, {2000, 500}},
      {"closing quote stays with its sentence", quoteAfterEnd, 2000, {1992, 508}},
      {"comma after the sentence end wins", commaAfterEnd, 2000, {1901, 599}},
      {"mark within the first 3 characters", earlyMark, 2000, {2000, 500}},
      {"decimal point is no mark", decimal, 2000, {2000, 500}},
      {"full stop then blank", stopBlank, 2000, {1002, 1498}},
      {"three pieces", Repeat(u'x', 25), 10, {10, 10, 5}},
      // A hard cut never splits a character reference: it comes before it,
      // unless the reference begins the piece.
      {"hard cut before a reference",
       Repeat(u'a', 1997) + u"&amp;" + Repeat(u'b', 498),
       2000,
       {1997, 503}},
      {"hard cut before its semicolon",
       Repeat(u'a', 1993) + u" &#8212;" + Repeat(u'b', 500),
       2000,
       {1994, 507}},
      {"hard cut after a whole reference", Repeat(u'a', 1995) + u"&amp;b", 2000, {2000, 1}},
      {"reference-shaped from the piece's start", u"&" + Repeat(u'a', 2499), 2000, {2000, 500}},
      // A full stop's break, after the unit that follows it, moves back alike.
      {"full stop before a reference",
       Repeat(u'a', 1997) + u".&#10;" + Repeat(u'b', 500),
       2000,
       {1998, 505}},
      {"full stop before a surrogate pair",
       Repeat(u'a', 1000) + u".\U0001F600" + Repeat(u'b', 1497),
       2000,
       {1001, 1499}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PieceLengths(SplitIntoSentenceLines(c.line, c.limit)), c.pieces) << c.what;
  }
}

// Each emoji takes two code units, so a cut at exactly 5 would split the third one. The piece has
// to end earlier, and no piece may end on a high surrogate.
TEST(SentenceLinesTest, HardCutKeepsSurrogatePairsWhole) {
  CWString line;
  for (int i = 0; i < 12; ++i) line += u"\U0001F600";  // 24 code units
  CWString out = SplitIntoSentenceLines(line, 5);
  for (const CWString& piece : SplitText(out, u"\r\n")) {
    EXPECT_LE(piece.Length(), 5);
    EXPECT_FALSE(piece[piece.Length() - 1] >= 0xD800 && piece[piece.Length() - 1] <= 0xDBFF);
  }
  CWString joined = out;
  // Taking out the breaks must give back the line, which shows that cutting loses nothing.
  joined.Replace(u"\r\n", u"");
  EXPECT_EQ(joined, line);
}

// Each pair is a start and a length in the original text.
TEST(SentenceLinesTest, PipelineLinesBreakAtEveryLineEndBeforeCutting) {
  using Ranges = std::vector<std::pair<int, int>>;
  // Together longer than the limit, each line shorter.
  EXPECT_EQ(SentenceLineRanges(u"abc\ndef\nghi", 4), (Ranges{{0, 3}, {4, 3}, {8, 3}}));
  // "\r\n" takes two units, so "def" starts at 5; the lone "\r" at 8 puts "ghi" at 9.
  EXPECT_EQ(SentenceLineRanges(u"abc\r\ndef\rghi\n", 4), (Ranges{{0, 3}, {5, 3}, {9, 3}}));
  // Blanks at the line's ends are left out before cutting: "abcdef" starts at 1 and gives "abcd"
  // and "ef".
  EXPECT_EQ(SentenceLineRanges(u" abcdef \nx", 4), (Ranges{{1, 4}, {5, 2}, {9, 1}}));
}

// A blanked range of n characters: the separator, then blanks.
CWString Blank(int n) { return u"\r\n" + CWString(n - 2, u' '); }

TEST(BlankHtmlMarkupTest, Cases) {
  struct Case {
    const char16_t* text;
    const char16_t* include;
    const char16_t* exclude;
    const char16_t* elements;
    CWString expect;
  } cases[] = {
      {u"<p>Hi</p>", u"", u"", u"script,style,object", Blank(3) + u"Hi" + Blank(4)},
      {u"a<script>if(a<b)x</script>b", u"", u"", u"script", u"a" + Blank(25) + u"b"},
      {u"<SCRIPT>x</SCRIPT>y", u"", u"", u"script", Blank(18) + u"y"},
      {u"<scripts>x</script>y", u"", u"", u"script", Blank(19) + u"y"},
      {u"<script>x</script >y", u"", u"", u"script", Blank(8) + u"x" + Blank(10) + u"y"},
      // Only a letter, "/", "!" or "?" after a "<" begins a tag; any other
      // "<" is text.
      {u"x < y and y > z", u"", u"", u"", u"x < y and y > z"},
      {u"<p>if a < b then c</p>", u"", u"", u"", Blank(3) + u"if a < b then c" + Blank(4)},
      {u"1<2, <中>, <> and <=<br>", u"", u"", u"", u"1<2, <中>, <> and <=" + Blank(4)},
      {u"<!-- c --><?x?></ b><B>", u"", u"", u"", Blank(10) + Blank(5) + Blank(5) + Blank(3)},
      {u"<a title=\"<b>x</b>\">t</a>", u"", u"", u"", Blank(20) + u"t" + Blank(4)},
      {u"<b>1</b><i>2</i><u>3</u>", u"b,i", u"", u"",
       Blank(3) + u"1" + Blank(4) + Blank(3) + u"2" + Blank(4) + u"<u>3</u>"},
      {u"<br>1<b>2</b>", u"", u"br", u"", u"<br>1" + Blank(3) + u"2" + Blank(4)},
      {u"<b>1</b><script>x</script>", u"-1", u"", u"script", u"<b>1</b>" + Blank(18)},
      {u"a < b", u"", u"", u"", u"a < b"},
      {u"<b>x</b><br>y<B>z</B>", u"-1", u"", u"b", Blank(8) + Blank(13)},
      {u"<b>x</b><br>y<B >z</b >", u"-1", u"", u"b", Blank(8) + u"<br>y<B >z</b >"},
      {u"x<", u"", u"", u"b", u"x<"},
      // A ">" or "<" inside a quoted value does not end the tag; a quote that
      // follows no "=" opens no value.
      {u"<a href=\"#\" title=\"a > b\">L</a>", u"", u"", u"", Blank(26) + u"L" + Blank(4)},
      {u"<a onclick=\"if (n>0) go()\">L</a>", u"", u"", u"", Blank(27) + u"L" + Blank(4)},
      {u"<b data-x = 'a>b'>L</b>", u"", u"", u"", Blank(18) + u"L" + Blank(4)},
      {u"<b x='<'>L</b>y>", u"", u"", u"", Blank(9) + u"L" + Blank(4) + u"y>"},
      {u"<b x\"a>b\">L", u"", u"", u"", Blank(7) + u"b\">L"},
  };
  for (const auto& c : cases) {
    CWString out = BlankHtmlMarkup(c.text, c.include, c.exclude, c.elements, u"\r\n");
    EXPECT_EQ(out, c.expect) << CWString(c.text);
    EXPECT_EQ(out.Length(), CWString(c.text).Length());
  }
}

// A quote that does not close within 4,096 units is an ordinary character.
TEST(BlankHtmlMarkupTest, AQuoteReachesAsFarAsItsBound) {
  // The opening part is 10 units, so tag is 4011 or 5011 long. With 4000 the blanked range is 4014
  // units and leaves "z"; with 5000 it is 5011 and leaves the y, the quote, ">" and "z".
  for (int length : {4000, 5000}) {
    const CWString tag = u"<a title=\"" + CWString(length, u'x') + u">";
    const CWString text = tag + u"y\">z";
    const CWString out = BlankHtmlMarkup(text, u"", u"", u"", u"\r\n");
    // Within the bound the value closes after "y"; beyond it the tag ends at
    // the first ">".
    const int tagLength = length < 4096 ? text.Length() - 1 : tag.Length();
    EXPECT_EQ(out, Blank(tagLength) + text.Mid(tagLength)) << length;
  }
}

// The lines found between the markup are the lines of the blanked copy, on
// random pages full of line breaks, blanks and broken markup.
TEST(SentenceLinesTest, LinesOutsideMarkupMatchTheBlankedCopy) {
  const char16_t* pieces[] = {
      u"<p>", u"</p>",      u"<script>", u"</script>",  u"<",       u">",     u"\r\n", u"\r",
      u"\n",  u" ",         u"\t",       u"\u3000",     u"Word",    u"。",    u".",    u",",
      u"<>",  u"<b x='<'>", u"<object>", u"</object >", u"abc def", u"\u00A0"};
  // A fixed seed gives the same pages on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The higher bits are used because the low bits of such a generator repeat after short cycles.
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    CWString text;
    // Zero to 29 pieces, so empty pages occur too.
    const int count = static_cast<int>(next() % 30);
    for (int k = 0; k < count; ++k) text += pieces[next() % std::size(pieces)];
    // 3 and 8 force cuts even on short pages. 2000 never does, as the longest piece has 10 units
    // and a page at most 290.
    for (int limit : {0, 3, 8, 2000}) {
      const CWString masked = BlankHtmlMarkup(text, u"", u"", u"script,style,object", u"\r\n");
      std::vector<std::pair<int, int>> outside;
      ForEachSentenceLineOutsideMarkup(
          text, HtmlBrackets::Of(text), limit, u"script,style,object",
          [&](int start, int length) { outside.emplace_back(start, length); });
      // Starts can be compared directly because blanking moves nothing. The first mismatch ends
      // the test and prints its page and limit.
      ASSERT_EQ(outside, SentenceLineRanges(masked, limit)) << text << " limit " << limit;
    }
  }
}
