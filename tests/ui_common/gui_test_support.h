#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/win_form.h"
#include "platform/ui/window_types.h"

// Processes the UI thread's pending events a few times.
void PumpEvents(int rounds = 3);

// A shown, active top-level window at the top-left of the screen, to put
// the controls of a test on. Clocks run by hand while it lives.
class CTestWindow {
 public:
  explicit CTestWindow(int32_t width = 640, int32_t height = 400);
  ~CTestWindow();
  CWinForm form;
};

// Answers message boxes from a queue (the default answer once it is empty)
// and keeps every request.
class CMessageBoxScript {
 public:
  CMessageBoxScript();
  ~CMessageBoxScript();
  void Answer(int32_t answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxRequest>& Requests() const { return requests_; }

 private:
  std::vector<int32_t> answers_;
  std::vector<MessageBoxRequest> requests_;
};

// Colour helpers for pixel checks (0x00BBGGRR).
inline int Red(ColorRef c) { return c & 0xFF; }
inline int Green(ColorRef c) { return (c >> 8) & 0xFF; }
inline int Blue(ColorRef c) { return (c >> 16) & 0xFF; }
