#include "translation/sentence_lines.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/arrays.h"
#include "base/line_reader.h"
#include "base/unit_search.h"
#include "text/html_element_finder.h"
#include "text/text_helpers.h"
#include "text/url_html_text.h"

namespace {

bool IsSentenceEnd(char16_t c) {
  return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?';
}
bool IsClosingWeak(char16_t c) {
  return c == u'，' || c == u'；' || c == u',' || c == u';' || c == u'”' || c == u')' || c == u'）';
}
bool IsOpeningWeak(char16_t c) { return c == u'“' || c == u'(' || c == u'（'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A cut at `cut` moved back so that it splits neither a surrogate pair nor a
// character reference ("x&am" | "p;y" would be read as "x&" and ";y"; a full
// stop's break falls after the unit that follows it, which may be a "&"),
// unless the piece would be left empty.
int CutOutsideUnits(const CWString& line, int start, int cut) {
  if (cut <= start + 1 || cut >= line.Length()) return cut;
  if (IsHighSurrogate(line[cut - 1]) && IsLowSurrogate(line[cut])) return cut - 1;
  if (!IsReferenceUnit(line[cut]) && line[cut] != u';') return cut;
  int j = cut - 1;
  while (j > start && IsReferenceUnit(line[j])) --j;
  return j > start && line[j] == u'&' ? j : cut;
}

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
      cut = CutOutsideUnits(line, start, cut);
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

}  // namespace

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Walks the lines of the piece [from, to) of a text, split at `sep`, each
// trimmed, empty ones skipped: f(start, end) per line.
template <class F>
void ForEachTrimmedLine(const CWString& text, int from, int to, std::u16string_view sep, F&& f) {
  const char16_t* t = text.Data();
  size_t pos = static_cast<size_t>(from);
  const size_t n = static_cast<size_t>(to);
  while (pos < n) {
    size_t end = n;
    for (const char16_t *p = t + pos, *last = t + n; (p = FindUnit(p, last, sep[0])) != nullptr;
         ++p) {
      if (static_cast<size_t>(last - p) >= sep.size() &&
          SameUnits(std::u16string_view(p, sep.size()), sep)) {
        end = static_cast<size_t>(p - t);
        break;
      }
    }
    size_t b = pos, e = end;
    for (;;) {
      b = static_cast<size_t>(SkipSpaceRun(t + b, t + e) - t);
      if (b < e && IsTrimBlank(t[b])) {
        ++b;
      } else {
        break;
      }
    }
    while (e > b && IsTrimBlank(t[e - 1])) --e;
    pos = end + sep.size();
    if (e > b) f(static_cast<int>(b), static_cast<int>(e));
  }
}

// The lines of the piece [from, to), split at every CR and every LF, each
// trimmed, empty ones skipped: f(start, end) per line. A CR LF gives an empty
// line between its two units, which is skipped like any other.
template <class F>
void ForEachTrimmedLineAtAnyBreak(const CWString& text, int from, int to, F&& f) {
  const char16_t* t = text.Data();
  const char16_t* last = t + to;
  for (const char16_t* p = t + from; p < last;) {
    const char16_t* brk = FindAnyUnit(p, last, u'\r', u'\n', u'\n');
    const char16_t* lineEnd = brk ? brk : last;
    const char16_t* b = p;
    const char16_t* e = lineEnd;
    for (;;) {
      b = SkipSpaceRun(b, e);
      if (b < e && IsTrimBlank(*b)) {
        ++b;
      } else {
        break;
      }
    }
    while (e > b && IsTrimBlank(e[-1])) --e;
    if (e > b) f(static_cast<int>(b - t), static_cast<int>(e - t));
    p = lineEnd + 1;
  }
}

// The lines of a whole text, split at its own line break.
template <class F>
void ForEachTrimmedLine(const CWString& text, F&& f) {
  const CWString sep = OwnLineBreak(text);
  ForEachTrimmedLine(text, 0, text.Length(), sep.View(), f);
}

// Hands the given lines on as ranges, long ones cut into pieces.
template <class Walk>
void CutLineRanges(const CWString& text, int limit, Walk&& walk, const LineRangeSink& sink) {
  walk([&](int b, int e) {
    if (limit > 0 && e - b > limit) {
      int from = b;
      for (int cut : CutPositions(CWString(text.Data() + b, e - b), limit)) {
        sink(from, b + cut - from);
        from = b + cut;
      }
      sink(from, e - from);
    } else {
      sink(b, e - b);
    }
  });
}

}  // namespace

void ForEachSentenceLine(const CWString& text, int limit, const LineRangeSink& sink) {
  CutLineRanges(
      text, limit, [&](auto&& f) { ForEachTrimmedLineAtAnyBreak(text, 0, text.Length(), f); },
      sink);
}

void ForEachSentenceLineOutsideMarkup(const CWString& text, const HtmlBrackets& brackets, int limit,
                                      const CWString& elements, const LineRangeSink& sink) {
  const Ranges markup = HtmlMarkupRanges(text, brackets, CWString(), CWString(), elements);
  // Without markup the blanked copy is the text itself.
  if (markup.empty()) return ForEachSentenceLine(text, limit, sink);
  // Every blanked stretch starts with a CR LF, so the copy's lines break at
  // each stretch and at every CR and LF between stretches; the blanks after
  // the CR LF only ever lead a line and fall to trimming.
  auto walk = [&](auto&& f) {
    int at = 0;
    for (auto [start, length] : markup) {
      if (start > at) ForEachTrimmedLineAtAnyBreak(text, at, start, f);
      at = start + length;
    }
    if (text.Length() > at) ForEachTrimmedLineAtAnyBreak(text, at, text.Length(), f);
  };
  CutLineRanges(text, limit, walk, sink);
}

std::vector<std::pair<int, int>> SentenceLineRanges(const CWString& text, int limit) {
  Ranges out;
  ForEachSentenceLine(text, limit, [&](int start, int length) { out.emplace_back(start, length); });
  return out;
}

CWString SplitIntoSentenceLines(const CWString& text, int limit, const CWString& prefix,
                                const CWString& suffix) {
  CWString result;
  result.Reserve(text.Length() + 16);
  ForEachTrimmedLine(text, [&](int b, int e) {
    if (!result.IsEmpty()) result += u"\r\n";
    result += prefix;
    if (limit > 0 && e - b > limit) {
      int from = b;
      for (int cut : CutPositions(CWString(text.Data() + b, e - b), limit)) {
        result.Str().append(text.Str(), static_cast<size_t>(from),
                            static_cast<size_t>(b + cut - from));
        result += u"\r\n";
        from = b + cut;
      }
      result.Str().append(text.Str(), static_cast<size_t>(from), static_cast<size_t>(e - from));
    } else {
      result.Str().append(text.Str(), static_cast<size_t>(b), static_cast<size_t>(e - b));
    }
    result += suffix;
  });
  return result;
}

namespace {

// Whether `pattern` (lower case) stands at position i of the text, ASCII case
// folded.
inline bool MatchesAt(const std::u16string& t, size_t i, const std::u16string& pattern) {
  if (i + pattern.size() > t.size()) return false;
  // Most candidates differ right after their "<".
  if (pattern.size() > 1 && AsciiLower(t[i + 1]) != pattern[1]) return false;
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (AsciiLower(t[i + k]) != pattern[k]) return false;
  }
  return true;
}

// The end (one past its ">") of the tag at s, by the rule of nested angle
// brackets with every quoted value skipped: a "<" or ">" inside one counts for
// nothing. Quoted values lie within kQuotedValueReach units of the "<", and
// the rule is followed that far: a tag still open there ends at the first ">"
// it met, or else at the first ">" after. -1 when the tag does not end.
int TagEndSkippingQuotes(const std::u16string& t, int s) {
  const std::u16string_view text(t);
  int compareWith = s, lastLt = s, firstEnd = -1;
  const char16_t units[] = {u'<', u'>', u'"', u'\''};
  int end = -1;
  const char16_t* d = t.data();
  const char16_t* window = d + std::min(t.size(), static_cast<size_t>(s) + 1 + kQuotedValueReach);
  const char16_t* skipTo = nullptr;
  ForEachUnitOf(d + s + 1, window, units, [&](const char16_t* q) {
    if (q < skipTo) return true;
    const int at = static_cast<int>(q - d);
    if (*q == u'"' || *q == u'\'') {
      const int close = QuotedValueEnd(text, s, at);
      if (close >= 0) skipTo = d + close + 1;
      return true;
    }
    if (*q == u'<') {
      lastLt = at;
      return true;
    }
    if (lastLt == compareWith) {
      end = at + 1;
      return false;
    }
    if (firstEnd < 0) firstEnd = at + 1;
    compareWith = lastLt;
    return true;
  });
  if (end >= 0) return end;
  if (firstEnd >= 0) return firstEnd;
  const char16_t* gt = FindUnit(window, d + t.size(), u'>');
  return gt ? static_cast<int>(gt - d) + 1 : -1;
}

// Whether the unit after a "<" (the low half of its key) can begin a tag.
bool OpensTag(uint32_t key) {
  const uint32_t c = key & 0xFFFF;
  return (c >= u'a' && c <= u'z') || c == u'/' || c == u'!' || c == u'?';
}

// Whether a quoted value of the tag at s runs past the ">" at g.
bool QuoteSpansPast(const std::u16string& t, int s, int g) {
  const std::u16string_view text(t);
  const char16_t* d = t.data();
  for (const char16_t* p = d + s + 1;;) {
    const char16_t* q = FindAnyUnit(p, d + g, u'"', u'\'', u'\'');
    if (!q) return false;
    const int close = QuotedValueEnd(text, s, static_cast<int>(q - d));
    if (close > g) return true;
    p = close >= 0 ? d + close + 1 : q + 1;
  }
}

}  // namespace

HtmlBrackets::HtmlBrackets(size_t expected) {
  lts.reserve(expected);
  ltKeys.reserve(expected);
  gts.reserve(expected);
  lastLtBeforeGt.reserve(expected);
  clean.reserve(expected);
}

HtmlBrackets HtmlBrackets::Of(const CWString& text) {
  HtmlBrackets brackets(static_cast<size_t>(text.Length()) / 16);
  const char16_t* d = text.Data();
  const char16_t* e = d + text.Length();
  const char16_t units[] = {u'<', u'>'};
  ForEachUnitOf(d, e, units, [&](const char16_t* q) {
    brackets.Note(text.Str(), static_cast<int>(q - d));
    return true;
  });
  return brackets;
}

std::vector<std::pair<int, int>> HtmlMarkupRanges(const CWString& text, const CWString& includeTags,
                                                  const CWString& excludeTags,
                                                  const CWString& elements) {
  return HtmlMarkupRanges(text, HtmlBrackets::Of(text), includeTags, excludeTags, elements);
}

std::vector<std::pair<int, int>> HtmlMarkupRanges(const CWString& text,
                                                  const HtmlBrackets& brackets,
                                                  const CWString& includeTags,
                                                  const CWString& excludeTags,
                                                  const CWString& elements) {
  const std::u16string& t = text.Str();
  const std::vector<int>& lts = brackets.lts;
  const std::vector<int>& gts = brackets.gts;
  const std::vector<int>& lastLtBeforeGt = brackets.lastLtBeforeGt;
  const std::vector<uint32_t>& ltKeys = brackets.ltKeys;
  const std::vector<char>& clean = brackets.clean;
  // (start, length)
  std::vector<std::pair<int, int>> ranges;
  // Where each sorted list of ranges ends in `ranges`.
  std::vector<size_t> listEnds{0};

  // Whole elements: from "<" E to the first "</" E ">" after it.
  for (const CWString& name : SplitText(elements, u",", true, true)) {
    const std::u16string open = u"<" + name.Str(), close = u"</" + name.Str() + u">";
    const uint32_t openKey = HtmlBrackets::KeyAfter(open, 0),
                   closeKey = HtmlBrackets::KeyAfter(close, 0);
    const uint32_t openMask = open.size() > 2 ? 0xFFFFFFFFu : 0xFFFFu;
    auto opensAt = [&](size_t k) {
      return (ltKeys[k] & openMask) == openKey && MatchesAt(t, static_cast<size_t>(lts[k]), open);
    };
    auto closesAt = [&](size_t k) {
      return ltKeys[k] == closeKey && MatchesAt(t, static_cast<size_t>(lts[k]), close);
    };
    size_t oi = 0, ci = 0;
    int pos = 0;
    for (;;) {
      while (oi < lts.size() && (lts[oi] < pos || !opensAt(oi))) ++oi;
      if (oi == lts.size()) break;
      const int s = lts[oi];
      const int from = s + static_cast<int>(open.size());
      while (ci < lts.size() && (lts[ci] < from || !closesAt(ci))) ++ci;
      if (ci == lts.size()) break;
      const int e = lts[ci] + static_cast<int>(close.size());
      ranges.push_back({s, e - s});
      pos = e;
    }
    listEnds.push_back(ranges.size());
  }

  // Tags: a tag ends at the first ">" with no "<" between it and the "<" or
  // ">" looked at before it, which counts nested pairs of angle brackets.
  // Brackets inside a quoted value count for nothing: «title="a > b"» would
  // otherwise end the tag and leave its rest to be translated. A tag begins
  // only where a "<" is followed by a letter, "/", "!" or "?": any other "<"
  // is text, as HTML reads it («if a < b»).
  if (!(includeTags == u"-1")) {
    std::set<CWString> include, exclude;
    for (const CWString& tag : SplitText(includeTags, u",", true, true)) include.insert(tag);
    for (const CWString& tag : SplitText(excludeTags, u",", true, true)) exclude.insert(tag);
    // For each ">", the first clean one at or after it; made when a tag with
    // a "<" inside first needs it.
    std::vector<int> nextClean;
    size_t li = 0, gi = 0;
    int pos = 0;
    for (;;) {
      while (li < lts.size() && (lts[li] < pos || !OpensTag(ltKeys[li]))) ++li;
      if (li == lts.size()) break;
      const int s = lts[li];
      while (gi < gts.size() && gts[gi] <= s) ++gi;
      if (gi == gts.size()) break;
      int end;
      const bool nested = lastLtBeforeGt[gi] != s;
      if (nested ? FindAnyUnit(t.data() + s, t.data() + gts[gi], u'"', u'\'', u'\'') != nullptr
                 : QuoteSpansPast(t, s, gts[gi])) {
        end = TagEndSkippingQuotes(t, s);
        if (end < 0) break;
      } else if (!nested) {
        end = gts[gi] + 1;
      } else {
        if (nextClean.empty()) {
          nextClean.assign(gts.size() + 1, -1);
          for (size_t k = gts.size(); k-- > 0;)
            nextClean[k] = clean[k] ? static_cast<int>(k) : nextClean[k + 1];
        }
        int later = nextClean[gi + 1];
        end = later >= 0 ? gts[static_cast<size_t>(later)] + 1 : gts[gi] + 1;
      }
      bool record = true;
      if (!include.empty() || !exclude.empty()) {
        CWString name = TagNameOf(text.Mid(s, end - s).LowerAscii());
        record = !include.empty() ? include.count(name) != 0 : exclude.count(name) == 0;
      }
      if (record) ranges.push_back({s, end - s});
      pos = end;
    }
    listEnds.push_back(ranges.size());
  }

  // Sorted by start; at one start the longest stays; a range that starts
  // inside the one kept before it is dropped. Each list is already in order,
  // so merging them is enough.
  auto byStart = [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  };
  for (size_t k = 1; k < listEnds.size(); ++k)
    std::inplace_merge(ranges.begin(), ranges.begin() + static_cast<long>(listEnds[k - 1]),
                       ranges.begin() + static_cast<long>(listEnds[k]), byStart);
  size_t kept = 0;
  int end = 0;
  for (size_t k = 0; k < ranges.size(); ++k) {
    const auto [start, length] = ranges[k];
    if (start < end) continue;
    ranges[kept++] = ranges[k];
    end = start + length;
  }
  ranges.resize(kept);
  return ranges;
}

CWString BlankHtmlMarkup(const CWString& text, const CWString& includeTags,
                         const CWString& excludeTags, const CWString& elements,
                         const CWString& separator) {
  const std::u16string& t = text.Str();
  CWString out;
  out.Reserve(text.Length());
  std::u16string& o = out.Str();
  int copied = 0;
  for (auto [start, length] : HtmlMarkupRanges(text, includeTags, excludeTags, elements)) {
    o.append(t, static_cast<size_t>(copied), static_cast<size_t>(start - copied));
    o += separator.Str();
    if (length > separator.Length())
      o.append(static_cast<size_t>(length - separator.Length()), u' ');
    copied = start + length;
  }
  o.append(t, static_cast<size_t>(copied), std::u16string::npos);
  return out;
}
