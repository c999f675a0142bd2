#pragma once

#include "base/wstring.h"

// The running program's own file, as the kernel names it (/proc/self/exe),
// with symbolic links resolved; empty when it cannot be read.
CWString ProgramPath();
