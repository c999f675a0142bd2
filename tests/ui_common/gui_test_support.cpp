/*
 * Drives the UI for tests and ties two program-wide settings to object lifetimes: manual clocks to
 * a test window, the message box responder to a script.
 */
#include "tests/ui_common/gui_test_support.h"

#include "platform/os/ui_hooks.h"
#include "platform/ui/clock.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"

void PumpEvents(int rounds) {
  for (int i = 0; i < rounds; ++i) DoEvents();
}

CTestWindow::CTestWindow(int32_t width, int32_t height) {
  SetManualClocks(true);
  form.SetCaption(u"test");
  form.CreateForm(0, 0, width, height);
  PumpEvents();
  ParkSimulatedPointer(form);
}

CTestWindow::~CTestWindow() {
  form.Destroy();
  PumpEvents();
  SetManualClocks(false);
}

CMessageBoxScript::CMessageBoxScript() {
  // The lambda captures this, so the destructor must replace it. It installs the plain default
  // answer, not whatever responder was set before the script.
  SetMessageBoxResponder([this](const MessageBoxRequest& r) {
    requests_.push_back(r);
    if (answers_.empty()) return DefaultMessageBoxAnswer(r.style);
    int32_t a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
  });
}

CMessageBoxScript::~CMessageBoxScript() {
  SetMessageBoxResponder(
      [](const MessageBoxRequest& r) { return DefaultMessageBoxAnswer(r.style); });
}
