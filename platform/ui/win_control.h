#pragma once

#include <cstdint>
#include <functional>

#include "base/object.h"
#include "base/sync.h"
#include "base/wstring.h"
#include "platform/ui/window_types.h"

class QWidget;
struct CWindowBody;

// The base of every window and component: a window body shared by copies
// (the host window and the settings kept for it before it exists), the
// control's own text, and the fourteen window events.
//
// A control listens to its window: the window's events reach the bindings
// of the control that is attached as its listener. Creating a window or
// binding an event attaches the control; destroying or overwriting it
// detaches it, so a window never calls into a control that is gone.
class CWinControl : public CObjectOf<CWinControl> {
 public:
  static constexpr const char* kClassName = "CWinControl";
  static constexpr auto Fields() {
    return std::make_tuple(
        fields::With<fields::kCopy | fields::kComparePointee>(&CWinControl::window_),
        fields::Deep(&CWinControl::text_));
  }

  // A width or height of this value at creation takes the design size.
  static constexpr int32_t kDesignSizeMarker = INT32_MIN;  // 0x80000000

  using MouseSlot = CEventHandlerSlot<int32_t(int32_t x, int32_t y, int32_t flags)>;
  using WheelSlot = CEventHandlerSlot<int32_t(int32_t notches, int32_t flags)>;
  using KeySlot = CEventHandlerSlot<int32_t(int32_t key, int32_t flags)>;
  using CharSlot = CEventHandlerSlot<int32_t(int32_t character)>;
  using NotifySlot = CEventHandlerSlot<int32_t()>;
  using RawMessageSlot =
      CEventHandlerSlot<int32_t(uint32_t message, intptr_t wParam, intptr_t lParam)>;

  CWinControl();
  CWinControl(const CWinControl& other);
  CWinControl& operator=(const CWinControl& other);
  ~CWinControl() override;

  // Creates the window as a child of `parent` (null: a top-level window)
  // with a child id and a rectangle in the parent's client area. Settings
  // made before (visibility, styles, cursor, font) are applied; containers
  // build their content before the created event. Fails when the window
  // already exists or the parent has no window.
  bool Create(CWinControl* parent, int32_t id, int32_t x, int32_t y,
              int32_t width = kDesignSizeMarker, int32_t height = kDesignSizeMarker);
  // Destroys the window (and its child windows). Inside an event handler the
  // toolkit object goes later; the control sees no window at once.
  virtual void Destroy();
  bool IsCreated() const;
  // A number that names the window while it exists (0 without one).
  intptr_t GetSystemHandle() const;
  int32_t GetId() const;
  void SetId(int32_t id);

  virtual CWString GetText() const;
  virtual void SetText(const CWString& text);

  // Geometry: the window rectangle in the parent's client coordinates
  // (screen coordinates for top-level windows); client sizes exclude edges.
  void Move(int32_t x, int32_t y, int32_t width, int32_t height);
  void SetPosition(int32_t x, int32_t y);
  void SetSize(int32_t width, int32_t height);
  WinRect GetWindowRect() const;
  int32_t GetLeft() const { return GetWindowRect().left; }
  int32_t GetTop() const { return GetWindowRect().top; }
  int32_t GetWidth() const { return GetWindowRect().Width(); }
  int32_t GetHeight() const { return GetWindowRect().Height(); }
  int32_t GetClientWidth() const;
  int32_t GetClientHeight() const;
  WinPoint ClientToScreen(WinPoint p) const;
  WinPoint ScreenToClient(WinPoint p) const;

  // Visibility and state; kept before the window exists.
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // The window's own visible flag (WS_VISIBLE).
  bool IsVisible() const;
  // Visible with all its ancestors.
  bool IsShownOnScreen() const;
  void SetEnabled(bool enabled);
  bool IsEnabled() const;
  void SetTabStop(bool tabStop);
  void SetFocus();
  bool HasFocus() const;
  void BringToTop();
  void SendToBottom();
  void SetCursor(CursorShape cursor);
  CursorShape GetCursor() const;
  // Window edges: a one-pixel line, a sunken client edge, a thin static edge.
  void SetBorder(bool on);
  void SetClientEdge(bool on);
  void SetStaticEdge(bool on);
  // Keeps mouse moves and releases coming while a button is held outside
  // the window; off by default, as for windows without capture.
  void SetMouseCapture(bool on);

  // The window layer's font, from a seven-item font text.
  virtual void SetFontFromText(const CWString& fontText);
  CWString GetFontText() const;

  // Redraw bracket: off stops showing changes, on shows them again.
  void SetRedraw(bool on);
  void Invalidate();

  // A command notice (WM_COMMAND with the id) through the raw-message event;
  // posting delivers it from the UI thread's queue.
  int32_t SendCommand(int32_t commandId);
  void PostCommand(int32_t commandId);

  void AttachListener();
  void DetachListener();
  bool IsListenerAttached() const;
  void PrepareOverwrite() override;

  // The set-handler operations of the fourteen events.
  void SetLeftDownHandler(MouseSlot::Handler h, const CObjectPointer& receiver);
  void SetLeftUpHandler(MouseSlot::Handler h, const CObjectPointer& receiver);
  void SetLeftDoubleClickHandler(MouseSlot::Handler h, const CObjectPointer& receiver);
  void SetRightDownHandler(MouseSlot::Handler h, const CObjectPointer& receiver);
  void SetRightUpHandler(MouseSlot::Handler h, const CObjectPointer& receiver);
  void SetMouseMoveHandler(MouseSlot::Handler h, const CObjectPointer& receiver);
  void SetWheelHandler(WheelSlot::Handler h, const CObjectPointer& receiver);
  void SetKeyDownHandler(KeySlot::Handler h, const CObjectPointer& receiver);
  void SetKeyUpHandler(KeySlot::Handler h, const CObjectPointer& receiver);
  void SetFocusGotHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetFocusLostHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetCharHandler(CharSlot::Handler h, const CObjectPointer& receiver);
  void SetRawMessageHandler(RawMessageSlot::Handler h, const CObjectPointer& receiver);
  void SetCreatedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);

  // The design size used for the size marker.
  virtual int32_t GetDesignWidth() const { return 100; }
  virtual int32_t GetDesignHeight() const { return 25; }

  // Called by the host window with each event; fires the bindings.
  virtual int32_t HandleWindowEvent(const WindowEvent& e);

  // The toolkit object of the window (platform-internal).
  QWidget* HostWidget() const;
  CWindowBody* Body() const { return window_.get(); }

  MouseSlot onLeftDown;
  MouseSlot onLeftUp;
  MouseSlot onLeftDoubleClick;
  MouseSlot onRightDown;
  MouseSlot onRightUp;
  MouseSlot onMouseMove;
  WheelSlot onWheel;
  KeySlot onKeyDown;
  KeySlot onKeyUp;
  NotifySlot onFocusGot;
  NotifySlot onFocusLost;
  CharSlot onChar;
  RawMessageSlot onRawMessage;
  NotifySlot onCreated;

 protected:
  // Makes the toolkit object of the window; the default is a plain window.
  virtual QWidget* CreateHostWidget(QWidget* parent);
  // After the toolkit object exists, before the window is shown.
  virtual void OnHostCreated() {}
  // While the window is being created, before the created event.
  virtual void OnWindowCreating() {}
  // Applies the text to the toolkit object.
  virtual void ApplyText() {}
  // Whether the window is a top-level window.
  virtual bool IsTopLevelKind() const { return false; }

  CSharedRefObject<CWindowBody> window_;
  CWString text_;
};
