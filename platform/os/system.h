#pragma once

#include <cstdint>

#include "base/wstring.h"

// Milliseconds since an arbitrary start, monotonic (GetTickCount).
uint32_t GetTickCount();
uint64_t GetTickCount64();
// Sleeps the calling thread (Sleep).
void SleepMs(uint32_t ms);

// The data folder ("beside the program"): $LUMITRA_HOME, else
// $XDG_CONFIG_HOME/lumitra, else ~/.config/lumitra; with a trailing "/",
// created with mode 0700 on first use. Read anew on every call so that tests
// can point it elsewhere.
CWString DataFolder();
