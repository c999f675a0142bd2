#pragma once

#include <cstdint>

// The insertion place in [0, lastIndex + 1] for a new item: in front of the
// first element i for which passes(i) holds, or at the end. passes must be
// monotone (false ... false true ... true) over the range.
template <class Passes>
int32_t SortedInsertionPlace(int32_t lastIndex, Passes passes) {
  if (lastIndex < 0) return 0;
  int32_t lo = 0;
  int32_t hi = lastIndex;
  for (;;) {
    const int32_t n = hi - lo + 1;
    if (n == 1) return passes(lo) ? lo : lo + 1;
    if (n == 2) return passes(lo) ? lo : (passes(hi) ? hi : hi + 1);
    const int32_t mid = lo + n / 2;
    if (passes(mid)) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
}
