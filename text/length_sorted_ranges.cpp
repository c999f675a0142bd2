/*
 * Inserts a record into a list ordered by range length, in either direction.
 */
#include "text/length_sorted_ranges.h"

#include "text/sorted_insertion.h"

void rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu::InsertByLength(int32_t lastIndex,
                                                             const rg_CorvaneWeiZhiLei& record) {
  const int32_t count = ranges.GetCount();
  // An out-of-range lastIndex selects the last record, or -1 when empty.
  if (lastIndex < 0 || lastIndex >= count) lastIndex = count - 1;
  const int32_t length = RangeLength(record);
  const int32_t place = SortedInsertionPlace(lastIndex, [&](int32_t i) {
    // Equal lengths satisfy this only when ascending is 0.
    return static_cast<int32_t>(length < RangeLength(ranges[i])) == ascending;
  });
  ranges.Insert(place, record);
}
