#pragma once

#include "base/arrays.h"
#include "base/object.h"
#include "base/wstring.h"

// Hands out 0..n in random order, each once per cycle.
class rg_CorvaneBuChongFuSuiJiLei : public CObjectOf<rg_CorvaneBuChongFuSuiJiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneBuChongFuSuiJiLei";
  static constexpr auto Fields() {
    return std::make_tuple(fields::With<fields::kCopy | fields::kCompareIdentity | fields::kStream>(
        &rg_CorvaneBuChongFuSuiJiLei::Pool));
  }

  // A value from 0 to n; the caller keeps n until n + 1 values were drawn.
  int32_t Next(int32_t n);

  rg_ZhengShuShuZuLei Pool;
};

// Replaces every occurrence of its words in a text: "[*]" in the replacement
// stands for the matched word, "[?]" for an entry drawn from the pool. Short
// replacements are padded with blanks to the word's length, so the pipeline's
// replacement "\n" keeps every other character's position.
class rg_CorvaneCiKuGuoLuLei : public CObjectOf<rg_CorvaneCiKuGuoLuLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneCiKuGuoLuLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneCiKuGuoLuLei;
    constexpr unsigned k = fields::kCopy | fields::kCompareIdentity | fields::kStream;
    return std::make_tuple(fields::With<k>(&T::WordList), fields::With<k>(&T::ReplacementPool),
                           fields::With<k>(&T::PickCount), fields::With<k>(&T::Picker));
  }

  CWString ReplaceWords(const CWString& text, const CWString& replacement);

  rg_WenBenShuZuLei WordList;
  rg_WenBenShuZuLei ReplacementPool;
  int32_t PickCount = 0;
  rg_CorvaneBuChongFuSuiJiLei Picker;
};

// The words kept untranslated; used under g_HandOverLock.
extern rg_CorvaneCiKuGuoLuLei g_KeywordFilter;
