#pragma once

// The start and end every gallery tool shares: the offscreen platform when
// there is no display, the output path from the command line, the exit code.

#include <cstdio>
#include <cstdlib>

#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/win_form.h"

// Makes the gallery's window: a caption, a size, and Escape does not close it.
inline void CreateGalleryForm(CWinForm& form, const char16_t* caption, int32_t width,
                              int32_t height) {
  form.SetCaption(caption);
  form.SetClosesOnEscape(false);
  form.CreateForm(0, 0, width, height);
}

// Lets the windows lay out and paint before they are captured.
inline void PumpGalleryEvents() {
  for (int i = 0; i < 5; ++i) DoEvents();
}

// Runs render(out) between the application's start and end; out is argv[1]
// or defaultOut.
inline int RunGallery(int argc, char** argv, const char* defaultOut,
                      bool (*render)(const char* out)) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  const char* out = argc > 1 ? argv[1] : defaultOut;
  if (!CAppInstance::Initialize(argc, argv, u"WenQuanYi Micro Hei")) return 2;
  bool ok = render(out);
  CAppInstance::Shutdown();
  std::printf("%s %s\n", ok ? "wrote" : "could not write", out);
  return ok ? 0 : 1;
}
