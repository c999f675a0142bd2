#pragma once

#include <cstdint>
#include <string_view>

#include "base/wstring.h"

// What the translation pass and the engine clients share.

// Every failure text begins with this; what follows says what failed.
inline constexpr char16_t kTranslationFailurePrefix[] = u"翻译失败：";

// The failure text for a reason; no reason gives the bare prefix.
CWString TranslationFailure(std::u16string_view reason = {});

// Waits up to `milliseconds`, looking at the stop request every 20 ms: true
// when the time ran out, false when a stop request ended the wait (or stood
// already). Keeps the calling thread's window messages flowing.
bool PauseUnlessStopped(int64_t milliseconds);

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t CurrentUnixSeconds();
