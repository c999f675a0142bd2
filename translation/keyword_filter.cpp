/*
 * Finds the places where listed words stand in a text, then builds the output from left to right,
 * copying the stretches between them. Each kept word becomes the replacement, which may take an
 * entry drawn at random. The picker's pool outlives a call, so one cycle of draws can run across
 * several texts.
 */
#include "translation/keyword_filter.h"

#include <algorithm>
#include <vector>

#include "base/random.h"

rg_CorvaneCiKuGuoLuLei g_KeywordFilter;

// The pool is refilled only once it is empty, so a new n has no effect before the next cycle. A
// negative n adds nothing and gives 0.
int32_t rg_CorvaneBuChongFuSuiJiLei::Next(int32_t n) {
  if (Pool.IsEmpty()) {
    for (int32_t v = 0; v <= n; ++v) Pool.Add(v);
  }
  if (Pool.IsEmpty()) return 0;
  int i = RandomValue() % Pool.GetCount();
  int32_t v = Pool[i];
  Pool.RemoveAt(i);
  return v;
}

CWString rg_CorvaneCiKuGuoLuLei::ReplaceWords(const CWString& text, const CWString& replacement) {
  CWString repl = replacement;
  const bool hasWord = repl.Contains(u"[*]");
  if (repl.Contains(u"[?]") && ReplacementPool.IsEmpty()) repl.Replace(u"[?]", u"");
  const bool draws = repl.Contains(u"[?]");

  // Every occurrence of every word, overlapping ones included; then the
  // earliest start wins, and the longest word at the same start.
  struct Range {
    int start, length;
  };
  std::vector<Range> ranges;
  const std::u16string& s = text.Str();
  for (const CWString& word : WordList) {
    // An empty word would be found at every position and put a replacement there.
    if (word.IsEmpty()) continue;
    for (size_t at = s.find(word.Str()); at != std::u16string::npos;
         at = s.find(word.Str(), at + 1))
      ranges.push_back({static_cast<int>(at), word.Length()});
  }
  if (ranges.empty()) return text;
  // Words "ab", "abc" and "bc" in "xabcx" sort as (1,3), (1,2), (2,2); keeping the first sets
  // copied to 4, so the loop below skips the others.
  std::stable_sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
    return a.start != b.start ? a.start < b.start : a.length > b.length;
  });

  CWString out;
  out.Reserve(text.Length());
  int copied = 0;
  for (const Range& r : ranges) {
    if (r.start < copied) continue;  // starts inside the range kept before it
    out.Str().append(s, static_cast<size_t>(copied), static_cast<size_t>(r.start - copied));
    CWString matched = text.Mid(r.start, r.length);
    CWString piece = repl;
    if (hasWord) piece.Replace(u"[*]", matched);
    if (draws && piece.Contains(u"[?]")) {
      ++PickCount;
      int32_t i = Picker.Next(ReplacementPool.GetCount() - 1);
      piece.Replace(u"[?]", ReplacementPool[i]);
    }
    // A longer piece is not cut, so the text after it shifts.
    if (piece.Length() < r.length) piece += CWString(r.length - piece.Length(), u' ');
    out += piece;
    copied = r.start + r.length;
  }
  out.Str().append(s, static_cast<size_t>(copied), std::u16string::npos);
  return out;
}
