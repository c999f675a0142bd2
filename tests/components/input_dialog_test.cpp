/*
 * Tests the text dialog behind ShowInputBox, which blocks until the dialog closes and returns 1
 * for a confirmed text, otherwise 0. Each test therefore queues its steps with WhenShown before it
 * makes the call. RunSteps waits by timer until the dialog shows, runs the steps against it and
 * destroys a dialog they leave open. The dialog is the single global g_InputBox, so the tests also
 * check what one showing leaves behind for the next.
 */
#include "components/input_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include "platform/ui/clipboard.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "tests/ui_common/gui_test_support.h"
#include "text/text_helpers.h"

namespace {

// Drives g_InputBox from inside its wait, as a user would.
class InputDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (box.IsCreated()) box.Destroy();
  }
  // Runs `steps` once the dialog shows. A dialog the steps leave open is a
  // failure, and goes, so that no test waits for ever.
  void WhenShown(std::function<void()> steps, bool leavesOpen = false) {
    // One call serves one showing, so a test that shows the dialog twice has to queue twice.
    tries_ = 0;
    steps_ = std::move(steps);
    leavesOpen_ = leavesOpen;
    PostToUiThread([this] { RunSteps(); });
  }
  // The window's own events (its buttons process events while they paint)
  // come first: the steps run once the dialog waits.
  void RunSteps() {
    if (!box.IsShowing()) {
      if (++tries_ < 2000) {
        // A timer, not a posted call: those all run within one DoEvents.
        QTimer::singleShot(1, &context_, [this] { RunSteps(); });
      } else {
        ADD_FAILURE() << "the dialog never waited";
        box.Destroy();
      }
      return;
    }
    steps_();
    if (box.IsCreated() && !leavesOpen_) {
      ADD_FAILURE() << "the dialog is still shown";
      box.Destroy();
    }
  }
  void Click(rg_CorvaneAnNiu& button) {
    // No events are pumped after the click, so a check that follows directly sees just what
    // SimulateClick itself has carried out.
    ASSERT_TRUE(SimulateClick(button.canvas, SimulatedButton::kLeft, 10, 10));
  }
  void Edit(const CWString& inserted) {
    // An empty selection at 0 turns the replacement into an insertion at the front: "新" into
    // "甲\r\n乙" gives "新甲\r\n乙". The rest of the text stays.
    box.contentBox.SetSelection(0, 0);
    box.contentBox.ReplaceSelection(inserted);
  }

  std::function<void()> steps_;
  // Set when the steps end the wait without closing the window, as a quit does; RunSteps then
  // leaves the window for ShowInputBox to remove.
  bool leavesOpen_ = false;
  int tries_ = 0;
  QObject context_;
  CTestWindow window;
  CFakeInputState input;
  CMessageBoxScript script;
  rg_CorvaneShuRuKuangLei& box = g_InputBox;
};

}  // namespace

// The non-null result pointer makes the text editable, and the empty caption argument falls back
// to "输入：". Confirming a changed text asks nothing, unlike closing it through the title bar.
TEST_F(InputDialogTest, ConfirmReturnsTheEditedTextWithoutAQuestion) {
  CWString result = u"旧";
  WhenShown([&] {
    EXPECT_EQ(box.GetCaption(), u"输入：");
    EXPECT_TRUE(box.confirmButton.IsVisible());
    EXPECT_TRUE(box.buttonBar.IsVisible());
    EXPECT_EQ(box.closeButton.GetCaption(), u"取消");
    EXPECT_EQ(box.confirmButton.GetCaption(), u"确定");
    EXPECT_EQ(box.contentBox.GetInputMode(), 0);
    EXPECT_EQ(box.contentBox.GetBackgroundColour(), 0xFFFFFFu);
    EXPECT_EQ(box.contentBox.GetText(), u"甲\r\n乙");
    // The window's focus (whether it is the active one is the platform's).
    EXPECT_EQ(box.HostWidget()->focusWidget(), box.contentBox.HostWidget());
    Edit(u"新");
    Click(box.confirmButton);
  });
  EXPECT_EQ(ShowInputBox(u"甲\r\n乙", u"", u"", &result), 1);
  EXPECT_EQ(result, u"新甲\r\n乙");
  EXPECT_TRUE(script.Requests().empty());
  EXPECT_FALSE(box.IsCreated());
}

// Two ways to 0 without a question: the cancel button drops even a changed text unasked, while the
// title bar stays silent here because nothing was changed. The caller's "旧" survives both.
TEST_F(InputDialogTest, CancelAndAnUnchangedCloseGiveZeroAndLeaveTheResult) {
  CWString result = u"旧";
  WhenShown([&] {
    Edit(u"改");
    Click(box.closeButton);
  });
  EXPECT_EQ(ShowInputBox(u"内容", u"", u"关键词", &result), 0);
  WhenShown([&] {
    EXPECT_EQ(box.GetCaption(), u"关键词");
    box.Close();  // through the title bar, nothing changed
  });
  EXPECT_EQ(ShowInputBox(u"内容", u"", u"关键词", &result), 0);
  EXPECT_EQ(result, u"旧");
  EXPECT_TRUE(script.Requests().empty());
}

TEST_F(InputDialogTest, ClosingChangedTextAsksAndCancelKeepsItOpen) {
  CWString result = u"旧";
  // The answers are queued before the call and used in order: the first Close meets Cancel and the
  // dialog stays with its edited text, the second meets OK and the dialog goes.
  script.Answer(kIdCancel);
  script.Answer(kIdOk);
  WhenShown([&] {
    Edit(u"改");
    box.Close();
    ASSERT_TRUE(box.IsCreated());
    EXPECT_EQ(box.contentBox.GetText(), u"改内容");
    ASSERT_EQ(script.Requests().size(), 1u);
    const MessageBoxRequest& q = script.Requests()[0];
    EXPECT_EQ(q.text, u"内容已经修改，确认要放弃？");
    EXPECT_EQ(q.caption, u"信息:");
    EXPECT_EQ(q.style, 0x3001u);
    EXPECT_EQ(q.owner, box.GetSystemHandle());
    box.Close();
    EXPECT_FALSE(box.IsCreated());
  });
  EXPECT_EQ(ShowInputBox(u"内容", u"", u"", &result), 0);
  EXPECT_EQ(result, u"旧");
  EXPECT_EQ(script.Requests().size(), 2u);
}

// A null result pointer selects this mode: with no place for an edited text there is no confirm
// button and no editing bar, and both ways of closing return 0.
TEST_F(InputDialogTest, InformationModeShowsReadOnlyTextAndOnlyClose) {
  WhenShown([&] {
    EXPECT_EQ(box.GetCaption(), u"信息：");
    EXPECT_FALSE(box.confirmButton.IsVisible());
    EXPECT_FALSE(box.buttonBar.IsVisible());
    EXPECT_TRUE(box.closeButton.IsVisible());
    EXPECT_EQ(box.closeButton.GetCaption(), u"关闭");
    EXPECT_EQ(box.contentBox.GetInputMode(), 1);
    EXPECT_EQ(box.contentBox.GetBackgroundColour(), 0xECECECu);
    // The mode value alone would not prove that typing is refused; a key press that leaves the
    // text as it was does.
    SimulateKey(box.contentBox, 'A', u"A");
    EXPECT_EQ(box.contentBox.GetText(), u"帮助\r\n文本");
    box.Close();  // asks nothing
  });
  EXPECT_EQ(ShowInputBox(u"帮助\r\n文本", u"", u"", nullptr), 0);
  EXPECT_TRUE(script.Requests().empty());
  WhenShown([&] { Click(box.closeButton); });
  EXPECT_EQ(ShowInputBox(u"帮助", u"", u"计划任务", nullptr), 0);
}

TEST_F(InputDialogTest, RestoreClearAndPasteReplaceTheWholeContent) {
  CWString result;
  WhenShown([&] {
    Edit(u"改");
    Click(box.clearButton);
    EXPECT_EQ(box.contentBox.GetText(), u"");
    SetClipboardText(u"贴\r\n文");
    // Text put in before the paste must vanish, which shows that pasting replaces the content and
    // does not insert at the caret.
    Edit(u"前");
    Click(box.pasteButton);
    EXPECT_EQ(box.contentBox.GetText(), u"贴\r\n文");
    // An empty clipboard still counts as a paste: the box ends up empty and does not keep
    // "贴\r\n文".
    QGuiApplication::clipboard()->clear();
    Click(box.pasteButton);
    EXPECT_EQ(box.contentBox.GetText(), u"");
    Click(box.restoreButton);
    EXPECT_EQ(box.contentBox.GetText(), u"原文");
    Edit(u"再");
    Click(box.confirmButton);
  });
  EXPECT_EQ(ShowInputBox(u"原文", u"", u"", &result), 1);
  EXPECT_EQ(result, u"再原文");
}

TEST_F(InputDialogTest, LaysOutFromMeasuredSizes) {
  auto check = [&](const CWString& prompt) {
    // Read anew on each call, because SetSize changes the client area between two checks.
    const int32_t w = box.GetClientWidth(), h = box.GetClientHeight();
    const rg_HuaBan& m = box.measuringCanvas;
    EXPECT_FALSE(m.IsVisible());
    EXPECT_EQ(box.textMetrics.StartOffset,
              RoundUpNumber(false, (m.MeasureTextWidth(u"中") + m.MeasureTextWidth(u"A")) / 3.0));
    EXPECT_EQ(box.textMetrics.EndOffset, m.MeasureTextHeight(u"中") + 1);
    rg_CorvaneWeiZhiLei metrics = box.textMetrics;
    // The text is measured 2 px narrower than its box: at a client width of 884 the box is 874
    // wide and the text wraps at 872.
    const int32_t ph = TextDisplayHeight(prompt, w - 12, metrics);
    EXPECT_EQ(box.promptBox.GetWindowRect(), (WinRect{5, 5, w - 5, 5 + ph}));
    // The content takes the height that the prompt and the bar leave. At client height 610 with no
    // prompt, the bar spans 560 to 605, so the content runs from 10 to 555.
    const WinRect content = box.contentBox.GetWindowRect();
    EXPECT_EQ(content.left, 5);
    EXPECT_EQ(content.top, 10 + ph);
    EXPECT_EQ(content.Width(), w - 10);
    const WinRect bar = box.buttonBar.GetWindowRect();
    EXPECT_EQ(bar.Width(), 562);
    EXPECT_EQ(bar.Height(), 45);
    EXPECT_EQ(bar.left, 5);
    EXPECT_EQ(bar.top, content.bottom + 5);
    EXPECT_EQ(bar.bottom, h - 5);  // 5 px above the bottom edge
    const WinRect close = box.closeButton.GetWindowRect();
    EXPECT_EQ(close.right, w - 5);
    // Both halves are integer divisions: on the 45 px bar a button 30 px high starts 22 - 15 = 7
    // px below the bar's top.
    EXPECT_EQ(close.top, bar.top + bar.Height() / 2 - close.Height() / 2);
    const WinRect ok = box.confirmButton.GetWindowRect();
    EXPECT_EQ(ok.right, close.left - 5);
    EXPECT_EQ(ok.top, close.top);
    // These places count from the bar's own corner, hence a left of 0 although the bar starts at
    // 5.
    EXPECT_EQ(box.restoreButton.GetWindowRect(), (WinRect{0, 0, 90, 45}));
    EXPECT_EQ(box.pasteButton.GetWindowRect(), (WinRect{192, 0, 282, 45}));
  };
  CWString result;
  WhenShown([&] {
    EXPECT_EQ(box.GetClientWidth(), 884);
    EXPECT_EQ(box.GetClientHeight(), 610);
    check(u"");
    EXPECT_EQ(box.contentBox.GetTop(), 10);  // an empty prompt takes no height
    box.SetSize(700, 420);
    check(u"");
    Click(box.closeButton);
  });
  // The return value does not matter here, but the pointer does: it brings up the editing mode,
  // whose bar and confirm button are being measured.
  ShowInputBox(u"", u"", u"", &result);
  const CWString prompt = u"请输入要保留的关键词，一行一个，保存后生效。\r\n第二行";
  WhenShown([&] {
    EXPECT_GT(box.promptBox.GetHeight(), 0);
    check(prompt);
    Click(box.closeButton);
  });
  ShowInputBox(u"", prompt, u"", &result);
}

TEST_F(InputDialogTest, ShowsTwiceInARowAndRefusesASecondCallMeanwhile) {
  CWString result, other = u"别的";
  WhenShown([&] {
    // Called from inside the first call's wait. It has to return at once with 0 and leave alone
    // both its own result and the caption, text and prompt on show.
    EXPECT_EQ(ShowInputBox(u"第二", u"提示", u"标题", &other), 0);
    EXPECT_EQ(other, u"别的");
    EXPECT_EQ(box.GetCaption(), u"输入：");
    EXPECT_EQ(box.contentBox.GetText(), u"第一");
    EXPECT_EQ(box.promptBox.GetText(), u"");
    Click(box.confirmButton);
  });
  EXPECT_EQ(ShowInputBox(u"第一", u"", u"", &result), 1);
  EXPECT_EQ(result, u"第一");
  // The same object now shows in the other mode, so the close caption and the input mode must be
  // set again and not carried over.
  WhenShown([&] {
    EXPECT_EQ(box.GetCaption(), u"说明");
    EXPECT_EQ(box.contentBox.GetText(), u"第二次");
    EXPECT_EQ(box.contentBox.GetInputMode(), 1);
    EXPECT_TRUE(box.closeButton.IsCreated());
    EXPECT_EQ(box.closeButton.GetCaption(), u"关闭");
    Click(box.closeButton);
  });
  EXPECT_EQ(ShowInputBox(u"第二次", u"", u"说明", nullptr), 0);
}

TEST_F(InputDialogTest, ASecondShowingInTheBatchOfAConfirmKeepsTheFirstsAnswer) {
  CWString result, other = u"别的";
  // Starts at a value the test never expects from ShowInputBox, so the 0 checked below can only
  // come from the inner call.
  int32_t second = -1;
  WhenShown([&] {
    Edit(u"新");
    Click(box.confirmButton);
    // The first showing's window is gone, its call has not returned yet.
    ASSERT_FALSE(box.IsCreated());
    // Should it show all the same, it goes again, so that nothing waits.
    QTimer closer;
    // The timer can fire only if the inner call processes events; a call refused at once returns
    // before that.
    QObject::connect(&closer, &QTimer::timeout, [this] {
      if (box.IsShowing()) Click(box.closeButton);
    });
    closer.start(5);
    second = ShowInputBox(u"第二", u"提示", u"标题", &other);
    closer.stop();
    EXPECT_FALSE(box.IsCreated());
  });
  EXPECT_EQ(ShowInputBox(u"第一", u"", u"", &result), 1);
  EXPECT_EQ(result, u"新第一");
  EXPECT_EQ(second, 0);
  EXPECT_EQ(other, u"别的");
  EXPECT_EQ(box.promptBox.GetText(), u"");
  EXPECT_EQ(box.GetCaption(), u"输入：");
}

TEST_F(InputDialogTest, AQuitWhileShownEndsTheWaitAndTheWindow) {
  CWString result = u"旧";
  // BeginQuitting ends the wait but closes nothing itself, hence the true argument. The changed
  // text is then dropped without a question, as nobody could be left to answer it.
  WhenShown(
      [&] {
        Edit(u"改");
        BeginQuitting();
      },
      true);
  EXPECT_EQ(ShowInputBox(u"内容", u"", u"", &result), 0);
  // The quitting state is global, so it is taken back before later tests show a dialog.
  ResetQuittingForTests();
  EXPECT_FALSE(box.IsCreated());
  EXPECT_EQ(result, u"旧");
  EXPECT_TRUE(script.Requests().empty());
}

// The content "-1" is not shown as text: it brings back the text of the showing before, here "保留".
// That text is also what restore returns to and what a close compares with.
TEST_F(InputDialogTest, KeptContentIsTheStartingText) {
  CWString result;
  WhenShown([&] { Click(box.confirmButton); });
  ASSERT_EQ(ShowInputBox(u"保留", u"", u"", &result), 1);
  WhenShown([&] {
    EXPECT_EQ(box.contentBox.GetText(), u"保留");
    EXPECT_EQ(box.StartingText(), u"保留");
    Edit(u"改");
    Click(box.restoreButton);
    EXPECT_EQ(box.contentBox.GetText(), u"保留");
    box.Close();  // unchanged from what was shown: no question
  });
  EXPECT_EQ(ShowInputBox(u"-1", u"", u"", &result), 0);
  EXPECT_TRUE(script.Requests().empty());
}
