/*
 * Exercises the controls, menus, clipboard, file dialog and file drops through simulated input,
 * with no user present. Handlers receive the fixture's Counter as their receiver and record calls
 * there. Menus, shell opening and the file dialog answer through replaceable functions, which are
 * set for the whole process and must be reset to null before the test's captured locals go away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>

#include "platform/os/ui_hooks.h"
#include "platform/ui/canvas.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/file_drop.h"
#include "platform/ui/hyperlink.h"
#include "platform/ui/label.h"
#include "platform/ui/menu.h"
#include "platform/ui/push_button.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

// Receives the events of every control under test. The handlers cast their receiver to this type
// without a check, so they may be registered only with a Counter.
class Counter : public CBaseObject {
 public:
  int count = 0;
  std::vector<intptr_t> commands;
  CSelfPointer self{this};
};
int32_t Count(CBaseObject* r, CBaseObject*, intptr_t) {
  ++static_cast<Counter*>(r)->count;
  return 0;
}
int32_t CountPress(CBaseObject* r, CBaseObject*, intptr_t, int32_t, int32_t, int32_t) {
  ++static_cast<Counter*>(r)->count;
  return 0;
}
int32_t Command(CBaseObject* r, CBaseObject*, intptr_t, uint32_t m, intptr_t w, intptr_t) {
  // A raw handler sees other messages too, so only commands are kept, each by its item id in w.
  if (m == kWmCommand) static_cast<Counter*>(r)->commands.push_back(w);
  return 0;
}

class ControlsTest : public ::testing::Test {
 protected:
  CTestWindow window;
  Counter counter;
};

}  // namespace

TEST_F(ControlsTest, ComboBoxSelectsNothingUntilToldAndOnlyInsideItsItems) {
  rg_ZuHeLieBiaoKuang none;
  // Adding before creation fails with -1 and is not saved up for later.
  EXPECT_EQ(none.AddItem(u"x"), -1);  // no window, no items
  EXPECT_EQ(none.GetSelectedIndex(), -1);
  rg_ZuHeLieBiaoKuang combo;
  ASSERT_TRUE(combo.Create(&window.form, 101, 0, 0, 120, 24));
  EXPECT_EQ(combo.AddItem(u"自动"), 0);
  EXPECT_EQ(combo.AddItem(u"英语", 7), 1);
  EXPECT_EQ(combo.GetSelectedIndex(), -1);
  combo.SetSelectedIndex(1);
  EXPECT_EQ(combo.GetSelectedText(), u"英语");
  EXPECT_EQ(combo.GetItemValue(1), 7);
  combo.SetSelectedIndex(5);
  // An index past the end clears the earlier selection instead of leaving item 1 selected.
  EXPECT_EQ(combo.GetSelectedIndex(), -1);
  combo.ResetContent();
  EXPECT_EQ(combo.GetItemCount(), 0);
}

TEST_F(ControlsTest, EditBoxReportsChangesAlsoFromCodeAndKeepsDigitsOnly) {
  rg_BianJiKuang edit;
  // These settings are made before the window exists and must be applied when it is created.
  edit.SetDigitsOnly(true);
  edit.SetCentred(true);
  edit.SetTextChangedHandler(&Count, counter.self.Pointer());
  ASSERT_TRUE(edit.Create(&window.form, 119, 0, 0, 80, 24));
  edit.SetText(u"12");
  // Replacing the whole text from code counts as one change, not one for each character.
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(edit.GetText(), u"12");
  auto* line = qobject_cast<QLineEdit*>(edit.HostWidget());
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->alignment() & Qt::AlignHCenter);
  SimulateKey(edit, 'A', u"a");
  SimulateKey(edit, '5', u"5");
  // The letter is refused and the digit goes in at the end, which shows that the caret stands
  // after text set from code.
  EXPECT_EQ(edit.GetText(), u"125");
}

TEST_F(ControlsTest, RichEditTextsCrossAsCrLfAndKeepNoBreakSpaces) {
  rg_ChaoJiBianJiKuang rich;
  ASSERT_TRUE(rich.Create(&window.form, 156, 0, 0, 300, 150));
  // The text ends in a line break and holds a no-break space, two things an editor's own text
  // format could easily lose or change.
  const CWString text = u"第一行\r\na\u00A0b\r\n";
  rich.SetText(text);
  EXPECT_EQ(rich.GetText(), text);
  rich.SetSelection(0, 3);
  EXPECT_EQ(rich.GetSelectedText(), u"第一行");
  int32_t s = -1, e = -1;
  rich.SelectAll();
  rich.GetSelection(s, e);
  EXPECT_EQ(s, 0);
  // The text has 3 + 1 + 3 + 1 = 8 positions, although the string holds 10 characters because each
  // break is CR and LF.
  EXPECT_EQ(e, 8);  // a line break counts as one character
  EXPECT_FALSE(rich.CanUndo());
  rich.SetSelection(0, 0);
  rich.ReplaceSelection(u"x");
  EXPECT_TRUE(rich.CanUndo());
  rich.Undo();
  EXPECT_EQ(rich.GetText(), text);

  SetClipboardText(u"贴");
  EXPECT_TRUE(rich.CanPaste());
  rich.SetSelection(0, 0);
  // Leaves one undoable change, so the read-only mode below has something to hide.
  rich.ReplaceSelection(u"y");
  rich.SetInputMode(1);  // read-only: no undo, cutting and pasting change nothing
  EXPECT_FALSE(rich.CanUndo());
  rich.Undo();
  rich.SelectAll();
  rich.Cut();
  rich.Paste();
  rich.ClearSelection();
  // Only the "y" from before is there; undo, cut, paste and clear all left the text alone.
  EXPECT_EQ(rich.GetText(), CWString(u"y") + text);
  rich.SetInputMode(0);
  // Read-only mode hid the undo history without discarding it, so the "y" can still be taken back.
  EXPECT_TRUE(rich.CanUndo());
  rich.Undo();
  EXPECT_EQ(rich.GetText(), text);
  // An end of -1 means the end of the text, so the paste replaces everything.
  rich.SetSelection(0, -1);
  rich.Paste();
  EXPECT_EQ(rich.GetText(), u"贴");
}

TEST_F(ControlsTest, ATextBoxGetsEachMouseButtonOnce) {
  rg_ChaoJiBianJiKuang rich;
  ASSERT_TRUE(rich.Create(&window.form, 156, 0, 0, 300, 150));
  rich.SetRightDownHandler(&CountPress, counter.self.Pointer());
  rich.SetRightUpHandler(&CountPress, counter.self.Pointer());
  rich.SetLeftDownHandler(&CountPress, counter.self.Pointer());
  SimulateClick(rich, SimulatedButton::kRight, 20, 20);
  // One press and one release; a count above 2 would mean that the editor and its inner viewport
  // both reported the same event.
  EXPECT_EQ(counter.count, 2);
  SimulateMousePress(rich, SimulatedButton::kLeft, 20, 20);
  SimulateMouseRelease(rich, SimulatedButton::kLeft, 20, 20);
  // Only the left press has a handler, so the release adds nothing to the count.
  EXPECT_EQ(counter.count, 3);
}

TEST_F(ControlsTest, LabelsReadMnemonicsAsWindowsStaticsDo) {
  rg_BiaoQian label;
  label.SetText(u"&File && Co");
  ASSERT_TRUE(label.Create(&window.form, 158, 0, 0, 120, 20));
  // A single "&" marks the next letter and is not shown, and "&&" shows one "&". GetText still
  // returns the text as it was set.
  EXPECT_EQ(qobject_cast<QLabel*>(label.HostWidget())->text(), QStringLiteral("File & Co"));
  EXPECT_EQ(label.GetText(), u"&File && Co");
}

TEST_F(ControlsTest, PushButtonRaisesClick) {
  rg_AnNiu b;
  b.SetText(u"确定");
  b.SetClickHandler(&Count, counter.self.Pointer());
  ASSERT_TRUE(b.Create(&window.form, 121, 0, 0, 80, 30));
  SimulateClick(b, SimulatedButton::kLeft, 5, 5);
  b.Click();
  // One simulated click and one call of Click raise the same event once each.
  EXPECT_EQ(counter.count, 2);
}

TEST_F(ControlsTest, MenusFromADesignWithGrayedItemsAndAnInjectedChoice) {
  rg_CaiChanLei menu;
  // Each line is one item: a leading dot puts it inside the pop-up above, "-" makes a separator,
  // and the fields are the caption, a name, the id and an optional shortcut.
  menu.SetDesignText(
      u"顶级菜单|顶级菜单|9000\n.撤销(&U)|撤销|9001\n.-\n.剪切(&C)|剪切|9002|Ctrl+X\n"
      u"第二|第二|9100\n.全选(&A)|全选|9101");
  EXPECT_FALSE(menu.IsBuilt());
  // The design text is turned into a menu only when first needed, here by changing an item.
  menu.EnableItem(9002, false);
  EXPECT_TRUE(menu.IsBuilt());
  EXPECT_FALSE(menu.IsItemEnabled(9002));
  EXPECT_TRUE(menu.IsItemEnabled(9001));
  rg_CaiChanLei shared = menu;  // copies share the built menu
  EXPECT_TRUE(shared.IsEqual(menu));
  EXPECT_FALSE(shared.IsItemEnabled(9002));

  rg_HuaBan owner;
  ASSERT_TRUE(owner.Create(&window.form, 1, 0, 0, 10, 10));
  owner.SetRawMessageHandler(&Command, counter.self.Pointer());
  std::vector<MenuRequest> seen;
  int32_t choice = 9001;
  // Stands in for the user: it records what the menu would show and returns the chosen id. It
  // reads choice by reference, so later lines can change the answer.
  SetMenuResponder([&](const MenuRequest& r) {
    seen.push_back(r);
    return choice;
  });
  EXPECT_EQ(menu.TrackPopup(0, 13, 14, &owner), 9001);
  ASSERT_EQ(seen.size(), 1u);
  // The first pop-up holds Undo, the separator and Cut; the item of the second pop-up is not
  // included.
  EXPECT_EQ(seen[0].items.size(), 3u);  // the first pop-up only
  EXPECT_EQ(seen[0].items[2].shortcutText, u"Ctrl+X");
  EXPECT_TRUE(seen[0].items[1].separator);
  EXPECT_EQ(seen[0].x, 13);
  EXPECT_TRUE(counter.commands.empty());  // the command comes after the return
  // The command was queued for the owner, so the events must run before the handler can see it.
  PumpEvents();
  EXPECT_EQ(counter.commands, (std::vector<intptr_t>{9001}));
  choice = 9002;  // grayed: cannot be chosen
  // A grayed choice comes back as 0, the same as no choice.
  EXPECT_EQ(menu.TrackPopup(0, 0, 0, &owner), 0);
  choice = 9101;
  // Index 1 opens the second pop-up, and without an owner the chosen id is still returned.
  EXPECT_EQ(menu.TrackPopup(1, 0, 0, nullptr), 9101);
  SetMenuResponder(nullptr);
}

TEST_F(ControlsTest, HyperlinksOpenThroughTheShellAndTurnVisitedOnSuccess) {
  std::vector<CWString> opened;
  bool succeed = false;
  SetShellOpenFunction([&](const CWString& t) {
    opened.push_back(t);
    return succeed;
  });
  rg_ChaoLianJie link;
  link.SetText(u"主页");
  link.SetAddress(u"https://example.invalid/");
  link.SetLeftDownHandler(
      [](CBaseObject* r, CBaseObject*, intptr_t, int32_t, int32_t, int32_t) {
        ++static_cast<Counter*>(r)->count;
        return int32_t{0};
      },
      counter.self.Pointer());
  ASSERT_TRUE(link.Create(&window.form, 1, 0, 0, 100, 20));
  SimulateClick(link, SimulatedButton::kLeft, 3, 3);
  // The address was passed on but the open function reported failure, so the link keeps its
  // unvisited state.
  EXPECT_FALSE(link.IsVisited());
  succeed = true;
  SimulateClick(link, SimulatedButton::kLeft, 3, 3);
  EXPECT_TRUE(link.IsVisited());
  // With address mode off a click no longer opens anything, but the press handler still runs:
  // three clicks give two openings and a count of 3.
  link.SetAddressMode(false);
  SimulateClick(link, SimulatedButton::kLeft, 3, 3);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(counter.count, 3);
  SetShellOpenFunction(nullptr);
}

TEST_F(ControlsTest, DroppedFilesReachTheNearestTargetThroughTheHook) {
  rg_HuaBan target, inner;
  ASSERT_TRUE(target.Create(&window.form, 160, 0, 0, 200, 100));
  // The inner canvas is a child of the target and is not registered itself, so a drop on it has to
  // climb to its parent.
  ASSERT_TRUE(inner.Create(&target, 1, 10, 10, 50, 50));
  std::vector<CWString> got;
  ASSERT_TRUE(GetUiHooks().registerDropTarget(
      target.GetSystemHandle(), [&](const std::vector<CWString>& paths) { got = paths; }));
  EXPECT_TRUE(IsFileDropTarget(target.GetSystemHandle()));
  EXPECT_TRUE(SimulateFileDrop(inner, {u"/tmp/a.txt", u"/tmp/译文.html"}));
  EXPECT_EQ(got, (std::vector<CWString>{u"/tmp/a.txt", u"/tmp/译文.html"}));
  GetUiHooks().unregisterDropTarget(target.GetSystemHandle());
  // With no target left on the way up, the drop is refused.
  EXPECT_FALSE(SimulateFileDrop(inner, {u"/tmp/b.txt"}));
}

TEST_F(ControlsTest, ClipboardAndFileFilters) {
  SetClipboardText(u"剪贴板");
  EXPECT_EQ(GetClipboardText(), u"剪贴板");
  // Captions and patterns alternate in the Windows filter text. The toolkit's form separates
  // patterns with spaces and filters with ";;", and "*.*" becomes "*" so that names without a dot
  // are found too.
  EXPECT_EQ(ToolkitFileFilter(u"支持的文件|*.htm;*.html;*.txt|全部文件|*.*"),
            u"支持的文件 (*.htm *.html *.txt);;全部文件 (*)");
  SetOpenFileResponder([](const OpenFileRequest& r) {
    // The answer depends on the flag, so the result proves that multiSelect reached the request.
    return std::vector<CWString>{r.multiSelect ? u"/a" : u"/b"};
  });
  EXPECT_EQ(ShowOpenFileDialog(nullptr, u"t", u"*|*", true), (std::vector<CWString>{u"/a"}));
  SetOpenFileResponder(nullptr);
}
