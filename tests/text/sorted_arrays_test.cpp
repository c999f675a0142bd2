/*
 * Checks two sorters that build their order by inserting one element at a time at a place found
 * from the index of the last element. One keeps a key array and a value array in step, the other
 * orders ranges by their length. The ascending flag picks the direction and also decides ties: a
 * new element goes behind its equals when ascending and in front of them when descending. The
 * insert tests put the first element in directly and insert the others after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/data_stream.h"
#include "text/length_sorted_ranges.h"
#include "text/sorted_int_pairs.h"

namespace {

// EndOffset is inclusive: start 4 with length 2 ends at 5.
rg_CorvaneWeiZhiLei RangeOfLength(int32_t start, int32_t length) {
  rg_CorvaneWeiZhiLei r;
  r.StartOffset = start;
  r.EndOffset = start + length - 1;
  return r;
}

// Inserts records the way the element finder does: the first appended, the
// rest through InsertByLength.
std::vector<int32_t> SortedStarts(int32_t ascending, const std::vector<int32_t>& lengths) {
  // Starts are the record's index times 100, so a start in the result divided by 100 gives back
  // the position in the lengths list.
  rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu sorter;
  sorter.ascending = ascending;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const auto r = RangeOfLength(static_cast<int32_t>(i) * 100, lengths[i]);
    if (i == 0) {
      sorter.ranges.Add(r);
    } else {
      sorter.InsertByLength(sorter.ranges.GetCount() - 1, r);
    }
  }
  std::vector<int32_t> starts;
  for (const auto& r : sorter.ranges) starts.push_back(r.StartOffset);
  return starts;
}

}  // namespace

TEST(SortedArraysTest, PairSortIsStableAscendingAndSigned) {
  struct Case {
    std::vector<int32_t> keys, values, wantKeys, wantValues;
  };
  // Most values are the original positions, which makes ties visible: keys 5, 3, 5, 1 give values
  // 3, 1, 0, 2, where the two fives keep position 0 before 2.
  const Case cases[] = {
      {{}, {}, {}, {}},
      {{4}, {9}, {4}, {9}},
      {{5, 3, 5, 1}, {0, 1, 2, 3}, {1, 3, 5, 5}, {3, 1, 0, 2}},
      {{2, -1, 0, -7}, {0, 1, 2, 3}, {-7, -1, 0, 2}, {3, 1, 2, 0}},
      {{1, 1, 1}, {7, 8, 9}, {1, 1, 1}, {7, 8, 9}},
  };
  for (const auto& c : cases) {
    rg_ZhengShuShuZuLei k(c.keys), v(c.values);
    rg_CorvanePaiXuShuangZhengShuZuLei sorter;
    // The result replaces the contents of k and v. The sorter's own arrays end up empty, but its
    // ascending flag stays at 1.
    sorter.SortPairs(k, v);
    EXPECT_EQ(k.Items(), c.wantKeys);
    EXPECT_EQ(v.Items(), c.wantValues);
    EXPECT_TRUE(sorter.keys.IsEmpty());
    EXPECT_TRUE(sorter.values.IsEmpty());
    EXPECT_EQ(sorter.ascending, 1);
  }
}

TEST(SortedArraysTest, PairSortWithShortValueArrayFillsZeros) {
  rg_ZhengShuShuZuLei k({3, 1}), v({5});
  // Key 3 pairs with 5 and key 1 has no value, so it gets 0; after sorting, the 0 comes first.
  rg_CorvanePaiXuShuangZhengShuZuLei().SortPairs(k, v);
  EXPECT_EQ(k.Items(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(v.Items(), (std::vector<int32_t>{0, 5}));
}

TEST(SortedArraysTest, InsertPairKeepsOrderInBothDirections) {
  rg_CorvanePaiXuShuangZhengShuZuLei up;
  up.ascending = 1;
  up.keys.Add(5);
  up.values.Add(50);
  // Inserted values end in 1 and the first one is 50, so 50 in front of both 51s shows that new
  // equals go behind.
  for (int32_t key : {2, 9, 5, 7, 1, 5}) up.InsertPair(up.keys.GetCount() - 1, key, key * 10 + 1);
  EXPECT_EQ(up.keys.Items(), (std::vector<int32_t>{1, 2, 5, 5, 5, 7, 9}));
  EXPECT_EQ(up.values.Items(), (std::vector<int32_t>{11, 21, 50, 51, 51, 71, 91}));

  rg_CorvanePaiXuShuangZhengShuZuLei down;  // ascending 0: descending, new in front of equals
  down.keys.Add(5);
  down.values.Add(0);
  // The pairs grow as 5/1 5/0, then 8/2 5/1 5/0, then 3/3 at the end.
  down.InsertPair(0, 5, 1);
  down.InsertPair(1, 8, 2);
  down.InsertPair(99, 3, 3);  // an index beyond the array counts as the last one
  EXPECT_EQ(down.keys.Items(), (std::vector<int32_t>{8, 5, 5, 3}));
  EXPECT_EQ(down.values.Items(), (std::vector<int32_t>{2, 1, 0, 3}));
}

TEST(SortedArraysTest, RecordsByLength) {
  // Lengths 4, 9, 4, 2 (starts 0, 100, 200, 300).
  EXPECT_EQ(SortedStarts(0, {4, 9, 4, 2}), (std::vector<int32_t>{100, 200, 0, 300}));
  EXPECT_EQ(SortedStarts(1, {4, 9, 4, 2}), (std::vector<int32_t>{300, 0, 200, 100}));
  // Longer runs exercise the binary search beyond its two-element steps.
  const std::vector<int32_t> lengths = {5, 1, 8, 3, 8, 2, 9, 1, 5, 7, 3};
  const auto desc = SortedStarts(0, lengths);
  for (size_t i = 1; i < desc.size(); ++i) {
    const int32_t a = lengths[desc[i - 1] / 100], b = lengths[desc[i] / 100];
    EXPECT_GE(a, b);
    if (a == b) {
      // Later records have larger starts, so a descending tie must show falling starts.
      EXPECT_GT(desc[i - 1], desc[i]);  // the later record stands in front
    }
  }
  const auto asc = SortedStarts(1, lengths);
  for (size_t i = 1; i < asc.size(); ++i) {
    const int32_t a = lengths[asc[i - 1] / 100], b = lengths[asc[i] / 100];
    EXPECT_LE(a, b);
    if (a == b) {
      EXPECT_LT(asc[i - 1], asc[i]);
    }
  }
}

TEST(SortedArraysTest, StandardOperations) {
  rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu a;
  a.ranges.Add(RangeOfLength(4, 2));
  a.ascending = 1;
  std::unique_ptr<CBaseObject> clone(a.Clone());
  auto* c = static_cast<rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu*>(clone.get());
  EXPECT_EQ(c->ranges.GetCount(), 1);
  EXPECT_EQ(c->ranges[0].StartOffset, 4);
  EXPECT_EQ(c->ascending, 1);
  EXPECT_TRUE(a.IsEqual(a));
  // The clone has equal contents, yet IsEqual compares identity, so contents have to be checked
  // field by field as above.
  EXPECT_FALSE(a.IsEqual(*c));  // only the very same object

  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    a.WriteToStream(&out);
    out.Flush();
  }
  EXPECT_EQ(device.Bytes().size(), 4u + 44u + 4u);  // count, one record, flag
  CMemoryStreamDevice in(device.Bytes());
  CDataStream reader(&in);
  rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu back;
  back.ReadFromStream(&reader);
  EXPECT_EQ(reader.Error(), 0);
  ASSERT_EQ(back.ranges.GetCount(), 1);
  EXPECT_EQ(back.ranges[0].EndOffset, 5);
  EXPECT_EQ(back.ascending, 1);

  // Cutting two bytes leaves the count and the record whole but only half of the four-byte flag,
  // so the read fails at the last field.
  CMemoryStreamDevice shortIn(
      std::vector<uint8_t>(device.Bytes().begin(), device.Bytes().end() - 2));
  CDataStream shortReader(&shortIn);
  rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu partial;
  partial.ReadFromStream(&shortReader);
  EXPECT_EQ(shortReader.Error(), CDataStream::kReadError);

  a.Reset();
  EXPECT_TRUE(a.ranges.IsEmpty());
  EXPECT_EQ(a.ascending, 0);

  rg_CorvanePaiXuShuangZhengShuZuLei p;
  p.keys.Add(1);
  p.values.Add(2);
  p.Reset();
  EXPECT_TRUE(p.keys.IsEmpty() && p.values.IsEmpty());
  EXPECT_EQ(p.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvanePaiXuShuangZhengShuZuLei");
}
