#pragma once

#include <cstdint>

#include "base/wstring.h"

// Plain types shared by the window layer and its users. Nothing here names
// the toolkit.

// A colour as 0x00BBGGRR (red in the low byte).
using ColorRef = uint32_t;

constexpr ColorRef MakeRgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// Modifier flags of mouse events.
inline constexpr int32_t kMouseFlagCtrl = 0x2000;
inline constexpr int32_t kMouseFlagAlt = 0x4000;
inline constexpr int32_t kMouseFlagShift = 0x8000;

// The one raw message the window layer emulates: a command notice.
inline constexpr uint32_t kWmCommand = 0x0111;

// Virtual-key codes of the keys the program reads.
inline constexpr int kVkLButton = 0x01;
inline constexpr int kVkRButton = 0x02;
inline constexpr int kVkMButton = 0x04;
inline constexpr int kVkBack = 0x08;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkPrior = 0x21;
inline constexpr int kVkNext = 0x22;
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkF1 = 0x70;  // F2 = 0x71 ... F12 = 0x7B

enum class CursorShape : int32_t {
  kArrow = 0,
  kHand,
  kIBeam,
  kWait,
  kCross,
  kSizeNS,
  kSizeWE,
  kSizeAll,
  kNo,
};

struct WinRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const WinRect&, const WinRect&) = default;
};

struct WinPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const WinPoint&, const WinPoint&) = default;
};

// What a host window reports to the control that listens to it.
enum class WindowEventKind : int32_t {
  // The fourteen events of every control.
  kLeftDown,
  kLeftUp,
  kLeftDoubleClick,
  kRightDown,
  kRightUp,
  kMouseMove,
  kWheel,
  kKeyDown,
  kKeyUp,
  kFocusGot,
  kFocusLost,
  kChar,
  kRawMessage,
  kCreated,
  // Container notices.
  kDestroyed,
  kNotice,
  kMoved,
  kResized,
  kShown,
  kHidden,
  // Form notices.
  kCloseQuery,
  kActivated,
  kDeactivated,
  kFirstActivation,
  // Control notices (text edited, selection changed, clicked, link opened).
  kTextChanged,
  kSelectionChanged,
  kClicked,
  kFilesDropped,
  // A clock's tick.
  kTimer,
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::kCreated;
  int32_t x = 0;      // client x, or the new left / width
  int32_t y = 0;      // client y, or the new top / height
  int32_t flags = 0;  // modifier flags
  int32_t value = 0;  // wheel notches, key code, character, notice code
  uint32_t message = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
};
