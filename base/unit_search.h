#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Calls f(q) for each code unit *q in [p, e) that is one of `units`, in
// order, until f returns false. Compares sixteen units a step where SSE2 is
// there (every x86-64 processor), four a step in a 64-bit word elsewhere;
// the hits of a step are taken from one bit mask, so dense hits cost little.
template <size_t N, class F>
inline void ForEachUnitOf(const char16_t* p, const char16_t* e, const char16_t (&units)[N], F&& f) {
#if defined(__SSE2__)
  __m128i v[N];
  for (size_t k = 0; k < N; ++k) v[k] = _mm_set1_epi16(static_cast<short>(units[k]));
  auto hits = [&](const char16_t* q) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i m = _mm_cmpeq_epi16(x, v[0]);
    for (size_t k = 1; k < N; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi16(x, v[k]));
    return m;
  };
  if (e - p >= 16) {
    for (; e - p >= 16; p += 16) {
      unsigned mask =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(hits(p), hits(p + 8))));
      for (; mask != 0; mask &= mask - 1) {
        if (!f(p + __builtin_ctz(mask))) return;
      }
    }
    // The rest as the last sixteen units, without those looked at already.
    if (p < e) {
      const char16_t* q = e - 16;
      unsigned mask =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(hits(q), hits(q + 8))));
      mask &= ~((1u << (p - q)) - 1);
      for (; mask != 0; mask &= mask - 1) {
        if (!f(q + __builtin_ctz(mask))) return;
      }
    }
    return;
  }
#else
  constexpr uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
  for (; e - p >= 4; p += 4) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    bool any = false;
    for (size_t k = 0; k < N && !any; ++k) {
      const uint64_t y = x ^ (kOnes * units[k]);
      any = ((y - kOnes) & ~y & kHigh) != 0;
    }
    if (!any) continue;
    for (const char16_t* q = p; q < p + 4; ++q) {
      for (size_t k = 0; k < N; ++k) {
        if (*q == units[k]) {
          if (!f(q)) return;
          break;
        }
      }
    }
  }
#endif
  for (; p < e; ++p) {
    for (size_t k = 0; k < N; ++k) {
      if (*p == units[k]) {
        if (!f(p)) return;
        break;
      }
    }
  }
}

// Whether two runs of code units are the same; compared as bytes, since the
// standard comparison of char16_t texts goes one unit at a time.
inline bool SameUnits(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}
