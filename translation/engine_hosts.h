#pragma once

#include <cstdint>

#include "base/wstring.h"

// The base address (scheme and host, optionally a port, no trailing "/") of
// an engine's service (indexes as in engine_tables.h: 0 Sogou, 1 Baidu,
// 2 Youdao, 3 Google web, 4 Bing web): the public host with the scheme its
// client uses, unless the engine's environment variable (LUMITRA_SOGOU_URL,
// LUMITRA_BAIDU_URL, LUMITRA_YOUDAO_URL, LUMITRA_GOOGLE_URL,
// LUMITRA_BING_URL) names another. Read on every call, so tests can point an
// engine at a fake service at any time. An unknown index gives "".
CWString EngineBaseUrl(int32_t engineIndex);

// The public default of an engine, ignoring the environment.
CWString DefaultEngineBaseUrl(int32_t engineIndex);

// The environment variable that overrides an engine's base address, or
// nullptr for an unknown index.
const char* EngineBaseUrlVariable(int32_t engineIndex);
