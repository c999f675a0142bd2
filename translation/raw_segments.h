#pragma once

#include "base/arrays.h"
#include "base/wstring.h"
#include "services/json_document.h"

// The raw text (escapes kept) of the string or value a reply path selects;
// "" for an object, an array, a bare null or nothing. A translation that is
// a container is no translation: its compact text ("{}", "[]") would
// otherwise stand in the article.
CWString ReplyText(const rg_CorvaneJSONLei& reply, const CWString& path);

// The segments of a reply text that still holds its JSON escapes, split at
// every `separator` (an escape such as "\\n" or "\\r\\n") that is an escape of
// its own: one after an escaped backslash ("\\\\n", a backslash and then n)
// is text. trim and skipEmpty act as in SplitText.
rg_WenBenShuZuLei SplitAtEscapedBreaks(const CWString& raw, std::u16string_view separator,
                                       bool trim = false, bool skipEmpty = false);
