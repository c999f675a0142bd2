// The directory tree's items: roots, levels, paths and locating a path.
#include "components/directory_tree.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "components/record_marker.h"
#include "platform/os/data_folder.h"
#include "platform/os/file_operations.h"
#include "platform/os/folder_listing.h"
#include "platform/os/known_folders.h"
#include "platform/os/mount_points.h"
#include "platform/os/system.h"
#include "services/settings_store.h"
#include "text/file_helpers.h"
#include "text/text_helpers.h"

// Shows folders as a tree of five roots (desktop, documents, drives, system folders, favourites)
// and translates between rows and paths. A row's image tells its kind, and its user value leads to
// its path in driveRoots_, systemFolderPaths or favouritePaths, so FillRoots and AppendDrives fill
// rows and lists together and ItemToPath reads them back. Sub-folders are listed late: a "+" row
// stands in for them until LoadSubfolders replaces it, when the row is toggled or LocatePath walks
// through it. The inner tree's events are raised again with this component as the sender.
std::string_view DirectoryTreeSystemFolders();

namespace {

using Tree = rg_CorvaneShuXingKuang;
using Dir = rg_CorvaneMuLuShuKuang1;

// The system folders: caption and special-folder number, from a data file
// of "caption<TAB>number" lines ("#" starts a comment).
struct SystemFolder {
  CWString name;
  int number = 0;
};
// Parsed on the first call and kept from then on. The order of the lines matters: FillRoots
// numbers the rows by it.
const std::vector<SystemFolder>& SystemFolders() {
  static const std::vector<SystemFolder> folders = [] {
    std::vector<SystemFolder> out;
    for (const CWString& line :
         SplitText(CWString::FromUtf8(DirectoryTreeSystemFolders()), u"\n", true, true)) {
      if (line.StartsWith(u"#")) continue;
      const int tab = line.Find(u"\t");
      // Skips a line without a tab or with no caption before it. For a tab at position 2, the
      // caption is the first two characters and the number starts at position 3.
      if (tab <= 0) continue;
      out.push_back({line.Left(tab), static_cast<int>(line.Mid(tab + 1).ToInt())});
    }
    return out;
  }();
  return folders;
}
constexpr int kDesktopFolder = 3;
constexpr int kDocumentsFolder = 1;

// The lock and the drive functions are local statics, built on first use, so they exist even when
// a caller runs during static initialisation.
std::mutex& DrivesLock() {
  static std::mutex lock;
  return lock;
}
DirectoryTreeDrives& Drives() {
  static DirectoryTreeDrives drives;
  return drives;
}
// Returns a copy, so the lock is released before any of the functions runs. Each empty function is
// filled with the system's own in the copy alone; the stored set keeps its gaps.
DirectoryTreeDrives CurrentDrives() {
  std::lock_guard<std::mutex> guard(DrivesLock());
  DirectoryTreeDrives d = Drives();
  if (!d.listRoots) d.listRoots = [] { return ListDrives(); };
  if (!d.label) d.label = [](const CWString& root) { return DriveLabel(root); };
  if (!d.ready) d.ready = [](const CWString& root) { return IsDriveReady(root); };
  return d;
}

// The decimal number at the start of a text: leading blanks and a sign
// accepted, reading stops at the first other character, none gives 0.
int32_t LeadingInteger(const CWString& text) {
  int i = 0;
  while (i < text.Length() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  // Either sign is stepped over; a minus alone sets the flag.
  if (i < text.Length() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // The cap is one above INT32_MAX: a long run of digits cannot overflow the 64-bit value, and
    // "-2147483648" still comes out exact. A positive value at the cap is lowered to 2147483647
    // below.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// The path as given when it exists, else without the blanks around it (a
// path typed or pasted with them); "" when neither exists.
CWString ExistingPath(const CWString& path) {
  if (PathExists(path)) return path;
  const CWString trimmed = TrimBlank(path);
  return PathExists(trimmed) ? trimmed : CWString();
}

// An empty path stays empty; a slash added to it would turn "no folder" into the root "/".
CWString WithSlash(const CWString& path) {
  return path.IsEmpty() || path.EndsWith(u"/") ? path : path + u"/";
}

}  // namespace

// Takes effect at the next AppendDrives; a tree already filled keeps its rows and driveRoots_.
void SetDirectoryTreeDrives(DirectoryTreeDrives drives) {
  std::lock_guard<std::mutex> guard(DrivesLock());
  Drives() = std::move(drives);
}

// --- Construction ------------------------------------------------------------

rg_CorvaneMuLuShuKuang1::rg_CorvaneMuLuShuKuang1() { SetBackgroundColour(0xFF000000); }

// Binds the window's handlers, then creates the inner tree and binds its events. No rows are added
// here; the roots wait for OnShown.
void rg_CorvaneMuLuShuKuang1::BuildContent() {
  using T = rg_CorvaneMuLuShuKuang1;
  const CObjectPointer& self = self_.Pointer();
  SetTabStop(true);
  SetResizedHandler(&MemberHandler<&T::OnResized>, self);
  SetShownHandler(&MemberHandler<&T::OnShown>, self);
  SetHiddenHandler(
      [](CBaseObject* r, CBaseObject*, intptr_t) -> int32_t {
        static_cast<T*>(r)->paintEnabled = 0;
        return 0;
      },
      self);
  SetRawMessageHandler(&MemberHandler<&T::OnRawMessage>, self);
  tree.labelEditEnabled = 1;
  // A starting position and size; OnResized stretches the tree over the whole client area.
  tree.Create(this, kTreeId, 8, 0, 344, 496);
  tree.SetTabStop(true);
  tree.showLines = 1;
  tree.showCheckBoxes = 1;
  tree.SetItemColoursOff(true);
  tree.hotTracking = 1;
  tree.Repaint(-1);
  tree.SetFilesDroppedHandler(&MemberHandler<&T::OnTreeFilesDropped>, self);
  tree.SetLabelEditStartingHandler(&MemberHandler<&T::OnLabelEditStarting>, self);
  tree.SetLabelEditCommittedHandler(&MemberHandler<&T::OnLabelEditCommitted>, self);
  tree.SetSelectionChangedHandler(&MemberHandler<&T::OnTreeSelectionChanged>, self);
  tree.SetExpandTogglingHandler(&MemberHandler<&T::OnTreeExpandToggling>, self);
  tree.SetItemRightClickedHandler(&MemberHandler<&T::OnTreeRightClicked>, self);
  tree.SetRawMessageHandler(&MemberHandler<&T::OnRawMessage>, self);
  tree.SetKeyDownHandler(&MemberHandler<&T::OnTreeKeyDown>, self);
  tree.SetCheckToggledHandler(&MemberHandler<&T::OnTreeCheckToggled>, self);
}

int32_t rg_CorvaneMuLuShuKuang1::OnResized() {
  tree.Move(0, 0, GetClientWidth(), GetClientHeight());
  return 0;
}

int32_t rg_CorvaneMuLuShuKuang1::OnShown() {
  paintEnabled = 1;
  EnsureRootsFilled();
  return 0;
}

void rg_CorvaneMuLuShuKuang1::EnsureRootsFilled() {
  if (rootsFilled != 0) return;
  // Set before the filling starts, because FillRoots reads settings, which processes pending
  // events. A second OnShown arriving then returns above instead of filling again.
  rootsFilled = 1;
  tree.LoadDefaultIcons();
  FillRoots();
}

// --- Filling -------------------------------------------------------------------

std::vector<rg_CorvaneMuLuShuKuang1::Favourite> rg_CorvaneMuLuShuKuang1::ReadFavourites() {
  const CWString section = FavouritesSection();
  rg_WenBenShuZuLei keys;
  ListSettingKeys(keys, u"名称", CWString(), section, CWString(), CWString());
  g_Settings.currentSection = section;
  // An empty list gets one entry, the data folder. It is written to the settings, and its key is
  // added here so that the loop below reads it like the others.
  if (keys.GetCount() == 0) {
    const CWString id = CWString::FromInt(UnusedFavouriteId());
    WriteSettingText(id + u"名称", u"本软件所在目录");
    WriteSettingText(id + u"路径", DataFolder());
    keys.Add(id + u"名称");
  }
  std::vector<Favourite> out;
  for (const CWString& key : keys) {
    Favourite f;
    // The number in front of the key's suffix is the id: "12名称" gives 12, and the path is then
    // read from "12路径".
    f.id = LeadingInteger(key.Left(key.Find(u"名称")));
    f.name = ReadSettingText(key);
    // Without its "/" a favourite's sub-folders would run into its name.
    f.path = WithSlash(ReadSettingText(CWString::FromInt(f.id) + u"路径"));
    out.push_back(std::move(f));
  }
  return out;
}

// Returns full paths without a closing slash. The name filter is the one HasShownSubfolder uses,
// so a folder gets a "+" row by the same rule that decides what loading it will show.
rg_WenBenShuZuLei rg_CorvaneMuLuShuKuang1::ShownSubfolders(const CWString& folder) {
  const CWString dir = WithSlash(folder);
  rg_WenBenShuZuLei out;
  for (const CWString& name : ListFolder(dir, u"*.*", FolderEntryKind::kFoldersAndLinks))
    if (IsRecordTextKept(name)) out.Add(dir + name);
  return out;
}

bool rg_CorvaneMuLuShuKuang1::HasShownSubfolder(const CWString& folder) {
  // "" is no folder (the listing would read it as "/").
  return !folder.IsEmpty() &&
         FolderHasSubfolder(folder, FolderEntryKind::kFoldersAndLinks, &IsRecordTextKept);
}

void rg_CorvaneMuLuShuKuang1::AppendWithPlaceholder(const CWString& text, int32_t image,
                                                    int32_t userValue, int32_t level,
                                                    const CWString& path) {
  tree.AppendItem(text, image, userValue, 0, level);
  // The "+" row makes the folder expandable without listing it in full. IsUnloaded recognises it
  // by image, text and level, so a change here must be matched there and in LoadSubfolders.
  if (HasShownSubfolder(path)) tree.AppendItem(u"+", -1, 0, 0, level + 1);
}

void rg_CorvaneMuLuShuKuang1::AppendDrives() {
  const DirectoryTreeDrives drives = CurrentDrives();
  driveRoots_.Clear();
  for (const CWString& root : drives.listRoots()) {
    if (!drives.ready(root)) continue;
    // The index is taken after the ready test, so skipped drives leave no gaps: if the second of
    // three is not ready, the third gets index 1.
    const int32_t index = driveRoots_.GetCount();
    // Must come before the row is appended, since DriveSuffix(index) reads the root back from the
    // list.
    driveRoots_.Add(root);
    const int32_t image = root == u"/" ? kSystemDriveImage : kDriveImage;
    AppendWithPlaceholder(drives.label(root) + DriveSuffix(index), image, index, 1, root);
  }
}

void rg_CorvaneMuLuShuKuang1::FillRoots() {
  // The settings reads process pending events, which may fill the tree
  // again: read them before the tree is taken apart.
  const std::vector<Favourite> favourites = ReadFavourites();
  const CWString desktop = GetSpecialFolder(kDesktopFolder);
  const CWString documents = GetSpecialFolder(kDocumentsFolder);
  tree.autoRedraw = 0;
  tree.Clear();
  AppendWithPlaceholder(u"桌面", kDesktopImage, 0, 0, desktop);
  AppendWithPlaceholder(u"我的文档", kDocumentsImage, 0, 0, documents);
  tree.AppendItem(u"我的电脑", kComputerImage, 0, 2, 0);
  // Rows form a flat list in which a row belongs to the nearest earlier row of a lower level. The
  // drives, at level 1, must therefore follow the computer row directly.
  AppendDrives();
  tree.AppendItem(u"系统夹", kSystemGroupImage, 0, 0, 0);
  systemFolderPaths.Clear();
  int32_t index = 0;
  for (const SystemFolder& folder : SystemFolders()) {
    const CWString path = GetSpecialFolder(folder.number);
    // Added even when the path is empty, so that positions in the list stay equal to the user
    // values counted by index.
    systemFolderPaths.Add(path);
    AppendWithPlaceholder(folder.name, kShortcutImage, index++, 1, path);
  }
  tree.AppendItem(u"收藏夹", kFavouritesImage, 0, 0, 0);
  favouritePaths.Clear();
  for (const Favourite& f : favourites) {
    // Favourites are stored under their id, not their position, and the row carries the same id as
    // its user value.
    favouritePaths.Set(f.id, f.path);
    AppendWithPlaceholder(f.name, kShortcutImage, f.id, 1, f.path);
  }
  tree.autoRedraw = 1;
  // Nothing selected, the first row on top: a kept index would name an
  // unrelated item of the new tree.
  tree.Repaint(0);
}

bool rg_CorvaneMuLuShuKuang1::IsUnloaded(int32_t item) {
  if (item < 0 || item + 1 >= tree.itemCount) return false;
  TreeItemLocation next;
  if (!tree.LocateItem(item + 1, next)) return false;
  return tree.GetItemImage(item + 1, &next) == kPlaceholderImage &&
         tree.GetItemText(item + 1, &next) == u"+" &&
         tree.GetItemLevel(item + 1, &next) == tree.GetItemLevel(item) + 1;
}

void rg_CorvaneMuLuShuKuang1::LoadSubfolders(int32_t item) {
  // A negative item must stop here: ItemToPath would take -1 to mean the selected row.
  if (item < 0 || item >= tree.itemCount) return;
  const CWString path = ItemToPath(item);
  // ItemToPath answers a group row with its caption and an unresolved row with "", so its result
  // is tested before it is listed.
  if (!IsFolder(path)) return;
  tree.autoRedraw = 0;
  const rg_WenBenShuZuLei entries = ShownSubfolders(path);
  const int32_t level = tree.GetItemLevel(item);
  CByteBuffer records;
  int32_t count = 0;
  for (const CWString& entry : entries) {
    tree.MakeItemRecord(records, FileNamePart(entry), kFolderImage, kOpenFolderImage, level + 1);
    ++count;
    if (HasShownSubfolder(entry)) {
      tree.MakeItemRecord(records, u"+", -1, -1, level + 2);
      ++count;
    }
  }
  CObjectPointer self = self_.Pointer();
  tree.autoRedraw = 1;
  // With no sub-folders and no child rows there is nothing to replace. If child rows remain, such
  // as a "+" whose folders have since gone, the empty replacement below removes them.
  if (count == 0 && !tree.HasChildren(item)) {
    tree.Repaint(-1);
    return;
  }
  tree.ReplaceItemSubtree(item, Tree::kRefreshChildren, records, count);
  // Replacing rows may end this object; the held pointer tells, and the tree is then left
  // untouched.
  if (self.IsSet()) tree.Repaint(-1);
}

// --- Paths ------------------------------------------------------------------------

CWString rg_CorvaneMuLuShuKuang1::DriveSuffix(int32_t index) const {
  if (index < 0 || index >= driveRoots_.GetCount()) return CWString();
  return u" (" + StripTrailingBackslash(driveRoots_[index]) + u")";
}

// Does not check the row's kind, so callers test for a drive image first: another row's user value
// could also be a valid index here.
CWString rg_CorvaneMuLuShuKuang1::DriveRoot(int32_t item) {
  const int32_t index = tree.GetItemUserValue(item);
  return index >= 0 && index < driveRoots_.GetCount() ? driveRoots_[index] : CWString();
}

// System folders and favourites share one image, so the parent row decides. It matters because the
// user value is a list position for the former and an id for the latter.
bool rg_CorvaneMuLuShuKuang1::IsFavourite(int32_t item) {
  return tree.GetItemImage(item) == kShortcutImage &&
         tree.GetItemImage(tree.GetParentItem(item)) == kFavouritesImage;
}

// Climbs from the row to its root, putting each folder name in front. Row "a" under "docs" under a
// favourite at "/home/u/" builds "a/", then "docs/a/", and returns "/home/u/docs/a/". No separator
// is added after the base, so the base must bring its own.
CWString rg_CorvaneMuLuShuKuang1::ItemToPath(int32_t item) {
  if (item == -1) item = tree.GetSelectedItem();
  if (item < 0 || item >= tree.itemCount) return CWString();
  CWString relative;
  // Bounds the climb by the number of rows, so a parent chain that never reaches a root ends with
  // "" instead of looping.
  for (int32_t guard = 0; guard <= tree.itemCount; ++guard) {
    TreeItemLocation at;
    const int32_t image = tree.GetItemImage(item, &at);
    switch (image) {
      case kFolderImage:
      case kOpenFolderImage:
        relative = tree.GetItemText(item, &at) + u"/" + relative;
        item = tree.GetParentItem(item, &at);
        if (item < 0) return CWString();
        continue;
      case kDesktopImage:
      case kDocumentsImage:
      case kSystemDriveImage:
      case kDriveImage:
      case kShortcutImage: {
        CWString base;
        if (image == kDesktopImage) {
          base = GetSpecialFolder(kDesktopFolder);
        } else if (image == kDocumentsImage) {
          base = GetSpecialFolder(kDocumentsFolder);
        } else if (image == kShortcutImage) {
          const int32_t value = tree.GetItemUserValue(item, &at);
          if (IsFavourite(item)) {
            base = favouritePaths.Get(value);
          } else if (value >= 0 && value < systemFolderPaths.GetCount()) {
            base = systemFolderPaths[value];
          }
        } else {
          base = DriveRoot(item);
        }
        // A folder below an item without a path has none either.
        return base.IsEmpty() && !relative.IsEmpty() ? CWString() : base + relative;
      }
      case kComputerImage:
        // A group row itself answers with its caption, which is not a path; a folder climbing
        // straight into a group has no path.
        return relative.IsEmpty() ? CWString(u"我的电脑") : CWString();
      case kSystemGroupImage:
        return relative.IsEmpty() ? CWString(u"系统夹") : CWString();
      case kFavouritesImage:
        return relative.IsEmpty() ? CWString(u"收藏夹") : CWString();
      default:
        return CWString();
    }
  }
  return CWString();
}

// Returns the first level 0 row with this image, or -1.
int32_t rg_CorvaneMuLuShuKuang1::FindRoot(int32_t image) {
  std::vector<int32_t> items;
  std::vector<int64_t> starts;
  tree.ListItemsAtLevel(0, items, starts);
  for (int32_t item : items)
    if (tree.GetItemImage(item) == image) return item;
  return -1;
}

// One pass over the parent's subtree, never a sibling search per child.
int32_t rg_CorvaneMuLuShuKuang1::FindChild(int32_t parent, const CWString& text) {
  TreeItemLocation at;
  if (!tree.LocateItem(parent, at)) return -1;
  const int32_t childLevel = at.level + 1;
  for (int32_t item = parent + 1; item < tree.itemCount; ++item) {
    // The location of the row before is handed in as the starting point, which is what keeps this
    // a single pass.
    if (!tree.LocateItem(item, at, item - 1)) return -1;
    // A row above the child level ends the parent's subtree. Deeper rows are passed over.
    if (at.level < childLevel) return -1;
    if (at.level == childLevel && tree.GetItemText(item, &at) == text) return item;
  }
  return -1;
}

void rg_CorvaneMuLuShuKuang1::SelectAndFocus(int32_t item) {
  CObjectPointer self = self_.Pointer();
  tree.SetSelectedItem(item);
  // Selecting raises SelectionChanged, and the owner's handler may end this object.
  if (self.IsSet()) tree.itemCanvas.SetFocus();
}

// Selects the row for an existing path and returns its index, or -1. It picks the starting root,
// then goes down one name at a time, loading folders on the way. A sub-folder left out by the name
// filter has no row and gives -1.
int32_t rg_CorvaneMuLuShuKuang1::LocatePath(const CWString& path) {
  CWString p = ExistingPath(path);
  if (p.IsEmpty()) return -1;
  // The closing slash lets a path that names a root itself match that root: "/mnt/usb" has to
  // begin with "/mnt/usb/".
  p = WithSlash(p);
  int32_t start = -1;
  CWString rest;
  // The desktop and documents count only as a leading prefix, taken once.
  const CWString desktop = GetSpecialFolder(kDesktopFolder);
  const CWString documents = GetSpecialFolder(kDocumentsFolder);
  if (!desktop.IsEmpty() && p.StartsWith(desktop.View())) {
    start = FindRoot(kDesktopImage);
    rest = p.Mid(desktop.Length());
  } else if (!documents.IsEmpty() && p.StartsWith(documents.View())) {
    start = FindRoot(kDocumentsImage);
    rest = p.Mid(documents.Length());
  } else {
    std::vector<int32_t> items;
    std::vector<int64_t> starts;
    tree.ListItemsAtLevel(1, items, starts);
    int32_t longest = 0;
    for (int32_t item : items) {
      const int32_t image = tree.GetItemImage(item);
      if (image != kSystemDriveImage && image != kDriveImage) continue;
      const CWString root = DriveRoot(item);
      // The longest matching root wins, since "/" begins every absolute path. With roots "/" and
      // "/mnt/usb/", the path "/mnt/usb/a/" starts at the second and leaves "a/".
      if (!root.IsEmpty() && root.Length() > longest && p.StartsWith(root.View())) {
        longest = root.Length();
        start = item;
      }
    }
    rest = p.Mid(longest);
  }
  if (start < 0) return -1;
  // Names as they stand: " lead" and "trail " are folders of their own.
  const rg_WenBenShuZuLei pieces = SplitText(rest, u"/", false, true);
  // Nothing is left after the prefix: the path is the root row itself.
  if (pieces.GetCount() == 0) {
    SelectAndFocus(start);
    return start;
  }
  CObjectPointer self = self_.Pointer();
  if (IsUnloaded(start)) LoadSubfolders(start);
  int32_t current = start;
  for (int32_t k = 0; k < pieces.GetCount() && self.IsSet(); ++k) {
    const int32_t candidate = FindChild(current, pieces[k]);
    if (candidate < 0) return -1;
    if (k == pieces.GetCount() - 1) {
      SelectAndFocus(candidate);
      return candidate;
    }
    // The rows replaced lie below the candidate, so its own index still holds for the next round.
    if (IsUnloaded(candidate)) LoadSubfolders(candidate);
    current = candidate;
  }
  return -1;
}

// Tries the tree as it stands first. If that fails for a path that does exist, the tree may be out
// of date, so the roots are rebuilt, which drops all loaded rows, and the search runs once more. A
// path that does not exist causes no rebuild.
void rg_CorvaneMuLuShuKuang1::GoToPath(const CWString& path) {
  CObjectPointer self = self_.Pointer();
  if (LocatePath(path) >= 0 || !self.IsSet()) return;
  if (ExistingPath(path).IsEmpty()) return;
  FillRoots();
  if (self.IsSet()) LocatePath(path);
}

// --- Events of the inner tree ------------------------------------------------------------

int32_t rg_CorvaneMuLuShuKuang1::OnTreeSelectionChanged(int32_t item, int32_t reason) {
  if (item == -1 || reason == Tree::kByRightClick) return 0;
  // With at most one row ticked, the tick moves to the selected row; with two or more, the ticks
  // stay as they are.
  if (checkFollowsSelection == 1) {
    std::vector<int32_t> ticked;
    std::vector<int64_t> starts;
    tree.ListCheckedItems(ticked, starts);
    if (ticked.size() == 1) tree.SetItemCheckState(ticked[0], 0, false);
    if (ticked.size() < 2) tree.SetItemCheckState(item, 1, false);
  }
  // Raised last, so that the owner's handler already finds the moved tick.
  SelectionChanged.Fire(this, reason);
  return 0;
}

int32_t rg_CorvaneMuLuShuKuang1::OnTreeExpandToggling(int32_t item) {
  const int32_t state = tree.GetItemExpandState(item);
  // Loads the children before they are shown. Once loaded, the "+" row is gone and later toggles
  // do not list the folder again.
  if ((state == 0 || state == 1) && IsUnloaded(item)) LoadSubfolders(item);
  return 0;
}

int32_t rg_CorvaneMuLuShuKuang1::OnTreeFilesDropped(const rg_WenBenShuZuLei& paths) {
  FilesDropped.Fire(this, paths);
  return 0;
}

int32_t rg_CorvaneMuLuShuKuang1::OnTreeCheckToggled() {
  CheckToggled.Fire(this);
  return 0;
}
