/*
 * Drives the edit box's context menu from a simulated right click through to its effect on text,
 * selection and clipboard. The fixture installs a menu responder that records each request and
 * answers with the command held in `choice`; pumping events then brings that command back to the
 * box. One test checks the menu object alone. The rest check which items are enabled in which
 * state, where the menu opens, what the commands do, and that read-only mode and unknown numbers
 * leave the text as it was.
 */
#include "components/super_edit_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>

#include "platform/ui/clipboard.h"
#include "platform/ui/input_state.h"
#include "platform/ui/menu.h"
#include "platform/ui/test_input.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

using Menu = rg_ChaoJiBianJiKuangYouJianCaiChanLei;

// A box on a shown window whose menu choices a test makes.
class SuperEditBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.Create(&window.form, 1, 10, 10, 300, 120));
    // The responder captures `this`, so TearDown has to remove it before the fixture is destroyed.
    SetMenuResponder([this](const MenuRequest& r) {
      requests.push_back(r);
      return choice;
    });
    PumpEvents();
  }
  void TearDown() override { SetMenuResponder(nullptr); }

  // Opens the menu with the right button, choosing `command`, and lets the
  // command come back.
  void Choose(int32_t command) {
    // Set before the click, because the responder reads it when the menu opens.
    choice = command;
    SimulateMousePress(box, SimulatedButton::kRight, 30, 20);
    SimulateMouseRelease(box, SimulatedButton::kRight, 30, 20);
    PumpEvents();
  }
  // An absent item gives nullopt, which equals neither true nor false, so a comparison with an
  // expected bool also fails when the item is missing.
  std::optional<bool> Enabled(const MenuRequest& r, int32_t command) const {
    for (const MenuItemInfo& it : r.items)
      if (!it.separator && it.command == command) return it.enabled;
    return std::nullopt;
  }
  // The text with an undo step after it, when asked for.
  void Fill(const CWString& text, bool withUndo) {
    // An earlier case may have left the box read-only, so the mode returns to editable before the
    // text and the undo step are made.
    box.SetInputMode(0);
    box.SetText(text);
    if (withUndo) {
      // With an empty selection at the end the replacement is an append: 一二三四 becomes 一二三四五, and
      // undo has one edit to take back.
      box.SetSelection(text.Length(), text.Length());
      box.ReplaceSelection(u"五");
    }
  }
  // A null `text` stands for an empty clipboard.
  static void SetClipboard(const CWString* text) {
    if (text) {
      SetClipboardText(*text);
    } else {
      QGuiApplication::clipboard()->clear();
    }
  }
  int32_t SelectionStart() {
    int32_t s = 0, e = 0;
    box.GetSelection(s, e);
    return s;
  }
  int32_t SelectionEnd() {
    int32_t s = 0, e = 0;
    box.GetSelection(s, e);
    return e;
  }

  // Members are destroyed in reverse order, so the box goes before the input state and the window
  // it was created on.
  CTestWindow window;
  CFakeInputState input;
  rg_CorvaneChaoJiBianJiKuang box;
  std::vector<MenuRequest> requests;
  int32_t choice = 0;
};

}  // namespace

TEST(SuperEditBoxMenu, HoldsItsSixCommandsUnderOneTopLevelItem) {
  Menu menu;
  EXPECT_FALSE(menu.IsBuilt());
  const std::vector<MenuItemInfo> items = menu.GetItems();
  // The top-level item plus the eight rows listed below, available although the menu has not been
  // built yet.
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0].caption, u"顶级菜单");
  EXPECT_EQ(items[0].command, 9000);
  struct Row {
    const char16_t* caption;
    const char16_t* name;
    int32_t command;
  };
  const Row rows[] = {{u"撤销(&U)", u"撤销", 9001},
                      {u"-", u"", 0},
                      {u"剪切(&C)", u"剪切", 9002},
                      {u"复制(&O)", u"复制", 9003},
                      {u"粘贴(&P)", u"粘贴", 9004},
                      {u"删除(&D)", u"删除", 9005},
                      {u"-", u"", 0},
                      {u"全选(&A)", u"全选", 9006}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Entry 0 is the top-level item, so row i of the table is entry i + 1. A command of 0 in the
    // table marks a separator.
    const MenuItemInfo& it = items[i + 1];
    EXPECT_EQ(it.level, 1);
    EXPECT_EQ(it.caption, rows[i].caption);
    EXPECT_EQ(it.separator, rows[i].command == 0);
    if (!it.separator) {
      EXPECT_EQ(it.name, rows[i].name);
      EXPECT_EQ(it.command, rows[i].command);
      EXPECT_TRUE(it.shortcutText.IsEmpty());
    }
  }
  EXPECT_EQ(menu.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongJiChengLei::rg_ChaoJiBianJiKuangYouJianCaiChanLei");
  Menu copy;
  copy.CopyFrom(menu);
  EXPECT_TRUE(copy.IsEqual(menu));  // the body is shared
  // Resetting the copy lets go of its share of the body only for the copy, which then reports
  // itself as not built.
  copy.Reset();
  EXPECT_FALSE(copy.IsBuilt());
}

TEST_F(SuperEditBoxTest, ItemsFollowSelectionInputModeUndoAndClipboard) {
  const CWString clip = u"剪";
  struct Case {
    bool selection;
    int32_t mode;
    bool undo;
    bool clipboard;
    bool undoOn, cutOn, copyOn, pasteOn, deleteOn;
  };
  const Case cases[] = {
      {false, 0, false, false, false, false, false, false, false},
      {false, 0, true, true, true, false, false, true, false},
      {true, 0, false, true, false, true, true, true, true},
      {true, 0, true, false, true, true, true, false, true},
      // Read-only: Copy only; Undo and Paste are grayed like Cut and Delete.
      {true, 1, true, true, false, false, true, false, false},
      {false, 1, true, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Fill(u"一二三四", c.undo);
    if (c.selection) {
      box.SetSelection(0, 2);
    } else {
      box.SetSelection(1, 1);
    }
    SetClipboard(c.clipboard ? &clip : nullptr);
    // The tested mode is set last, since Fill needs an editable box and has just switched it to 0.
    box.SetInputMode(c.mode);
    requests.clear();
    // Choosing 0 opens the menu without running a command, so the state under test stays as
    // arranged.
    Choose(0);
    ASSERT_EQ(requests.size(), 1u);
    const MenuRequest& r = requests[0];
    const auto name = testing::Message() << "selection " << c.selection << " mode " << c.mode
                                         << " undo " << c.undo << " clipboard " << c.clipboard;
    EXPECT_EQ(Enabled(r, 9001), c.undoOn) << name;
    EXPECT_EQ(Enabled(r, 9002), c.cutOn) << name;
    EXPECT_EQ(Enabled(r, 9003), c.copyOn) << name;
    EXPECT_EQ(Enabled(r, 9004), c.pasteOn) << name;
    EXPECT_EQ(Enabled(r, 9005), c.deleteOn) << name;
    EXPECT_EQ(Enabled(r, 9006), true) << name;
  }
}

TEST_F(SuperEditBoxTest, OpensAtTheCursorPlusThreeOwnedByTheBoxAndTakesFocus) {
  Choose(0);
  ASSERT_EQ(requests.size(), 1u);
  int32_t x = 0, y = 0;
  GetInputState().GetCursorPos(x, y);
  EXPECT_EQ(requests[0].x, x + 3);
  EXPECT_EQ(requests[0].y, y + 3);
  EXPECT_EQ(requests[0].owner, box.GetSystemHandle());
  // One entry fewer than GetItems() returns: six commands and two separators, without the
  // top-level item.
  EXPECT_EQ(requests[0].items.size(), 8u);
  EXPECT_TRUE(box.HasFocus());
}

TEST_F(SuperEditBoxTest, EachCommandActsOnTheBoxOnce) {
  // Undo takes back the last edit.
  Fill(u"一二三四", true);
  EXPECT_EQ(box.GetText(), u"一二三四五");
  Choose(Menu::kUndo);
  EXPECT_EQ(box.GetText(), u"一二三四");

  // Cut, Copy, Delete on the first two characters.
  Fill(u"一二三四", false);
  box.SetSelection(0, 2);
  Choose(Menu::kCopy);
  EXPECT_EQ(GetClipboardText(), u"一二");
  EXPECT_EQ(box.GetText(), u"一二三四");
  // The end of a selection is exclusive, so 2 to 3 is the third character alone. Cutting it turns
  // 一二三四 into 一二四.
  box.SetSelection(2, 3);
  Choose(Menu::kCut);
  EXPECT_EQ(GetClipboardText(), u"三");
  EXPECT_EQ(box.GetText(), u"一二四");
  box.SetSelection(0, 1);
  Choose(Menu::kDelete);
  EXPECT_EQ(box.GetText(), u"二四");
  // Delete, unlike Cut, leaves the clipboard alone: it still holds the character cut before.
  EXPECT_EQ(GetClipboardText(), u"三");

  // Paste inserts the clipboard's text once, though the menu also returns it.
  SetClipboardText(u"贴\r\n行");
  box.SetSelection(1, 1);
  Choose(Menu::kPaste);
  EXPECT_EQ(box.GetText(), u"二贴\r\n行四");

  // Select all, also of an empty text.
  Choose(Menu::kSelectAll);
  EXPECT_EQ(SelectionStart(), 0);
  // The text 二贴\r\n行四 has six UTF-16 units but ends at position 5, because the line break counts
  // as one position in the selection.
  EXPECT_EQ(SelectionEnd(), 5);
  Fill(u"", false);
  box.SetSelection(0, 0);
  Choose(Menu::kSelectAll);
  EXPECT_EQ(SelectionStart(), 0);
  EXPECT_EQ(SelectionEnd(), 0);
  EXPECT_EQ(box.GetSelectedText(), u"");
}

TEST_F(SuperEditBoxTest, OtherNumbersAndMessagesDoNothing) {
  Fill(u"一二三四", true);
  box.SetSelection(1, 3);
  SetClipboardText(u"剪");
  // 9000 is the top-level item's own number; 8999 and 9007 lie just outside the menu's range of
  // 9000 to 9006.
  for (int32_t command : {9000, 9007, 8999, 0, -9001, 60001}) {
    EXPECT_EQ(box.SendCommand(command), 0);
  }
  // 9002 is Cut. Were the message number ignored, the selected characters would leave the text and
  // replace the clipboard's content.
  EXPECT_EQ(box.OnMenuCommand(0x0100, 9002, 0), 0);  // not a command notice
  EXPECT_EQ(box.GetText(), u"一二三四五");
  EXPECT_EQ(SelectionStart(), 1);
  EXPECT_EQ(SelectionEnd(), 3);
  EXPECT_EQ(GetClipboardText(), u"剪");
}

TEST_F(SuperEditBoxTest, AReadOnlyBoxRefusesEveryChangeEvenByCommand) {
  Fill(u"一二三四", true);
  box.SetSelection(0, 2);
  SetClipboardText(u"剪");
  box.SetInputMode(1);
  // The undo step from Fill still exists; read-only mode only hides it, as the end of the test
  // shows.
  EXPECT_FALSE(box.CanUndo());
  for (int32_t command : {Menu::kUndo, Menu::kCut, Menu::kPaste, Menu::kDelete}) {
    box.SendCommand(command);
    EXPECT_EQ(box.GetText(), u"一二三四五") << command;
  }
  EXPECT_EQ(GetClipboardText(), u"剪");
  // Copy changes no text, so it works in read-only mode and replaces the clipboard with the two
  // selected characters.
  box.SendCommand(Menu::kCopy);
  EXPECT_EQ(GetClipboardText(), u"一二");
  // Editable again, the undo is there as before.
  box.SetInputMode(0);
  EXPECT_TRUE(box.CanUndo());
}

TEST_F(SuperEditBoxTest, CopiesShareTheMenuAndCompareByIdentity) {
  // Opening the menu once builds it, so there is a body for the copy to share.
  Choose(0);
  ASSERT_TRUE(box.menu.IsBuilt());
  EXPECT_EQ(box.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongJiChengLei::rg_CorvaneChaoJiBianJiKuang");
  EXPECT_TRUE(box.IsKindOf(rg_ChaoJiBianJiKuang::ClassInfo()));
  rg_CorvaneChaoJiBianJiKuang copy;
  copy = box;
  EXPECT_TRUE(copy.menu.IsEqual(box.menu));
  // The menus are equal through their shared body, but the boxes are not: a box equals itself and
  // not its copy.
  EXPECT_FALSE(copy.IsEqual(box));
  EXPECT_TRUE(box.IsEqual(box));
}
