#pragma once

#include "base/wstring.h"

// The clipboard's text ("" when it holds none). UI thread only.
CWString GetClipboardText();
void SetClipboardText(const CWString& text);
// Whether the clipboard holds anything at all.
bool ClipboardHasData();
