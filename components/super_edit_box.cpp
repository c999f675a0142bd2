/*
 * Gives a rich edit box its own context menu. A right press first matches the items to the
 * selection, input mode, undo state and clipboard, then opens the popup; the chosen number arrives
 * later as WM_COMMAND and is mapped to an edit operation.
 */
#include "components/super_edit_box.h"

#include "platform/ui/input_state.h"
#include "platform/ui/window_types.h"

CWString rg_ChaoJiBianJiKuangYouJianCaiChanLei::GetDesignText() const {
  // The last field is the command number and must equal the Command value that OnMenuCommand
  // switches on.
  return u"顶级菜单|顶级菜单|9000\n"
         u".撤销(&U)|撤销|9001\n"
         u".-\n"
         u".剪切(&C)|剪切|9002\n"
         u".复制(&O)|复制|9003\n"
         u".粘贴(&P)|粘贴|9004\n"
         u".删除(&D)|删除|9005\n"
         u".-\n"
         u".全选(&A)|全选|9006\n";
}

rg_CorvaneChaoJiBianJiKuang::rg_CorvaneChaoJiBianJiKuang() {
  using T = rg_CorvaneChaoJiBianJiKuang;
  SetRightDownHandler(&MemberHandler<&T::ShowContextMenu>, self_.Pointer());
  SetRawMessageHandler(&MemberHandler<&T::OnMenuCommand>, self_.Pointer());
}

void rg_CorvaneChaoJiBianJiKuang::UpdateMenuStates() {
  using M = rg_ChaoJiBianJiKuangYouJianCaiChanLei;
  int32_t start = 0, end = 0;
  GetSelection(start, end);
  // Only a difference counts: start 4 and end 4 is a bare caret, so Cut, Copy and Delete stay
  // disabled.
  const bool selection = end - start != 0;
  const bool editable = GetInputMode() == 0;
  menu.EnableItem(M::kUndo, CanUndo());
  menu.EnableItem(M::kCut, selection && editable);
  menu.EnableItem(M::kCopy, selection);
  // A read-only box takes nothing from the clipboard.
  menu.EnableItem(M::kPaste, editable && CanPaste());
  menu.EnableItem(M::kDelete, selection && editable);
  menu.EnableItem(M::kSelectAll, true);
}

int32_t rg_CorvaneChaoJiBianJiKuang::ShowContextMenu() {
  // The items are set before the popup opens, since they are not updated again while it is shown.
  UpdateMenuStates();
  SetFocus();
  int32_t x = 0, y = 0;
  GetInputState().GetCursorPos(x, y);
  // The command returns as WM_COMMAND; OnMenuCommand carries it out.
  menu.TrackPopup(0, x + 3, y + 3, this);
  return 0;
}

int32_t rg_CorvaneChaoJiBianJiKuang::OnMenuCommand(uint32_t message, intptr_t wParam, intptr_t) {
  using M = rg_ChaoJiBianJiKuangYouJianCaiChanLei;
  if (message != kWmCommand) return 0;
  switch (wParam) {
    case M::kUndo:
      Undo();
      break;
    case M::kCut:
      Cut();
      break;
    case M::kCopy:
      Copy();
      break;
    case M::kPaste:
      Paste();
      break;
    case M::kDelete:
      ClearSelection();
      break;
    case M::kSelectAll:
      // From 0 to -1 is the rich edit convention for the whole text.
      SetSelection(0, -1);
      break;
    default:
      break;
  }
  return 0;
}
