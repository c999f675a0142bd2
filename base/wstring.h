#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// UTF-16 text with value semantics. Every position and length counts UTF-16
// code units, 0-based; a search that finds nothing gives -1.
class CWString {
 public:
  CWString() = default;
  CWString(const char16_t* s) : s_(s ? s : u"") {}
  CWString(std::u16string s) : s_(std::move(s)) {}
  CWString(std::u16string_view s) : s_(s) {}
  CWString(const char16_t* s, int count) : s_(s, count > 0 ? count : 0) {}
  CWString(int count, char16_t ch) : s_(count > 0 ? count : 0, ch) {}

  // Conversions; a malformed UTF-8 sequence and a lone surrogate become U+FFFD.
  static CWString FromUtf8(std::string_view utf8);
  static CWString FromAscii(std::string_view ascii);
  std::string ToUtf8() const;
  static CWString FromUtf16LE(const uint8_t* bytes, size_t count);
  std::string ToUtf16LE() const;

  int Length() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  const char16_t* c_str() const { return s_.c_str(); }
  const char16_t* Data() const { return s_.data(); }
  char16_t* Data() { return s_.data(); }
  char16_t operator[](int i) const { return s_[static_cast<size_t>(i)]; }
  char16_t& operator[](int i) { return s_[static_cast<size_t>(i)]; }
  // The code unit at i, or 0 outside the text.
  char16_t At(int i) const { return i >= 0 && i < Length() ? s_[static_cast<size_t>(i)] : 0; }
  const std::u16string& Str() const { return s_; }
  std::u16string& Str() { return s_; }
  std::u16string_view View() const { return s_; }
  void Clear() { s_.clear(); }
  void Reserve(int n) { s_.reserve(n > 0 ? static_cast<size_t>(n) : 0); }

  // Forward: from start (negative counts as 0). Backward: the last occurrence
  // lying wholly within the first `start` characters, or within the whole text
  // when start is negative. A start beyond the length gives -1 both ways; an
  // empty sub gives start.
  int Find(const CWString& sub, int start = 0, bool ignoreCase = false,
           bool backward = false) const;
  int FindChar(char16_t ch, int start = 0) const;
  int ReverseFind(const CWString& sub, bool ignoreCase = false) const {
    return Find(sub, -1, ignoreCase, true);
  }
  bool Contains(const CWString& sub, bool ignoreCase = false) const {
    return Find(sub, 0, ignoreCase) >= 0;
  }
  bool StartsWith(const CWString& prefix, bool ignoreCase = false) const;
  bool EndsWith(const CWString& suffix, bool ignoreCase = false) const;

  CWString Left(int n) const;
  CWString Right(int n) const;
  CWString Mid(int start, int count = -1) const;  // count < 0: the rest

  // In place, left to right, non-overlapping. count < 0 replaces all, 0 none.
  // Returns the number of replacements made.
  int Replace(const CWString& find, const CWString& replacement, int start = 0, int count = -1,
              bool ignoreCase = false);
  void Insert(int pos, const CWString& text);
  void Remove(int pos, int count);

  // Trims of the code units 0x00-0x20.
  CWString& Trim();
  CWString& TrimLeft();
  CWString& TrimRight();
  CWString Trimmed() const {
    CWString c(*this);
    c.Trim();
    return c;
  }

  // ASCII-only case folding, in place.
  CWString& ToLowerAscii();
  CWString& ToUpperAscii();
  CWString LowerAscii() const {
    CWString c(*this);
    return c.ToLowerAscii();
  }
  CWString UpperAscii() const {
    CWString c(*this);
    return c.ToUpperAscii();
  }
  // <0, 0, >0 by code units after ASCII folding.
  int CompareNoCase(const CWString& other) const;
  bool EqualsNoCase(const CWString& other) const { return CompareNoCase(other) == 0; }

  // Locale-independent number conversions.
  static CWString FromInt(int64_t v);
  // "%.15G", except that a value within 1e-6 of zero is "0".
  static CWString FromDouble(double v);
  // Leading blanks, an optional sign and the longest decimal prefix; 0 when
  // the text holds no number (as the C library's conversions do).
  int64_t ToInt64() const;
  int32_t ToInt() const;
  double ToDouble() const;

  CWString& operator+=(const CWString& o) {
    s_ += o.s_;
    return *this;
  }
  CWString& operator+=(char16_t c) {
    s_ += c;
    return *this;
  }
  CWString& operator+=(const char16_t* o) {
    s_ += o;
    return *this;
  }
  friend CWString operator+(CWString a, const CWString& b) { return a += b; }
  friend CWString operator+(CWString a, const char16_t* b) { return a += b; }
  friend CWString operator+(const char16_t* a, const CWString& b) { return CWString(a) += b; }
  friend CWString operator+(CWString a, char16_t b) { return a += b; }
  friend bool operator==(const CWString& a, const CWString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CWString& a, const char16_t* b) { return a.s_ == b; }
  friend auto operator<=>(const CWString& a, const CWString& b) { return a.s_ <=> b.s_; }

 private:
  std::u16string s_;
};

template <>
struct std::hash<CWString> {
  size_t operator()(const CWString& s) const noexcept {
    return std::hash<std::u16string>()(s.Str());
  }
};

// The first code unit c in [p, e), or nullptr; compares several units a step.
const char16_t* FindUnit(const char16_t* p, const char16_t* e, char16_t c);
// The first code unit in [p, e) that is a, b or c, or nullptr.
const char16_t* FindAnyUnit(const char16_t* p, const char16_t* e, char16_t a, char16_t b,
                            char16_t c);
const char16_t* FindAnyUnit(const char16_t* p, const char16_t* e, char16_t a, char16_t b,
                            char16_t c, char16_t d);

// Past the run of blanks (U+0020) that starts at p, four units at a time;
// the masked texts of the pipeline are mostly such runs.
inline const char16_t* SkipSpaceRun(const char16_t* p, const char16_t* e) {
  constexpr uint64_t kSpaces = 0x0020002000200020ull;
  while (e - p >= 4) {
    uint64_t x;
    __builtin_memcpy(&x, p, sizeof x);
    if (x != kSpaces) break;
    p += 4;
  }
  while (p < e && *p == u' ') ++p;
  return p;
}

inline bool IsAsciiBlank(char16_t c) { return c <= 0x20; }
inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }
inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }

// Debug-friendly output for tests.
std::ostream& operator<<(std::ostream& os, const CWString& s);
