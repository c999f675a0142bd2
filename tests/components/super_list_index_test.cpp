// The super list box's rows by user value, against a search of every row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/data_stream.h"
#include "components/super_list.h"

namespace {

// The first row of each value, read row by row.
int32_t ScanForUserValue(const rg_CorvaneChaoLieKuang& list, int32_t value) {
  for (int32_t row = 0; row < list.GetRowCount(); ++row)
    if (list.GetRowUserValue(row) == value) return row;
  return -1;
}

void ExpectIndexAgrees(const rg_CorvaneChaoLieKuang& list, const std::string& after) {
  std::vector<int32_t> values = {-5, 1 << 30};
  for (int32_t value = -2; value < 12; ++value) values.push_back(value);
  for (const int32_t value : values)
    EXPECT_EQ(list.FindRowByUserValue(value), ScanForUserValue(list, value))
        << "value " << value << " after " << after;
}

void Fill(rg_CorvaneChaoLieKuang& list, const std::vector<int32_t>& values) {
  for (const int32_t v : values) list.InsertRow(-1, CWString::FromInt(10 - v), 0, v);
}

TEST(SuperListIndexTest, FindsTheFirstRowOfAValueThroughEveryChangeOfTheRows) {
  const int32_t ascending = g_ListSortFlag;
  rg_CorvaneChaoLieKuang list;
  list.autoRedraw = 0;
  list.AddColumn(u"标题", 100, -1);
  // Lists of as many rows as the list holds when it takes their rows, so
  // that the count does not tell.
  rg_CorvaneChaoLieKuang other, streamed;
  other.AddColumn(u"标题", 100, -1);
  Fill(other, {3, 3, 8, 10, 10, 2, 2, 4, 6, -5, 1 << 30, 6});
  streamed.AddColumn(u"标题", 100, -1);
  Fill(streamed, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"appends with repeated values",
       [&] {
         Fill(list, {5, 7, -5, 1 << 30, 5, 9, 0, 7, -5});
       }},
      {"an insert at the top", [&] { list.InsertRow(0, u"x", 0, 9); }},
      {"an insert in the middle", [&] { list.InsertRow(3, u"y", 0, 11); }},
      {"removing the first row", [&] { list.RemoveFirstRow(); }},
      {"a sort by the text",
       [&] {
         g_ListSortFlag = 1;
         list.SortRows(0, 0);
       }},
      {"a sort by the user value the other way",
       [&] {
         g_ListSortFlag = 0;
         list.SortRows(4, 0);
       }},
      {"appends after the sorts",
       [&] {
         Fill(list, {1, 5});
       }},
      {"a copy of another list", [&] { list = other; }},
      {"appends to the copy",
       [&] {
         Fill(list, {3, 4});
       }},
      {"a stream of another list",
       [&] {
         CMemoryStreamDevice device;
         CDataStream out(&device);
         streamed.WriteToStream(&out);
         out.Flush();
         CMemoryStreamDevice in(device.Bytes());
         CDataStream stream(&in);
         list.ReadFromStream(&stream);
       }},
      {"clearing the rows", [&] { list.ClearRows(); }},
      {"appends to the empty list",
       [&] {
         Fill(list, {2, 2, 6});
       }},
      {"a reset", [&] { list.Reset(); }},
  };
  for (const auto& [after, step] : steps) {
    step();
    ExpectIndexAgrees(list, after);
  }
  std::unique_ptr<CBaseObject> clone(other.Clone());
  ExpectIndexAgrees(*static_cast<rg_CorvaneChaoLieKuang*>(clone.get()), "a clone");
  g_ListSortFlag = ascending;
}

}  // namespace
