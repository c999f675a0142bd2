#pragma once

#include "base/object.h"
#include "base/wstring.h"

// A text's own line break: CR LF when it holds one, else CR, else LF.
CWString OwnLineBreak(const CWString& text);

// Hands out the lines of a text one by one. Assign readText, call Begin, then
// ReadLine while AtEnd is false. An empty separator or CR LF picks the text's
// own line break: CR LF when it holds one, else CR, else LF.
class rg_CorvaneDouRuYiHangLei : public CObjectOf<rg_CorvaneDouRuYiHangLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneDouRuYiHangLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneDouRuYiHangLei;
    return std::make_tuple(fields::Deep(&T::position), fields::Deep(&T::readText),
                           fields::Deep(&T::separator), fields::Deep(&T::lastIndex),
                           fields::Deep(&T::separatorLength), fields::Deep(&T::lineEnd));
  }

  void Begin(const CWString& sep = CWString());
  bool AtEnd() const { return position > lastIndex; }
  void ReadLine(CWString& line);

  int32_t position = 0;
  CWString readText;
  CWString separator;
  int32_t lastIndex = 0;
  int32_t separatorLength = 0;
  int32_t lineEnd = 0;
};
