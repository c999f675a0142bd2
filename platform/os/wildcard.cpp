#include "platform/os/wildcard.h"

#include "base/wstring.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code units in a character starting at i (a surrogate pair counts as one).
size_t CharWidth(std::u16string_view s, size_t i) {
  return IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1]) ? 2 : 1;
}

// Plain glob with "*" and "?", backtracking only to the last "*", so the cost
// stays linear in practice and quadratic at worst.
bool Glob(std::u16string_view p, std::u16string_view n) {
  size_t pi = 0, ni = 0;
  size_t starP = std::u16string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == u'*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && p[pi] == u'?') {
      ++pi;
      ni += CharWidth(n, ni);
    } else if (pi < p.size() && AsciiLower(p[pi]) == AsciiLower(n[ni])) {
      ++pi;
      ++ni;
    } else if (starP != std::u16string_view::npos) {
      pi = starP + 1;
      starN += CharWidth(n, starN);
      ni = starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) {
  if (pattern.empty() || name.empty()) return false;
  if (Glob(pattern, name)) return true;
  size_t nameDot = name.rfind(u'.');
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
      nameDot == std::u16string_view::npos && Glob(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  size_t patDot = pattern.rfind(u'.');
  if (patDot != std::u16string_view::npos && nameDot != std::u16string_view::npos) {
    std::u16string_view patExt = pattern.substr(patDot + 1);
    if (patExt.size() == 3 && patExt.find(u'*') == std::u16string_view::npos &&
        name.size() - nameDot - 1 > 3) {
      // The short form of the name keeps the first three characters of its
      // extension.
      return Glob(pattern, name.substr(0, nameDot + 4));
    }
  }
  return false;
}
