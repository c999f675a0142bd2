#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/wstring.h"

// Windows that take files dropped from other programs. Only local files are
// accepted, always as a copy; a drop on a child that is no target goes to
// the nearest ancestor that is one. The handler runs on the UI thread with
// the paths in drop order.
using FileDropHandler = std::function<void(const std::vector<CWString>&)>;

// By system handle (CWinControl::GetSystemHandle); false without a window.
bool RegisterFileDropTarget(intptr_t window, FileDropHandler handler);
void UnregisterFileDropTarget(intptr_t window);
bool IsFileDropTarget(intptr_t window);
