#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/boxed_int.h"
#include "base/wstring.h"
#include "text/finder_records.h"

// The free text commands every subsystem calls. None keeps state, takes a lock
// or reports an error: unusable input gives the neutral result stated below.

// Removes U+0000-U+0020, U+00A0 and U+3000: mode 0 at both ends, 1 at the
// start, 2 at the end, 3 everywhere; any other mode leaves the text as it is.
CWString TrimBlank(const CWString& text, int32_t mode = 0);
// The blanks TrimBlank removes.
inline bool IsTrimBlank(char16_t c) { return c <= 0x20 || c == 0x00A0 || c == 0x3000; }

// The first code unit, or 32 (a blank) for an empty text.
char16_t FirstCharCode(const CWString& text);

// Returns the first line that is not blank (trimmed of U+0000-U+0020) and
// removes that trimmed line with the CR LF right after it from `text`, once;
// "" and `text` unchanged when every line is blank.
CWString TakeFirstLine(CWString& text);

// The value of the index-th run of digits and dots (from 1; negative counts
// from the end); the sum of all of them for any other index.
double NumberInText(const CWString& text, int32_t index);

// Upper-case hex digits, at least two; -1 gives an empty array.
rg_ZiFuShuZuLei IntToHexText(int32_t value);
// Reads the characters as one hex number. Eight digits wrap around as a 32-bit
// pattern (FFFFFFFF is -1); a longer number clamps to the 32-bit range.
int32_t HexTextToInt(const rg_ZiFuShuZuLei& digits);
int32_t HexTextToInt(const CWString& digits);

// The pixel height the text needs in a box `boxWidth` pixels wide, counted in
// half-width cells of the ANSI code page: the cell width is cell.StartOffset,
// the line height cell.EndOffset. A null record gets the default 6 x 12 cell
// (kept in the caller's record); a box narrower than a cell holds one per line.
int32_t TextDisplayHeight(const CWString& text, int32_t boxWidth, rg_CorvaneWeiZhiLei& cell);

// The value plus one, truncated, when its text holds a "."; otherwise the value
// truncated, with 0 giving 1 when `atLeastOne`. Clamped to the 32-bit range.
int32_t RoundUpNumber(bool atLeastOne, double value);

// Joins the items; dropCount > 0 cuts that many characters off the front of
// each item, < 0 off the end; dropExtension keeps only the bare file name.
// Without keepEmpty, empty pieces leave no separator behind.
CWString JoinTexts(const rg_WenBenShuZuLei& items, const CWString& separator, int32_t dropCount = 0,
                   bool keepEmpty = false, bool dropExtension = false);

// The text between `left` and `right`, searched from box.value. The box gets
// the position for the next call, or -2 when nothing was found. With
// rightFirst the right marker is found first and the nearest left marker
// before it.
CWString TextBetween(const CWString& text, const CWString& left, const CWString& right,
                     rg_ZhengShuLei& box, bool rightFirst = false, bool ignoreCase = false);

// A copy with at most `count` (negative: all) case-sensitive replacements,
// from `start`.
CWString ReplaceText(const CWString& text, const CWString& find, const CWString& replacement,
                     int32_t start = 0, int32_t count = -1);

// Whether the text contains (mode 0) or equals (mode 2) one of the keywords, or
// contains every one (mode 1); ASCII case ignored. Keywords are split at any of
// `separators`; a non-empty "|"-separated suffix text multiplies them.
bool ContainsKeyword(const CWString& text, const CWString& keywordText, int32_t mode = 0,
                     const CWString& suffixText = CWString(), const CWString& separators = u"|");

// Cuts the array to n items or pads it with empty texts.
void ResizeTextArray(rg_WenBenShuZuLei& items, int32_t n);

// "1" or "0".
CWString BoolToDigit(bool value);

// A duration in the largest fitting unit, two decimals: «1.5 秒», «1 时».
CWString DurationText(int64_t ms);

// "x" below 0, a leading zero for 0-9.
CWString TwoDigitText(int32_t value);

// x rounded to n decimal places, halves away from zero.
double RoundToDecimals(double x, int32_t n);
