#pragma once

#include "base/arrays.h"
#include "base/wstring.h"

// The segments of a reply text that still holds its JSON escapes, split at
// every `separator` (an escape such as "\\n" or "\\r\\n") that is an escape of
// its own: one after an escaped backslash ("\\\\n", a backslash and then n)
// is text. trim and skipEmpty act as in SplitText.
rg_WenBenShuZuLei SplitAtEscapedBreaks(const CWString& raw, std::u16string_view separator,
                                       bool trim = false, bool skipEmpty = false);
