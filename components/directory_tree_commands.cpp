// The directory tree's menu, keys, renames and folder commands.
#include <ctime>
#include <set>
#include <string_view>

#include "base/random.h"
#include "components/directory_tree.h"
#include "components/record_marker.h"
#include "platform/os/file_operations.h"
#include "platform/os/known_folders.h"
#include "platform/os/trash.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/input_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_types.h"
#include "services/settings_store.h"
#include "text/file_helpers.h"
#include "text/text_helpers.h"

// Carries out the directory tree's commands and label edits. Menu choices arrive as command
// notices, and keys are turned into the same command numbers, so both end in one dispatcher; a key
// first refreshes the menu's enabled states and is ignored if its command is disabled. Message
// boxes, settings calls and selection changes can run events, so several methods afterwards check
// that the component still exists and look their item up again. A label edit has two steps: the
// start notes the folder path or drive index, and the commit acts only if the item still matches
// it.
std::string_view DirectoryTreeMenuDesign();

namespace {

using Tree = rg_CorvaneShuXingKuang;
using M = rg_CorvaneMuLuShuKuangCaiChanLei;

// Single bits of the key handler's flags, tested separately so that Ctrl and Shift can be held
// together.
constexpr int32_t kCtrl = 0x2000, kShift = 0x8000;
constexpr int32_t kF3 = 114, kF5 = 116, kF7 = 118, kDeleteKey = 46, kKeyC = 67;

// A folder row is created with both a closed and an open image, so either one can be reported for
// it.
bool IsFolderImage(int32_t image) {
  return image == rg_CorvaneMuLuShuKuang1::kFolderImage ||
         image == rg_CorvaneMuLuShuKuang1::kOpenFolderImage;
}
bool IsDriveImage(int32_t image) {
  return image == rg_CorvaneMuLuShuKuang1::kSystemDriveImage ||
         image == rg_CorvaneMuLuShuKuang1::kDriveImage;
}

// Only a starting point for ids and folder names. Two calls within a second give the same value,
// so callers have to deal with clashes themselves.
int32_t NowSeconds() { return static_cast<int32_t>(std::time(nullptr)); }

}  // namespace

CWString rg_CorvaneMuLuShuKuangCaiChanLei::GetDesignText() const {
  return CWString::FromUtf8(DirectoryTreeMenuDesign());
}

// --- Menu -----------------------------------------------------------------------------------

void rg_CorvaneMuLuShuKuang1::UpdateMenuStates() {
  // The items must exist before they can be enabled or disabled.
  menu.EnsureBuilt();
  const int32_t item = tree.GetSelectedItem();
  // With nothing selected the image is -1, which counts as no group: opening, copying the path,
  // refreshing and creating a folder stay enabled and cope with the missing item themselves.
  const int32_t image = item < 0 ? -1 : tree.GetItemImage(item);
  const bool group =
      image == kFavouritesImage || image == kComputerImage || image == kSystemGroupImage;
  const bool favourite = item >= 0 && IsFavourite(item);
  for (int32_t command : {M::kOpen, M::kNewFolder, M::kCopyPath, M::kRefresh})
    menu.EnableItem(command, !group);
  // System folders have the same image as favourites but are neither folder rows nor favourites,
  // so they cannot be deleted or renamed.
  menu.EnableItem(M::kDelete, IsFolderImage(image) || favourite);
  menu.EnableItem(M::kRename, IsFolderImage(image) || IsDriveImage(image) || favourite);
  menu.EnableItem(M::kAddFavourite, IsFolderImage(image));
}

int32_t rg_CorvaneMuLuShuKuang1::OnTreeRightClicked() {
  CObjectPointer self = self_.Pointer();
  UpdateMenuStates();
  if (IsCreated()) {
    int32_t x = 0, y = 0;
    GetInputState().GetCursorPos(x, y);
    // The command comes back as a command notice, after the menu closed.
    menu.TrackPopup(0, x + 3, y + 3, this);
  }
  // Fires after the menu call has returned, and also when no window exists and no menu was shown.
  if (self.IsSet()) RightClicked.Fire(this);
  return 0;
}

int32_t rg_CorvaneMuLuShuKuang1::OnRawMessage(uint32_t message, intptr_t wParam) {
  // Numbers that are no command of this menu fall through to the dispatcher's default branch and
  // do nothing.
  if (message == kWmCommand) RunMenuCommand(static_cast<int32_t>(wParam));
  return 0;
}

int32_t rg_CorvaneMuLuShuKuang1::OnTreeKeyDown(int32_t key, int32_t flags) {
  if (tree.GetSelectedItem() < 0) return 0;
  const bool ctrl = (flags & kCtrl) != 0;
  const bool shift = (flags & kShift) != 0;
  int32_t command = 0;
  if (key == kF5) {
    command = M::kReadIn;
  } else if (key == kF3) {
    command = M::kOpen;
  } else if (key == kDeleteKey) {
    command = M::kDelete;
  } else if (key == kKeyC && ctrl) {
    // Ctrl+C copies the path and Ctrl+Shift+C the caption; C without Ctrl leaves the command at 0
    // and is ignored.
    command = shift ? M::kCopyName : M::kCopyPath;
  } else if (key == kF7) {
    command = M::kAddFavourite;
  }
  if (command == 0) return 0;
  UpdateMenuStates();
  if (menu.IsItemEnabled(command)) RunMenuCommand(command);
  return 0;
}

void rg_CorvaneMuLuShuKuang1::RunMenuCommand(int32_t command) {
  const int32_t item = tree.GetSelectedItem();
  switch (command) {
    case M::kReadIn:
      // Leaves the tree untouched and only tells the owner to take in the selected path again.
      SelectionChanged.Fire(this, Tree::kByProgram);
      break;
    case M::kOpen: {
      const CWString path = GetSelectedPath();
      // A group item gives its caption instead of a path, and that is no folder, so nothing is
      // opened for it.
      if (IsFolder(path)) ShellOpen(path);
      break;
    }
    case M::kRename:
      // The tree then asks OnLabelEditStarting, which can still refuse the edit.
      if (item >= 0) tree.BeginLabelEdit(item, -1);
      break;
    case M::kDelete:
      DeleteSelected();
      break;
    case M::kCopyName:
      if (item >= 0) SetClipboardText(tree.GetItemText(item));
      break;
    case M::kCopyPath:
      SetClipboardText(GetSelectedPath());
      break;
    case M::kTickChildren:
      TickChildren();
      break;
    case M::kRefresh:
      // The item may be -1 here; LoadSubfolders returns at once for it.
      LoadSubfolders(item);
      break;
    case M::kAddFavourite:
      AddFavourite();
      break;
    case M::kNewFolder:
      CreateNewFolder();
      break;
    case M::kRebuild: {
      // Read before the fill, which leaves nothing selected. Going back follows the path, so a
      // selected favourite is afterwards found below the desktop, the documents or a drive, not in
      // the favourites group.
      const CWString path = GetSelectedPath();
      CObjectPointer self = self_.Pointer();
      FillRoots();
      if (self.IsSet()) GoToPath(path);
      break;
    }
    case M::kGoToClipboardPath:
      GoToClipboardPath();
      break;
    default:
      break;
  }
}

// --- Commands ------------------------------------------------------------------------------

void rg_CorvaneMuLuShuKuang1::DeleteSelected() {
  CObjectPointer self = self_.Pointer();
  const int32_t item = tree.GetSelectedItem();
  if (item < 0) return;
  const CWString path = GetSelectedPath();
  if (IsFavourite(item)) {
    const int32_t id = tree.GetItemUserValue(item);
    const CWString text = u"确定要删除收藏项吗？" + tree.GetItemText(item) +
                          u"\r\n(如果需要连同收藏指向的文件夹一起删除，请按下Ctrl键再点击确定按钮)";
    if (ShowMessageBoxFor(this, text, u"信息:", kMbOkCancel | kMbIconWarning) != kIdOk) return;
    if (!self.IsSet()) return;
    // Read right after the box closes, because the message asks the user to hold Ctrl while
    // clicking OK.
    const bool withFolder = IsKeyDown(kVkControl);
    // The box ran events: act only on the favourite that was asked about.
    const int32_t now = tree.GetSelectedItem();
    if (now < 0 || !IsFavourite(now) || tree.GetItemUserValue(now) != id) return;
    // A stored path that is not absolute names no folder: never one of the
    // working folder.
    if (withFolder && PathExists(path)) MoveToTrash(path);
    const CWString key = CWString::FromInt(id);
    // A favourite is a pair of settings. A leftover path entry would keep its id marked as used in
    // UnusedFavouriteId.
    DeleteSetting(FavouritesSection(), key + u"名称");
    DeleteSetting(FavouritesSection(), key + u"路径");
    favouritePaths.Remove(id);
    tree.ReplaceItemSubtree(now, Tree::kReplaceWithItem, CByteBuffer(), 0);
    return;
  }
  // Drives, system folders and groups end here; only folder rows go on to the recycle bin
  // question.
  if (!IsFolderImage(tree.GetItemImage(item))) return;
  if (ShowMessageBoxFor(this, u"确定要删除到回收站吗？" + path, u"信息:",
                        kMbOkCancel | kMbIconWarning) != kIdOk ||
      !self.IsSet())
    return;
  const int32_t now = tree.GetSelectedItem();
  // The folder moved is the one named in the question, whatever is selected by now. The row is
  // removed only if the selected item still stands for that path.
  if (!MoveToTrash(path) || now < 0 || ItemToPath(now) != path) return;
  tree.ReplaceItemSubtree(now, Tree::kReplaceWithItem, CByteBuffer(), 0);
}

// Collects the ids known in memory and in the settings, then counts up from the current time until
// one is free.
int32_t rg_CorvaneMuLuShuKuang1::UnusedFavouriteId() {
  rg_WenBenShuZuLei keys;
  ListSettingKeys(keys, CWString(), CWString(), FavouritesSection(), CWString(), CWString());
  std::set<int32_t> used;
  for (const auto& [id, path] : favouritePaths) used.insert(id);
  for (const CWString& key : keys) {
    int end = 0;
    // Takes the leading number of either kind of key: "17名称" and "17路径" both mark 17 as used.
    while (end < key.Length() && (key[end] == u'-' || (key[end] >= u'0' && key[end] <= u'9')))
      ++end;
    if (end > 0) used.insert(static_cast<int32_t>(key.Left(end).ToInt()));
  }
  // The step after INT32_MAX goes to 1, which avoids an overflow. The search ends because the used
  // ids are a finite set.
  int32_t id = NowSeconds();
  while (used.count(id) != 0) id = id == INT32_MAX ? 1 : id + 1;
  return id;
}

void rg_CorvaneMuLuShuKuang1::AddFavourite() {
  const int32_t group = tree.FindRootItemWithImage2();
  const int32_t item = tree.GetSelectedItem();
  if (group < 0 || item < 0) return;
  const CWString path = GetSelectedPath();
  const CWString name = tree.GetItemText(item);
  const int32_t id = UnusedFavouriteId();
  g_Settings.currentSection = FavouritesSection();
  WriteSettingText(CWString::FromInt(id) + u"名称", name);
  WriteSettingText(CWString::FromInt(id) + u"路径", path);
  favouritePaths.Set(id, path);
  // The settings calls ran events: find the group again.
  const int32_t now = tree.FindRootItemWithImage2();
  if (now < 0) return;
  const int32_t added = tree.InsertItem(now, name, kShortcutImage, -1, id, 0);
  if (added < 0) return;
  if (HasShownSubfolder(path)) tree.InsertItem(added, u"+", -1, -1, 0, 0);
  tree.EnsureItemVisible(added);
}

void rg_CorvaneMuLuShuKuang1::TickChildren() {
  const int32_t item = tree.GetSelectedItem();
  if (item < 0) return;
  std::vector<int32_t> children;
  std::vector<int64_t> starts;
  // Only the level directly below the selected item is listed; deeper rows keep their ticks.
  tree.ListItemsAtLevel(tree.GetItemLevel(item) + 1, children, starts, item);
  if (children.empty()) return;
  // Holding Ctrl turns the command round and clears the ticks.
  const int32_t state = IsKeyDown(kVkControl) ? 0 : 1;
  for (int32_t child : children) tree.SetItemCheckState(child, state, false, nullptr, true);
  tree.Repaint(-1);
}

void rg_CorvaneMuLuShuKuang1::GoToClipboardPath() {
  const CWString text = GetClipboardText();
  if (PathExists(text)) {
    // For a file the tree goes to the folder holding it: "/home/u/a.txt" leads to "/home/u".
    CWString folder = IsFolder(text) ? text : DirectoryPart(text);
    if (folder.IsEmpty()) folder = u"/";  // a file at the top is held by "/"
    GoToPath(folder);
    return;
  }
  ShowMessageBoxFor(this, u"剪贴板中的路径不存在：" + text);
}

void rg_CorvaneMuLuShuKuang1::CreateNewFolder() {
  CObjectPointer self = self_.Pointer();
  const int32_t item = tree.GetSelectedItem();
  const CWString parent = GetSelectedPath();
  // Rules out groups and vanished folders. The parent path ends with "/", so the name can be added
  // to it directly.
  if (item < 0 || !IsFolder(parent)) return;
  // A name no folder has yet: another number on a clash.
  CWString name, full;
  bool made = false;
  for (int attempt = 0; attempt < 100 && !made; ++attempt) {
    const int32_t r = RandomValue() % 900 + 100;
    name = u"新文件夹" + CWString::FromInt(NowSeconds()) + CWString::FromInt(r);
    full = parent + name;
    made = CreateFolder(full);
    // If creating failed although nothing has that name, the cause is no clash, for example a
    // missing write permission. Another number would not help, so the attempts stop.
    if (!made && !PathExists(full)) break;
  }
  if (!made) {
    ShowMessageBoxFor(nullptr, u"创建文件夹失败：" + full);
    return;
  }
  int32_t created = -1;
  // An unloaded level is read as a whole and brings the new folder with it. Inserting a single row
  // beside the "+" would leave the other sub-folders unread.
  if (IsUnloaded(item)) {
    LoadSubfolders(item);
    if (!self.IsSet()) return;
    // Its own item below the selected one: locating the path could pick
    // another item, or none below a hidden folder.
    if (ItemToPath(item) == parent) created = FindChild(item, name);
    if (created >= 0) {
      SelectAndFocus(created);
    } else {
      created = LocatePath(full);
    }
  } else {
    // The level is already loaded, or was empty, so one added row completes it.
    created = tree.InsertItem(item, name, kFolderImage, kOpenFolderImage, 0, 0);
    if (created >= 0) tree.SetSelectedItem(created);
  }
  if (!self.IsSet()) return;
  // Events run while selecting may have moved the items: find its own again.
  if (created < 0 || ItemToPath(created) != full + u"/") created = LocatePath(full);
  // Opens the new name for editing at once; OnLabelEditStarting then notes this folder's path for
  // the rename.
  if (created >= 0 && self.IsSet()) tree.BeginLabelEdit(created, -1);
}

// --- Renames ---------------------------------------------------------------------------------

bool rg_CorvaneMuLuShuKuang1::IsAcceptableFolderName(const CWString& name) {
  if (name.IsEmpty() || name == u"." || name == u"..") return false;
  if (name.View().find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos)
    return false;
  // Its item would read as another name.
  if (!IsRecordTextKept(name)) return false;
  return !TrimBlank(name).IsEmpty();
}

// Returning 0 lets the edit go on and 1 refuses it. A folder's path is noted here for
// CommitFolderRename to compare with.
int32_t rg_CorvaneMuLuShuKuang1::OnLabelEditStarting(int32_t item) {
  const int32_t image = tree.GetItemImage(item);
  if (IsFolderImage(image)) {
    renamedPath_ = ItemToPath(item);
    return 0;
  }
  if (image == kShortcutImage) return IsFavourite(item) ? 0 : 1;
  if (!IsDriveImage(image)) return 1;
  if (labelStripped_) return 0;  // the second request: the bare label
  const int32_t index = tree.GetItemUserValue(item);
  // Always this drive's own index: a kept one would relabel another drive.
  renameDriveLetter = static_cast<char16_t>(index);
  const CWString suffix = DriveSuffix(index);
  const CWString text = tree.GetItemText(item);
  // Without the suffix at its end the caption is edited as it stands.
  if (suffix.IsEmpty() || !text.EndsWith(suffix.View())) return 0;
  const CWString label = text.Left(text.Length() - suffix.Length());
  // The user should edit the bare label, so "Data (/mnt/a)" is shown as "Data" while the editor is
  // open.
  tree.SetItemFields(item, &label, -1, -1);
  labelStripped_ = true;
  CObjectPointer self = self_.Pointer();
  // This call comes back into this method for the same item; the flag set above makes that second
  // request return 0 instead of stripping again.
  const bool opened = tree.BeginLabelEdit(item, -1);
  if (!self.IsSet()) return 1;
  labelStripped_ = false;
  // With no editor open no commit will follow to restore the suffix, so the full caption is put
  // back here.
  if (!opened) tree.SetItemFields(item, &text, -1, -1);
  // Refuses the first request in either case: the nested one has already opened the editor or
  // failed to.
  return 1;
}

int32_t rg_CorvaneMuLuShuKuang1::OnLabelEditCommitted(int32_t item, const CWString& oldText,
                                                      const CWString& newText) {
  const int32_t image = tree.GetItemImage(item);
  const bool change = !newText.IsEmpty() && newText != oldText;
  // Drives are handled even when nothing changed, because the suffix removed for the edit has to
  // be put back.
  if (IsDriveImage(image)) return CommitDriveLabel(item, oldText, change ? newText : CWString());
  if (!change) return 1;
  if (IsFolderImage(image)) return CommitFolderRename(item, newText);
  if (image == kShortcutImage && IsFavourite(item)) {
    g_Settings.currentSection = FavouritesSection();
    const CWString key = CWString::FromInt(tree.GetItemUserValue(item)) + u"名称";
    // Renames only the favourite's caption; the folder it points to keeps its name. The new text
    // is accepted only if the setting was written.
    return WriteSettingText(key, newText) == 1 ? 0 : 1;
  }
  return 1;
}

int32_t rg_CorvaneMuLuShuKuang1::CommitFolderRename(int32_t item, const CWString& newText) {
  const CWString path = ItemToPath(item);
  // Only the folder whose edit began, and only while this item stands for it.
  if (path.IsEmpty() || path != renamedPath_ || !IsAcceptableFolderName(newText)) return 1;
  // The closing "/" has to go first so that DirectoryPart gives the parent: "/a/b/" becomes
  // "/a/b", its parent is "/a", and the new path is "/a/" plus the new name.
  const CWString oldPath = StripTrailingBackslash(path);
  const CWString newPath = DirectoryPart(oldPath) + u"/" + newText;
  if (!RenameNoReplace(oldPath, newPath)) return 1;
  // Cleared so that the finished rename cannot be matched by a later commit without a new start.
  renamedPath_ = CWString();
  CObjectPointer self = self_.Pointer();
  // Only this row changes. Rows below it need no update, because ItemToPath builds their paths
  // from the captions each time.
  tree.SetItemFields(item, &newText, -1, -1);
  // The owner shows the selected path: tell it the path has changed.
  if (self.IsSet()) SelectionChanged.Fire(this, Tree::kByProgram);
  return 1;
}

int32_t rg_CorvaneMuLuShuKuang1::CommitDriveLabel(int32_t item, const CWString& oldText,
                                                  const CWString& newText) {
  // The index noted when the edit began; the comparison below stops the label from being set if
  // the row has since come to stand for another drive.
  const int32_t index = renameDriveLetter;
  const CWString suffix = DriveSuffix(index);
  // The fallback is the old label with its suffix. It is replaced only after the system has taken
  // the new label, so a failed change shows the old caption again.
  CWString text = oldText + suffix;
  if (!newText.IsEmpty() && index == tree.GetItemUserValue(item) &&
      index < driveRoots_.GetCount() && SetDriveLabel(driveRoots_[index], newText))
    text = newText + suffix;
  tree.SetItemFields(item, &text, -1, -1);
  // The full caption was just set here, so the tree must not apply the bare edited text over it.
  return 1;
}
