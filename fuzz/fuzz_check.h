/*
 * Gives the fuzz targets a check that prints the broken condition with its place and aborts, and
 * helpers that turn raw input into a byte view or a text.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/wstring.h"

// A broken invariant stops the run like a crash, so that libFuzzer keeps the
// input that broke it.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)

// The view borrows the input without copying it, so it must not outlive data; zero bytes inside
// count like others.
inline std::string_view FuzzBytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline CWString FuzzText(std::string_view bytes) { return CWString::FromUtf8(bytes); }
