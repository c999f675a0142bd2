#pragma once

#include "base/wstring.h"

// Shows a text for reading (information mode of the shared input dialog)
// under a title, with an empty prompt; returns when the dialog has closed.
void ShowHelpDialog(const CWString& text, const CWString& title);
