/*
 * Keeps the one table of UI callbacks and forwards the shorthand functions to it. The table starts
 * out with headless defaults, and SetUiHooks fills members that were left empty from the same
 * defaults, so the shorthands can call a hook without testing it.
 */
#include "platform/os/ui_hooks.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_hooksMutex;

UiHooks Defaults() {
  UiHooks h;
  h.messageBox = [](const CWString& text, const CWString& caption, uint32_t style) {
    std::fprintf(stderr, "[%s] %s\n", caption.ToUtf8().c_str(), text.ToUtf8().c_str());
    return DefaultMessageBoxAnswer(style);
  };
  h.runOnUiThread = [](const std::function<void()>& fn) {
    fn();
    return true;
  };
  h.doEvents = [] {};
  h.keyDown = [](int) { return false; };
  h.cursorPos = [](int32_t& x, int32_t& y) { x = y = 0; };
  h.registerDropTarget = [](intptr_t, std::function<void(const std::vector<CWString>&)>) {
    return false;
  };
  h.unregisterDropTarget = [](intptr_t) {};
  return h;
}

UiHooks& Hooks() {
  // Built on first use, so it is ready even for calls made while other globals are being
  // initialised.
  static UiHooks hooks = Defaults();
  return hooks;
}

}  // namespace

int32_t DefaultMessageBoxAnswer(uint32_t style) {
  bool second = (style & kMbDefButton2) != 0;
  // The low four bits choose the buttons. kMbYesNo | kMbIconQuestion | kMbDefButton2 is 0x124: the
  // 4 selects yes/no and the 0x100 bit makes the answer kIdNo.
  switch (style & 0xF) {
    case kMbOkCancel:
      return second ? kIdCancel : kIdOk;
    case kMbYesNo:
      return second ? kIdNo : kIdYes;
    case kMbYesNoCancel:
      return second ? kIdNo : kIdYes;
    default:
      return kIdOk;
  }
}

// This is the table itself, so changes made through it take effect at once and skip the filling in
// of defaults.
UiHooks& GetUiHooks() { return Hooks(); }

void SetUiHooks(const UiHooks& hooks) {
  std::lock_guard<std::mutex> g(g_hooksMutex);
  // Fresh defaults, not the hooks in force: an empty member drops an earlier hook instead of
  // keeping it.
  UiHooks d = Defaults();
  UiHooks& h = Hooks();
  h.messageBox = hooks.messageBox ? hooks.messageBox : d.messageBox;
  h.runOnUiThread = hooks.runOnUiThread ? hooks.runOnUiThread : d.runOnUiThread;
  h.doEvents = hooks.doEvents ? hooks.doEvents : d.doEvents;
  h.keyDown = hooks.keyDown ? hooks.keyDown : d.keyDown;
  h.cursorPos = hooks.cursorPos ? hooks.cursorPos : d.cursorPos;
  h.registerDropTarget = hooks.registerDropTarget ? hooks.registerDropTarget : d.registerDropTarget;
  h.unregisterDropTarget =
      hooks.unregisterDropTarget ? hooks.unregisterDropTarget : d.unregisterDropTarget;
}

void ResetUiHooks() { SetUiHooks(UiHooks()); }

int32_t ShowMessageBox(const CWString& text, const CWString& caption, uint32_t style) {
  return Hooks().messageBox(text, caption, style);
}
bool RunOnUiThread(const std::function<void()>& fn) { return Hooks().runOnUiThread(fn); }
void DoEvents() { Hooks().doEvents(); }
bool IsKeyDown(int virtualKey) { return Hooks().keyDown(virtualKey); }
void GetCursorScreenPos(int32_t& x, int32_t& y) { Hooks().cursorPos(x, y); }
