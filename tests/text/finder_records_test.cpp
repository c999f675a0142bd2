/*
 * Checks three small record types for their start values, comparison, copying and streaming. Round
 * trips write into a memory device, build a second device from its bytes and read them into a
 * fresh object, which must then match. Two of the types compare by content, while the character
 * buffer is equal only to itself.
 */
#include "text/finder_records.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/data_stream.h"

namespace {

// Gives the fields by index in stream order, so loops can treat them alike; valid indexes are 0 to
// 10, unchecked.
int32_t* FieldsOf(rg_CorvaneWeiZhiLei& r, int i) {
  int32_t* all[] = {&r.Field1, &r.Field2, &r.Field3, &r.Field4,      &r.Field5,   &r.Field6,
                    &r.Field7, &r.Field8, &r.Field9, &r.StartOffset, &r.EndOffset};
  return all[i];
}

}  // namespace

// Filling the fields with 100 to 110 first makes sure that Reset writes each one, including
// Field1, which returns to 1 and not 0.
TEST(FinderRecordsTest, PositionRecordStartsAtOneAndZerosAndResetsThere) {
  rg_CorvaneWeiZhiLei r;
  for (int i = 0; i < 11; ++i) EXPECT_EQ(*FieldsOf(r, i), i == 0 ? 1 : 0) << i;
  for (int i = 0; i < 11; ++i) *FieldsOf(r, i) = 100 + i;
  r.Reset();
  for (int i = 0; i < 11; ++i) EXPECT_EQ(*FieldsOf(r, i), i == 0 ? 1 : 0) << i;
  EXPECT_EQ(r.GetClassInfo().Name(), "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWeiZhiLei");
}

TEST(FinderRecordsTest, PositionRecordComparesAndStreamsAllElevenFields) {
  rg_CorvaneWeiZhiLei a;
  for (int i = 0; i < 11; ++i) *FieldsOf(a, i) = -7 * i;
  std::unique_ptr<CBaseObject> clone(a.Clone());
  EXPECT_TRUE(a.IsEqual(*clone));
  // One field at a time differs by 1, so a field forgotten in the comparison fails under its own
  // index.
  for (int i = 0; i < 11; ++i) {
    rg_CorvaneWeiZhiLei b;
    b.CopyFrom(a);
    *FieldsOf(b, i) += 1;
    EXPECT_FALSE(a.IsEqual(b)) << i;
  }
  CMemoryStreamDevice device;
  {
    // The inner block ends the writer's life before the device's bytes are read.
    CDataStream out(&device);
    a.WriteToStream(&out);
    out.Flush();
  }
  // Eleven fields of four bytes each. StartOffset has index 9 and holds -7 * 9 = -63, so its
  // lowest byte sits at offset 36.
  ASSERT_EQ(device.Bytes().size(), 44u);
  EXPECT_EQ(device.Bytes()[4 * 9], static_cast<uint8_t>(-63));  // StartOffset, little-endian
  CMemoryStreamDevice in(device.Bytes());
  CDataStream reader(&in);
  rg_CorvaneWeiZhiLei back;
  back.ReadFromStream(&reader);
  EXPECT_EQ(reader.Error(), 0);
  EXPECT_TRUE(back.IsEqual(a));
}

TEST(FinderRecordsTest, KeyValueRecordComparesTextsExactly) {
  rg_CorvaneJianZhiLei a, b;
  EXPECT_TRUE(a.Key.IsEmpty() && a.Value.IsEmpty());
  a.Key = b.Key = u"class";
  a.Value = b.Value = u"nav";
  EXPECT_TRUE(a.IsEqual(b));
  b.Key = u"Class";
  EXPECT_FALSE(a.IsEqual(b));

  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    a.WriteToStream(&out);
    out.Flush();
  }
  CMemoryStreamDevice in(device.Bytes());
  CDataStream reader(&in);
  rg_CorvaneJianZhiLei back;
  back.ReadFromStream(&reader);
  EXPECT_TRUE(back.IsEqual(a));
}

// Count and the array length must follow each new text, also when it shrinks to nothing.
TEST(FinderRecordsTest, CharacterBufferSetTextAndIdentityEquality) {
  rg_CorvaneWenBenQuChanZiLei buf;
  buf.SetText(u"ab");
  ASSERT_EQ(buf.Count, 2);
  ASSERT_EQ(buf.Chars.GetCount(), 2);
  EXPECT_EQ(buf.Chars[0], u'a');
  EXPECT_EQ(buf.Chars[1], u'b');
  buf.SetText(u"xyz");
  EXPECT_EQ(buf.Count, 3);
  EXPECT_EQ(buf.Chars[2], u'z');
  buf.SetText(u"");
  EXPECT_EQ(buf.Count, 0);
  EXPECT_EQ(buf.Chars.GetCount(), 0);

  buf.SetText(u"q");
  EXPECT_TRUE(buf.IsEqual(buf));
  std::unique_ptr<CBaseObject> clone(buf.Clone());
  // The clone holds the same text but is another object, so the contents are checked directly
  // instead.
  EXPECT_FALSE(buf.IsEqual(*clone));
  EXPECT_EQ(static_cast<rg_CorvaneWenBenQuChanZiLei*>(clone.get())->Chars[0], u'q');

  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    buf.WriteToStream(&out);
    out.Flush();
  }
  CMemoryStreamDevice in(device.Bytes());
  CDataStream reader(&in);
  rg_CorvaneWenBenQuChanZiLei back;
  back.ReadFromStream(&reader);
  EXPECT_EQ(reader.Error(), 0);
  EXPECT_EQ(back.Count, 1);
  ASSERT_EQ(back.Chars.GetCount(), 1);
  EXPECT_EQ(back.Chars[0], u'q');
}
