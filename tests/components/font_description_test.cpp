/*
 * Checks the two stored forms of a font description, a text of seven comma-separated items and a
 * binary record, along with cloning, copying, comparing and resetting. Descriptions are built with
 * Font, written out, read into another object and compared with IsEqual. The tests also pin what
 * happens to malformed text, to a face name with a comma and to streams that end early.
 */
#include "components/font_description.h"

#include <gtest/gtest.h>

#include <climits>

#include "components/button.h"

namespace {
// The parameters stand in the order of the items in the text, so a call can be read side by side
// with the text it stands for.
rg_CorvaneZiTiLei Font(const char16_t* face, int32_t size, int32_t b, int32_t i, int32_t u,
                       int32_t s, int32_t angle) {
  rg_CorvaneZiTiLei f;
  f.faceName = face;
  f.size = size;
  f.bold = b;
  f.italic = i;
  f.underline = u;
  f.strikeOut = s;
  f.angle = angle;
  return f;
}
}  // namespace

TEST(FontDescriptionTest, WritesSevenItems) {
  // The face is empty by default, which is why the text begins with a comma.
  EXPECT_EQ(rg_CorvaneZiTiLei().ToText(), u", 0, 0, 0, 0, 0, 0");
  EXPECT_EQ(Font(u"宋体", 11, 1, 0, 1, 0, -900).ToText(), u"宋体, 11, 1, 0, 1, 0, -900");
  // Switches other than 0 and 1 are written as "1".
  EXPECT_EQ(Font(u"", 15, 7, -1, 0, 2, 0).ToText(), u", 15, 1, 1, 0, 1, 0");
}

TEST(FontDescriptionTest, ReadsTextsLeniently) {
  struct Case {
    const char16_t* text;
    rg_CorvaneZiTiLei expected;
  };
  // Missing or empty items become 0. Numbers are read from their leading digits, so "12.5" gives
  // 12 and "x12" gives 0, and values out of range stop at the int32 limits. For switches "1",
  // "TRUE" and "真" count as set, while "yes" does not.
  const Case cases[] = {
      {u", 0, 0, 0, 0, 0, 0", rg_CorvaneZiTiLei()},
      {u"", rg_CorvaneZiTiLei()},
      {u"Arial, 12", Font(u"Arial", 12, 0, 0, 0, 0, 0)},
      {u"  楷体 ,  15 , TRUE, 真, 1, 假, -900 ", Font(u"楷体", 15, 1, 1, 1, 0, -900)},
      {u"a, 12.5, yes, false, 0, , 3", Font(u"a", 12, 0, 0, 0, 0, 3)},
      {u"a, 1, 1, 1, 1, 1, 1, 1, 1", Font(u"a", 1, 1, 1, 1, 1, 1)},  // eighth item ignored
      {u"a, 99999999999, 0, 0, 0, 0, -99999999999", Font(u"a", INT32_MAX, 0, 0, 0, 0, INT32_MIN)},
      {u"a, x12, 0, 0, 0, 0, +7", Font(u"a", 0, 0, 0, 0, 0, 7)},
  };
  for (const Case& c : cases) {
    rg_CorvaneZiTiLei f = Font(u"old", 99, 1, 1, 1, 1, 99);  // every field is overwritten
    f.FromText(c.text);
    EXPECT_TRUE(f.IsEqual(c.expected)) << CWString(c.text) << " -> " << f.ToText();
  }
}

TEST(FontDescriptionTest, AFaceNameWithACommaShiftsTheFields) {
  rg_CorvaneZiTiLei f = Font(u"A,B", 11, 1, 0, 0, 0, 0);
  EXPECT_EQ(f.ToText(), u"A,B, 11, 1, 0, 0, 0, 0");
  rg_CorvaneZiTiLei g;
  // The reader sees A | B | 11 | 1 | 0 | 0 | 0 | 0. "B" is no number, so the size is 0; "11" is
  // not a set switch, so bold is 0; the 1 meant for bold lands in italic, and the eighth item is
  // dropped.
  g.FromText(f.ToText());
  EXPECT_TRUE(g.IsEqual(Font(u"A", 0, 0, 1, 0, 0, 0))) << g.ToText();
}

TEST(FontDescriptionTest, TextRoundTripOfEveryDescriptionWithPlainFields) {
  for (const rg_CorvaneZiTiLei& f :
       {Font(u"", 11, 0, 0, 0, 0, 0), Font(u"WenQuanYi Micro Hei", -12, 1, 1, 0, 1, 3599),
        Font(u"x", INT32_MIN, 0, 1, 1, 0, INT32_MAX)}) {
    rg_CorvaneZiTiLei g;
    g.FromText(f.ToText());
    EXPECT_TRUE(g.IsEqual(f)) << f.ToText();
  }
}

TEST(FontDescriptionTest, StandardOperations) {
  rg_CorvaneZiTiLei f = Font(u"黑体", 9, 1, 0, 0, 1, 5);
  EXPECT_EQ(f.GetClassInfo().Name(), "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneZiTiLei");
  // The caller owns the clone, so the unique_ptr frees it.
  std::unique_ptr<CBaseObject> c(f.Clone());
  EXPECT_TRUE(c->IsEqual(f));
  f.m_tag = 3;
  EXPECT_FALSE(c->IsEqual(f));  // tags are compared too
  rg_CorvaneZiTiLei g;
  EXPECT_TRUE(g.CopyFrom(f));
  EXPECT_TRUE(g.IsEqual(f));
  rg_CorvaneAnNiu button;
  EXPECT_FALSE(g.CopyFrom(button));  // not a font description
  EXPECT_TRUE(g.IsEqual(f));
  // The tag came over with CopyFrom. As IsEqual compares tags, the next check shows that Reset
  // clears it too.
  g.Reset();
  EXPECT_TRUE(g.IsEqual(rg_CorvaneZiTiLei()));
  EXPECT_FALSE(g.IsEqual(button));
}

TEST(FontDescriptionTest, StreamsTheFaceThenSixNumbersAndStopsAtAShortRead) {
  rg_CorvaneZiTiLei f = Font(u"楷体", 15, 1, 0, 1, 0, -900);
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    f.WriteToStream(&out);
  }
  // The face takes 4 bytes ahead of its text and 4 for two UTF-16 units; six 4-byte numbers
  // follow, 32 bytes in all.
  EXPECT_EQ(dev.Bytes().size(), 4u + 4u + 6 * 4u);
  rg_CorvaneZiTiLei g;
  {
    CMemoryStreamDevice in(dev.Bytes());
    CDataStream s(&in);
    g.ReadFromStream(&s);
    EXPECT_EQ(s.Error(), 0);
  }
  EXPECT_TRUE(g.IsEqual(f));

  // Cut inside the underline: the face, size, bold and italic are read,
  // the later fields keep their values.
  std::vector<uint8_t> cut(dev.Bytes().begin(), dev.Bytes().begin() + 8 + 4 * 3 + 2);
  CMemoryStreamDevice shortDev(cut);
  CDataStream s(&shortDev);
  // Each starting value differs from the one in the stream, so the comparison below tells fields
  // that were read from fields that were left alone.
  rg_CorvaneZiTiLei h = Font(u"x", 1, 0, 1, 0, 1, 1);
  h.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), CDataStream::kReadError);
  EXPECT_TRUE(h.IsEqual(Font(u"楷体", 15, 1, 0, 0, 1, 1))) << h.ToText();
  // Nothing is read from a stream in error, nothing written to one.
  h.ReadFromStream(&s);
  EXPECT_EQ(h.faceName, u"楷体");
  CMemoryStreamDevice limited;
  // The record needs 32 bytes, so a device limited to 10 cannot take it whole.
  limited.SetWriteLimit(10);
  {
    CDataStream out(&limited, 4);
    f.WriteToStream(&out);
    out.Flush();
    EXPECT_EQ(out.Error(), CDataStream::kWriteError);
  }
}
