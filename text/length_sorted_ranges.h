#pragma once

#include <cstdint>

#include "base/object.h"
#include "base/object_array.h"
#include "text/finder_records.h"

// Keeps position records ordered by the length of their range (EndOffset -
// StartOffset + 1) while they are inserted: longest first with `ascending` 0
// (a new record goes in front of those of equal length), shortest first with 1
// (behind them). Equality holds only between an object and itself.
class rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu
    : public CObjectOf<rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu";
  static constexpr auto Fields() {
    using T = rg_CorvanePaiXuWeiZhiZuLei_KaiShiJieShu;
    return std::make_tuple(fields::Identity(&T::ranges), fields::Deep(&T::ascending));
  }

  // Inserts a clone of `record`; `lastIndex` is the index of the last element.
  // The first element is appended by the caller; an index that does not fit
  // the array is taken as its last element's.
  void InsertByLength(int32_t lastIndex, const rg_CorvaneWeiZhiLei& record);

  CObjectArray<rg_CorvaneWeiZhiLei> ranges;
  int32_t ascending = 0;
};

// The length a sorted range array orders by.
inline int32_t RangeLength(const rg_CorvaneWeiZhiLei& r) { return r.EndOffset - r.StartOffset + 1; }
