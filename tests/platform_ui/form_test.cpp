#include "platform/ui/win_form.h"

#include <gtest/gtest.h>

#include "platform/os/ui_hooks.h"
#include "platform/ui/canvas.h"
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
    form.SetCloseQueryHandler(&OnQuery, log.self.Pointer());
    form.SetActivatedHandler(&OnActivated, log.self.Pointer());
    form.SetFirstActivationHandler(&OnFirst, log.self.Pointer());
    form.SetCaption(u"窗体");
    ASSERT_TRUE(form.CreateForm(10, 10, 300, 200));
    PumpEvents();
  }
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
  PostToUiThread([&] { dialog.Destroy(); });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_FALSE(dialog.IsCreated());
}
