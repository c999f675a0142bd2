#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/object.h"

// Sorts two parallel integer arrays by the first (the keys), stably and
// ascending; used to order (start, length) range pairs. Equality holds only
// between an object and itself.
class rg_CorvanePaiXuShuangZhengShuZuLei : public CObjectOf<rg_CorvanePaiXuShuangZhengShuZuLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvanePaiXuShuangZhengShuZuLei";
  static constexpr auto Fields() {
    using T = rg_CorvanePaiXuShuangZhengShuZuLei;
    return std::make_tuple(fields::Identity(&T::keys), fields::Identity(&T::values),
                           fields::Deep(&T::ascending));
  }

  // Sorts K and V in place by K; equal keys keep their order. V ends with as
  // many values as K has keys; a value missing from a short V counts as 0.
  void SortPairs(rg_ZhengShuShuZuLei& k, rg_ZhengShuShuZuLei& v);
  // Inserts key and value at the key's sorted place (`ascending` 1: behind
  // equal keys; 0: descending, in front of them). `lastIndex` is the index of
  // the last key; one that does not fit the array is taken as the last key's.
  void InsertPair(int32_t lastIndex, int32_t key, int32_t value);

  rg_ZhengShuShuZuLei keys;
  rg_ZhengShuShuZuLei values;
  int32_t ascending = 0;
};
