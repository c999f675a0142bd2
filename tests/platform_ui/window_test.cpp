/*
 * Runs child windows on real toolkit widgets and checks creation order, mouse, wheel, key and
 * focus events, raw messages, destruction, copying, streaming and geometry. Handlers are plain
 * functions that get the bound receiver and the sender; most of them turn the call into a short
 * string in the receiver's log, which a test compares with the expected sequence. The fixture
 * supplies a form with one canvas as the usual target. Simulated input is logged at once, while
 * posted commands and deferred deletion need PumpEvents before their effect can be seen.
 */
#include "platform/ui/win_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/ui/canvas.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win_container.h"
#include "platform/ui/win_form.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

// Receives events and writes them down.
class Recorder : public CBaseObject {
 public:
  std::vector<std::string> log;
  // Declared after the log, so it goes first on destruction: the pointer handed to windows is
  // cleared before the log is gone, and a late event finds no receiver.
  CSelfPointer self{this};
  const CObjectPointer& Ptr() const { return self.Pointer(); }
};

// The cast is unchecked, so a handler using it must be bound to a Recorder and nothing else.
Recorder* R(CBaseObject* r) { return static_cast<Recorder*>(r); }

// The letter K names the event, so one function body serves six mouse events. Position follows the
// letter and flags come last if they are not zero: a left press at 3,3 with Ctrl gives
// "D3,3/8192", without it "D3,3".
template <char K>
int32_t LogMouse(CBaseObject* r, CBaseObject*, intptr_t, int32_t x, int32_t y, int32_t f) {
  std::string s(1, K);
  s.append(std::to_string(x)).append(",").append(std::to_string(y));
  if (f) s.append("/").append(std::to_string(f));
  R(r)->log.push_back(s);
  return 0;
}
int32_t LogWheel(CBaseObject* r, CBaseObject*, intptr_t, int32_t n, int32_t) {
  R(r)->log.push_back(std::string("w").append(std::to_string(n)));
  return 0;
}
int32_t LogKeyDown(CBaseObject* r, CBaseObject*, intptr_t, int32_t k, int32_t) {
  R(r)->log.push_back(std::string("kd").append(std::to_string(k)));
  return 0;
}
int32_t LogKeyUp(CBaseObject* r, CBaseObject*, intptr_t, int32_t k, int32_t) {
  R(r)->log.push_back(std::string("ku").append(std::to_string(k)));
  return 0;
}
int32_t LogChar(CBaseObject* r, CBaseObject*, intptr_t, int32_t c) {
  R(r)->log.push_back(std::string("ch").append(std::to_string(c)));
  return 0;
}
// Logs the message number and its first parameter, as in "raw273:9001"; the second parameter is
// dropped.
int32_t LogRaw(CBaseObject* r, CBaseObject*, intptr_t, uint32_t m, intptr_t w, intptr_t) {
  R(r)->log.push_back(
      std::string("raw").append(std::to_string(m)).append(":").append(std::to_string(w)));
  return 0;
}

// Capitals stand for the left button, small letters for the right one, '2' for a left double click
// and M for a move. There is no handler here for a right double click.
void BindMouse(CWinControl& c, const Recorder& rec) {
  c.SetLeftDownHandler(&LogMouse<'D'>, rec.Ptr());
  c.SetLeftUpHandler(&LogMouse<'U'>, rec.Ptr());
  c.SetLeftDoubleClickHandler(&LogMouse<'2'>, rec.Ptr());
  c.SetRightDownHandler(&LogMouse<'d'>, rec.Ptr());
  c.SetRightUpHandler(&LogMouse<'u'>, rec.Ptr());
  c.SetMouseMoveHandler(&LogMouse<'M'>, rec.Ptr());
}

// A container that records the order of its creation steps.
class Probe : public CObjectOf<Probe, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName = "test::Probe";
  static constexpr auto Fields() { return std::make_tuple(fields::Identity(&Probe::child)); }
  // The design size is what Create uses when the caller gives a position but no width and height.
  int32_t GetDesignWidth() const override { return 210; }
  int32_t GetDesignHeight() const override { return 70; }
  // Runs when the window exists but before the created event, so handlers bound here still catch
  // that event. The child can be created here for the same reason: Create fails on a parent that
  // has no window.
  void BuildContent() override {
    log.push_back("build");
    SetContainerCreatedHandler(&OnCreated, self.Pointer());
    SetResizedHandler(&OnResized, self.Pointer());
    SetShownHandler(&OnShown, self.Pointer());
    SetHiddenHandler(&OnHidden, self.Pointer());
    SetDestroyedHandler(&OnDestroyed, self.Pointer());
    child.Create(this, 101, 0, 0, 10, 10);
  }
  static Probe* P(CBaseObject* r) { return static_cast<Probe*>(r); }
  static int32_t OnCreated(CBaseObject* r, CBaseObject*, intptr_t) {
    P(r)->log.push_back("created");
    return 0;
  }
  static int32_t OnResized(CBaseObject* r, CBaseObject*, intptr_t, int32_t w, int32_t h) {
    // Also notes whether the child exists at that moment, which shows that content is built before
    // the first size is reported and a resize handler can lay out its children.
    P(r)->log.push_back(std::string("resized ")
                            .append(std::to_string(w))
                            .append("x")
                            .append(std::to_string(h))
                            .append(P(r)->child.IsCreated() ? " child" : " nochild"));
    return 0;
  }
  static int32_t OnShown(CBaseObject* r, CBaseObject*, intptr_t) {
    P(r)->log.push_back("shown");
    return 0;
  }
  static int32_t OnHidden(CBaseObject* r, CBaseObject*, intptr_t) {
    P(r)->log.push_back("hidden");
    return 0;
  }
  static int32_t OnDestroyed(CBaseObject* r, CBaseObject*, intptr_t) {
    P(r)->log.push_back("destroyed");
    return 0;
  }
  rg_HuaBan child;
  std::vector<std::string> log;
  // Last member, so it is destroyed first and cuts off the handlers before the log and the child
  // go.
  CSelfPointer self{this};
};

class WindowTest : public ::testing::Test {
 protected:
  // The canvas covers 100x60 pixels at 20,20 of the form; tests use x = 150 as a point outside it.
  void SetUp() override { ASSERT_TRUE(pad.Create(&window.form, 9, 20, 20, 100, 60)); }
  CTestWindow window;
  CFakeInputState input;
  rg_HuaBan pad;
  // Destroyed before the canvas and the window, which is harmless to them because the handlers
  // hold a pointer that is cleared, not a raw address.
  Recorder rec;
};

std::vector<std::string> Log(std::initializer_list<const char*> l) {
  return std::vector<std::string>(l.begin(), l.end());
}

}  // namespace

TEST_F(WindowTest, CreationBuildsContentBeforeTheCreatedEventAndUsesTheDesignSize) {
  Probe p;
  // No width or height is given, so the design size of 210x70 applies.
  ASSERT_TRUE(p.Create(&window.form, 5, 3, 4));
  PumpEvents();
  EXPECT_EQ(p.GetWidth(), 210);
  EXPECT_EQ(p.GetHeight(), 70);
  EXPECT_EQ(p.GetId(), 5);
  // Stops the test here if steps are absent, since the next lines index entries 0 to 3.
  ASSERT_GE(p.log.size(), 4u);
  EXPECT_EQ(p.log[0], "build");
  EXPECT_EQ(p.log[1], "created");
  EXPECT_EQ(p.log[2], "resized 210x70 child");
  EXPECT_EQ(p.log[3], "shown");
  p.Hide();
  EXPECT_EQ(p.log.back(), "hidden");
  p.Move(0, 0, 50, 20);  // hidden windows hear of their new size at once too
  EXPECT_EQ(p.log.back(), "resized 50x20 child");
  p.Destroy();
  EXPECT_EQ(p.log.back(), "destroyed");
  EXPECT_FALSE(p.IsCreated());
  EXPECT_FALSE(p.child.IsCreated());
}

TEST_F(WindowTest, SettingsMadeBeforeCreationApply) {
  rg_HuaBan c;
  // There is no window yet: the object keeps these settings and Create applies them.
  c.SetVisible(false);
  c.SetEnabled(false);
  c.SetCursor(CursorShape::kSizeNS);
  ASSERT_TRUE(c.Create(&window.form, 1, 0, 0, 20, 20));
  EXPECT_FALSE(c.IsVisible());
  EXPECT_FALSE(c.IsEnabled());
  EXPECT_EQ(c.GetCursor(), CursorShape::kSizeNS);
  EXPECT_EQ(c.HostWidget()->cursor().shape(), Qt::SizeVerCursor);
  c.Show();
  EXPECT_TRUE(c.IsShownOnScreen());
  EXPECT_FALSE(c.Create(&window.form, 1, 0, 0, 20, 20));  // the window exists already
  rg_HuaBan noWindow, child;
  EXPECT_FALSE(child.Create(&noWindow, 1, 0, 0, 5, 5));  // the parent has none
}

TEST_F(WindowTest, AChildHiddenBeforeCreationStaysHiddenWhenItsParentShows) {
  CWinForm parent;
  // The parent has to be hidden while the children are made. Qt shows children together with their
  // parent unless they were hidden explicitly, so the child's own Hide must reach its widget as an
  // explicit one.
  parent.Hide();
  ASSERT_TRUE(parent.CreateForm(0, 0, 100, 100));
  rg_HuaBan hidden, shown;
  hidden.Hide();
  ASSERT_TRUE(hidden.Create(&parent, 1, 0, 0, 20, 20));
  ASSERT_TRUE(shown.Create(&parent, 2, 30, 0, 20, 20));
  parent.Show();
  EXPECT_TRUE(parent.IsShownOnScreen());
  EXPECT_FALSE(hidden.IsVisible());
  EXPECT_FALSE(hidden.IsShownOnScreen());
  EXPECT_TRUE(shown.IsShownOnScreen());
}

TEST_F(WindowTest, ASecondPressArrivesOnlyAsADoubleClick) {
  BindMouse(pad, rec);
  // A press where the pointer is not yet comes after a move there.
  SimulateMouseMove(pad, 5, 6);
  EXPECT_EQ(rec.log, Log({"M5,6"}));
  rec.log.clear();
  // Gives press, release, double click, release. The third entry "25,6" is the letter '2' followed
  // by the position 5,6.
  SimulateDoubleClick(pad, SimulatedButton::kLeft, 5, 6);
  EXPECT_EQ(rec.log, Log({"D5,6", "U5,6", "25,6", "U5,6"}));
  rec.log.clear();
  // Windows sends the second right press as a right double click, which
  // has no event of its own.
  SimulateMouseMove(pad, 1, 2);
  rec.log.clear();
  SimulateDoubleClick(pad, SimulatedButton::kRight, 1, 2);
  // The second press leaves no entry, so a handler can see two releases for one press.
  EXPECT_EQ(rec.log, Log({"d1,2", "u1,2", "u1,2"}));
  SimulateMouseMove(pad, 3, 3);
  rec.log.clear();
  SimulateClick(pad, SimulatedButton::kLeft, 3, 3, kMouseFlagCtrl);
  SimulateClick(pad, SimulatedButton::kLeft, 3, 3);  // long after: no double click
  EXPECT_EQ(rec.log, Log({"D3,3/8192", "U3,3/8192", "D3,3", "U3,3"}));
}

TEST_F(WindowTest, MovesAndReleasesOutsideReachTheWindowOnlyWithCapture) {
  BindMouse(pad, rec);
  SimulateMouseMove(pad, 10, 10);
  rec.log.clear();
  // The canvas is 100 wide, so x = 150 is outside. Qt itself keeps sending moves and the release
  // to the widget that was pressed; without capture the control must hold these back.
  SimulateMousePress(pad, SimulatedButton::kLeft, 10, 10);
  SimulateMouseMove(pad, 150, 10);
  SimulateMouseRelease(pad, SimulatedButton::kLeft, 150, 10);
  EXPECT_EQ(rec.log, Log({"D10,10"}));
  rec.log.clear();
  // With capture on, the same three steps all arrive, with coordinates beyond the canvas edge.
  pad.SetMouseCapture(true);
  SimulateMouseMove(pad, 10, 10);
  rec.log.clear();
  SimulateMousePress(pad, SimulatedButton::kLeft, 10, 10);
  SimulateMouseMove(pad, 150, 10);
  SimulateMouseRelease(pad, SimulatedButton::kLeft, 150, 10);
  EXPECT_EQ(rec.log, Log({"D10,10", "M150,10", "U150,10"}));
}

TEST_F(WindowTest, WheelNotchesAccumulateAndKeysMapToVirtualKeys) {
  pad.SetWheelHandler(&LogWheel, rec.Ptr());
  pad.SetKeyDownHandler(&LogKeyDown, rec.Ptr());
  pad.SetKeyUpHandler(&LogKeyUp, rec.Ptr());
  pad.SetCharHandler(&LogChar, rec.Ptr());
  QWidget* w = pad.HostWidget();
  // A notch is 120 units. The first 60 gives no event, the second completes one notch (w1), -120
  // gives w-1 and -240 gives a single event of two notches (w-2): four wheel events, three
  // entries.
  for (int delta : {60, 60, -120, -240}) {
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  }
  EXPECT_EQ(rec.log, Log({"w1", "w-1", "w-2"}));
  rec.log.clear();
  // The order is key down, character, key up. The key code is that of the key ('A' is 65), the
  // character that of the text ('a' is 97). F3 carries no text and so logs no character.
  SimulateKey(pad, 'A', u"a");
  SimulateKey(pad, kVkReturn, u"\r");
  SimulateKey(pad, kVkF1 + 2);  // F3
  EXPECT_EQ(rec.log, Log({"kd65", "ch97", "ku65", "kd13", "ch13", "ku13", "kd114", "ku114"}));
}

TEST_F(WindowTest, CommandNoticesComeThroughTheRawMessageEvent) {
  pad.SetRawMessageHandler(&LogRaw, rec.Ptr());
  // SendCommand calls the handler before it returns; PostCommand queues, so its entry appears
  // after the pump. Both arrive as message 273 with the command number as first parameter.
  pad.SendCommand(9001);
  pad.PostCommand(9006);
  EXPECT_EQ(rec.log, Log({"raw273:9001"}));
  PumpEvents();
  EXPECT_EQ(rec.log, Log({"raw273:9001", "raw273:9006"}));
}

namespace {
// Has the signature of a mouse handler and destroys the very control whose event is still being
// handled.
int32_t DestroySender(CBaseObject* r, CBaseObject* sender, intptr_t, int32_t, int32_t, int32_t) {
  R(r)->log.push_back("destroying");
  static_cast<CWinControl*>(sender)->Destroy();
  return 0;
}
}  // namespace

TEST_F(WindowTest, AWindowDestroyedInItsOwnHandlerGoesAfterTheHandler) {
  pad.SetLeftDownHandler(&DestroySender, rec.Ptr());
  // A QPointer turns null when its widget is deleted, which makes the moment of deletion visible.
  QPointer<QWidget> widget = pad.HostWidget();
  SimulateClick(pad, SimulatedButton::kLeft, 4, 4);
  EXPECT_EQ(rec.log, Log({"destroying"}));
  // The control reports no window at once, but the widget has to outlive the handler that is still
  // on the stack, so its deletion waits for the event loop.
  EXPECT_FALSE(pad.IsCreated());
  PumpEvents();
  EXPECT_TRUE(widget.isNull());
}

TEST_F(WindowTest, EventsNeverReachADestroyedReceiverOrControl) {
  auto gone = std::make_unique<Recorder>();
  BindMouse(pad, *gone);
  gone.reset();  // the receiver's holder is cleared: nothing is called
  EXPECT_TRUE(SimulateClick(pad, SimulatedButton::kLeft, 4, 4));

  // A copy shares the window; once the original is gone the window has no
  // listener until the copy binds an event of its own.
  auto original = std::make_unique<rg_HuaBan>();
  ASSERT_TRUE(original->Create(&window.form, 3, 0, 0, 30, 30));
  BindMouse(*original, rec);
  // Copying the object makes no second window: both report the same system handle, and the window
  // lives as long as one of them holds it.
  rg_HuaBan copy = *original;
  EXPECT_TRUE(copy.IsEqual(*original));
  EXPECT_EQ(copy.GetSystemHandle(), original->GetSystemHandle());
  original.reset();
  EXPECT_TRUE(copy.IsCreated());
  SimulateClick(copy, SimulatedButton::kLeft, 2, 2);
  // The handlers were bound through the original and do not pass to the copy, so the click is
  // delivered but nobody hears it.
  EXPECT_TRUE(rec.log.empty());
  copy.SetLeftDownHandler(&LogMouse<'D'>, rec.Ptr());
  SimulateClick(copy, SimulatedButton::kLeft, 2, 2);
  // Just the press was bound on the copy, so the release leaves no entry.
  EXPECT_EQ(rec.log, Log({"D2,2"}));
}

TEST_F(WindowTest, TheWindowPartStreamsItsTextAndStopsAtAShortRead) {
  // This control never gets a window; its text is kept in the object and can still be streamed.
  CWinControl a;
  a.SetText(u"窗口文字");
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    a.WriteToStream(&out);
  }
  CWinControl b;
  CMemoryStreamDevice in(dev.Bytes());
  CDataStream s(&in);
  b.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), 0);
  EXPECT_EQ(b.GetText(), u"窗口文字");
  // Equality asks for the same window body, so equal text is not enough.
  EXPECT_FALSE(a.IsEqual(b));  // different window bodies

  // Six bytes are too few for the four-character text, so the read fails and the target must keep
  // its own.
  std::vector<uint8_t> cut(dev.Bytes().begin(), dev.Bytes().begin() + 6);
  CMemoryStreamDevice shortDev(cut);
  CDataStream ss(&shortDev);
  CWinControl c;
  c.SetText(u"keep");
  c.ReadFromStream(&ss);
  EXPECT_EQ(ss.Error(), CDataStream::kReadError);
  EXPECT_EQ(c.GetText(), u"keep");
}

TEST_F(WindowTest, ZOrderAndGeometry) {
  rg_HuaBan a, b;
  ASSERT_TRUE(a.Create(&window.form, 1, 0, 0, 40, 40));
  ASSERT_TRUE(b.Create(&window.form, 2, 0, 0, 40, 40));
  a.BringToTop();
  QWidget* parent = window.form.HostWidget();
  // Qt keeps siblings in stacking order, with the topmost last in the list of children.
  EXPECT_EQ(parent->children().indexOf(a.HostWidget()), parent->children().size() - 1);
  a.SendToBottom();
  EXPECT_LT(parent->children().indexOf(a.HostWidget()), parent->children().indexOf(b.HostWidget()));
  a.Move(5, 6, 70, 80);
  // The rectangle holds edges, not sizes: right is 5 + 70 = 75 and bottom is 6 + 80 = 86.
  EXPECT_EQ(a.GetWindowRect(), (WinRect{5, 6, 75, 86}));
  a.SetStaticEdge(true);
  // The edge takes one pixel on the left and one on the right: 70 - 2 = 68.
  EXPECT_EQ(a.GetClientWidth(), 68);
  WinPoint p = a.ClientToScreen({0, 0});
  EXPECT_EQ(a.ScreenToClient(p), (WinPoint{0, 0}));
}

namespace {
int32_t LogFocusGot(CBaseObject* r, CBaseObject*, intptr_t) {
  R(r)->log.push_back("got");
  return 0;
}
int32_t LogFocusLost(CBaseObject* r, CBaseObject*, intptr_t) {
  R(r)->log.push_back("lost");
  return 0;
}
}  // namespace

TEST_F(WindowTest, FocusMovesBetweenWindowsWithItsEvents) {
  rg_HuaBan other;
  ASSERT_TRUE(other.Create(&window.form, 2, 150, 20, 50, 50));
  pad.SetFocusGotHandler(&LogFocusGot, rec.Ptr());
  pad.SetFocusLostHandler(&LogFocusLost, rec.Ptr());
  pad.SetFocus();
  PumpEvents();
  EXPECT_TRUE(pad.HasFocus());
  other.SetFocus();
  PumpEvents();
  EXPECT_TRUE(other.HasFocus());
  // The loss is reported to the canvas although the other window has no handlers of its own.
  EXPECT_EQ(rec.log, Log({"got", "lost"}));
  // A click gives a canvas the keyboard focus.
  SimulateClick(pad, SimulatedButton::kLeft, 1, 1);
  EXPECT_TRUE(pad.HasFocus());
}
