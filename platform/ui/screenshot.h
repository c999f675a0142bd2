#pragma once

#include "base/wstring.h"
#include "platform/ui/bitmap.h"

class CWinControl;

// What a window shows, children included, as a picture; empty without a
// window. Works under the offscreen platform too.
rg_WeiTuDuiXiangLei GrabWindowImage(const CWinControl& window);
// The same, written as a PNG file.
bool SaveWindowImage(const CWinControl& window, const CWString& path);
