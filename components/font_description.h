#pragma once

#include <cstdint>

#include "base/object.h"
#include "base/wstring.h"

// A font as seven fields, written as one text of seven items joined by
// ", ": face name, size in points, bold, italic, underline, strike-out and
// the angle of the text line in tenths of a degree (", 11, 0, 0, 0, 0, 0"
// is the default face at 11 points). The window layer reads the same text.
class rg_CorvaneZiTiLei : public CObjectOf<rg_CorvaneZiTiLei> {
 public:
  static constexpr const char* kClassName = "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneZiTiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneZiTiLei;
    return std::make_tuple(fields::Deep(&T::faceName), fields::Deep(&T::size),
                           fields::Deep(&T::bold), fields::Deep(&T::italic),
                           fields::Deep(&T::underline), fields::Deep(&T::strikeOut),
                           fields::Deep(&T::angle));
  }

  // Size and angle in decimal; each switch "1" when non-zero, else "0"; the
  // face name as it stands.
  CWString ToText() const;
  // Sets every field from a text in that form; what the text lacks becomes
  // 0 or "". Switches are on for "真", "true" or "1" (ASCII case ignored).
  void FromText(const CWString& text);

  CWString faceName;
  int32_t size = 0;
  int32_t bold = 0;
  int32_t italic = 0;
  int32_t underline = 0;
  int32_t strikeOut = 0;
  int32_t angle = 0;
};
