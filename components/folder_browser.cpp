#include "components/folder_browser.h"

#include "platform/os/file_operations.h"
#include "text/file_helpers.h"

namespace {

constexpr const char16_t* kPromptFont = u", 11, 0, 0, 0, 0, 0";
constexpr const char16_t* kButtonFont = u", 15, 0, 0, 0, 0, 0";

// The path without its trailing "/" ("/" itself stays).
CWString WithoutTrailingSlash(CWString path) {
  while (path.Length() > 1 && path.EndsWith(u"/")) path = path.Left(path.Length() - 1);
  return path;
}

}  // namespace

rg_CorvaneLiuLanWenJianGaLei::rg_CorvaneLiuLanWenJianGaLei() {
  SetCaption(u"选择文件夹");
  SetSystemMenu(true);
  SetTopMost(true);
}

void rg_CorvaneLiuLanWenJianGaLei::CreateButton(rg_CorvaneAnNiu& button, int32_t id, int32_t x,
                                                const CWString& caption, int32_t picture) {
  button.canvas.SetFontFromText(kButtonFont);
  button.transparentColour = 0xFFFFFF;
  button.Create(this, id, x, 568, 136, 48);
  button.SetCaption(caption);
  button.SetNormalImageFromResource(picture);
  button.SetClickHandler(&MemberHandler<&rg_CorvaneLiuLanWenJianGaLei::OnButtonClick>,
                         self_.Pointer());
}

void rg_CorvaneLiuLanWenJianGaLei::BuildContent() {
  using T = rg_CorvaneLiuLanWenJianGaLei;
  const CObjectPointer& self = self_.Pointer();
  SetShownHandler(&MemberHandler<&T::OnShown>, self);

  tree.Create(this, kTreeId, 21, 80, 512, 424);
  tree.tree.showCheckBoxes = 0;
  tree.tree.Repaint(-1);
  // Drops on the items reach the tree box's own drop object.
  tree.tree.fileDrop.RegisterWindow(tree.tree.itemCanvas.GetSystemHandle());
  tree.SetSelectionChangedHandler(&MemberHandler<&T::OnTreeSelectionChanged>, self);
  tree.SetFilesDroppedHandler(&MemberHandler<&T::OnTreeFilesDropped>, self);

  prompt.SetFontFromText(kPromptFont);
  prompt.SetWordWrap(true);
  prompt.Create(this, kPromptId, 21, 16, 512, 64);
  pathBox.Create(this, kPathId, 21, 519, 512, 32);

  CreateButton(confirmButton, kConfirmId, 245, u"确定", 522);
  CreateButton(cancelButton, kCancelId, 397, u"取消", 523);
  CreateButton(newButton, kNewId, 21, u"新建", 528);
}

CWString rg_CorvaneLiuLanWenJianGaLei::ChooseFolder(const CWString& promptText,
                                                    const CWString& startingPathText) {
  prompt.SetText(promptText);
  chosenPath = CWString();
  startingPath = startingPathText;
  // The first showing goes to the starting folder, processing events on
  // the way: the buttons act only once the form waits.
  if (!IsCreated() && !CreateForm()) return chosenPath;
  showing_ = true;
  ShowModal();
  showing_ = false;
  return chosenPath;
}

void rg_CorvaneLiuLanWenJianGaLei::OnShown() {
  // The tree fills on its own first showing, which may come after this one.
  tree.EnsureRootsFilled();
  if (startingPath.IsEmpty()) return;
  const CWString path = startingPath;
  startingPath = CWString();
  tree.GoToPath(path);
}

void rg_CorvaneLiuLanWenJianGaLei::OnTreeSelectionChanged() {
  pathBox.SetText(tree.GetSelectedPath());
}

void rg_CorvaneLiuLanWenJianGaLei::OnTreeFilesDropped(const rg_WenBenShuZuLei& paths) {
  if (paths.GetCount() == 0) return;
  // The folder that holds the entry, also for a folder; "/" holds the top.
  CWString folder = DirectoryPart(WithoutTrailingSlash(paths[0]));
  if (folder.IsEmpty()) folder = u"/";
  tree.GoToPath(folder);
}

void rg_CorvaneLiuLanWenJianGaLei::OnButtonClick(CBaseObject* sender) {
  if (!showing_) return;
  if (sender == &confirmButton) {
    const CWString text = pathBox.GetText();
    chosenPath = PathExists(WithoutTrailingSlash(text)) ? text : CWString();
    Destroy();
  } else if (sender == &newButton) {
    tree.CreateNewFolder();
  } else if (sender == &cancelButton) {
    Destroy();
  }
}
