/*
 * Checks the keyword filter and its random picker. Matched words are replaced, with blanks filling
 * up a shorter replacement so that the text after it keeps its position. Replacements may draw
 * from a pool through a picker that uses up a cycle before repeating, and the filter's state must
 * survive cloning and a trip through a stream.
 */
#include "translation/keyword_filter.h"

#include <gtest/gtest.h>

#include <set>

// In a replacement, "[*]" stands for the matched word and "[?]" for a pool draw. Tracing the first
// row: "abc" starts at 1 and is three long, so "#" gets two blanks and the final "x" stays at
// index 4.
TEST(KeywordFilterTest, ReplaceWordsCases) {
  struct Case {
    std::vector<std::u16string> words;
    const char16_t* text;
    const char16_t* replacement;
    const char16_t* expect;
  } cases[] = {
      {{u"ab", u"abc"}, u"xabcx", u"#", u"x#  x"},  // same start: the longer word wins
      {{u"aba"}, u"ababa", u"#", u"#  ba"},         // a range starting inside is dropped
      {{u"Ab"}, u"ab Ab", u"#", u"ab # "},          // case-sensitive
      {{u""}, u"abc", u"#", u"abc"},                // an empty word matches nothing
      {{u"key"}, u"a key b", u"\n", u"a \n   b"},   // line feed and blanks
      {{u"key"}, u"a key b", u"[*]", u"a key b"},
      {{u"key"}, u"a key b", u"[?]", u"a     b"},  // empty pool: blanks
      {{u"k"}, u"kxk", u"<[*]>", u"<k>x<k>"},      // longer replacement grows the text
      {{u"b", u"ab"}, u"abab", u"_", u"_ _ "},
  };
  for (const auto& c : cases) {
    rg_CorvaneCiKuGuoLuLei f;
    for (const auto& w : c.words) f.WordList.Add(CWString(w));
    EXPECT_EQ(f.ReplaceWords(c.text, c.replacement), c.expect) << CWString(c.text);
  }
}

TEST(KeywordFilterTest, PoolDrawsAreCountedAndNeverRepeatWithinACycle) {
  rg_CorvaneCiKuGuoLuLei f;
  f.WordList.Add(u"w");
  for (const char16_t* e : {u"A", u"B", u"C"}) f.ReplacementPool.Add(e);
  // Word and draw are both one unit long, so the draws sit at 0, 2 and 4.
  CWString out = f.ReplaceWords(u"w w w", u"[?]");
  EXPECT_EQ(f.PickCount, 3);
  std::set<char16_t> seen = {out[0], out[2], out[4]};
  EXPECT_EQ(seen, (std::set<char16_t>{u'A', u'B', u'C'}));
}

// The argument is the highest value, not the count: Next(2) gives 0, 1 or 2. The same object
// serves all three cycles, as it has to remember what is used up.
TEST(KeywordFilterTest, NextCyclesThroughEveryValue) {
  rg_CorvaneBuChongFuSuiJiLei r;
  for (int cycle = 0; cycle < 3; ++cycle) {
    std::set<int> got;
    for (int i = 0; i < 3; ++i) got.insert(r.Next(2));
    EXPECT_EQ(got, (std::set<int>{0, 1, 2}));
  }
}

TEST(KeywordFilterTest, EqualityOnlyWithItselfAndStreamRoundTrip) {
  rg_CorvaneCiKuGuoLuLei a;
  a.WordList.Add(u"x");
  a.PickCount = 4;
  std::unique_ptr<CBaseObject> b(a.Clone());
  EXPECT_TRUE(a.IsEqual(a));
  // The clone has the same contents and still compares unequal, because equality means identity
  // here.
  EXPECT_FALSE(a.IsEqual(*b));
  EXPECT_EQ(static_cast<rg_CorvaneCiKuGuoLuLei*>(b.get())->WordList[0], u"x");

  CMemoryStreamDevice dev;
  {
    // The inner scope ends the writing stream before the bytes are taken.
    CDataStream s(&dev);
    a.WriteToStream(&s);
  }
  CMemoryStreamDevice in(dev.Bytes());
  CDataStream s(&in);
  rg_CorvaneCiKuGuoLuLei r;
  r.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), 0);
  EXPECT_EQ(r.PickCount, 4);
  ASSERT_EQ(r.WordList.GetCount(), 1);

  // The pick count cut short marks the stream failed.
  std::vector<uint8_t> cut(dev.Bytes().begin(), dev.Bytes().begin() + 16);
  CMemoryStreamDevice shortDev(cut);
  CDataStream ss(&shortDev);
  rg_CorvaneCiKuGuoLuLei p;
  p.ReadFromStream(&ss);
  EXPECT_EQ(ss.Error(), CDataStream::kReadError);
}
