#pragma once

// The start of the benchmarks that build windows: the offscreen platform
// when there is no display, then the application with the interface font.

#include <cstdlib>

#include "platform/ui/application.h"

inline bool StartWindowedBenchmark(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return CAppInstance::Initialize(argc, argv, u"WenQuanYi Micro Hei");
}
