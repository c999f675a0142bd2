#pragma once

#include <cstdint>
#include <functional>

#include "base/arrays.h"
#include "base/maps.h"
#include "base/sync.h"
#include "base/wstring.h"
#include "components/component_events.h"
#include "components/tree_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/win_container.h"

// The folder commands of the directory tree under one top-level item.
class rg_CorvaneMuLuShuKuangCaiChanLei
    : public CObjectOf<rg_CorvaneMuLuShuKuangCaiChanLei, rg_CaiChanLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian_MuLuShu::rg_CorvaneMuLuShuKuangCaiChanLei";
  static constexpr auto Fields() { return std::tuple<>(); }

  enum Command : int32_t {
    kTopLevel = 60000,
    kReadIn = 60002,
    kOpen = 60003,
    kRename = 60005,
    kDelete = 60006,
    kCopyName = 60008,
    kCopyPath = 60009,
    kTickChildren = 60011,
    kRefresh = 60012,
    kAddFavourite = 60013,
    kNewFolder = 60014,
    kRebuild = 60016,
    kGoToClipboardPath = 60017,
  };

  CWString GetDesignText() const override;
};

// Where the tree finds its drives; tests give fake ones. An empty member
// stands for the system's own (ListDrives, DriveLabel, IsDriveReady).
struct DirectoryTreeDrives {
  std::function<rg_WenBenShuZuLei()> listRoots;
  std::function<CWString(const CWString& root)> label;
  std::function<bool(const CWString& root)> ready;
};
void SetDirectoryTreeDrives(DirectoryTreeDrives drives);

// The directory tree box: five root groups (desktop, documents, the computer
// with its drives, nine system folders, the favourites) over the tree box,
// with the folders below loaded one level at a time, on first opening.
//
// Rules:
// - An item's kind is its image: 11 desktop, 7 documents, 6 computer, 9 the
//   system drive "/", 10 another drive, 8 system-folder group, 3 a system
//   folder or (below image 2) a favourite, 2 favourites group, 5/4 a folder,
//   -1 with text "+" a placeholder that marks an unloaded folder. A drive's
//   user value is its index in the roots of the last fill (never parsed from
//   its text "label (mount point)"); a system folder's is its index, a
//   favourite's its id.
// - Paths end with "/" and compare exactly, every name as it stands (blanks
//   too). Group items give their captions, which name no folder (paths
//   exist only when absolute).
// - A level lists the folders and the links to folders, but no name that
//   an item would store otherwise (see ShownSubfolders).
// - A path is located below the desktop or documents folder when it begins
//   with it, else below the drive whose root is its longest leading prefix.
// - Favourites live in the settings section controlName + "_收藏夹" as
//   id + "名称" and id + "路径"; a new id is one not in use.
// - A folder rename renames the folder of the item whose edit began, only
//   while that item still stands for it; a name holding "/" or NUL, ".",
//   "..", only blanks or a name the tree would not show is refused.
//   Renames never replace a folder.
class rg_CorvaneMuLuShuKuang1 : public CObjectOf<rg_CorvaneMuLuShuKuang1, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian_MuLuShu::rg_CorvaneMuLuShuKuang1";
  static constexpr auto Fields() {
    using T = rg_CorvaneMuLuShuKuang1;
    using namespace fields;
    constexpr unsigned kCopyStream = kCopy | kStream;
    return std::make_tuple(
        Deep(&T::paintEnabled), Identity(&T::tree), Deep(&T::rootsFilled), Deep(&T::controlName),
        Deep(&T::checkFollowsSelection), With<kCopyStream>(&T::favouritePaths),
        With<kCopyStream>(&T::systemFolderPaths), Deep(&T::renameDriveLetter),
        With<kCopyStream>(&T::menu), With<kCopy>(&T::driveRoots_), Skip(&T::FilesDropped),
        Skip(&T::SelectionChanged), Skip(&T::RightClicked), Skip(&T::CheckToggled));
  }

  using FilesSlot = ComponentEvent<int32_t(const rg_WenBenShuZuLei& paths)>;
  using SelectionSlot = ComponentEvent<int32_t(int32_t reason)>;
  using M = rg_CorvaneMuLuShuKuangCaiChanLei;

  enum Image : int32_t {
    kPlaceholderImage = -1,
    kFavouritesImage = 2,
    kShortcutImage = 3,
    kOpenFolderImage = 4,
    kFolderImage = 5,
    kComputerImage = 6,
    kDocumentsImage = 7,
    kSystemGroupImage = 8,
    kSystemDriveImage = 9,
    kDriveImage = 10,
    kDesktopImage = 11,
  };
  static constexpr int32_t kTreeId = 101;

  rg_CorvaneMuLuShuKuang1();
  rg_CorvaneMuLuShuKuang1(const rg_CorvaneMuLuShuKuang1&) = delete;
  rg_CorvaneMuLuShuKuang1& operator=(const rg_CorvaneMuLuShuKuang1& other) {
    CopyFrom(other);
    return *this;
  }

  int32_t GetDesignWidth() const override { return 379; }
  int32_t GetDesignHeight() const override { return 514; }
  void BuildContent() override;

  // Loads the icons and fills the tree once (its first showing does).
  void EnsureRootsFilled();
  // Rebuilds the whole tree; no item is selected afterwards.
  void FillRoots();
  // Reads one level of sub-folders below the item from disk.
  void LoadSubfolders(int32_t item);
  // The path of an item (-1: the selected one); "" for none.
  CWString ItemToPath(int32_t item);
  CWString GetSelectedPath() { return ItemToPath(-1); }
  // Selects the item of an existing folder, loading levels on the way, and
  // gives the tree the focus; -1 when it is not found.
  int32_t LocatePath(const CWString& path);
  // LocatePath, and once more after a rebuild when the path exists.
  void GoToPath(const CWString& path);

  // Commands and keys.
  void UpdateMenuStates();
  void RunMenuCommand(int32_t command);
  int32_t OnTreeKeyDown(int32_t key, int32_t flags);
  int32_t OnLabelEditStarting(int32_t item);
  int32_t OnLabelEditCommitted(int32_t item, const CWString& oldText, const CWString& newText);
  void CreateNewFolder();

  // Whether the item is a folder with an unloaded level below it.
  bool IsUnloaded(int32_t item);
  bool IsFavourite(int32_t item);
  // Whether a folder name may be given to a folder here.
  static bool IsAcceptableFolderName(const CWString& name);

  void SetFilesDroppedHandler(FilesSlot::Handler h, const CObjectPointer& receiver) {
    SetComponentHandler(*this, FilesDropped, h, receiver);
  }
  void SetSelectionChangedHandler(SelectionSlot::Handler h, const CObjectPointer& receiver) {
    SetComponentHandler(*this, SelectionChanged, h, receiver);
  }
  void SetRightClickedHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver) {
    SetComponentHandler(*this, RightClicked, h, receiver);
  }
  void SetCheckToggledHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver) {
    SetComponentHandler(*this, CheckToggled, h, receiver);
  }
  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order.
  CWString controlName = u"目录树";
  int32_t checkFollowsSelection = 1;
  int32_t paintEnabled = 0;
  rg_CorvaneShuXingKuang tree;
  int32_t rootsFilled = 0;
  FilesSlot FilesDropped;
  rg_ZhengShuDaoWenBenHaXiBiao favouritePaths;
  rg_WenBenShuZuLei systemFolderPaths;
  // The drive whose label is being edited: its index in the fill's roots.
  char16_t renameDriveLetter = 0;
  SelectionSlot SelectionChanged;
  rg_CorvaneMuLuShuKuangCaiChanLei menu;
  ComponentEventSlot RightClicked;
  ComponentEventSlot CheckToggled;

 private:
  struct Favourite {
    int32_t id = 0;
    CWString name;
    CWString path;
  };
  // The sub-folders as the tree shows them: links to folders are folders
  // here; names an item cannot hold as they stand (with U+0201 U+0403) are
  // left out, as names that are not UTF-8 are, so that no item reads as
  // another folder.
  static rg_WenBenShuZuLei ShownSubfolders(const CWString& folder);
  static bool HasShownSubfolder(const CWString& folder);
  CWString FavouritesSection() const { return controlName + u"_收藏夹"; }
  std::vector<Favourite> ReadFavourites();
  int32_t UnusedFavouriteId();
  void AppendDrives();
  void AppendWithPlaceholder(const CWString& text, int32_t image, int32_t userValue, int32_t level,
                             const CWString& path);
  CWString DriveRoot(int32_t item);
  CWString DriveSuffix(int32_t index) const;
  int32_t FindRoot(int32_t image);
  int32_t FindChild(int32_t parent, const CWString& text);
  void SelectAndFocus(int32_t item);

  // Events of the inner tree and of the container.
  int32_t OnShown();
  int32_t OnResized();
  int32_t OnTreeSelectionChanged(int32_t item, int32_t reason);
  int32_t OnTreeExpandToggling(int32_t item);
  int32_t OnTreeRightClicked();
  int32_t OnTreeFilesDropped(const rg_WenBenShuZuLei& paths);
  int32_t OnTreeCheckToggled();
  int32_t OnRawMessage(uint32_t message, intptr_t wParam);

  // Commands.
  void DeleteSelected();
  void AddFavourite();
  void TickChildren();
  void GoToClipboardPath();
  int32_t CommitFolderRename(int32_t item, const CWString& newText);
  int32_t CommitDriveLabel(int32_t item, const CWString& oldText, const CWString& newText);

  rg_WenBenShuZuLei driveRoots_;
  // The path of the folder whose label edit began.
  CWString renamedPath_;
  bool labelStripped_ = false;
  CSelfPointer self_{this};
};
