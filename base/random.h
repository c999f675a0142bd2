#pragma once

#include <atomic>
#include <cstdint>

// Set once the process-wide random source has been seeded.
extern std::atomic<int32_t> g_RandomSeeded;

// Seeds the process-wide generator and sets g_RandomSeeded: the start-up's
// seeding, before any other thread runs.
void SeedRandom(uint64_t seed);

// A value from 0 to 32767, like rand(), from one process-wide generator that
// is seeded once and safe to call from any thread.
int32_t RandomValue();
// A value from lo to hi inclusive.
int64_t RandomInRange(int64_t lo, int64_t hi);
