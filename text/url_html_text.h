#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/wstring.h"

// The greatest offset at which `pattern` occurs with its end not beyond
// `endOffset` (an end past the buffer counts as its size); -1 for a negative
// end, an empty pattern or no occurrence.
int32_t FindBytesBackward(const CByteBuffer& buffer, const CByteBuffer& pattern, int32_t endOffset);

// Turns the range list (starts[k], lengths[k]) into ranges sorted by start
// without overlaps, in place: of equal starts the longest stays (the first of
// equally long ones), and a range starting inside the range kept before it is
// dropped whole. Ranges are never merged. Pairs beyond the shorter array are
// dropped.
void NormaliseRanges(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths);

// Percent-encodes the UTF-8 bytes of a form value: bytes from 0x80 on and the
// bytes of space, "%", "+", CR, LF, "&", "=" and "?" become "%XX" (upper-case);
// every other byte stands as it is.
CWString UrlEncodeUtf8(const CWString& text);

// The text as the body of a JSON string: backslash before double quote, "\"
// and "/", and CR, LF, TAB, BS, FF as \r \n \t \b \f, the other control
// characters as \u00XX. The apostrophe stays as it is.
CWString EscapeQuotedText(const CWString& text);

// Mode 1: decodes HTML character references (&#ddd;, &#xhhhh; with exactly
// four hex digits, and the names of the entity table). Mode 0: decodes
// backslash and percent escapes (\uhhhh and %uhhhh with four hex digits, the
// JSON escapes \r \n \t \b \f, and "\" before any other character gives that
// character). Anything that is not a complete reference or escape is copied.
CWString DecodeCharEscapes(const CWString& text, int32_t mode);

// Whether c may stand between a reference's "&" and its ";": ASCII letters,
// digits and "#".
inline bool IsReferenceUnit(char16_t c) {
  return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') || c == u'#';
}
