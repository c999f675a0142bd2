/*
 * Answers key and cursor queries from the toolkit unless a replacement has been installed, in
 * which case GetInputState hands out that one instead.
 */
#include "platform/ui/input_state.h"

#include <atomic>

#include <QCursor>
#include <QGuiApplication>

#include "platform/ui/host_widgets.h"
#include "platform/ui/window_types.h"

namespace {

class CToolkitInputState : public IInputState {
 public:
  bool IsKeyDown(int vk) override {
    // Without an application object there is no keyboard to ask, so every key reads as up.
    if (!QGuiApplication::instance()) return false;
    switch (vk) {
      case 0x10:  // VK_SHIFT
        // The modifiers are queried at the moment of the call, not taken from the last event
        // handled.
        return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
      case 0x11:  // VK_CONTROL
        return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
      case 0x12:  // VK_MENU
        return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
      default:
        return TrackedKeyDown(vk);
    }
  }
  void GetCursorPos(int32_t& x, int32_t& y) override {
    if (!QGuiApplication::instance()) {
      x = y = 0;
      return;
    }
    QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
  }
  void SetCursorPos(int32_t x, int32_t y) override {
    if (QGuiApplication::instance()) QCursor::setPos(x, y);
  }
};

CToolkitInputState g_toolkitState;
// Only the pointer swap is atomic. A replacement must outlive its installation and any reference
// already obtained from GetInputState.
std::atomic<IInputState*> g_state{nullptr};

}  // namespace

IInputState& GetInputState() {
  IInputState* s = g_state.load();
  return s ? *s : g_toolkitState;
}

void SetInputState(IInputState* state) { g_state.store(state); }
