#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/object.h"
#include "base/wstring.h"

// Position record kept by the element finder and the attribute scanner. For a
// collected element the offsets are byte offsets into the finder's page (its
// "<" and just past its end); for an attribute they are character indexes
// (where its name begins, and its last character). The leading nine integers
// are carried along, never interpreted.
class rg_CorvaneWeiZhiLei : public CObjectOf<rg_CorvaneWeiZhiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWeiZhiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneWeiZhiLei;
    return std::make_tuple(
        fields::Deep(&T::Field1), fields::Deep(&T::Field2), fields::Deep(&T::Field3),
        fields::Deep(&T::Field4), fields::Deep(&T::Field5), fields::Deep(&T::Field6),
        fields::Deep(&T::Field7), fields::Deep(&T::Field8), fields::Deep(&T::Field9),
        fields::Deep(&T::StartOffset), fields::Deep(&T::EndOffset));
  }

  int32_t Field1 = 1;
  int32_t Field2 = 0;
  int32_t Field3 = 0;
  int32_t Field4 = 0;
  int32_t Field5 = 0;
  int32_t Field6 = 0;
  int32_t Field7 = 0;
  int32_t Field8 = 0;
  int32_t Field9 = 0;
  int32_t StartOffset = 0;
  int32_t EndOffset = 0;
};

// Key-value record; the finder stores attributes in it (key lower-cased,
// value one lower-cased word), the class itself imposes nothing.
class rg_CorvaneJianZhiLei : public CObjectOf<rg_CorvaneJianZhiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneJianZhiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneJianZhiLei;
    return std::make_tuple(fields::Deep(&T::Key), fields::Deep(&T::Value));
  }

  CWString Key;
  CWString Value;
};

// A text's UTF-16 code units with their count, for scanning by index. Two
// distinct buffers never compare equal: Chars compares by identity.
class rg_CorvaneWenBenQuChanZiLei : public CObjectOf<rg_CorvaneWenBenQuChanZiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWenBenQuChanZiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneWenBenQuChanZiLei;
    return std::make_tuple(fields::Identity(&T::Chars), fields::Deep(&T::Count));
  }

  // Replaces the buffer with the text's code units (no terminator).
  void SetText(const CWString& text);

  rg_ZiFuShuZuLei Chars;
  int32_t Count = 0;
};
