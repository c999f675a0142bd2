#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/wstring.h"

// A small pattern language, matched in one greedy left-to-right pass without
// backtracking. Items:
//   c      any character other than "\": exactly c; closes the open capture
//   \d     one of 0-9          \a  one of a-z          \A  one of A-Z
//   \?     any one character   \c  exactly c (\\ is a backslash)
//          (each of these opens a capture when none is open)
//   \*     after an item: that item is optional (zero or one); elsewhere nothing
//   \1     consumes nothing; closes the open capture here, or records an empty
//          capture when none is open
// A pattern ending in a lone "\" never matches.
//
// Returns 1 when the whole text matches the whole pattern, else 0. `wholeOut`
// receives the text on a match unless it holds exactly "-1"; it is unchanged
// otherwise. `capturesOut` is cleared, receives the captures in order, and is
// cleared again on failure; a null object records nothing.
int32_t MatchPattern(const CWString& text, const CWString& pattern, CWString& wholeOut,
                     rg_WenBenShuZuLei& capturesOut);
