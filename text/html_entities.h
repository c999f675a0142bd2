#pragma once

#include <cstdint>

#include "base/wstring.h"

// The named character references the decoder knows: rows "&name; &#code;"
// separated by CR LF. A few rows deliberately differ from HTML ("&nbsp;" is
// a plain space), and the table is kept exactly as the decoder has always
// read it. Built on first use, read-only afterwards.
const CWString& HtmlEntityTable();
extern const CWString& g_HtmlEntityTable;

// The code of a named reference (case-sensitive name without "&" and ";"), or
// -1 when the table does not hold it.
int32_t HtmlEntityCode(const CWString& name);
