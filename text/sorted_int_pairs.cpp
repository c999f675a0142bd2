#include "text/sorted_int_pairs.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "text/sorted_insertion.h"

void rg_CorvanePaiXuShuangZhengShuZuLei::SortPairs(rg_ZhengShuShuZuLei& k, rg_ZhengShuShuZuLei& v) {
  ascending = 1;
  const int32_t n = k.GetCount();
  if (n == 0) return;
  // A stable sort of the indexes gives what inserting pair by pair behind equal
  // keys gives, without moving the tail of the arrays for every pair.
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return k[a] < k[b]; });
  keys.Clear();
  values.Clear();
  keys.Reserve(n);
  values.Reserve(n);
  for (int32_t i : order) {
    keys.Add(k[i]);
    values.Add(i < v.GetCount() ? v[i] : 0);
  }
  k = keys;
  v = values;
  keys.Clear();
  values.Clear();
}

void rg_CorvanePaiXuShuangZhengShuZuLei::InsertPair(int32_t lastIndex, int32_t key, int32_t value) {
  const int32_t count = keys.GetCount();
  if (lastIndex < 0 || lastIndex >= count) lastIndex = count - 1;
  const int32_t place = SortedInsertionPlace(
      lastIndex, [&](int32_t i) { return static_cast<int32_t>(key < keys[i]) == ascending; });
  keys.Insert(place, key);
  values.Insert(std::min(place, values.GetCount()), value);
}
