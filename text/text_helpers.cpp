/*
 * Trims, searches, joins and measures text, and turns numbers into text and back. The functions
 * keep no state between calls; what has to carry over lives in the caller's arguments, such as the
 * text that TakeFirstLine shortens, the position that TextBetween moves and the cell size that
 * TextDisplayHeight fills in. The few links between them are helpers: ClampToInt32 narrows
 * computed doubles, RoundUpNumber counts wrapped lines for TextDisplayHeight, and RoundToDecimals
 * shapes the figures in DurationText.
 */
#include "text/text_helpers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/line_reader.h"
#include "platform/os/ansi_codepage.h"
#include "text/file_helpers.h"

namespace {

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;  // not a hex digit: counts as 0, keeps its place
}

// Converting a double outside the int32_t range is undefined in C++, so NaN and both limits are
// handled before the cast. 3e9 gives 2147483647, and -2.7 gives -2 because the cast drops the
// fraction.
int32_t ClampToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A run of digits and dots read up to its second dot, locale-free.
double RunValue(const std::u16string_view run) {
  std::string ascii;
  bool dot = false;
  for (char16_t c : run) {
    if (c == u'.') {
      // "1.2.3" is read as 1.2; the second dot and what follows it are ignored.
      if (dot) break;
      dot = true;
    }
    // The narrowing loses nothing, because NumberInText passes only digits and dots.
    ascii += static_cast<char>(c);
  }
  if (ascii == "." || ascii.empty()) return 0;
  double v = 0;
  auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) {
    // Too many digits for a double: overflow if the integer part is non-zero.
    size_t end = ascii.find('.');
    // Without a dot, end is npos and the whole run is taken. A run of 400 nines gives HUGE_VAL,
    // while "0." followed by 400 zeros and a 1 gives 0.
    std::string whole = ascii.substr(0, end);
    return whole.find_first_not_of('0') != std::string::npos ? HUGE_VAL : 0.0;
  }
  return r.ec == std::errc() ? v : 0.0;
}

}  // namespace

CWString TrimBlank(const CWString& text, int32_t mode) {
  // Mode 0 trims both ends, 1 the start, 2 the end, and 3 removes blanks everywhere, inside the
  // text too. Any other mode returns the text as it is.
  if (mode < 0 || mode > 3) return text;
  const std::u16string& s = text.Str();
  if (mode == 3) {
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c : s) {
      if (!IsTrimBlank(c)) out += c;
    }
    return CWString(std::move(out));
  }
  size_t begin = 0;
  size_t end = s.size();
  if (mode == 0 || mode == 1) {
    while (begin < end && IsTrimBlank(s[begin])) ++begin;
  }
  if (mode == 0 || mode == 2) {
    while (end > begin && IsTrimBlank(s[end - 1])) --end;
  }
  return CWString(std::u16string_view(s).substr(begin, end - begin));
}

// An empty text gives a space, which the caller cannot tell from a text that begins with one.
char16_t FirstCharCode(const CWString& text) { return text.IsEmpty() ? u' ' : text[0]; }

CWString TakeFirstLine(CWString& text) {
  rg_CorvaneDouRuYiHangLei reader;
  reader.readText = text;
  reader.Begin();
  CWString line;
  while (!reader.AtEnd()) {
    int lineStart = reader.position;
    reader.ReadLine(line);
    CWString trimmed = line.Trimmed();
    // Blank lines are passed over but stay in text: "\r\nab\r\ncd" returns "ab" and leaves
    // "\r\ncd".
    if (trimmed.IsEmpty()) continue;
    // Remove the line itself (from its first non-blank character) with the CR
    // LF after it, never an equal text further down.
    int own = lineStart;
    while (own < text.Length() && IsAsciiBlank(text[own])) ++own;
    CWString withBreak = trimmed + u"\r\n";
    if (text.Find(withBreak, own) == own) text.Remove(own, withBreak.Length());
    return trimmed;
  }
  return CWString();
}

// Collects the runs of digits and dots and picks one by its 1-based index, with negative indexes
// counting from the end. In "a1.5b20", index 1 gives 1.5, 2 and -1 give 20, and 0 or an index out
// of range gives the sum, 21.5. A minus sign is not part of a run, so "-5" counts as 5.
double NumberInText(const CWString& text, int32_t index) {
  const std::u16string& s = text.Str();
  std::vector<double> values;
  double sum = 0;
  size_t i = 0;
  while (i < s.size()) {
    char16_t c = s[i];
    if ((c >= u'0' && c <= u'9') || c == u'.') {
      size_t start = i;
      while (i < s.size() && ((s[i] >= u'0' && s[i] <= u'9') || s[i] == u'.')) ++i;
      double v = RunValue(std::u16string_view(s).substr(start, i - start));
      values.push_back(v);
      sum += v;
    } else {
      ++i;
    }
  }
  int64_t count = static_cast<int64_t>(values.size());
  // With two values, -1 becomes 2 and -2 becomes 1, while -3 becomes 0 and so falls through to the
  // sum.
  int64_t n = index < 0 ? count + 1 + index : index;
  if (n >= 1 && n <= count) return values[static_cast<size_t>(n - 1)];
  return sum;
}

rg_ZiFuShuZuLei IntToHexText(int32_t value) {
  rg_ZiFuShuZuLei out;
  // -1 gives an empty result instead of FFFFFFFF.
  if (value == -1) return out;
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  // Other negative values are written as their 32-bit pattern.
  uint32_t v = static_cast<uint32_t>(value);
  char16_t buf[8];
  int n = 0;
  do {
    // Digits come out lowest first and are added in reverse below. Eight slots are enough for 32
    // bits.
    buf[n++] = kDigits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  // Only a single digit is padded: 10 gives "0A", but 256 gives "100".
  if (n < 2) buf[n++] = u'0';
  for (int i = n - 1; i >= 0; --i) out.Add(buf[i]);
  return out;
}

int32_t HexTextToInt(const rg_ZiFuShuZuLei& digits) {
  uint64_t v = 0;
  for (char16_t c : digits) {
    // v is at most 0xFFFFFFFF before this step, so multiplying by 16 cannot overflow 64 bits.
    // Leading zeros add nothing; "FFFFFFFE" gives -2 and "100000000" gives 2147483647.
    v = v * 16 + static_cast<uint64_t>(HexDigitValue(c));
    // More than eight significant digits no longer fit: clamp.
    if (v > 0xFFFFFFFFull) return std::numeric_limits<int32_t>::max();
  }
  // Up to eight digits wrap around as a 32-bit pattern.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

int32_t HexTextToInt(const CWString& digits) {
  rg_ZiFuShuZuLei chars(std::vector<char16_t>(digits.Str().begin(), digits.Str().end()));
  return HexTextToInt(chars);
}

int32_t RoundUpNumber(bool atLeastOne, double value) {
  if (std::isnan(value)) return 0;
  // Whether there is a fraction is judged by the text of the number, so one too small for
  // FromDouble to show does not round up. 4.25 becomes trunc(5.25), which is 5.
  if (CWString::FromDouble(value).FindChar(u'.') >= 0) return ClampToInt32(std::trunc(value + 1));
  if (value == 0) return atLeastOne ? 1 : 0;
  return ClampToInt32(std::trunc(value));
}

// Estimates the height of wrapped text, with cell.StartOffset as the width of a cell and
// cell.EndOffset as the height of a line. With a box 60 wide and cells of 6 by 12, ten cells fit a
// line, so a piece of 25 ANSI bytes takes 3 lines, or 36.
int32_t TextDisplayHeight(const CWString& text, int32_t boxWidth, rg_CorvaneWeiZhiLei& cell) {
  if (cell.IsNull()) {
    cell.StartOffset = 6;
    cell.EndOffset = 12;
    if (cell.Field1 != 0) {
      cell.Field8 = cell.Field6 + 5;
      cell.Field9 = cell.Field7 + 11;
    }
  }
  rg_WenBenShuZuLei pieces = SplitText(text, u"\r\n", false, false);
  // A closing line break adds a piece of its own, so the line it opens counts towards the height.
  if (text.EndsWith(u"\r\n")) pieces.Add(u"\r\n");
  int32_t cellsPerLine = cell.StartOffset > 0 ? boxWidth / cell.StartOffset : 0;
  // A box narrower than one cell still holds one per line, which also keeps the division below
  // from dividing by zero.
  if (cellsPerLine < 1) cellsPerLine = 1;
  int64_t lines = 0;
  for (const CWString& piece : pieces) {
    double n = static_cast<double>(TextToAnsiBytes(piece, true).size());
    // The true makes an empty piece count as one line.
    lines += RoundUpNumber(true, n / cellsPerLine);
  }
  return ClampToInt32(static_cast<double>(lines) * cell.EndOffset);
}

CWString JoinTexts(const rg_WenBenShuZuLei& items, const CWString& separator, int32_t dropCount,
                   bool keepEmpty, bool dropExtension) {
  CWString result;
  result.Reserve(items.GetCount() * 7);
  bool first = true;
  for (const CWString& item : items) {
    CWString piece;
    // A positive dropCount cuts from the start of each item and a negative one from its end: with
    // -2, five characters keep three. The extension is removed after this cut.
    if (dropCount > 0) {
      piece = item.Mid(dropCount);
    } else if (dropCount < 0) {
      // -dropCount without overflow for the smallest value.
      int64_t keep = static_cast<int64_t>(item.Length()) + dropCount;
      piece = keep > 0 ? item.Left(static_cast<int>(keep)) : CWString();
    } else {
      piece = item;
    }
    if (dropExtension) piece = FileNameWithoutExtension(piece);
    // Items "a", "" and "b" joined with "," give "a,,b" when empty pieces are kept and "a,b"
    // otherwise.
    if (keepEmpty) {
      if (!first) result += separator;
    } else if (!result.IsEmpty() && !piece.IsEmpty()) {
      result += separator;
    }
    result += piece;
    first = false;
  }
  return result;
}

// box.value is where the search starts and receives where the next one can go on, or -2 when a
// marker is missing. An empty left marker stands for the start of the text and an empty right one
// for its end. In "a[b]c[d]" with "[" and "]", starting at 0 returns "b" and sets 4; the next call
// returns "d" and sets 8.
CWString TextBetween(const CWString& text, const CWString& left, const CWString& right,
                     rg_ZhengShuLei& box, bool rightFirst, bool ignoreCase) {
  const int leftLen = left.Length();
  const int rightLen = right.Length();
  if (!rightFirst) {
    int s = 0;
    if (!left.IsEmpty()) {
      s = text.Find(left, box.value, ignoreCase);
      if (s < 0) {
        box.value = -2;
        return CWString();
      }
    }
    int e = text.Length();
    if (!right.IsEmpty()) {
      e = text.Find(right, s + leftLen, ignoreCase);
      if (e < 0) {
        box.value = -2;
        return CWString();
      }
    }
    box.value = e + rightLen;
    return text.Mid(s + leftLen, e - s - leftLen);
  }
  // Here the right marker is found first, going forward from box.value, and the left one is then
  // searched backwards from it.
  int e = text.Length();
  if (!right.IsEmpty()) {
    e = text.Find(right, box.value, ignoreCase);
    if (e < 0) {
      box.value = -2;
      return CWString();
    }
  }
  int s = 0;
  if (!left.IsEmpty()) {
    // The left marker must end at least one character before the right one;
    // e - 1 = -1 (right marker at 0) searches the whole text.
    s = text.Find(left, e - 1, ignoreCase, true);
    if (s < 0) {
      box.value = -2;
      return CWString();
    }
  }
  // A left marker at 0 leaves -1, which is why a failed search uses -2.
  box.value = s - 1;
  int from = s + leftLen;
  return from < e ? text.Mid(from, e - from) : CWString();
}

CWString ReplaceText(const CWString& text, const CWString& find, const CWString& replacement,
                     int32_t start, int32_t count) {
  CWString out(text);
  out.Replace(find, replacement, start, count, false);
  return out;
}

// Mode 1 requires every keyword to occur in the text, mode 2 requires the text to equal one of
// them, and other modes need just one to occur. ASCII case is ignored in mode 2.
bool ContainsKeyword(const CWString& text, const CWString& keywordText, int32_t mode,
                     const CWString& suffixText, const CWString& separators) {
  rg_WenBenShuZuLei keywords = SplitTextByChars(keywordText, separators, true, true);
  if (!suffixText.IsEmpty()) {
    rg_WenBenShuZuLei suffixes = SplitText(suffixText, u"|", false, false);
    rg_WenBenShuZuLei combined;
    combined.Reserve(keywords.GetCount() * suffixes.GetCount());
    for (const CWString& k : keywords) {
      // Each keyword is paired with each suffix, and only the pairs are searched: "cat" and "dog"
      // with ".jpg|.png" make four.
      for (const CWString& s : suffixes) combined.Add(k + s);
    }
    keywords = std::move(combined);
  }
  CWString lowerText;
  if (mode == 2) lowerText = text.LowerAscii();
  for (const CWString& k : keywords) {
    if (k.IsEmpty()) continue;
    bool match =
        mode == 2 ? lowerText == k.LowerAscii() : (!text.IsEmpty() && text.Find(k, 0, true) >= 0);
    if (mode == 1) {
      if (!match) return false;
    } else if (match) {
      return true;
    }
  }
  // When no keyword is left to test, mode 1 gives true and the others false.
  return mode == 1;
}

void ResizeTextArray(rg_WenBenShuZuLei& items, int32_t n) { items.Resize(n < 0 ? 0 : n); }

CWString BoolToDigit(bool value) { return value ? CWString(u"1") : CWString(u"0"); }

// Divides step by step until the figure fits a unit: 90000 ms is 90 seconds, which is not below
// 60, so it becomes 1.5 minutes. A month counts as 30 days and a year as 12 such months, or 360
// days. Negative durations stay in milliseconds.
CWString DurationText(int64_t ms) {
  double d = static_cast<double>(ms);
  if (d < 1000) return CWString::FromDouble(RoundToDecimals(d, 2)) + u" 毫秒";
  struct Unit {
    double limit;  // the quotient stays in this unit while below the limit
    const char16_t* name;
  };
  static const Unit kUnits[] = {
      {60, u" 秒"}, {60, u" 分"}, {24, u" 时"}, {30, u" 天"}, {12, u" 月"}};
  static const double kNext[] = {60, 60, 24, 30, 12};
  double q = d / 1000;
  for (size_t i = 0; i < std::size(kUnits); ++i) {
    // The limit is tested before rounding, so 59999 ms shows as 60 seconds, not 1 minute.
    if (q < kUnits[i].limit) return CWString::FromDouble(RoundToDecimals(q, 2)) + kUnits[i].name;
    // kNext[i] converts from unit i to the one after it, so both tables must keep the same order
    // and length.
    q /= kNext[i];
  }
  return CWString::FromDouble(RoundToDecimals(q, 2)) + u" 年";
}

CWString TwoDigitText(int32_t value) {
  if (value < 0) return CWString(u"x");
  if (value < 10) return CWString(u"0") + CWString::FromInt(value);
  return CWString::FromInt(value);
}

double RoundToDecimals(double x, int32_t n) {
  // These bounds on n keep the power of ten finite and above zero. A negative n rounds left of the
  // point: 1234 with -2 gives 1200.
  if (!std::isfinite(x) || n > 15 || n < -308) return x;
  double p = std::pow(10.0, n);
  double scaled = x * p;
  // Beyond 2^53 a double holds no fraction to round.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0) return x;
  return std::round(scaled) / p;
}
