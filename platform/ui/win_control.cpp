/*
 * Keeps a control's settings in a window body and mirrors them to a Qt widget while one exists.
 * Setters write the body first and then the widget, so settings made before Create are there for
 * it to apply. Events travel the other way: the host link delivers them to the body's single
 * listener, whose HandleWindowEvent fires the matching slot. Copies share the body and so the
 * window, but each has its own text and bindings. Handlers may destroy the window at any point, so
 * code that delivers events checks afterwards that it still exists.
 */
#include "platform/ui/win_control.h"

#include <QApplication>

#include "platform/ui/host_widgets.h"
#include "platform/ui/ui_thread.h"

namespace {

// An event that yields no result counts as 0, the same as a handler that returns 0.
int32_t ResultOf(const std::optional<int32_t>& r) { return r.value_or(0); }

}  // namespace

CWinControl::CWinControl() : window_(std::make_shared<CWindowBody>()) {}

// The copy shares the window but starts with empty event slots and is not the listener; binding a
// handler on it makes it the listener in place of the original.
CWinControl::CWinControl(const CWinControl& other)
    : CObjectOf<CWinControl>(other), window_(other.window_), text_(other.text_) {}

// The event slots are not assigned, so this control keeps its own handlers. It does not hear the
// new window until AttachListener runs, for example when a handler is bound.
CWinControl& CWinControl::operator=(const CWinControl& other) {
  if (this == &other) return *this;
  // The window being given up must not call this control any more.
  DetachListener();
  CBaseObject::operator=(other);
  window_ = other.window_;
  text_ = other.text_;
  return *this;
}

CWinControl::~CWinControl() { DetachListener(); }

void CWinControl::PrepareOverwrite() { DetachListener(); }

// A body has room for one listener, so the last control to attach takes the events over from any
// other copy.
void CWinControl::AttachListener() {
  if (Body()) Body()->listener = this;
}

// Clears the listener only if it is this control; otherwise a dying copy would cut off the copy
// that is still listening.
void CWinControl::DetachListener() {
  if (Body() && Body()->listener == this) Body()->listener = nullptr;
}

bool CWinControl::IsListenerAttached() const { return Body() && Body()->listener == this; }

QWidget* CWinControl::HostWidget() const { return Body() ? Body()->widget.data() : nullptr; }

QWidget* CWinControl::CreateHostWidget(QWidget* parent) { return new CPlainHost(parent); }

// The order matters: link the widget to the body, apply the stored settings, build the content,
// raise the created event, send the geometry notices, and show the window last. A false result can
// also mean that a handler destroyed the window on the way.
bool CWinControl::Create(CWinControl* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                         int32_t height) {
  CWindowBody* b = Body();
  if (!b || b->widget || !QApplication::instance()) return false;
  QWidget* parentWidget = nullptr;
  if (parent) {
    parentWidget = parent->HostWidget();
    if (!parentWidget) return false;
  }
  // The marker is replaced before the clamp below, which would turn INT32_MIN into 0. With the
  // default design size a marked width becomes 100, while a width of -5 becomes 0.
  if (width == kDesignSizeMarker) width = GetDesignWidth();
  if (height == kDesignSizeMarker) height = GetDesignHeight();
  b->id = id;
  b->x = x;
  b->y = y;
  b->width = std::max(0, width);
  b->height = std::max(0, height);

  // Widget and body are tied together in both directions before any setting is applied, so that
  // events raised by the later steps can find the body and this listener.
  QWidget* w = CreateHostWidget(parentWidget);
  CHostLink* link = HostLinkOf(w);
  b->widget = w;
  b->link = link;
  link->body = b;
  b->handle = RegisterHandle(w);
  b->listener = this;
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  ApplyBodySettings(w, *b);
  int m = EdgeMargin(*b);
  if (link->IsPlainHost()) w->setContentsMargins(m, m, m, m);
  w->setGeometry(x, y, b->width, b->height);
  OnHostCreated();
  if (!b->widget) return false;
  // The widget's own focus policy is saved before the tab stop replaces it, because
  // SetTabStop(false) restores it from here.
  link->basePolicy = w->focusPolicy();
  if (b->tabStop) w->setFocusPolicy(Qt::StrongFocus);
  ApplyText();

  // Both tests are needed after each step that runs handlers: the widget may be deleted, or it may
  // still exist but be cut off from its body because its deletion was put off. The pointer is
  // tested first, since the link belongs to the widget.
  QPointer<QWidget> alive(w);
  OnWindowCreating();
  if (!alive || !link->body) return false;
  WindowEvent created;
  created.kind = WindowEventKind::kCreated;
  link->Deliver(created);
  if (!alive || !link->body) return false;
  // The size and position notices of the creation, after the content.
  SendPendingGeometry(w);
  if (!alive || !link->body) return false;
  // Hidden explicitly, or a child would show with its parent.
  w->setVisible(b->visible);
  return alive && link->body;
}

void CWinControl::Destroy() {
  CWindowBody* b = Body();
  if (!b || !b->widget) return;
  QPointer<QWidget> w = b->widget;
  // Containers hear of it first, parents before children.
  std::vector<QPointer<QWidget>> tree{w};
  // The list is taken before any handler runs and holds guarded pointers, so a widget deleted by
  // an earlier handler turns null and is skipped. Widgets without a linked body get no event.
  for (QWidget* c : w->findChildren<QWidget*>()) tree.emplace_back(c);
  for (auto& t : tree) {
    if (!t) continue;
    CHostLink* link = HostLinkOf(t);
    if (link && link->body) {
      WindowEvent e;
      e.kind = WindowEventKind::kDestroyed;
      link->Deliver(e);
    }
  }
  // A destroyed handler may have called Destroy itself, so the widget is tested again.
  if (b->widget) DestroyBodyWidget(*b);
}

bool CWinControl::IsCreated() const { return HostWidget() != nullptr; }

intptr_t CWinControl::GetSystemHandle() const { return IsCreated() ? Body()->handle : 0; }

int32_t CWinControl::GetId() const { return Body()->id; }

void CWinControl::SetId(int32_t id) { Body()->id = id; }

CWString CWinControl::GetText() const { return text_; }

// The text belongs to this control and not to the shared body, so other copies keep their old text
// even though the window shows the new one where ApplyText is overridden.
void CWinControl::SetText(const CWString& text) {
  text_ = text;
  ApplyText();
}

// The body is updated even without a window, which lets Create's callers and GetWindowRect see the
// values early. With a window, the size and position notices go out before this returns.
void CWinControl::Move(int32_t x, int32_t y, int32_t width, int32_t height) {
  CWindowBody* b = Body();
  b->x = x;
  b->y = y;
  b->width = std::max(0, width);
  b->height = std::max(0, height);
  if (QWidget* w = HostWidget()) {
    w->setGeometry(x, y, b->width, b->height);
    SendPendingGeometry(w);
  }
}

void CWinControl::SetPosition(int32_t x, int32_t y) {
  WinRect r = GetWindowRect();
  Move(x, y, r.Width(), r.Height());
}

void CWinControl::SetSize(int32_t width, int32_t height) {
  WinRect r = GetWindowRect();
  Move(r.left, r.top, width, height);
}

// Right and bottom lie one past the last pixel: left 10 and width 100 give right 110, where
// QRect::right() would give 109.
WinRect CWinControl::GetWindowRect() const {
  if (QWidget* w = HostWidget()) {
    QRect g = w->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  }
  const CWindowBody* b = Body();
  return {b->x, b->y, b->x + b->width, b->y + b->height};
}

// Without a window the edges are taken off by hand, once for each side: width 100 with a margin of
// 2 gives 96.
int32_t CWinControl::GetClientWidth() const {
  if (QWidget* w = HostWidget()) return std::max(0, w->contentsRect().width());
  return std::max(0, Body()->width - 2 * EdgeMargin(*Body()));
}

int32_t CWinControl::GetClientHeight() const {
  if (QWidget* w = HostWidget()) return std::max(0, w->contentsRect().height());
  return std::max(0, Body()->height - 2 * EdgeMargin(*Body()));
}

// Client coordinates start inside the edges. With a margin of 2, client point (0, 0) is widget
// point (2, 2). Without a window the point comes back unchanged.
WinPoint CWinControl::ClientToScreen(WinPoint p) const {
  QWidget* w = HostWidget();
  if (!w) return p;
  QPoint c = w->contentsRect().topLeft();
  QPoint g = w->mapToGlobal(QPoint(p.x + c.x(), p.y + c.y()));
  return {g.x(), g.y()};
}

WinPoint CWinControl::ScreenToClient(WinPoint p) const {
  QWidget* w = HostWidget();
  if (!w) return p;
  QPoint c = w->contentsRect().topLeft();
  QPoint l = w->mapFromGlobal(QPoint(p.x, p.y));
  return {l.x() - c.x(), l.y() - c.y()};
}

void CWinControl::SetVisible(bool visible) {
  Body()->visible = visible;
  if (QWidget* w = HostWidget()) w->setVisible(visible);
}

// Qt's isHidden concerns the widget's own state, so a control can count as visible here while its
// parent is hidden.
bool CWinControl::IsVisible() const {
  if (QWidget* w = HostWidget()) return !w->isHidden();
  return Body()->visible;
}

bool CWinControl::IsShownOnScreen() const {
  QWidget* w = HostWidget();
  return w && w->isVisible();
}

void CWinControl::SetEnabled(bool enabled) {
  Body()->enabled = enabled;
  if (QWidget* w = HostWidget()) w->setEnabled(enabled);
}

// Once the window exists this also turns false when a parent is disabled, because Qt passes that
// state down to child widgets.
bool CWinControl::IsEnabled() const {
  if (QWidget* w = HostWidget()) return w->isEnabled();
  return Body()->enabled;
}

void CWinControl::SetTabStop(bool tabStop) {
  Body()->tabStop = tabStop;
  QWidget* w = HostWidget();
  if (w && Body()->link) w->setFocusPolicy(tabStop ? Qt::StrongFocus : Body()->link->basePolicy);
}

void CWinControl::SetFocus() {
  if (QWidget* w = HostWidget()) w->setFocus(Qt::OtherFocusReason);
}

bool CWinControl::HasFocus() const {
  QWidget* w = HostWidget();
  return w && w->hasFocus();
}

void CWinControl::BringToTop() {
  if (QWidget* w = HostWidget()) w->raise();
}

void CWinControl::SendToBottom() {
  if (QWidget* w = HostWidget()) w->lower();
}

void CWinControl::SetCursor(CursorShape cursor) {
  Body()->cursor = cursor;
  if (QWidget* w = HostWidget()) ApplyCursor(w, cursor);
}

CursorShape CWinControl::GetCursor() const { return Body()->cursor; }

namespace {

// Only plain hosts take the edges as contents margins; changing them changes the client size as
// well as the look.
void ApplyEdges(CWinControl& c) {
  QWidget* w = c.HostWidget();
  CWindowBody* b = c.Body();
  if (!w || !b->link || !b->link->IsPlainHost()) return;
  int m = EdgeMargin(*b);
  w->setContentsMargins(m, m, m, m);
  w->update();
}

}  // namespace

void CWinControl::SetBorder(bool on) {
  Body()->border = on;
  ApplyEdges(*this);
}

void CWinControl::SetClientEdge(bool on) {
  Body()->clientEdge = on;
  ApplyEdges(*this);
}

void CWinControl::SetStaticEdge(bool on) {
  Body()->staticEdge = on;
  ApplyEdges(*this);
}

void CWinControl::SetMouseCapture(bool on) { Body()->capture = on; }

void CWinControl::SetFontFromText(const CWString& fontText) {
  Body()->fontText = fontText;
  Body()->hasFont = true;
  if (QWidget* w = HostWidget()) w->setFont(FontFromText(fontText));
}

CWString CWinControl::GetFontText() const { return Body()->fontText; }

void CWinControl::SetRedraw(bool on) {
  Body()->redraw = on;
  if (QWidget* w = HostWidget()) w->setUpdatesEnabled(on);
}

void CWinControl::Invalidate() {
  if (QWidget* w = HostWidget()) w->update();
}

// Delivers at once and returns the handler's result, or 0 when the body has no host link.
int32_t CWinControl::SendCommand(int32_t commandId) {
  CWindowBody* b = Body();
  if (!b->link) return 0;
  WindowEvent e;
  e.kind = WindowEventKind::kRawMessage;
  e.message = kWmCommand;
  e.wParam = commandId;
  return b->link->Deliver(e);
}

// The queued call holds the handle and not the control, which may be gone by the time it runs. The
// handle is looked up again then, and the command is dropped if its window no longer exists.
// Without a window nothing is queued.
void CWinControl::PostCommand(int32_t commandId) {
  intptr_t handle = GetSystemHandle();
  if (!handle) return;
  PostToUiThread([handle, commandId] {
    QWidget* w = WidgetFromHandle(handle);
    CHostLink* link = w ? HostLinkOf(w) : nullptr;
    if (!link) return;
    WindowEvent e;
    e.kind = WindowEventKind::kRawMessage;
    e.message = kWmCommand;
    e.wParam = commandId;
    CDispatchGuard guard;
    link->Deliver(e);
  });
}

// Binding a real handler also makes this control the window's listener; a null one leaves the
// listener as it is.
#define LUMITRA_SET_HANDLER(Name, Slot, Type)                               \
  void CWinControl::Name(Type::Handler h, const CObjectPointer& receiver) { \
    Slot.Set(h, receiver);                                                  \
    if (h) AttachListener();                                                \
  }

LUMITRA_SET_HANDLER(SetLeftDownHandler, onLeftDown, MouseSlot)
LUMITRA_SET_HANDLER(SetLeftUpHandler, onLeftUp, MouseSlot)
LUMITRA_SET_HANDLER(SetLeftDoubleClickHandler, onLeftDoubleClick, MouseSlot)
LUMITRA_SET_HANDLER(SetRightDownHandler, onRightDown, MouseSlot)
LUMITRA_SET_HANDLER(SetRightUpHandler, onRightUp, MouseSlot)
LUMITRA_SET_HANDLER(SetMouseMoveHandler, onMouseMove, MouseSlot)
LUMITRA_SET_HANDLER(SetWheelHandler, onWheel, WheelSlot)
LUMITRA_SET_HANDLER(SetKeyDownHandler, onKeyDown, KeySlot)
LUMITRA_SET_HANDLER(SetKeyUpHandler, onKeyUp, KeySlot)
LUMITRA_SET_HANDLER(SetFocusGotHandler, onFocusGot, NotifySlot)
LUMITRA_SET_HANDLER(SetFocusLostHandler, onFocusLost, NotifySlot)
LUMITRA_SET_HANDLER(SetCharHandler, onChar, CharSlot)
LUMITRA_SET_HANDLER(SetRawMessageHandler, onRawMessage, RawMessageSlot)
LUMITRA_SET_HANDLER(SetCreatedHandler, onCreated, NotifySlot)

#undef LUMITRA_SET_HANDLER

int32_t CWinControl::HandleWindowEvent(const WindowEvent& e) {
  switch (e.kind) {
    case WindowEventKind::kLeftDown:
      return ResultOf(onLeftDown.Fire(this, e.x, e.y, e.flags));
    case WindowEventKind::kLeftUp:
      return ResultOf(onLeftUp.Fire(this, e.x, e.y, e.flags));
    case WindowEventKind::kLeftDoubleClick:
      return ResultOf(onLeftDoubleClick.Fire(this, e.x, e.y, e.flags));
    case WindowEventKind::kRightDown:
      return ResultOf(onRightDown.Fire(this, e.x, e.y, e.flags));
    case WindowEventKind::kRightUp:
      return ResultOf(onRightUp.Fire(this, e.x, e.y, e.flags));
    case WindowEventKind::kMouseMove:
      return ResultOf(onMouseMove.Fire(this, e.x, e.y, e.flags));
    case WindowEventKind::kWheel:
      return ResultOf(onWheel.Fire(this, e.value, e.flags));
    case WindowEventKind::kKeyDown:
      return ResultOf(onKeyDown.Fire(this, e.value, e.flags));
    case WindowEventKind::kKeyUp:
      return ResultOf(onKeyUp.Fire(this, e.value, e.flags));
    case WindowEventKind::kFocusGot:
      return ResultOf(onFocusGot.Fire(this));
    case WindowEventKind::kFocusLost:
      return ResultOf(onFocusLost.Fire(this));
    case WindowEventKind::kChar:
      return ResultOf(onChar.Fire(this, e.value));
    case WindowEventKind::kRawMessage:
      return ResultOf(onRawMessage.Fire(this, e.message, e.wParam, e.lParam));
    case WindowEventKind::kCreated:
      return ResultOf(onCreated.Fire(this));
    // Kinds without a slot here, such as moves and resizes, are answered with 0 unless a derived
    // class handles them first.
    default:
      return 0;
  }
}
