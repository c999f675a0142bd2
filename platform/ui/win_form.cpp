/*
 * Runs a form as a top-level Qt window and turns Qt's close and activation into the form's own
 * events. CFormHost asks with a close query and accepts or ignores the close by the answer, while
 * HandleWindowEvent fires the handlers and destroys the window when nothing vetoes. Style settings
 * are stored in fields and reach the window in OnHostCreated, so they belong before creation. One
 * handle shared by all forms marks the main window, and destroying that window quits the program.
 */
#include "platform/ui/win_form.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/application.h"
#include "platform/ui/host_widgets.h"
#include "platform/ui/ui_thread.h"

namespace {

// 0 while there is no main window. CreateAsMainWindow sets it and Destroy clears it.
intptr_t g_mainWindowHandle = 0;

// The window of a form.
class CFormHost : public CPlainHost {
 public:
  // Closing the last window must not end Qt's loop by itself; quitting is left to
  // CWinForm::Destroy.
  explicit CFormHost() : CPlainHost(nullptr) { setAttribute(Qt::WA_QuitOnClose, false); }
  bool ClosesOnEscape() const override { return escCloses; }
  bool escCloses = true;
  // Read by the real activation and by the queued one from Activate, so the first activation fires
  // once per window.
  bool activatedOnce = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (!body || !body->listener) {
      e->accept();
      return;
    }
    WindowEvent q;
    q.kind = WindowEventKind::kCloseQuery;
    // An unvetoed query destroys the form, which may delete this widget during Deliver, so nothing
    // of it may be touched before the check.
    QPointer<QWidget> alive(this);
    int32_t veto = Deliver(q);
    if (!alive) return;
    if (veto != 0) {
      e->ignore();
    } else {
      e->accept();
    }
  }
};

CFormHost* FormHostOf(const CWinControl& c) { return dynamic_cast<CFormHost*>(c.HostWidget()); }

// An empty result counts as 0, which lets a close go ahead.
int32_t ResultOf(const std::optional<int32_t>& r) { return r.value_or(0); }

}  // namespace

CWinForm::CWinForm() {
  // Forms show the button face, as dialogs do.
  Body()->hasBackground = true;
  Body()->background = 0xFF000000;
}

QWidget* CWinForm::CreateHostWidget(QWidget*) { return new CFormHost(); }

void CWinForm::OnHostCreated() {
  CFormHost* h = FormHostOf(*this);
  if (!h) return;
  h->escCloses = closesOnEscape_ != 0;
  h->activatedOnce = false;
  // CustomizeWindowHint drops Qt's default title bar buttons, so just the ones added below appear.
  Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (systemMenu_) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (minimizeBox_) f |= Qt::WindowMinimizeButtonHint;
  if (maximizeBox_) f |= Qt::WindowMaximizeButtonHint;
  if (topMost_) f |= Qt::WindowStaysOnTopHint;
  // Changing the flags hides the widget and may rebuild its native window, so the geometry is read
  // before and put back after.
  QRect g = h->geometry();
  h->setWindowFlags(f);
  h->setMinimumSize(minimumWidth_, minimumHeight_);
  h->setGeometry(g);
  ApplyText();
}

void CWinForm::ApplyText() {
  if (QWidget* w = HostWidget()) w->setWindowTitle(ToQString(text_));
}

bool CWinForm::CreateForm(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The size is settled before the position, because centring needs the real width and height.
  if (width == kDesignSizeMarker) width = GetDesignWidth();
  if (height == kDesignSizeMarker) height = GetDesignHeight();
  if (x == kDefaultPosition || y == kDefaultPosition) {
    QScreen* s = QGuiApplication::primaryScreen();
    QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    // A 640 x 480 form on a 1024 x 768 area lands at 192, 144. A form larger than the area starts
    // at its top left corner.
    if (x == kDefaultPosition) x = area.left() + std::max(0, (area.width() - width) / 2);
    if (y == kDefaultPosition) y = area.top() + std::max(0, (area.height() - height) / 2);
  }
  bool ok = Create(nullptr, 0, x, y, width, height);
  if (ok) Activate();
  return ok;
}

bool CWinForm::CreateAsMainWindow() {
  if (!CreateForm()) return false;
  g_mainWindowHandle = GetSystemHandle();
  return true;
}

bool CWinForm::IsMainWindow() const {
  return g_mainWindowHandle != 0 && GetSystemHandle() == g_mainWindowHandle;
}

void CWinForm::Destroy() {
  // Asked before the base class takes the window down, since the answer depends on its handle.
  bool main = IsMainWindow();
  CWinContainer::Destroy();
  if (main) {
    g_mainWindowHandle = 0;
    CAppInstance::Quit(0);
  }
}

void CWinForm::Close() {
  if (QWidget* w = HostWidget()) w->close();
}

void CWinForm::Activate() {
  QWidget* w = HostWidget();
  if (!w) return;
  // The offscreen platform cannot raise windows (and says so).
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
  w->activateWindow();
  // Some platforms (the offscreen one among them) never activate a window:
  // the first activation still comes, once the window is shown.
  QPointer<QWidget> p(w);
  // Runs later from the event loop, when the window may be gone, hidden or already activated; each
  // of these ends it quietly.
  QMetaObject::invokeMethod(
      w,
      [p] {
        CFormHost* h = dynamic_cast<CFormHost*>(p.data());
        if (!h || !h->body || h->activatedOnce || !h->isVisible()) return;
        CDispatchGuard guard;
        WindowEvent e;
        e.kind = WindowEventKind::kActivated;
        h->Deliver(e);
      },
      Qt::QueuedConnection);
}

void CWinForm::SetTopMost(bool on) { topMost_ = on ? 1 : 0; }

void CWinForm::SetMinimumClientSize(int32_t width, int32_t height) {
  minimumWidth_ = std::max(0, width);
  minimumHeight_ = std::max(0, height);
  if (QWidget* w = HostWidget()) w->setMinimumSize(minimumWidth_, minimumHeight_);
}

void CWinForm::SetClosesOnEscape(bool on) {
  closesOnEscape_ = on ? 1 : 0;
  // The host keeps its own copy of the flag, so an existing window is told too.
  if (CFormHost* h = FormHostOf(*this)) h->escCloses = on;
}

int32_t CWinForm::ShowModal() {
  if (!IsCreated() && !CreateForm()) return 0;
  QPointer<QWidget> w = HostWidget();
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  Activate();
  WaitUntilClosed();
  return 0;
}

bool CWinForm::WaitUntilClosed() {
  QPointer<QWidget> w = HostWidget();
  auto linked = [&w] {
    // The window counts as gone once the widget is deleted or its link has no body, even if the
    // widget still awaits deletion.
    CHostLink* l = w ? HostLinkOf(w.data()) : nullptr;
    return l && l->body;
  };
  while (linked() && !IsQuitting()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const bool gone = !linked();
  // Deferred deletions are run here only outside any dispatch, as inside one a widget further up
  // the stack could still be in use.
  if (DispatchDepth() == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return gone;
}

#define LUMITRA_SET_HANDLER(Name, Slot)                                        \
  void CWinForm::Name(NotifySlot::Handler h, const CObjectPointer& receiver) { \
    Slot.Set(h, receiver);                                                     \
    if (h) AttachListener();                                                   \
  }

LUMITRA_SET_HANDLER(SetCloseQueryHandler, onCloseQuery)
LUMITRA_SET_HANDLER(SetActivatedHandler, onActivated)
LUMITRA_SET_HANDLER(SetDeactivatedHandler, onDeactivated)
LUMITRA_SET_HANDLER(SetFirstActivationHandler, onFirstActivation)

#undef LUMITRA_SET_HANDLER

int32_t CWinForm::HandleWindowEvent(const WindowEvent& e) {
  switch (e.kind) {
    case WindowEventKind::kCloseQuery: {
      int32_t veto = ResultOf(onCloseQuery.Fire(this));
      // As on Windows, a close that is let through destroys the window.
      if (veto == 0) Destroy();
      return veto;
    }
    case WindowEventKind::kActivated: {
      CFormHost* h = FormHostOf(*this);
      if (h && !h->activatedOnce) {
        // Set before firing, so a handler that causes another activation does not get the first
        // one again.
        h->activatedOnce = true;
        onFirstActivation.Fire(this);
      }
      return ResultOf(onActivated.Fire(this));
    }
    case WindowEventKind::kDeactivated:
      return ResultOf(onDeactivated.Fire(this));
    default:
      return CWinContainer::HandleWindowEvent(e);
  }
}
