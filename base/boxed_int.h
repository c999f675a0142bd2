#pragma once

#include <cstdint>

#include "base/object.h"

// A boxed 32-bit integer, passed by reference where a call reads a value and
// writes one back (the search position of TextBetween).
class rg_ZhengShuLei : public CObjectOf<rg_ZhengShuLei> {
 public:
  static constexpr const char* kClassName = "rg_ZhengShuLei";
  static constexpr auto Fields() { return std::make_tuple(fields::Deep(&rg_ZhengShuLei::value)); }

  rg_ZhengShuLei() = default;
  explicit rg_ZhengShuLei(int32_t v) : value(v) {}

  int32_t value = 0;
};
