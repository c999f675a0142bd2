/*
 * Converts UTF-16 text to and from UTF-8, little-endian bytes and numbers, and searches, cuts and
 * edits it. The case-sensitive forward search and the single-unit search go through FindUnit,
 * which stops the block scanner ForEachUnitOf at its first hit; Replace is built on Find and
 * assembles its result in a separate buffer. Number parsing has two stages: NumberPrefix cuts out
 * a plain ASCII prefix, then std::from_chars converts it, so the locale plays no part. Positions
 * are clamped or rejected before they are cast to size_t, because a negative int would turn into a
 * huge offset.
 */
#include "base/wstring.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

#include "base/unit_search.h"

namespace {

// Both runs must hold at least n units, so callers check lengths first. With n equal to 0 the runs
// count as equal, which Find relies on for one-unit searches. Ignoring case folds A-Z only; other
// letters must match exactly.
bool UnitsEqual(const char16_t* a, const char16_t* b, size_t n, bool ignoreCase) {
  if (!ignoreCase) return std::char_traits<char16_t>::compare(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Expects a code point no higher than 0x10FFFF that is not a surrogate, which ToUtf8 ensures.
// U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returning false from the callback ends the scan, and since hits arrive in order, the one kept is
// the first.
template <size_t N>
const char16_t* FindAnyOf(const char16_t* p, const char16_t* e, const char16_t (&units)[N]) {
  const char16_t* found = nullptr;
  ForEachUnitOf(p, e, units, [&found](const char16_t* q) {
    found = q;
    return false;
  });
  return found;
}

}  // namespace

const char16_t* FindUnit(const char16_t* p, const char16_t* e, char16_t c) {
  const char16_t units[] = {c};
  return FindAnyOf(p, e, units);
}

const char16_t* FindAnyUnit(const char16_t* p, const char16_t* e, char16_t a, char16_t b,
                            char16_t c) {
  const char16_t units[] = {a, b, c};
  return FindAnyOf(p, e, units);
}

const char16_t* FindAnyUnit(const char16_t* p, const char16_t* e, char16_t a, char16_t b,
                            char16_t c, char16_t d) {
  const char16_t units[] = {a, b, c, d};
  return FindAnyOf(p, e, units);
}

CWString CWString::FromUtf8(std::string_view in) {
  std::u16string out;
  // An upper bound: a sequence never yields more units than it has bytes (four bytes give two
  // units, a bad byte one).
  out.reserve(in.size());
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0, min = 0;
    // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF, so these,
    // like a stray continuation byte, leave len at 0 and cost one byte and one U+FFFD.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07, min = 0x10000;
    }
    bool ok = len > 0 && i + len <= n;
    int consumed = 1;
    if (len > 0) {
      // Consume the longest valid prefix so that a bad byte costs one U+FFFD.
      int k = 1;
      for (; k < len && i + k < n; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) break;
        cp = (cp << 6) | (p[i + k] & 0x3F);
      }
      // A sequence cut short by another byte or by the end of input fails here. For E2 82 41, k
      // stops at 2: one U+FFFD replaces E2 82, and 41 is then read as 'A'.
      ok = ok && k == len;
      consumed = k;
    }
    // Well-formed bytes can still encode a forbidden value: E0 80 80 gives 0, below the three-byte
    // minimum of 0x800, and ED A0 80 gives the surrogate D800. Each such sequence becomes a single
    // U+FFFD.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out += u'\uFFFD';
      i += consumed;
      continue;
    }
    // U+1F600 leaves 0xF600 after the subtraction: the top ten bits, 0x3D, give D83D and the low
    // ten, 0x200, give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return CWString(std::move(out));
}

CWString CWString::FromAscii(std::string_view ascii) {
  std::u16string out(ascii.size(), u'\0');
  // The cast to unsigned char keeps a byte above 0x7F from being sign-extended; 0xE9 becomes
  // U+00E9, not U+FFE9.
  for (size_t i = 0; i < ascii.size(); ++i) out[i] = static_cast<unsigned char>(ascii[i]);
  return CWString(std::move(out));
}

std::string CWString::ToUtf8() const {
  std::string out;
  out.reserve(s_.size());
  for (size_t i = 0; i < s_.size(); ++i) {
    char32_t c = s_[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s_.size() && s_[i + 1] >= 0xDC00 &&
        s_[i + 1] <= 0xDFFF) {
      // Joins a pair, the reverse of the split in FromUtf8: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600. The extra ++i skips the low half, which would otherwise be emitted again
      // as U+FFFD.
      c = 0x10000 + ((c - 0xD800) << 10) + (s_[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// The count is in bytes, and an odd last byte is dropped. Building each unit by shifts makes the
// result independent of the host's byte order.
CWString CWString::FromUtf16LE(const uint8_t* bytes, size_t count) {
  std::u16string out(count / 2, u'\0');
  for (size_t i = 0; i < count / 2; ++i)
    out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return CWString(std::move(out));
}

// Writes neither a byte order mark nor a terminator, so the result is exactly two bytes per unit.
std::string CWString::ToUtf16LE() const {
  std::string out(s_.size() * 2, '\0');
  for (size_t i = 0; i < s_.size(); ++i) {
    out[2 * i] = static_cast<char>(s_[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(s_[i] >> 8);
  }
  return out;
}

int CWString::Find(const CWString& sub, int start, bool ignoreCase, bool backward) const {
  const int len = Length(), sl = sub.Length();
  if (start > len) return -1;
  if (!backward) {
    if (start < 0) start = 0;
    if (sl == 0) return start;
    if (sl > len - start) return -1;
    if (!ignoreCase) {
      const char16_t* d = s_.data();
      // One past the last position where sub can start: with 10 units of text and a sub of 3,
      // starts 0 to 7 are scanned. This bound also keeps the memcmp below inside the text.
      const char16_t* last = d + (len - sl) + 1;
      const size_t rest = static_cast<size_t>(sl - 1) * sizeof(char16_t);
      for (const char16_t* p = d + start; (p = FindUnit(p, last, sub.s_[0])) != nullptr; ++p) {
        if (std::memcmp(p + 1, sub.s_.data() + 1, rest) == 0) return static_cast<int>(p - d);
      }
      return -1;
    }
    // Testing the first unit in both cases up front spares a UnitsEqual call at most positions
    // that cannot match.
    const char16_t lo = AsciiLower(sub.s_[0]), up = AsciiUpper(sub.s_[0]);
    const char16_t* d = s_.data();
    for (int i = start, last = len - sl; i <= last; ++i) {
      if ((d[i] == lo || d[i] == up) && UnitsEqual(d + i + 1, sub.s_.data() + 1, sl - 1, true))
        return i;
    }
    return -1;
  }
  int limit = start < 0 ? len : start;  // the occurrence must end within [0, limit)
  if (sl == 0) return start;
  if (sl > limit) return -1;
  if (!ignoreCase) {
    // The highest start allowed is limit - sl. Looking for "ab" in "abcab", a negative start gives
    // limit 5 and finds 3; a start of 4 caps the search at 2 and finds 0.
    size_t p = s_.rfind(sub.s_, static_cast<size_t>(limit - sl));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
  }
  for (int i = limit - sl; i >= 0; --i) {
    if (UnitsEqual(s_.data() + i, sub.s_.data(), sl, true)) return i;
  }
  return -1;
}

int CWString::FindChar(char16_t ch, int start) const {
  if (start < 0) start = 0;
  if (start >= Length()) return -1;
  const char16_t* p = FindUnit(s_.data() + start, s_.data() + s_.size(), ch);
  return p ? static_cast<int>(p - s_.data()) : -1;
}

bool CWString::StartsWith(const CWString& prefix, bool ignoreCase) const {
  // The length check must come first, since UnitsEqual reads the full prefix length. An empty
  // prefix matches.
  return prefix.Length() <= Length() &&
         UnitsEqual(s_.data(), prefix.s_.data(), prefix.s_.size(), ignoreCase);
}

bool CWString::EndsWith(const CWString& suffix, bool ignoreCase) const {
  return suffix.Length() <= Length() && UnitsEqual(s_.data() + (s_.size() - suffix.s_.size()),
                                                   suffix.s_.data(), suffix.s_.size(), ignoreCase);
}

CWString CWString::Left(int n) const {
  if (n <= 0) return CWString();
  if (n >= Length()) return *this;
  return CWString(s_.substr(0, static_cast<size_t>(n)));
}

CWString CWString::Right(int n) const {
  if (n <= 0) return CWString();
  if (n >= Length()) return *this;
  return CWString(s_.substr(s_.size() - static_cast<size_t>(n)));
}

CWString CWString::Mid(int start, int count) const {
  if (start < 0) start = 0;
  if (start >= Length() || count == 0) return CWString();
  // Comparing count with what is left, instead of adding it to start, avoids int overflow for a
  // huge count.
  if (count < 0 || count > Length() - start) count = Length() - start;
  return CWString(s_.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

int CWString::Replace(const CWString& find, const CWString& replacement, int start, int count,
                      bool ignoreCase) {
  if (start < 0) start = 0;
  const int fl = find.Length();
  if (fl == 0 || fl > Length() || start >= Length() || count == 0) return 0;
  // The text stays untouched until the final move, so offsets from Find remain valid and find or
  // replacement may be this same object.
  std::u16string out;
  int done = 0, copied = 0, pos = start;
  while (count < 0 || done < count) {
    int at = Find(find, pos, ignoreCase);
    if (at < 0) break;
    if (done == 0) out.reserve(s_.size());
    out.append(s_, static_cast<size_t>(copied), static_cast<size_t>(at - copied));
    out += replacement.s_;
    // Resuming after the match in the old text means inserted text is never searched: replacing
    // "aa" by "a" in "aaaa" matches at 0 and 2, giving "aa" and a count of 2.
    copied = pos = at + fl;
    ++done;
  }
  if (done == 0) return 0;
  out.append(s_, static_cast<size_t>(copied), std::u16string::npos);
  s_ = std::move(out);
  return done;
}

void CWString::Insert(int pos, const CWString& text) {
  if (pos < 0) pos = 0;
  if (pos > Length()) pos = Length();
  s_.insert(static_cast<size_t>(pos), text.s_);
}

void CWString::Remove(int pos, int count) {
  // A position outside the text changes nothing, unlike Insert, which clamps it. A count past the
  // end is cut by erase.
  if (pos < 0 || pos >= Length() || count <= 0) return;
  s_.erase(static_cast<size_t>(pos), static_cast<size_t>(count));
}

// Trimming the right end first leaves fewer units for TrimLeft to shift down.
CWString& CWString::Trim() { return TrimRight().TrimLeft(); }

CWString& CWString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsAsciiBlank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CWString& CWString::TrimRight() {
  size_t n = s_.size();
  while (n > 0 && IsAsciiBlank(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

CWString& CWString::ToLowerAscii() {
  for (auto& c : s_) c = AsciiLower(c);
  return *this;
}

CWString& CWString::ToUpperAscii() {
  for (auto& c : s_) c = AsciiUpper(c);
  return *this;
}

// Folding is to lower case, which matters for order: '_' (0x5F) sorts before 'A', compared as
// 0x61. When one text is a prefix of the other, the shorter sorts first.
int CWString::CompareNoCase(const CWString& o) const {
  size_t n = std::min(s_.size(), o.s_.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t a = AsciiLower(s_[i]), b = AsciiLower(o.s_[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return s_.size() == o.s_.size() ? 0 : (s_.size() < o.s_.size() ? -1 : 1);
}

CWString CWString::FromInt(int64_t v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminator, so the length has to come from r.ptr.
  return FromAscii(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

CWString CWString::FromDouble(double v) {
  // NaN fails this comparison and reaches its own test below; negative zero passes it and loses
  // its sign.
  if (std::fabs(v) < 1e-6) return CWString(u"0");
  if (std::isnan(v)) return CWString(u"NAN");
  if (std::isinf(v)) return CWString(v < 0 ? u"-INF" : u"INF");
  char buf[64];
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. 1e20 comes out as
  // 1e+20, and its 'e' is then raised to upper case.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, static_cast<size_t>(r.ptr - buf));
  for (auto& c : s) {
    if (c == 'e') c = 'E';
  }
  // %G writes at least two exponent digits, as to_chars does.
  return FromAscii(s);
}

namespace {

// The longest prefix of the form [blanks][sign]digits[.digits][e[sign]digits].
std::string NumberPrefix(const std::u16string& s, bool allowFraction) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
  std::string out;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) out += static_cast<char>(s[i++]);
  size_t digits = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') out += static_cast<char>(s[i++]), ++digits;
  // Integer mode stops at the first non-digit, so "12.9" gives "12"; a sign without digits gives
  // an empty string.
  if (!allowFraction) return digits ? out : std::string();
  if (i < s.size() && s[i] == u'.') {
    out += '.';
    ++i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') out += static_cast<char>(s[i++]), ++digits;
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, "." does not.
  if (!digits) return std::string();
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) exp += static_cast<char>(s[j++]);
    size_t ed = 0;
    while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') exp += static_cast<char>(s[j++]), ++ed;
    if (ed) out += exp;
  }
  return out;
}

}  // namespace

int64_t CWString::ToInt64() const {
  std::string p = NumberPrefix(s_, false);
  if (p.empty()) return 0;
  const char* b = p.data();
  // from_chars accepts a leading minus but not a plus.
  if (*b == '+') ++b;
  int64_t v = 0;
  auto r = std::from_chars(b, p.data() + p.size(), v);
  // Too many digits saturate toward the sign instead of wrapping; ToInt narrows the result by
  // clamping in the same way.
  if (r.ec == std::errc::result_out_of_range) return p[0] == '-' ? INT64_MIN : INT64_MAX;
  return v;
}

int32_t CWString::ToInt() const {
  int64_t v = ToInt64();
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double CWString::ToDouble() const {
  std::string p = NumberPrefix(s_, true);
  if (p.empty()) return 0;
  const char* b = p.data();
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, p.data() + p.size(), v);
  // from_chars reports overflow and underflow with the same error and leaves v unchanged, so the
  // text decides: "1e-400" gives 0 and "-1e400" gives -HUGE_VAL.
  if (r.ec == std::errc::result_out_of_range) {
    return p.find('e') != std::string::npos && p.find("e-") != std::string::npos
               ? 0.0
               : (p[0] == '-' ? -HUGE_VAL : HUGE_VAL);
  }
  return v;
}

std::ostream& operator<<(std::ostream& os, const CWString& s) { return os << s.ToUtf8(); }
