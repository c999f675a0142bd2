#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/wstring.h"
#include "platform/ui/input_state.h"

class CWinControl;

// Input for tests and demonstrations, given the way a user gives it.

// A scripted input state; installs itself while it lives. Mouse
// simulations below keep its cursor and buttons up to date.
class CFakeInputState : public IInputState {
 public:
  CFakeInputState();
  ~CFakeInputState() override;
  CFakeInputState(const CFakeInputState&) = delete;
  CFakeInputState& operator=(const CFakeInputState&) = delete;

  void SetKeyDown(int virtualKey, bool down) { keys_[virtualKey] = down; }
  void SetCursor(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }
  bool IsKeyDown(int virtualKey) override;
  void GetCursorPos(int32_t& x, int32_t& y) override;
  void SetCursorPos(int32_t x, int32_t y) override;
  // How often the program moved the cursor itself.
  int CursorMoves() const { return cursorMoves_; }

 private:
  std::map<int, bool> keys_;
  int32_t x_ = 0, y_ = 0;
  int cursorMoves_ = 0;
};

enum class SimulatedButton { kLeft, kRight };

// Mouse input at client coordinates of `target`, delivered through the
// window system to the target's top-level window, which must be shown
// (double clicks are recognised there). False when it cannot be delivered.
bool SimulateMousePress(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                        int32_t flags = 0);
bool SimulateMouseRelease(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                          int32_t flags = 0);
// Press and release, long after any earlier click.
bool SimulateClick(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                   int32_t flags = 0);
// Two quick clicks at one place.
bool SimulateDoubleClick(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                         int32_t flags = 0);
bool SimulateMouseMove(const CWinControl& target, int32_t x, int32_t y, int32_t flags = 0);
// Wheel notches (positive away from the user) over the target.
bool SimulateWheel(const CWinControl& target, int32_t notches, int32_t x = 0, int32_t y = 0,
                   int32_t flags = 0);
// A key (virtual-key code) pressed and released on the target; `text` is
// what the key types.
bool SimulateKey(const CWinControl& target, int virtualKey, const CWString& text = CWString(),
                 int32_t flags = 0);
// Local files dropped on the target (they reach the nearest drop target).
bool SimulateFileDrop(const CWinControl& target, const std::vector<CWString>& paths);
// Mouse input queued instead of delivered at once, as the window system
// queues input that arrives together (a real pointer moved onto a button
// and clicked at once): the next processing of pending events hands over
// the first piece, and the events processed while it is handled include the
// next. False when the target cannot get input.
enum class QueuedMouse { kMove, kPress, kRelease };
bool QueueMouseInput(const CWinControl& target, QueuedMouse kind, int32_t x, int32_t y,
                     SimulatedButton button = SimulatedButton::kLeft);
// Moves the simulated pointer to the bottom-right corner of a shown window,
// away from whatever a test puts there (a move to where the pointer already
// is would be no move at all).
bool ParkSimulatedPointer(const CWinControl& window);
// The screen point of a client point of the target.
void ClientToScreenPoint(const CWinControl& target, int32_t& x, int32_t& y);
