#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, monotonic (GetTickCount).
uint32_t GetTickCount();
uint64_t GetTickCount64();
// Sleeps the calling thread (Sleep).
void SleepMs(uint32_t ms);
