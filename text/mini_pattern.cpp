/*
 * Matches a text against a small pattern language in one forward pass and collects captures on the
 * way. MatchPattern walks the pattern with p and the text with textPos and asks ItemMatches about
 * escaped items. A mismatch leaves through one lambda that empties the captures again, so a caller
 * never sees those of a partial match.
 */
#include "text/mini_pattern.h"

namespace {

bool ItemMatches(char16_t item, char16_t ch) {
  switch (item) {
    case u'd':
      return ch >= u'0' && ch <= u'9';
    case u'a':
      return ch >= u'a' && ch <= u'z';
    case u'A':
      return ch >= u'A' && ch <= u'Z';
    case u'?':
      return true;
    default:
      return ch == item;
  }
}

}  // namespace

int32_t MatchPattern(const CWString& text, const CWString& pattern, CWString& wholeOut,
                     rg_WenBenShuZuLei& capturesOut) {
  const bool record = !capturesOut.IsNull();
  if (record) capturesOut.Clear();
  const int textLength = text.Length();
  const int patternLength = pattern.Length();
  if (patternLength == 0) return 0;

  auto fail = [&]() -> int32_t {
    if (record) capturesOut.Clear();
    return 0;
  };
  // Whether the two pattern characters at i are "\*".
  auto optionalAt = [&](int i) {
    return pattern.At(i) == u'\\' && i + 1 < patternLength && pattern[i + 1] == u'*';
  };
  auto capture = [&](int from, int to) {
    if (record) capturesOut.Add(text.Mid(from, to - from));
  };

  int textPos = -1;       // the last consumed text character
  int captureStart = -1;  // where the open capture began
  int p = 0;              // the next pattern character to deal with
  while (p < patternLength) {
    const int next = textPos + 1;
    const bool haveChar = next < textLength;
    const char16_t c = pattern[p];
    if (c != u'\\') {
      // A match is taken even when the item is optional, and is never given back: pattern "a\*a"
      // fails on "a", because the optional item uses up the only character.
      if (haveChar && text[next] == c) {
        textPos = next;
        if (captureStart >= 0) {
          // The capture ends before this character: "\d\d-\d" on "12-3" records "12" here and "3"
          // after the loop.
          capture(captureStart, next);
          captureStart = -1;
        }
        p += 1;
      } else if (optionalAt(p + 1)) {
        p += 3;
      } else {
        return fail();
      }
      continue;
    }
    if (p + 1 >= patternLength) return fail();
    const char16_t item = pattern[p + 1];
    if (item == u'*') {
      p += 2;
    } else if (item == u'1') {
      capture(captureStart >= 0 ? captureStart : next, next);
      captureStart = -1;
      p += 2;
    } else if (haveChar && ItemMatches(item, text[next])) {
      textPos = next;
      if (captureStart < 0) captureStart = next;
      p += 2;
    } else if (optionalAt(p + 2)) {
      p += 4;
    } else {
      return fail();
    }
  }
  // Text left over is a failure. For an empty text both sides are -1, so "a\*" matches it.
  if (textPos != textLength - 1) return fail();
  if (captureStart >= 0) capture(captureStart, textLength);
  if (!(wholeOut == u"-1")) wholeOut = text;
  return 1;
}
