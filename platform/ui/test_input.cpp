/*
 * Turns test instructions into Qt input events for a control's widget. Mouse calls convert a
 * client point to window and screen points in Locate, then pass through DeliverMouse, which
 * updates the held buttons, the last target and an installed CFakeInputState before handing the
 * event to Qt at window level. Wheel, key and drop events go straight to a widget with sendEvent.
 * Mouse calls share one event clock, whose gaps decide whether two presses form a double click.
 * Queued mouse input fixes its point and time when queued and is delivered later from posted
 * calls.
 */
#include "platform/ui/test_input.h"

#include <deque>
#include <functional>

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QStyleHints>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include "platform/ui/host_widgets.h"
#include "platform/ui/win_control.h"

// Exported by Qt GUI without a public header, so this signature has to match the linked Qt.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

// Event time in milliseconds, moved forward before each mouse event is made and never back.
int g_timestamp = 100000;
// Buttons held after the latest delivered mouse event; a release whose target has gone is
// delivered only if its button is still in here.
Qt::MouseButtons g_buttons;
// Where the last mouse input went, for a release whose target has gone.
QPointer<QWindow> g_lastWindow;
QPoint g_lastLocal, g_lastGlobal;

Qt::KeyboardModifiers ModifiersOf(int32_t flags) {
  Qt::KeyboardModifiers m;
  if (flags & kMouseFlagCtrl) m |= Qt::ControlModifier;
  if (flags & kMouseFlagShift) m |= Qt::ShiftModifier;
  if (flags & kMouseFlagAlt) m |= Qt::AltModifier;
  return m;
}

Qt::MouseButton QtButton(SimulatedButton b) {
  return b == SimulatedButton::kLeft ? Qt::LeftButton : Qt::RightButton;
}

// Null when the installed input state is of another type; mouse input is then delivered without
// updating a scripted state.
CFakeInputState* Fake() { return dynamic_cast<CFakeInputState*>(&GetInputState()); }

struct Target {
  QWindow* window = nullptr;
  QPoint local;
  QPoint global;
};

// Fails without a host widget, with a hidden top-level window, or before that window has a native
// handle; t is complete only on true.
bool Locate(const CWinControl& c, int32_t x, int32_t y, Target& t) {
  QWidget* w = c.HostWidget();
  if (!w) return false;
  QWidget* top = w->window();
  if (!top->isVisible()) return false;
  t.window = top->windowHandle();
  if (!t.window) return false;
  // Client coordinates start inside the widget's edges: with a 2-pixel frame, client (0, 0) is
  // widget point (2, 2).
  QPoint client = w->contentsRect().topLeft() + QPoint(x, y);
  t.local = w->mapTo(top, client);
  t.global = w->mapToGlobal(client);
  return true;
}

// State is updated before the event goes out, so handlers that read the input state or send more
// input already see this event's buttons and position.
void DeliverMouse(const Target& t, QEvent::Type type, Qt::MouseButton button, int32_t flags,
                  int timestamp) {
  g_lastWindow = t.window;
  g_lastLocal = t.local;
  g_lastGlobal = t.global;
  if (type == QEvent::MouseButtonPress) g_buttons |= button;
  if (type == QEvent::MouseButtonRelease) g_buttons &= ~button;
  if (CFakeInputState* f = Fake()) {
    f->SetCursor(t.global.x(), t.global.y());
    // A move passes Qt::NoButton, so it changes the cursor but neither button key.
    if (button == Qt::LeftButton) f->SetKeyDown(kVkLButton, g_buttons & Qt::LeftButton);
    if (button == Qt::RightButton) f->SetKeyDown(kVkRButton, g_buttons & Qt::RightButton);
  }
  qt_handleMouseEvent(t.window, t.local, t.global, g_buttons, button, type, ModifiersOf(flags),
                      timestamp);
}

// Common path of the immediate mouse calls. The caller advances g_timestamp first, because the
// step chosen there decides how presses combine.
bool SendMouse(const CWinControl& c, QEvent::Type type, Qt::MouseButton button, int32_t x,
               int32_t y, int32_t flags) {
  Target t;
  if (!Locate(c, x, y, t)) {
    // A press may destroy its target; its release still goes where the
    // press went, so that the window system does not keep the button held.
    if (type != QEvent::MouseButtonRelease || !g_lastWindow || !(g_buttons & button)) return false;
    t.window = g_lastWindow;
    t.local = g_lastLocal;
    t.global = g_lastGlobal;
  }
  DeliverMouse(t, type, button, flags, g_timestamp);
  return true;
}

// Input that arrived together, oldest first. Each piece is handed over from
// a posted call that first posts the call for the next one: the events that
// the handler of one piece processes then include the next, as they include
// the window system's pending input.
std::deque<std::function<void()>> g_queuedInput;

// The piece leaves the queue before it runs, so a nested event loop inside its handler takes the
// following piece and never repeats this one.
void DeliverQueuedInput() {
  if (g_queuedInput.empty()) return;
  std::function<void()> next = std::move(g_queuedInput.front());
  g_queuedInput.pop_front();
  if (!g_queuedInput.empty())
    QMetaObject::invokeMethod(QCoreApplication::instance(), &DeliverQueuedInput,
                              Qt::QueuedConnection);
  next();
}

// Letters and digits have the same codes in Qt, so 'A' passes through unchanged. Function keys map
// by offset: kVkF1 + 4 becomes Qt::Key_F5. Keys outside the table arrive as Qt::Key_unknown.
int QtKeyOf(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= kVkF1 && vk < kVkF1 + 24) return Qt::Key_F1 + (vk - kVkF1);
  switch (vk) {
    case kVkReturn:
      return Qt::Key_Return;
    case kVkSpace:
      return Qt::Key_Space;
    case kVkEscape:
      return Qt::Key_Escape;
    case kVkBack:
      return Qt::Key_Backspace;
    case kVkTab:
      return Qt::Key_Tab;
    case kVkLeft:
      return Qt::Key_Left;
    case kVkUp:
      return Qt::Key_Up;
    case kVkRight:
      return Qt::Key_Right;
    case kVkDown:
      return Qt::Key_Down;
    case kVkPrior:
      return Qt::Key_PageUp;
    case kVkNext:
      return Qt::Key_PageDown;
    case kVkHome:
      return Qt::Key_Home;
    case kVkEnd:
      return Qt::Key_End;
    case kVkInsert:
      return Qt::Key_Insert;
    case kVkDelete:
      return Qt::Key_Delete;
    default:
      return Qt::Key_unknown;
  }
}

}  // namespace

CFakeInputState::CFakeInputState() { SetInputState(this); }

CFakeInputState::~CFakeInputState() { SetInputState(nullptr); }

// A key that was never set counts as up, and asking does not add it to the map.
bool CFakeInputState::IsKeyDown(int virtualKey) {
  auto it = keys_.find(virtualKey);
  return it != keys_.end() && it->second;
}

void CFakeInputState::GetCursorPos(int32_t& x, int32_t& y) {
  x = x_;
  y = y_;
}

// Counts as a move made by the program. DeliverMouse uses SetCursor instead, so simulated input
// does not raise CursorMoves.
void CFakeInputState::SetCursorPos(int32_t x, int32_t y) {
  ++cursorMoves_;
  x_ = x;
  y_ = y;
}

bool SimulateMousePress(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                        int32_t flags) {
  // The jump is far beyond the double-click interval: at 400 ms it is 5000 ms, so this press
  // cannot pair with an earlier one.
  g_timestamp += 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1000;
  return SendMouse(target, QEvent::MouseButtonPress, QtButton(button), x, y, flags);
}

bool SimulateMouseRelease(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                          int32_t flags) {
  g_timestamp += 10;
  return SendMouse(target, QEvent::MouseButtonRelease, QtButton(button), x, y, flags);
}

bool SimulateClick(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                   int32_t flags) {
  if (!SimulateMousePress(target, button, x, y, flags)) return false;
  // The press may have destroyed the target; the release goes where it went.
  SimulateMouseRelease(target, button, x, y, flags);
  return true;
}

// With the first press at T, the events fall at T, T+10, T+20 and T+30 ms. The second press comes
// 20 ms after the first, for Qt to recognise as a double click. The result reports only whether
// the first press was delivered, since its handlers may remove the target.
bool SimulateDoubleClick(const CWinControl& target, SimulatedButton button, int32_t x, int32_t y,
                         int32_t flags) {
  if (!SimulateMousePress(target, button, x, y, flags)) return false;
  g_timestamp += 10;
  SendMouse(target, QEvent::MouseButtonRelease, QtButton(button), x, y, flags);
  g_timestamp += 10;
  SendMouse(target, QEvent::MouseButtonPress, QtButton(button), x, y, flags);
  g_timestamp += 10;
  SendMouse(target, QEvent::MouseButtonRelease, QtButton(button), x, y, flags);
  return true;
}

bool SimulateMouseMove(const CWinControl& target, int32_t x, int32_t y, int32_t flags) {
  g_timestamp += 10;
  return SendMouse(target, QEvent::MouseMove, Qt::NoButton, x, y, flags);
}

// Sent directly to the widget, so unlike the other mouse calls it needs no shown window and leaves
// the clock and the scripted cursor alone.
bool SimulateWheel(const CWinControl& target, int32_t notches, int32_t x, int32_t y,
                   int32_t flags) {
  QWidget* w = target.HostWidget();
  if (!w) return false;
  QPoint local = w->contentsRect().topLeft() + QPoint(x, y);
  // Qt counts 120 angle units per wheel notch, so 2 notches give 240 and -1 gives -120.
  QWheelEvent e(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(), QPoint(0, notches * 120),
                g_buttons, ModifiersOf(flags), Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
  return true;
}

// Leaves CFakeInputState untouched: code that asks IsKeyDown sees the key only if the test also
// calls SetKeyDown.
bool SimulateKey(const CWinControl& target, int virtualKey, const CWString& text, int32_t flags) {
  QWidget* w = target.HostWidget();
  if (!w) return false;
  QPointer<QWidget> p(w);
  QKeyEvent press(QEvent::KeyPress, QtKeyOf(virtualKey), ModifiersOf(flags), ToQString(text));
  QCoreApplication::sendEvent(w, &press);
  // The press handler may have deleted the widget, as when Esc closes a window; the key still
  // counts as delivered.
  if (!p) return true;
  QKeyEvent release(QEvent::KeyRelease, QtKeyOf(virtualKey), ModifiersOf(flags), ToQString(text));
  QCoreApplication::sendEvent(w, &release);
  return true;
}

// Climbs from the target to the nearest widget that has a drop handler and accepts drops, stopping
// at the top-level window. False when there is none, or when the drag or the drop is refused.
bool SimulateFileDrop(const CWinControl& target, const std::vector<CWString>& paths) {
  QWidget* w = target.HostWidget();
  while (w) {
    CHostLink* link = HostLinkOf(w);
    if (link && link->dropHandler && w->acceptDrops()) break;
    w = w->isWindow() ? nullptr : w->parentWidget();
  }
  if (!w) return false;
  QMimeData mime;
  QList<QUrl> urls;
  for (const CWString& p : paths) urls << QUrl::fromLocalFile(ToQString(p));
  mime.setUrls(urls);
  QPointF at(1, 1);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(w, &enter);
  // As in a real drag, a target that refuses the enter event gets no drop.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
  QCoreApplication::sendEvent(w, &drop);
  return drop.isAccepted();
}

// Point and time are fixed here, while the held buttons change only on delivery. A target that
// moves in between is still hit at the old place.
bool QueueMouseInput(const CWinControl& target, QueuedMouse kind, int32_t x, int32_t y,
                     SimulatedButton button) {
  Target t;
  if (!Locate(target, x, y, t)) return false;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton changed = Qt::NoButton;
  if (kind == QueuedMouse::kPress) {
    type = QEvent::MouseButtonPress;
    changed = QtButton(button);
    g_timestamp += 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1000;
  } else {
    g_timestamp += 10;
    if (kind == QueuedMouse::kRelease) {
      type = QEvent::MouseButtonRelease;
      changed = QtButton(button);
    }
  }
  // The window may be destroyed before its turn comes; the piece is then dropped without breaking
  // the chain.
  QPointer<QWindow> window = t.window;
  const int timestamp = g_timestamp;
  g_queuedInput.push_back([window, t, type, changed, timestamp] {
    if (window) DeliverMouse(t, type, changed, 0, timestamp);
  });
  // Only a piece entering an empty queue starts the chain. Later ones are posted by
  // DeliverQueuedInput, so a second post here would hand input over too early.
  if (g_queuedInput.size() == 1)
    QMetaObject::invokeMethod(QCoreApplication::instance(), &DeliverQueuedInput,
                              Qt::QueuedConnection);
  return true;
}

// The result is that of the final move; the releases before it are not checked.
bool ParkSimulatedPointer(const CWinControl& window) {
  // Buttons still held from earlier input come up first.
  for (SimulatedButton b : {SimulatedButton::kLeft, SimulatedButton::kRight}) {
    if (g_buttons & QtButton(b)) {
      g_timestamp += 10;
      SendMouse(window, QEvent::MouseButtonRelease, QtButton(b), 0, 0, 0);
    }
  }
  // The last client pixel: a 300 by 200 client area gives (299, 199), and an empty one gives (0,
  // 0).
  return SimulateMouseMove(window, std::max(0, window.GetClientWidth() - 1),
                           std::max(0, window.GetClientHeight() - 1));
}

// Converts in place; without a host widget x and y keep their client values.
void ClientToScreenPoint(const CWinControl& target, int32_t& x, int32_t& y) {
  QWidget* w = target.HostWidget();
  if (!w) return;
  QPoint g = w->mapToGlobal(w->contentsRect().topLeft() + QPoint(x, y));
  x = g.x();
  y = g.y();
}
