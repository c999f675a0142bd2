/*
 * Joins toolkit widgets to the window layer. A window body and its widget's CHostLink point at
 * each other, and a number in the handle map names the widget. HostPreEvent sorts each toolkit
 * event to a function that turns it into a WindowEvent and passes it through Deliver to the body's
 * listener; a true result means the event is finished. A listener may destroy its own window, so
 * deletion waits while the dispatch depth is above zero. Depth, handles and keys are shared
 * without a lock and belong to one thread.
 */
#include "platform/ui/host_widgets.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>

#include "platform/ui/colours.h"
#include "platform/ui/font_text.h"

namespace {

// Counts nested CDispatchGuard objects, since a handler may cause further events; zero means that
// no guarded handler is running.
int g_dispatchDepth = 0;

// Guarded pointers turn null when the toolkit deletes a widget, so a stale entry never yields a
// dangling pointer.
std::map<intptr_t, QPointer<QWidget>>& Handles() {
  static std::map<intptr_t, QPointer<QWidget>> handles;
  return handles;
}
intptr_t g_nextHandle = 0x1000;

std::set<int>& KeysDown() {
  static std::set<int> keys;
  return keys;
}

// Follows key presses and releases for the asynchronous key state.
class CInputTracker : public QObject {
 public:
  using QObject::QObject;
  // Only watches: the event always goes on to its receiver. One key event can pass here several
  // times on its way up the parents, which a set absorbs.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(e);
      int vk = VirtualKeyOf(k->key());
      // A held key repeats as releases and presses; counting those releases would make it look up
      // for a moment.
      if (vk != 0 && !k->isAutoRepeat()) {
        if (e->type() == QEvent::KeyPress) {
          KeysDown().insert(vk);
        } else {
          KeysDown().erase(vk);
        }
      }
    } else if (e->type() == QEvent::ApplicationDeactivate) {
      // Keys let go while another program is active send no release here and would stay down for
      // good.
      KeysDown().clear();
    }
    return QObject::eventFilter(o, e);
  }
};

std::vector<CWString> LocalFilesOf(const QMimeData* mime) {
  std::vector<CWString> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths.push_back(FromQString(url.toLocalFile()));
  }
  return paths;
}

// Cuts both directions of the link and drops the handle, leaving the widget itself alive.
// Afterwards Deliver finds no body, so late events of the widget reach no listener. A second call
// does nothing.
void UnlinkHost(QWidget* w) {
  CHostLink* link = HostLinkOf(w);
  if (!link || !link->body) return;
  CWindowBody* body = link->body;
  UnregisterHandle(body->handle);
  body->handle = 0;
  body->link = nullptr;
  body->widget = nullptr;
  link->body = nullptr;
}

}  // namespace

CWindowBody::~CWindowBody() { DestroyBodyWidget(*this); }

int DispatchDepth() { return g_dispatchDepth; }
CDispatchGuard::CDispatchGuard() { ++g_dispatchDepth; }
CDispatchGuard::~CDispatchGuard() { --g_dispatchDepth; }

CHostLink::~CHostLink() {
  // Still linked here means that the toolkit deleted the widget itself, for instance along with
  // its parent. The body outlives it and must not keep pointers to it.
  if (body) {
    UnregisterHandle(body->handle);
    body->handle = 0;
    body->link = nullptr;
    body->widget = nullptr;
    body = nullptr;
  }
}

int32_t CHostLink::Deliver(const WindowEvent& e) {
  // Events without a body or listener count as unhandled, with result 0.
  if (!body || !body->listener) return 0;
  return body->listener->HandleWindowEvent(e);
}

// A cross-cast from the widget to its link part: null for a null object and for toolkit widgets
// that are no hosts, such as the inner parts of a scroll area.
CHostLink* HostLinkOf(QObject* object) { return dynamic_cast<CHostLink*>(object); }

// The length is passed along, so the text does not end at an embedded null character.
QString ToQString(const CWString& s) { return QString::fromUtf16(s.Data(), s.Length()); }

CWString FromQString(const QString& s) {
  return CWString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ColorRef FromQColor(const QColor& c) { return MakeRgb(c.red(), c.green(), c.blue()); }

Qt::CursorShape ToQtCursor(CursorShape c) {
  switch (c) {
    case CursorShape::kHand:
      return Qt::PointingHandCursor;
    case CursorShape::kIBeam:
      return Qt::IBeamCursor;
    case CursorShape::kWait:
      return Qt::WaitCursor;
    case CursorShape::kCross:
      return Qt::CrossCursor;
    case CursorShape::kSizeNS:
      return Qt::SizeVerCursor;
    case CursorShape::kSizeWE:
      return Qt::SizeHorCursor;
    case CursorShape::kSizeAll:
      return Qt::SizeAllCursor;
    case CursorShape::kNo:
      return Qt::ForbiddenCursor;
    case CursorShape::kArrow:
    default:
      return Qt::ArrowCursor;
  }
}

void ApplyCursor(QWidget* w, CursorShape c) {
  // The arrow is no cursor of the window's own: a child shows the cursor
  // of the window it lies on, as a window class without a cursor does.
  if (c == CursorShape::kArrow) {
    w->unsetCursor();
  } else {
    w->setCursor(ToQtCursor(c));
  }
}

int32_t ScreenDpi() {
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  // Adding 0.5 rounds to nearest; without an application or a screen, 96 stands in, so font
  // heights can still be computed.
  int dpi = s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
  return dpi > 0 ? dpi : 96;
}

QFont DefaultFont() { return QApplication::font(); }

QFont FontFromText(const CWString& fontText) {
  FontSpec spec = ParseFontText(fontText, ScreenDpi());
  QFont f = DefaultFont();
  if (!spec.face.IsEmpty()) f.setFamily(ToQString(spec.face));
  // Height 0 keeps the default font's size; setPixelSize accepts only values above 0.
  if (spec.pixelHeight > 0) f.setPixelSize(spec.pixelHeight);
  f.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  f.setStrikeOut(spec.strikeOut);
  return f;
}

int32_t MouseFlagsOf(Qt::KeyboardModifiers m) {
  int32_t f = 0;
  if (m & Qt::ControlModifier) f |= kMouseFlagCtrl;
  if (m & Qt::ShiftModifier) f |= kMouseFlagShift;
  if (m & Qt::AltModifier) f |= kMouseFlagAlt;
  return f;
}

// Turns a toolkit key into a Windows virtual key code, or 0 when it has none here. Function keys
// run in sequence in both systems, so F5 is kVkF1 + 4.
int VirtualKeyOf(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // same codes
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kVkF1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kVkReturn;
    case Qt::Key_Space:
      return kVkSpace;
    case Qt::Key_Escape:
      return kVkEscape;
    case Qt::Key_Backspace:
      return kVkBack;
    case Qt::Key_Tab:
    // Shift+Tab arrives as a key of its own in the toolkit, but is the same key with Shift on
    // Windows.
    case Qt::Key_Backtab:
      return kVkTab;
    case Qt::Key_Left:
      return kVkLeft;
    case Qt::Key_Up:
      return kVkUp;
    case Qt::Key_Right:
      return kVkRight;
    case Qt::Key_Down:
      return kVkDown;
    case Qt::Key_PageUp:
      return kVkPrior;
    case Qt::Key_PageDown:
      return kVkNext;
    case Qt::Key_Home:
      return kVkHome;
    case Qt::Key_End:
      return kVkEnd;
    case Qt::Key_Insert:
      return kVkInsert;
    case Qt::Key_Delete:
      return kVkDelete;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    default:
      return 0;
  }
}

bool TrackedKeyDown(int vk) {
  if (!QGuiApplication::instance()) return false;
  // Mouse buttons come from the toolkit's own state, as the tracker follows keys only.
  if (vk == kVkLButton) return QGuiApplication::mouseButtons() & Qt::LeftButton;
  if (vk == kVkRButton) return QGuiApplication::mouseButtons() & Qt::RightButton;
  if (vk == kVkMButton) return QGuiApplication::mouseButtons() & Qt::MiddleButton;
  return KeysDown().count(vk) != 0;
}

void InstallInputTracker() {
  static bool installed = false;
  // The flag is set only once an application exists, so a call that comes too early can be
  // repeated later. The filter must go in once; the application owns it.
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  QCoreApplication::instance()->installEventFilter(new CInputTracker(QCoreApplication::instance()));
}

// One pixel whichever edge is set, and one in all when several are. Mouse positions and client
// sizes subtract the same margin that PaintBodyEdges draws in.
int EdgeMargin(const CWindowBody& body) {
  return (body.border || body.clientEdge || body.staticEdge) ? 1 : 0;
}

void PaintBodyEdges(QWidget* w, const CWindowBody& body) {
  if (!EdgeMargin(body)) return;
  QPainter p(w);
  QRect r = w->rect().adjusted(0, 0, -1, -1);
  if (body.border) {
    p.setPen(QColor(0, 0, 0));
    // A one-pixel pen covers one pixel more than the rectangle's width and height, hence the
    // shrunken rectangle: a window 100 wide gets its right line in column 99.
    p.drawRect(r);
  } else {
    // A sunken line: dark top and left, light bottom and right.
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
}

void ApplyBodySettings(QWidget* w, const CWindowBody& body) {
  w->setEnabled(body.enabled);
  ApplyCursor(w, body.cursor);
  // Without tracking, moves would arrive only while a button is held.
  w->setMouseTracking(true);
  // Every window gets a font of its own, so a parent's font never spreads
  // to children (group boxes set only their caption's font on Windows).
  w->setFont(body.hasFont ? FontFromText(body.fontText) : DefaultFont());
}

// The toolkit holds back size and move events of a widget not yet shown; this sends them at once,
// so listeners learn the geometry early. The pending mark is cleared first, or showing the widget
// would send the same event again.
void SendPendingGeometry(QWidget* widget) {
  QPointer<QWidget> w(widget);
  if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
    w->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent e(w->size(), QSize());
    QCoreApplication::sendEvent(w.data(), &e);
  }
  // The resize handler may have deleted the widget, so the pointer is tested again before the
  // move.
  if (w && w->testAttribute(Qt::WA_PendingMoveEvent)) {
    w->setAttribute(Qt::WA_PendingMoveEvent, false);
    QMoveEvent e(w->pos(), QPoint());
    QCoreApplication::sendEvent(w.data(), &e);
  }
}

namespace {

// The window event a mouse event makes, or none: releases and moves count
// only inside the window or while it holds the capture, and the middle
// button makes none.
std::optional<WindowEventKind> MouseEventKind(QEvent::Type type, Qt::MouseButton button,
                                              bool insideOrCaptured) {
  switch (type) {
    case QEvent::MouseButtonPress:
      if (button == Qt::LeftButton) return WindowEventKind::kLeftDown;
      if (button == Qt::RightButton) return WindowEventKind::kRightDown;
      return std::nullopt;
    case QEvent::MouseButtonDblClick:
      // The second press of a double click comes only as a double click.
      if (button == Qt::LeftButton) return WindowEventKind::kLeftDoubleClick;
      return std::nullopt;
    case QEvent::MouseButtonRelease:
      if (!insideOrCaptured) return std::nullopt;
      if (button == Qt::LeftButton) return WindowEventKind::kLeftUp;
      if (button == Qt::RightButton) return WindowEventKind::kRightUp;
      return std::nullopt;
    default:  // move
      if (!insideOrCaptured) return std::nullopt;
      return WindowEventKind::kMouseMove;
  }
}

// Delivers a mouse event in client coordinates and decides whether the widget may still act on it.
// With a border, a press at (10, 5) is reported as (9, 4); under capture, positions can be
// negative or beyond the window.
bool OnMouse(QWidget* self, CHostLink& link, QMouseEvent* m) {
  const QPoint p = m->position().toPoint();
  const CWindowBody* body = link.body;
  const int margin = body ? EdgeMargin(*body) : 0;
  const bool insideOrCaptured = self->rect().contains(p) || (body && body->capture);
  QPointer<QWidget> alive(self);
  if (auto kind = MouseEventKind(m->type(), m->button(), insideOrCaptured)) {
    WindowEvent we;
    we.kind = *kind;
    we.x = p.x() - margin;
    we.y = p.y() - margin;
    we.flags = MouseFlagsOf(m->modifiers());
    link.Deliver(we);
  }
  // Mouse messages reach only the window under the pointer: never the
  // parent. Plain windows have no behaviour of their own (and a toolkit
  // double click would arrive as a second press).
  m->accept();
  // The link dies with the widget, so alive must be tested before the link is asked anything.
  if (!alive || link.IsPlainHost()) return true;
  // For real controls, double clicks of the other buttons stop here; the rest goes on to the
  // widget's own handling.
  return m->type() == QEvent::MouseButtonDblClick && m->button() != Qt::LeftButton;
}

bool OnWheel(CHostLink& link, QWheelEvent* w) {
  // Fine wheels and touchpads send parts of a notch, 120 units each, which add up here. With 100
  // left over, a delta of 50 makes 150: one notch goes out and 30 stay. Division truncates towards
  // zero, so scrolling back works alike: -150 gives -1 and leaves -30.
  link.wheelRemainder += w->angleDelta().y();
  const int notches = link.wheelRemainder / 120;
  link.wheelRemainder -= notches * 120;
  if (notches != 0) {
    WindowEvent we;
    we.kind = WindowEventKind::kWheel;
    we.value = notches;
    we.flags = MouseFlagsOf(w->modifiers());
    link.Deliver(we);
  }
  w->accept();
  return link.IsPlainHost();
}

// Escape closes the top window when it wants that; the close comes after
// the key's handlers have returned.
bool CloseTopOnEscape(QWidget* self) {
  QWidget* top = self->window();
  CHostLink* topLink = HostLinkOf(top);
  if (!topLink || !topLink->ClosesOnEscape()) return false;
  QPointer<QWidget> t(top);
  QMetaObject::invokeMethod(
      top,
      [t] {
        // The window may be gone by the time the queued call runs.
        if (t) t->close();
      },
      Qt::QueuedConnection);
  return true;
}

// Plain windows have no key behaviour of their own.
bool FinishKeyForPlainHost(CHostLink& link, QKeyEvent* k) {
  if (!link.IsPlainHost()) return false;
  k->accept();
  return true;
}

// Delivers the key down first, then one character event for each UTF-16 unit of the key's text, as
// Windows sends its messages. Only then may Escape close the top window. Keys without a virtual
// key code still go out, with value 0.
bool OnKeyPress(QWidget* self, CHostLink& link, QKeyEvent* k) {
  WindowEvent we;
  we.kind = WindowEventKind::kKeyDown;
  we.value = VirtualKeyOf(k->key());
  we.flags = MouseFlagsOf(k->modifiers());
  QPointer<QWidget> alive(self);
  link.Deliver(we);
  const QString text = k->text();
  // Any of these deliveries may delete the widget, and the link with it, so the loop tests alive
  // before each one.
  for (int i = 0; i < text.size() && alive; ++i) {
    WindowEvent ce;
    ce.kind = WindowEventKind::kChar;
    ce.value = text.at(i).unicode();
    link.Deliver(ce);
  }
  if (!alive) return true;
  if (we.value == kVkEscape && CloseTopOnEscape(self)) {
    k->accept();
    return true;
  }
  return FinishKeyForPlainHost(link, k);
}

bool OnKeyRelease(CHostLink& link, QKeyEvent* k) {
  // A held key thus gives many key downs but a single key up.
  if (!k->isAutoRepeat()) {
    WindowEvent we;
    we.kind = WindowEventKind::kKeyUp;
    we.value = VirtualKeyOf(k->key());
    we.flags = MouseFlagsOf(k->modifiers());
    link.Deliver(we);
  }
  return FinishKeyForPlainHost(link, k);
}

// A drag over a drop target is taken when it carries local files; files are
// copied, never moved, by a drop on the program.
bool OnDragOver(CHostLink& link, QDropEvent* d) {
  if (!link.dropHandler) return false;
  if (LocalFilesOf(d->mimeData()).empty()) {
    // Refused, yet finished: the widget's own drop handling does not get to see it.
    d->ignore();
    return true;
  }
  d->setDropAction(Qt::CopyAction);
  d->accept();
  return true;
}

bool OnDrop(CHostLink& link, QDropEvent* d) {
  if (!link.dropHandler) return false;
  std::vector<CWString> paths = LocalFilesOf(d->mimeData());
  if (paths.empty()) {
    d->ignore();
    return true;
  }
  d->setDropAction(Qt::CopyAction);
  d->accept();
  // A copy, because the handler may unregister or replace itself, which would destroy the function
  // while it runs.
  auto handler = link.dropHandler;
  handler(paths);
  return true;
}

// The plain notifications: delivered as they come, never finishing the
// event. Each fills its values, or refuses when the event is no notice.
struct NoticeRule {
  QEvent::Type type;
  WindowEventKind kind;
  bool (*fill)(QWidget* self, const CHostLink& link, QEvent* e, WindowEvent& we);
};

bool Always(QWidget*, const CHostLink&, QEvent*, WindowEvent&) { return true; }

// A pop-up menu taking the keyboard is no loss of focus on Windows.
bool UnlessPopupFocus(QWidget*, const CHostLink&, QEvent* e, WindowEvent&) {
  return static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason;
}

bool ClientSize(QWidget* self, const CHostLink& link, QEvent*, WindowEvent& we) {
  const int margin = link.body ? EdgeMargin(*link.body) : 0;
  // A bordered window 100 wide has a client width of 98; the limit keeps a window narrower than
  // its two edges at 0.
  we.x = std::max(0, self->width() - 2 * margin);
  we.y = std::max(0, self->height() - 2 * margin);
  return true;
}

bool Position(QWidget* self, const CHostLink&, QEvent*, WindowEvent& we) {
  we.x = self->x();
  we.y = self->y();
  return true;
}

bool OnlyForWindows(QWidget* self, const CHostLink&, QEvent*, WindowEvent&) {
  // The toolkit sends activation events to child widgets too, and each of them would otherwise
  // report one.
  return self->isWindow();
}

// At most one row per event type, since DeliverNotice stops at the first match.
constexpr NoticeRule kNotices[] = {
    {QEvent::FocusIn, WindowEventKind::kFocusGot, Always},
    {QEvent::FocusOut, WindowEventKind::kFocusLost, UnlessPopupFocus},
    {QEvent::Show, WindowEventKind::kShown, Always},
    {QEvent::Hide, WindowEventKind::kHidden, Always},
    {QEvent::Resize, WindowEventKind::kResized, ClientSize},
    {QEvent::Move, WindowEventKind::kMoved, Position},
    {QEvent::WindowActivate, WindowEventKind::kActivated, OnlyForWindows},
    {QEvent::WindowDeactivate, WindowEventKind::kDeactivated, OnlyForWindows},
};

bool DeliverNotice(QWidget* self, CHostLink& link, QEvent* e) {
  for (const NoticeRule& rule : kNotices) {
    if (rule.type != e->type()) continue;
    WindowEvent we;
    we.kind = rule.kind;
    if (rule.fill(self, link, e, we)) link.Deliver(we);
    break;
  }
  // Never finished here: the widget must still do its own work for focus, showing and resizing.
  return false;
}

}  // namespace

bool HostPreEvent(QWidget* self, CHostLink& link, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return OnMouse(self, link, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
      return OnWheel(link, static_cast<QWheelEvent*>(e));
    case QEvent::KeyPress:
      return OnKeyPress(self, link, static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
      return OnKeyRelease(link, static_cast<QKeyEvent*>(e));
    case QEvent::DragEnter:
    case QEvent::DragMove:
      // Drag enter and drag move events both derive from QDropEvent, so one handler can serve all
      // three kinds.
      return OnDragOver(link, static_cast<QDropEvent*>(e));
    case QEvent::Drop:
      return OnDrop(link, static_cast<QDropEvent*>(e));
    default:
      return DeliverNotice(self, link, e);
  }
}

// Destroys a body's widget with everything inside it. All links are cut before anything is hidden
// or deleted, so the hide and focus events this causes reach no listener, and the bodies of child
// windows are left with handle 0 and no widget.
void DestroyBodyWidget(CWindowBody& body) {
  QWidget* w = body.widget;
  if (!w) {
    body.widget = nullptr;
    return;
  }
  // The search covers all descendants, since deleting the widget deletes them as well.
  const QList<QWidget*> children = w->findChildren<QWidget*>();
  for (QWidget* c : children) UnlinkHost(c);
  UnlinkHost(w);
  body.widget = nullptr;
  body.link = nullptr;
  if (DispatchDepth() > 0) {
    // Never delete a window inside one of its own handlers.
    w->hide();
    w->deleteLater();
  } else {
    delete w;
  }
}

intptr_t RegisterHandle(QWidget* w) {
  // Counts up before use, so the first handle is 0x1001. Numbers are not reused, and 0 is free to
  // mean no window.
  intptr_t h = ++g_nextHandle;
  Handles()[h] = w;
  return h;
}

void UnregisterHandle(intptr_t handle) {
  if (handle) Handles().erase(handle);
}

QWidget* WidgetFromHandle(intptr_t handle) {
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second.data();
}

QString WithoutMnemonics(const CWString& text) {
  QString out;
  const QString in = ToQString(text);
  // A single "&" marks the next letter and is dropped, a double one stands for itself: "&File"
  // gives "File" and "R&&D" gives "R&D". A lone "&" at the end vanishes.
  for (int i = 0; i < in.size(); ++i) {
    if (in[i] == QLatin1Char('&')) {
      if (i + 1 < in.size() && in[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

CPlainHost::CPlainHost(QWidget* parent) : THost<QWidget>(parent) {}

void CPlainHost::paintEvent(QPaintEvent*) {
  if (!body) return;
  if (body->hasBackground) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(ResolveBackgroundColour(body->background)));
  }
  // Painted last, because the background fills the whole widget, edges included.
  PaintBodyEdges(this, *body);
}
