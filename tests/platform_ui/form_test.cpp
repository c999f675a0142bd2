#include "platform/ui/win_form.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/os/ui_hooks.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

class FormLog : public CBaseObject {
 public:
  int queries = 0, activations = 0, first = 0;
  int32_t veto = 0;
  CSelfPointer self{this};
};
FormLog* L(CBaseObject* r) { return static_cast<FormLog*>(r); }
int32_t OnQuery(CBaseObject* r, CBaseObject*, intptr_t) {
  ++L(r)->queries;
  // Non-zero refuses the close and the window stays; zero lets it go on.
  return L(r)->veto;
}
int32_t OnActivated(CBaseObject* r, CBaseObject*, intptr_t) {
  ++L(r)->activations;
  return 0;
}
int32_t OnFirst(CBaseObject* r, CBaseObject*, intptr_t) {
  ++L(r)->first;
  return 0;
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bound before CreateForm, because the first activation may come during creation or the pump
    // after it and happens once.
    form.SetCloseQueryHandler(&OnQuery, log.self.Pointer());
    form.SetActivatedHandler(&OnActivated, log.self.Pointer());
    form.SetFirstActivationHandler(&OnFirst, log.self.Pointer());
    form.SetCaption(u"窗体");
    ASSERT_TRUE(form.CreateForm(10, 10, 300, 200));
    PumpEvents();
  }
  // Declared before the form and so destroyed after it: events raised while the form goes away
  // still find a live log.
  FormLog log;
  CWinForm form;
};

}  // namespace

TEST_F(FormTest, ClientSizeAndFirstActivation) {
  EXPECT_EQ(form.GetClientWidth(), 300);
  EXPECT_EQ(form.GetClientHeight(), 200);
  EXPECT_EQ(log.first, 1);
  EXPECT_GE(log.activations, 1);
  form.Activate();
  PumpEvents();
  EXPECT_EQ(log.first, 1);  // only the first one
}

TEST_F(FormTest, TheCloseQueryCanVetoAndAClosePassedDestroysTheWindow) {
  log.veto = 1;
  form.Close();
  PumpEvents();
  EXPECT_EQ(log.queries, 1);
  EXPECT_TRUE(form.IsCreated());
  log.veto = 0;
  form.Close();
  PumpEvents();
  EXPECT_EQ(log.queries, 2);
  EXPECT_FALSE(form.IsCreated());
}

TEST_F(FormTest, DestroyingFromCodeNeverAsks) {
  form.Destroy();
  EXPECT_FALSE(form.IsCreated());
  EXPECT_EQ(log.queries, 0);
}

TEST_F(FormTest, EscClosesFormsThatWantIt) {
  rg_HuaBan child;
  ASSERT_TRUE(child.Create(&form, 1, 0, 0, 50, 50));
  // The veto keeps the form and its child alive, so the query count is the sole effect of Esc. The
  // key goes to the child, which shows that the form also reacts to keys typed in its children.
  log.veto = 1;
  form.SetClosesOnEscape(false);
  SimulateKey(child, kVkEscape);
  PumpEvents();
  EXPECT_EQ(log.queries, 0);
  form.SetClosesOnEscape(true);
  SimulateKey(child, kVkEscape);
  PumpEvents();
  EXPECT_EQ(log.queries, 1);
}

// A minimum given before the window exists applies at its creation, one
// given later at once; sizes from code are held to it.
TEST(FormMinimumSizeTest, AFormNeverShrinksBelowItsMinimumClientSize) {
  CWinForm early;
  early.SetMinimumClientSize(250, 150);
  ASSERT_TRUE(early.CreateForm(10, 10, 100, 100));
  PumpEvents();
  EXPECT_EQ(early.GetClientWidth(), 250);
  EXPECT_EQ(early.GetClientHeight(), 150);
  CWinForm late;
  ASSERT_TRUE(late.CreateForm(10, 10, 300, 200));
  late.SetMinimumClientSize(250, 150);
  late.SetSize(100, 400);
  PumpEvents();
  EXPECT_EQ(late.GetClientWidth(), 250);
  EXPECT_EQ(late.GetClientHeight(), 400);
}

TEST(MainWindowTest, DestroyingTheMainWindowQuitsTheProgram) {
  CWinForm main;
  ASSERT_TRUE(main.CreateAsMainWindow());
  EXPECT_TRUE(main.IsMainWindow());
  EXPECT_FALSE(IsQuitting());
  main.Destroy();
  EXPECT_TRUE(IsQuitting());
  ResetQuittingForTests();
}

TEST(ModalFormTest, ShowModalReturnsOnceTheWindowIsGone) {
  CWinForm dialog;
  // Queued first: the call runs inside the loop of ShowModal, which would otherwise have nothing
  // to end it.
  PostToUiThread([&] { dialog.Destroy(); });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_FALSE(dialog.IsCreated());
}

TEST(ModalFormTest, AModelessWaitLeavesOtherWindowsUsableAndEndsOnQuit) {
  CWinForm dialog;
  ASSERT_TRUE(dialog.CreateForm(10, 10, 200, 100));
  // Starts as true so that the check below fails if the posted call never runs.
  bool modalSeen = true;
  PostToUiThread([&] {
    modalSeen = QApplication::activeModalWidget() != nullptr ||
                dialog.HostWidget()->windowModality() != Qt::NonModal;
    dialog.Destroy();
  });
  EXPECT_TRUE(dialog.WaitUntilClosed());
  EXPECT_FALSE(modalSeen);
  EXPECT_FALSE(dialog.IsCreated());

  ASSERT_TRUE(dialog.CreateForm(10, 10, 200, 100));
  PostToUiThread([] { BeginQuitting(); });
  EXPECT_FALSE(dialog.WaitUntilClosed());  // the window is still there
  EXPECT_TRUE(dialog.IsCreated());
  // While the program is quitting, posted calls are dropped, which would break later tests.
  ResetQuittingForTests();
  dialog.Destroy();
  EXPECT_TRUE(dialog.WaitUntilClosed());
}

TEST(MessageBoxTest, ASystemModalBoxStaysAboveTopMostWindows) {
  // A quit asked for while no loop ran (by an earlier test) would end the
  // box's loop at once; one application loop takes it.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  // Without a responder a real box opens, which the test has to find and click; the default
  // responder is put back at the end.
  SetMessageBoxResponder(nullptr);
  struct Case {
    uint32_t style;
    bool onTop;
  };
  // Bit 0x1000 decides: 0x3001 and 0x1000 contain it and stay on top, while 0x2001 and 0x1 do not.
  for (const Case c :
       {Case{0x3001, true}, Case{0x1000, true}, Case{0x2001, false}, Case{0x1, false}}) {
    bool found = false;
    Qt::WindowFlags flags;
    int tries = 0;
    // The box may not be visible on the first run, so the call posts itself again, up to 200 runs.
    // It captures locals by reference, which works because the box call below blocks in this
    // scope.
    std::function<void()> answer = [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        found = true;
        flags = box->windowFlags();
        box->escapeButton()->click();
        return;
      }
      if (++tries < 200) PostToUiThread(answer);
    };
    PostToUiThread(answer);
    const int32_t got = ShowMessageBoxFor(nullptr, u"置顶", u"信息:", c.style);
    ASSERT_TRUE(found) << c.style;
    EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnTopHint), c.onTop) << c.style;
    // The low four bits choose the buttons: 0x3001 gives 1, so the escape button is Cancel; 0x1000
    // gives 0, where the lone OK button also serves as escape button.
    EXPECT_EQ(got, (c.style & 0xF) == 1 ? kIdCancel : kIdOk) << c.style;
  }
  SetMessageBoxResponder(
      [](const MessageBoxRequest& r) { return DefaultMessageBoxAnswer(r.style); });
}
