#pragma once

#include "base/wstring.h"

// The program's introduction and help text; set by the start routine, shown
// by the banner's help link and put into an empty source box.
extern CWString g_AboutText;
