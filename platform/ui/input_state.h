#pragma once

#include <cstdint>

// The asynchronous input state: cursor position and keys held down. The
// window layer reads it through this interface so that tests can replace
// it; the real one asks the toolkit and tracks the mouse buttons itself.
class IInputState {
 public:
  virtual ~IInputState() = default;
  // Whether a key or mouse button (virtual-key code) is held down now.
  virtual bool IsKeyDown(int virtualKey) = 0;
  // The cursor's screen position.
  virtual void GetCursorPos(int32_t& x, int32_t& y) = 0;
  virtual void SetCursorPos(int32_t x, int32_t y) = 0;
};

// The input state in force (never null).
IInputState& GetInputState();
// Installs a replacement (not owned); null restores the real one.
void SetInputState(IInputState* state);
