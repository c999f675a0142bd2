#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/wstring.h"

// What the lower half needs of the user interface. The window layer fills
// these at start-up; until then (and in the lower half's tests) they have
// headless defaults.

// Message box buttons and answers, with the values Windows gives them.
enum MessageBoxStyle : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
  kMbSystemModal = 0x1000,  // stays above every window
  kMbTaskModal = 0x2000,
};
enum MessageBoxAnswer : int32_t { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// The answer a message box gives without a user: its default button.
int32_t DefaultMessageBoxAnswer(uint32_t style);

struct UiHooks {
  // Shows a message box owned by the main window; returns the button chosen.
  // The default writes the text to standard error and answers the default button.
  std::function<int32_t(const CWString& text, const CWString& caption, uint32_t style)> messageBox;
  // Runs `fn` on the UI thread and waits for it; inline on the UI thread.
  // Returns false (without running it) once the program is quitting.
  std::function<bool(const std::function<void()>& fn)> runOnUiThread;
  // Processes the UI thread's pending events; nothing on other threads.
  std::function<void()> doEvents;
  // Whether a key (Windows virtual-key code) is held down now.
  std::function<bool(int virtualKey)> keyDown;
  // The cursor's screen position.
  std::function<void(int32_t& x, int32_t& y)> cursorPos;
  // Registers a window (by its handle) as a target for dropped files; the
  // window layer calls `onDrop` with the dropped paths in drop order.
  std::function<bool(intptr_t window, std::function<void(const std::vector<CWString>&)> onDrop)>
      registerDropTarget;
  std::function<void(intptr_t window)> unregisterDropTarget;
};

// The hooks in force. Setting an empty member restores its default.
UiHooks& GetUiHooks();
void SetUiHooks(const UiHooks& hooks);
void ResetUiHooks();

// Shorthands that go through the hooks.
int32_t ShowMessageBox(const CWString& text, const CWString& caption = u"信息:",
                       uint32_t style = kMbOk);
bool RunOnUiThread(const std::function<void()>& fn);
void DoEvents();
bool IsKeyDown(int virtualKey);
void GetCursorScreenPos(int32_t& x, int32_t& y);

inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;
