/*
 * Converts text to and from the escaped forms of web addresses, JSON strings and HTML, and holds
 * two helpers that search bytes backward and tidy range lists. Decoding is a single left-to-right
 * pass: the loop hands each possible lead character to a reference or escape decoder, which
 * appends to the shared output and returns the index to go on from. Decoded characters are never
 * scanned again. Nothing keeps state between calls.
 */
#include "text/url_html_text.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/os/percent_encoding.h"
#include "text/html_entities.h"
#include "text/sorted_int_pairs.h"
#include "text/text_helpers.h"

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
constexpr char32_t kReplacementChar = 0xFFFD;

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNameChar(char16_t c) {
  return IsDecimalDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Four hex digits at `at`, read with the helpers' own hex reader.
bool ReadFourHex(std::u16string_view t, size_t at, int32_t& value) {
  // Checking the length and every digit first means the hex reader gets exactly four hex digits,
  // so the value lies in 0 to 0xFFFF; on failure `value` is untouched.
  if (at + 4 > t.size()) return false;
  for (size_t k = 0; k < 4; ++k) {
    if (!IsHexDigit(t[at + k])) return false;
  }
  value = HexTextToInt(CWString(t.substr(at, 4)));
  return true;
}

// What HTML reads the references of 0x80-0x9F as: the characters of the
// Windows code page 1252 ("&#150;" is an en dash on many older pages), the
// five codes it leaves unassigned as themselves.
constexpr char16_t kC1References[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A character reference's value as UTF-16: a surrogate pair above U+FFFF,
// U+FFFD for 0, surrogate codes and values beyond U+10FFFF, and the code page
// 1252 character for 0x80-0x9F, as a browser reads them.
void AppendCodePoint(char32_t cp, std::u16string& out) {
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp >= 0x80 && cp <= 0x9F) cp = kC1References[cp - 0x80];
  if (cp > 0xFFFF) {
    // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
    // give 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

void AppendHexByte(uint8_t b, std::u16string& out) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0xF];
}

// At t[i] == '&'; returns the index after what was consumed.
size_t DecodeReference(std::u16string_view t, size_t i, std::u16string& out) {
  // The caller must make sure that t[i + 1] exists, since the name test below reads it without a
  // bounds check.
  const size_t n = t.size();
  int32_t hex = 0;
  if (i + 2 < n && t[i + 1] == u'#' && t[i + 2] == u'x' && ReadFourHex(t, i + 3, hex) &&
      i + 7 < n && t[i + 7] == u';') {
    AppendCodePoint(static_cast<char32_t>(hex), out);
    return i + 8;
  }
  if (i + 2 < n && t[i + 1] == u'#' && IsDecimalDigit(t[i + 2])) {
    size_t j = i + 2;
    char32_t value = 0;
    while (j < n && IsDecimalDigit(t[j])) {
      // The cap, one above the last code point, keeps a long digit run from overflowing and still
      // ends as U+FFFD.
      value = std::min<char32_t>(value * 10 + (t[j] - u'0'), 0x110000);
      ++j;
    }
    // The end of the text closes a reference as well as ";" does: a final "&#65" gives "A", while
    // "&#65 " is copied.
    if (j == n || t[j] == u';') {
      AppendCodePoint(value, out);
      return j < n ? j + 1 : j;
    }
  } else if (IsNameChar(t[i + 1])) {
    size_t j = i + 1;
    while (j < n && IsNameChar(t[j])) ++j;
    if (j == n || t[j] == u';') {
      const int32_t code = HtmlEntityCode(CWString(t.substr(i + 1, j - i - 1)));
      if (code >= 0) {
        out += static_cast<char16_t>(code);
        return j < n ? j + 1 : j;
      }
    }
  }
  // Only the "&" is consumed, so a reference right behind it is still found: "&&#65;" gives "&A".
  out += u'&';
  return i + 1;
}

// At t[i] == '\' or '%'; returns the index after what was consumed.
size_t DecodeEscape(std::u16string_view t, size_t i, std::u16string& out) {
  const char16_t lead = t[i];
  const char16_t next = t[i + 1];
  int32_t hex = 0;
  if (next == u'u' && ReadFourHex(t, i + 2, hex)) {
    out += static_cast<char16_t>(hex);
    return i + 6;
  }
  if (lead == u'\\' && next != u'u') {
    switch (next) {
      case u'r':
        out += u'\r';
        break;
      case u'n':
        out += u'\n';
        break;
      case u't':
        out += u'\t';
        break;
      case u'b':
        out += u'\b';
        break;
      case u'f':
        out += u'\f';
        break;
      default:
        // Consuming both characters stops an escaped backslash from starting another escape: two
        // backslashes and "n" give a backslash and "n", not a line feed.
        out += next;
        break;
    }
    return i + 2;
  }
  out += lead;
  return i + 1;
}

}  // namespace

int32_t FindBytesBackward(const CByteBuffer& buffer, const CByteBuffer& pattern,
                          int32_t endOffset) {
  // The sign is tested before the cast to size_t, which would turn a negative end into a huge one.
  if (endOffset < 0 || pattern.IsEmpty()) return -1;
  // Cutting the view at the end offset rules out matches that run past it: "bc" in "abcabc" with
  // end 5 is found at 1, not 4.
  const std::string_view hay =
      buffer.View().substr(0, std::min(buffer.Size(), static_cast<size_t>(endOffset)));
  const size_t at = hay.rfind(pattern.View());
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

void NormaliseRanges(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths) {
  const int32_t n = std::min(starts.GetCount(), lengths.GetCount());
  starts.Resize(n);
  lengths.Resize(n);
  if (n == 0) return;
  rg_CorvanePaiXuShuangZhengShuZuLei sorter;
  sorter.SortPairs(starts, lengths);

  std::vector<bool> removed(static_cast<size_t>(n), false);
  // Of neighbours with the same start the longer stays; on a tie the earlier.
  int32_t survivor = n - 1;
  // Lengths 3, 7, 7 at one start: the last survives first, loses the tie to the middle one, which
  // then beats the 3.
  for (int32_t i = n - 2; i >= 0; --i) {
    if (starts[i] != starts[survivor]) {
      survivor = i;
    } else if (lengths[survivor] > lengths[i]) {
      removed[static_cast<size_t>(i)] = true;
    } else {
      removed[static_cast<size_t>(survivor)] = true;
      survivor = i;
    }
  }
  // 64 bits, because a start plus its length can exceed the 32-bit range.
  int64_t lastEnd = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (removed[static_cast<size_t>(i)]) continue;
    // Touching ranges both stay, and a dropped range does not move the end: of (0,5), (3,10),
    // (5,2) the first and third remain.
    if (starts[i] < lastEnd) {
      removed[static_cast<size_t>(i)] = true;
    } else {
      lastEnd = static_cast<int64_t>(starts[i]) + lengths[i];
    }
  }
  // Compacts in place; `kept` never passes `i`, so no unread pair is overwritten.
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (removed[static_cast<size_t>(i)]) continue;
    starts[kept] = starts[i];
    lengths[kept] = lengths[i];
    ++kept;
  }
  starts.Resize(kept);
  lengths.Resize(kept);
}

CWString UrlEncodeUtf8(const CWString& text) {
  return CWString::FromUtf8(PercentEncode(text.ToUtf8(), PercentSet::kFormValue));
}

CWString EscapeQuotedText(const CWString& text) {
  std::u16string out;
  out.reserve(static_cast<size_t>(text.Length()) + 16);
  for (char16_t c : text.View()) {
    switch (c) {
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u'/':
        out += u"\\/";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\t':
        out += u"\\t";
        break;
      case u'\b':
        out += u"\\b";
        break;
      case u'\f':
        out += u"\\f";
        break;
      default:
        if (c < 0x20) {
          out += u"\\u00";
          AppendHexByte(static_cast<uint8_t>(c), out);
        } else {
          out += c;
        }
        break;
    }
  }
  return CWString(std::move(out));
}

CWString DecodeCharEscapes(const CWString& text, int32_t mode) {
  const std::u16string_view t = text.View();
  const size_t n = t.size();
  std::u16string out;
  // No reference or escape decodes to more code units than it consumes, so this capacity suffices.
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const char16_t c = t[i];
    // A lead character at the very end is copied, which also meets the decoders' need for a
    // following character. Modes other than 0 and 1 copy everything.
    if (i + 1 < n && mode == 1 && c == u'&') {
      i = DecodeReference(t, i, out);
    } else if (i + 1 < n && mode == 0 && (c == u'\\' || c == u'%')) {
      i = DecodeEscape(t, i, out);
    } else {
      out += c;
      ++i;
    }
  }
  return CWString(std::move(out));
}
