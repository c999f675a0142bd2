#include "translation/sentence_lines.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/arrays.h"
#include "base/line_reader.h"
#include "text/html_element_finder.h"
#include "text/text_helpers.h"

namespace {

bool IsSentenceEnd(char16_t c) {
  return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?';
}
bool IsClosingWeak(char16_t c) {
  return c == u'，' || c == u'；' || c == u',' || c == u';' || c == u'”' || c == u')' ||
         c == u'）';
}
bool IsOpeningWeak(char16_t c) { return c == u'“' || c == u'(' || c == u'（'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The blanks that TrimBlank removes.
bool IsTrimBlank(char16_t c) { return c <= 0x20 || c == 0xA0 || c == 0x3000; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Positions at which a line longer than `limit` is cut.
std::vector<int> CutPositions(const CWString& line, int limit) {
  std::vector<int> cuts;
  const int n = line.Length();
  int start = 0, best = -1, weak = -1;
  bool bestFromSentence = false;
  char16_t lastWeak = 0;
  for (int i = 0; i < n; ++i) {
    if (i - start + 1 == limit) {
      int cut;
      if (best < 0) {
        cut = i + 1;
      } else {
        int later = std::max(best, weak);
        cut = later - start >= 3 ? later : i + 1;
        if (weak > best) weak = -1;
      }
      // A hard cut never splits a surrogate pair.
      if (cut == i + 1 && cut < n && IsHighSurrogate(line[i]) && IsLowSurrogate(line[cut]) &&
          cut - 1 > start)
        --cut;
      cuts.push_back(cut);
      start = cut;
      best = -1;
      bestFromSentence = false;
      continue;
    }
    char16_t c = line[i];
    if (IsSentenceEnd(c)) {
      best = i + 1;
      bestFromSentence = true;
    } else if (c == u'.' && i + 1 < n && !IsDigit(line[i + 1])) {
      best = i + 2;
      bestFromSentence = true;
    } else if (IsClosingWeak(c) || IsOpeningWeak(c) || c == u'"') {
      int bp;
      if (i == 0) {
        bp = 0;
      } else if (IsClosingWeak(c)) {
        bp = i + 1;
      } else if (IsOpeningWeak(c)) {
        bp = i;
      } else {
        bp = lastWeak == u'"' ? i + 1 : i;
      }
      weak = bp;
      if (best < 0 || !bestFromSentence) {
        best = bp;
        bestFromSentence = false;
      }
      lastWeak = c;
    }
  }
  // A cut at the very end (or a repeat) would leave an empty piece.
  cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [n](int c) { return c <= 0 || c >= n; }),
             cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

struct Range {
  int start, length;
};

}  // namespace

CWString SplitIntoSentenceLines(const CWString& text, int limit, const CWString& prefix,
                                const CWString& suffix) {
  // The line reader picks the text's own line break; the lines are then
  // walked in place rather than copied one by one.
  rg_CorvaneDouRuYiHangLei reader;
  reader.readText = text;
  reader.Begin(CWString());
  const std::u16string& t = text.Str();
  const std::u16string& sep = reader.separator.Str();
  CWString result;
  result.Reserve(text.Length() + 16);
  size_t pos = 0;
  const size_t n = t.size();
  while (pos < n) {
    size_t end = t.find(sep, pos);
    if (end == std::u16string::npos) end = n;
    size_t b = pos, e = end;
    while (b < e && IsTrimBlank(t[b])) ++b;
    while (e > b && IsTrimBlank(t[e - 1])) --e;
    pos = end + sep.size();
    if (e == b) continue;
    if (!result.IsEmpty()) result += u"\r\n";
    result += prefix;
    const int length = static_cast<int>(e - b);
    if (limit > 0 && length > limit) {
      CWString trimmed(t.data() + b, length);
      int from = 0;
      for (int cut : CutPositions(trimmed, limit)) {
        result.Str().append(trimmed.Str(), static_cast<size_t>(from),
                            static_cast<size_t>(cut - from));
        result += u"\r\n";
        from = cut;
      }
      result.Str().append(trimmed.Str(), static_cast<size_t>(from), std::u16string::npos);
    } else {
      result.Str().append(t, b, e - b);
    }
    result += suffix;
  }
  return result;
}

CWString BlankHtmlMarkup(const CWString& text, const CWString& includeTags,
                         const CWString& excludeTags, const CWString& elements,
                         const CWString& separator) {
  const CWString lowered = text.LowerAscii();
  const std::u16string& L = lowered.Str();
  const int n = lowered.Length();
  std::vector<Range> ranges;

  for (const CWString& name : SplitText(elements, u",", true, true)) {
    std::u16string open = u"<" + name.Str(), close = u"</" + name.Str() + u">";
    size_t pos = 0;
    for (;;) {
      size_t s = L.find(open, pos);
      if (s == std::u16string::npos) break;
      size_t e = L.find(close, s + open.size());
      if (e == std::u16string::npos) break;
      e += close.size();
      ranges.push_back({static_cast<int>(s), static_cast<int>(e - s)});
      pos = e;
    }
  }

  if (!(includeTags == u"-1")) {
    std::set<CWString> include, exclude;
    for (const CWString& t : SplitText(includeTags, u",", true, true)) include.insert(t);
    for (const CWString& t : SplitText(excludeTags, u",", true, true)) exclude.insert(t);
    // A tag ends at the first ">" with no "<" between it and the "<" or ">"
    // looked at before it, which counts nested pairs of angle brackets. For
    // each ">" the scan notes whether a "<" stands since the ">" before it,
    // and where the next such clean ">" is, so each tag costs O(1).
    std::vector<int> gts;                 // positions of ">"
    std::vector<int> lastLtBeforeGt;      // the last "<" before each ">"
    std::vector<int> nextCleanGt;         // index into gts of the next clean ">"
    {
      int lastLt = -1, prevGt = -1;
      std::vector<char> clean;
      for (int i = 0; i < n; ++i) {
        char16_t c = L[static_cast<size_t>(i)];
        if (c == u'<') {
          lastLt = i;
        } else if (c == u'>') {
          gts.push_back(i);
          lastLtBeforeGt.push_back(lastLt);
          clean.push_back(prevGt >= 0 && lastLt < prevGt);
          prevGt = i;
        }
      }
      nextCleanGt.assign(gts.size() + 1, -1);
      for (size_t k = gts.size(); k-- > 0;)
        nextCleanGt[k] = clean[k] ? static_cast<int>(k) : nextCleanGt[k + 1];
    }
    size_t pos = 0, gi = 0;
    for (;;) {
      size_t s = L.find(u'<', pos);
      if (s == std::u16string::npos) break;
      while (gi < gts.size() && gts[gi] <= static_cast<int>(s)) ++gi;
      if (gi == gts.size()) break;
      int end;
      if (lastLtBeforeGt[gi] == static_cast<int>(s)) {
        end = gts[gi] + 1;
      } else {
        int later = nextCleanGt[gi + 1];
        end = later >= 0 ? gts[static_cast<size_t>(later)] + 1 : gts[gi] + 1;
      }
      bool record = true;
      if (!include.empty() || !exclude.empty()) {
        CWString name = TagNameOf(lowered.Mid(static_cast<int>(s), end - static_cast<int>(s)));
        record = !include.empty() ? include.count(name) != 0 : exclude.count(name) == 0;
      }
      if (record) ranges.push_back({static_cast<int>(s), end - static_cast<int>(s)});
      pos = static_cast<size_t>(end);
    }
  }

  // Sorted by start; at one start the longest stays; a range that starts
  // inside the one kept before it is dropped.
  std::stable_sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
    return a.start != b.start ? a.start < b.start : a.length > b.length;
  });
  CWString out;
  out.Reserve(n);
  int copied = 0;
  for (const Range& r : ranges) {
    if (r.start < copied) continue;
    out.Str().append(text.Str(), static_cast<size_t>(copied), static_cast<size_t>(r.start - copied));
    out += separator;
    if (r.length > separator.Length()) out += CWString(r.length - separator.Length(), u' ');
    copied = r.start + r.length;
  }
  out.Str().append(text.Str(), static_cast<size_t>(copied), std::u16string::npos);
  return out;
}
