#pragma once

// The toolkit side of the window layer: the window body, the link between a
// toolkit widget and its body, and the translation of toolkit events into
// window events. Only files of platform/ui include this header.

#include <functional>
#include <vector>

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "base/wstring.h"
#include "platform/ui/win_control.h"
#include "platform/ui/window_types.h"

class CHostLink;

// What copies of a control share: the window and the settings kept for it
// before it exists and applied when it is created.
struct CWindowBody {
  QPointer<QWidget> widget;
  CHostLink* link = nullptr;
  CWinControl* listener = nullptr;
  intptr_t handle = 0;

  int32_t id = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool visible = true;
  bool enabled = true;
  bool tabStop = false;
  bool border = false;
  bool clientEdge = false;
  bool staticEdge = false;
  bool capture = false;
  bool redraw = true;
  CursorShape cursor = CursorShape::kArrow;
  CWString fontText;
  bool hasFont = false;
  ColorRef background = 0xFF000000;
  bool hasBackground = false;

  CWindowBody() = default;
  CWindowBody(const CWindowBody&) = delete;
  CWindowBody& operator=(const CWindowBody&) = delete;
  ~CWindowBody();
};

// Event handlers that run inside a toolkit event count as a dispatch; a
// window destroyed during one is deleted once the dispatch is over.
int DispatchDepth();
struct CDispatchGuard {
  CDispatchGuard();
  ~CDispatchGuard();
  CDispatchGuard(const CDispatchGuard&) = delete;
  CDispatchGuard& operator=(const CDispatchGuard&) = delete;
};

// The part of every host widget that knows its body.
class CHostLink {
 public:
  virtual ~CHostLink();
  CWindowBody* body = nullptr;
  // The files dropped on the window, when it is a drop target.
  std::function<void(const std::vector<CWString>&)> dropHandler;
  int wheelRemainder = 0;
  // The focus policy of the widget kind, restored when a tab stop goes.
  Qt::FocusPolicy basePolicy = Qt::NoFocus;
  // Forms that close on Esc answer true.
  virtual bool ClosesOnEscape() const { return false; }
  // Plain windows have no toolkit behaviour behind the events.
  virtual bool IsPlainHost() const { return false; }
  // Delivers an event to the listening control; 0 without one.
  int32_t Deliver(const WindowEvent& e);
};

// The host link of a widget, or null.
CHostLink* HostLinkOf(QObject* object);

// Text and colour conversions.
QString ToQString(const CWString& s);
CWString FromQString(const QString& s);
QColor ToQColor(ColorRef c);
ColorRef FromQColor(const QColor& c);
Qt::CursorShape ToQtCursor(CursorShape c);
void ApplyCursor(QWidget* w, CursorShape c);

// The toolkit font of a font text (the application's default font for an
// empty face or size), and the default font itself.
QFont FontFromText(const CWString& fontText);
QFont DefaultFont();
int32_t ScreenDpi();

// Modifier flags and virtual-key codes.
int32_t MouseFlagsOf(Qt::KeyboardModifiers m);
int VirtualKeyOf(int qtKey);

// Key and mouse-button state tracked from the toolkit's events.
bool TrackedKeyDown(int virtualKey);
void InstallInputTracker();

// Translates a toolkit event for a host. Returns true when the event is
// finished (the widget's own handling is skipped).
bool HostPreEvent(QWidget* self, CHostLink& link, QEvent* e);
// Applies body settings to a freshly made host widget.
void ApplyBodySettings(QWidget* w, const CWindowBody& body);
// Delivers the move and resize notices that the toolkit keeps for hidden
// widgets at once, as Windows sends them from the call that moved the window.
void SendPendingGeometry(QWidget* w);

// Destroys the window of a body: descendants lose their bodies first, then
// the widget goes at once, or later when an event is being dispatched.
void DestroyBodyWidget(CWindowBody& body);

// Registry of system handles.
intptr_t RegisterHandle(QWidget* w);
void UnregisterHandle(intptr_t handle);
QWidget* WidgetFromHandle(intptr_t handle);

// A toolkit widget that hosts a control.
template <class W>
class THost : public W, public CHostLink {
 public:
  using W::W;

 protected:
  bool event(QEvent* e) override {
    CDispatchGuard guard;
    QPointer<QWidget> alive(this);
    if (HostPreEvent(this, *this, e)) return true;
    if (!alive) return true;
    return W::event(e);
  }
};

// A toolkit widget with a viewport (text boxes): the mouse arrives there.
template <class W>
class TScrollHost : public THost<W> {
 public:
  using THost<W>::THost;

 protected:
  bool viewportEvent(QEvent* e) override {
    const QEvent::Type t = e->type();
    const bool button = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                        t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
    if (button || t == QEvent::Wheel) {
      CDispatchGuard guard;
      QPointer<QWidget> alive(this);
      if (HostPreEvent(this->viewport(), *this, e)) return true;
      if (!alive) return true;
    }
    const bool handled = W::viewportEvent(e);
    if (!button) return handled;
    // A button the widget ignores (the right one) must not go on to the host
    // widget itself, which would deliver it a second time.
    e->accept();
    return true;
  }
};

// "&&" reads "&" and a lone "&" marks a mnemonic, as Windows statics read
// their text; the toolkit shows what remains.
QString WithoutMnemonics(const CWString& text);

// A plain window: a layout container, a clock's hidden window, a panel.
class CPlainHost : public THost<QWidget> {
 public:
  explicit CPlainHost(QWidget* parent);
  bool IsPlainHost() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// Draws the one-pixel edges of a body on a widget.
void PaintBodyEdges(QWidget* w, const CWindowBody& body);
// The client margin of the edges of a body.
int EdgeMargin(const CWindowBody& body);
