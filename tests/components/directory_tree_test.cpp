/*
 * Drives a folder-tree control through its public calls, simulated keys and clicks, and checks
 * both the tree items and the effects on disk, settings, clipboard and launcher. A fixture builds
 * a private home, fake drives and a settings file below a temporary folder, then installs
 * process-wide hooks that lead the control there. Tests put their files and favourites in place,
 * call Build, select an item by text or by path, run a command and read back the state. Item
 * numbers hold only until the tree changes, so they are looked up again after loads and rebuilds
 * where needed. Hooks, answers to message boxes and held keys must be set before the action that
 * consults them.
 */
#include "components/directory_tree.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "components/component_events.h"
#include "platform/os/data_folder.h"
#include "platform/os/file_operations.h"
#include "platform/os/known_folders.h"
#include "platform/os/mount_points.h"
#include "platform/os/process_launcher.h"
#include "platform/os/system.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "services/settings_store.h"
#include "tests/common/scoped_env.h"
#include "tests/common/test_env.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

using Dir = rg_CorvaneMuLuShuKuang1;
using M = rg_CorvaneMuLuShuKuangCaiChanLei;
// Key values as SimulateKey takes them. Hex and decimal are mixed but lie on one scale: kF2 is
// 0x71, which is 113, so kF3 follows at 114, kF5 at 116 and kF7 at 118.
constexpr int32_t kRight = 0x27, kF2 = 0x71, kF3 = 114, kF5 = 116, kF7 = 118, kDel = 46;
// Separate bits, so they can be joined with "|": Ctrl with Shift is 0x2000 | 0x8000 = 0xA000.
constexpr int32_t kCtrl = 0x2000, kShift = 0x8000;

// The tests build paths as UTF-8 std::string, while the tree takes and returns CWString; both
// sides of a comparison must be brought to one form.
CWString W(const std::string& s) { return CWString::FromUtf8(s); }
// A failed ASSERT returns from this helper only; the calling test runs on with the failure
// recorded.
void MakeDir(const std::string& p) { ASSERT_TRUE(CreateDirectoryTree(W(p))) << p; }
bool Exists(const std::string& p) {
  struct stat st;
  // lstat looks at the entry itself. With stat, a link whose target is gone would count as missing
  // although the link is still there.
  return lstat(p.c_str(), &st) == 0;
}

// Takes the place of the process launcher, so that opening a folder starts no program and can be
// checked by its arguments.
class Recorder : public IProcessLauncher {
 public:
  bool Start(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return true;
  }
  // Leaves no trace in `started`: only what goes through Start is counted by the tests.
  int Run(const std::vector<std::string>&, int) override { return 1; }
  // Says yes to every name, so the result does not depend on the programs installed on the
  // machine.
  bool HasProgram(const std::string&) override { return true; }
  // One entry per Start call. The last argument of an entry is compared with the opened folder's
  // path.
  std::vector<std::vector<std::string>> started;
};

// Receives the tree's events and logs them as text in order of arrival, so one comparison checks
// number, order and reason together.
class Owner : public CBaseObject {
 public:
  int32_t OnSelection(int32_t reason) {
    // The reason becomes part of the text: a report with reason 0 is logged as "sel 0".
    events.push_back("sel " + std::to_string(reason));
    return 0;
  }
  int32_t OnRight() {
    events.push_back("right");
    return 0;
  }
  std::vector<std::string> events;
  // The handle given to the tree's handler setters along with a member handler; it names the
  // object on which the handler runs.
  CSelfPointer self{this};
};

// A home with desktop and documents folders, two mounted drives (one inside
// the other) and one that is not ready, a label folder and a settings file.
class DirectoryTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Everything the fixture creates hangs below this folder, including the home, the mount points
    // and the fake devices.
    base_ = MakeTempDir("lumitra-dirtree");
    home_ = base_ + "/home";
    // Set before the tree exists, because it looks up the home, desktop and trash places through
    // these variables. The ScopedEnv objects are kept in env_ so that the values last for the
    // whole test.
    env_.push_back(std::make_unique<ScopedEnv>("HOME", home_));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", home_ + "/.config"));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", home_ + "/.local/share"));
    // "$HOME" is written literally: in this file format the reader replaces it, here with home_.
    WriteFileBytes(home_ + "/.config/user-dirs.dirs",
                   "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
    // The desktop gets two levels so that it can be expanded, and a folder below it again; the
    // documents folder stays empty to show an item without a placeholder.
    MakeDir(home_ + "/桌面/报告/2024");
    MakeDir(home_ + "/文档");
    data_ = base_ + "/mnt/data";
    // This folder is reachable twice: as a drive of its own and as the subfolder "inner" of the
    // data drive. Lookups have to settle on the drive.
    inner_ = data_ + "/inner";
    MakeDir(data_ + "/Work/Sub");
    MakeDir(data_ + "/Other");
    MakeDir(data_ + "/.hidden/x");
    MakeDir(inner_ + "/Deep");
    MakeDir(base_ + "/mnt/gone");
    WriteFileBytes(data_ + "/Work/file.txt", "x");
    // Plain empty files are enough for devices here, since they serve only as targets of the label
    // links.
    WriteFileBytes(base_ + "/dev/sda1", "");
    WriteFileBytes(base_ + "/dev/sdb1", "");
    WriteFileBytes(base_ + "/dev/sdc1", "");
    MakeDir(base_ + "/by-label");
    // Only sda1 and sdb1 get a label. sdc1, mounted at inner_, has none, so its item text starts
    // with a blank: " (path)".
    symlink((base_ + "/dev/sda1").c_str(), (base_ + "/by-label/系统").c_str());
    symlink((base_ + "/dev/sdb1").c_str(), (base_ + "/by-label/Data").c_str());
    // Lines in the layout of Linux mountinfo. In the second one, 2 is the mount's id, 1 its
    // parent's id and data_ the mount point; behind the dash stand the file system type, the
    // device and its options.
    mountinfo_ = "1 0 8:1 / / rw - ext4 " + base_ + "/dev/sda1 rw\n" + "2 1 8:17 / " + data_ +
                 " rw - ext4 " + base_ + "/dev/sdb1 rw\n" + "3 2 8:33 / " + inner_ + " rw - vfat " +
                 base_ + "/dev/sdc1 rw\n" + "4 1 8:49 / " + base_ + "/mnt/gone rw - vfat " + base_ +
                 "/dev/sdd1 rw\n";
    DirectoryTreeDrives drives;
    // Local copies, captured by value, so these callbacks do not reach into the fixture.
    const std::string info = mountinfo_, labels = base_ + "/by-label", gone = base_ + "/mnt/gone/";
    drives.listRoots = [info] { return rg_WenBenShuZuLei(DriveRootsFrom(info)); };
    drives.label = [info, labels](const CWString& root) {
      return DriveLabelFrom(root, info, labels);
    };
    // Roots are handed over with a closing slash, so `gone` carries one too; without it the
    // comparison would never match and the drive would be listed.
    drives.ready = [gone](const CWString& root) { return root.ToUtf8() != gone; };
    SetDirectoryTreeDrives(drives);
    // Logs each request before deciding, so refused ones are logged too. The single label "拒绝" is
    // turned down, which lets a test see how a refusal is handled.
    SetDriveLabelSetter([this](const CWString& root, const CWString& label) {
      labelCalls_.push_back(root.ToUtf8() + "=" + label.ToUtf8());
      return label != u"拒绝";
    });
    SetProcessLauncher(&launcher_);
    g_Settings.Load(W(base_ + "/软件配置.ini"), 0);
    // A section that is not the favourites' own. The tree must name or select its section itself
    // and cannot lean on what was current before.
    g_Settings.currentSection = u"其他";
  }
  void TearDown() override {
    // The tree goes first, while the hooks and the settings it may use are still in place.
    dir_.reset();
    // The hooks outlive a test, while the label setter holds `this` and the launcher pointer leads
    // to a member. Left in place, they would point into a destroyed fixture.
    SetDirectoryTreeDrives({});
    SetDriveLabelSetter(nullptr);
    SetProcessLauncher(nullptr);
    SetMenuResponder(nullptr);
    g_Settings.Close();
  }
  // Builds the tree with favourite `id` stored as `name` at `path`.
  void BuildWithFavourite(int id, const CWString& name, const CWString& path) {
    // WriteSettingText takes only key and value, so the section has to be chosen beforehand. For
    // id 7 the keys are "7名称" and "7路径"; they must exist before Build, because the fill reads
    // them.
    g_Settings.currentSection = u"目录树_收藏夹";
    WriteSettingText(CWString::FromInt(id) + u"名称", name);
    WriteSettingText(CWString::FromInt(id) + u"路径", path);
    Build();
  }
  void Build() {
    dir_ = std::make_unique<Dir>();
    ASSERT_TRUE(dir_->Create(&window_.form, 1, 0, 0, 380, 500));
    // The fill happens on the first showing, so the events have to be processed before any item
    // can be looked at.
    PumpEvents();
    ASSERT_EQ(dir_->rootsFilled, 1);  // filled on its first showing
    // Handlers are attached only after the first fill, so the log holds nothing but what the test
    // itself sets off.
    owner_.events.clear();
    dir_->SetSelectionChangedHandler(&MemberHandler<&Owner::OnSelection>, owner_.self.Pointer());
    dir_->SetRightClickedHandler(&MemberHandler<&Owner::OnRight>, owner_.self.Pointer());
  }
  rg_CorvaneShuXingKuang& Tree() { return dir_->tree; }
  // The first item with this text, -1 when none.
  int32_t Find(const CWString& text) {
    // Items are numbered from the top and the favourites group comes last. Where a loaded folder
    // and a favourite share the text "Work", the folder is the one returned.
    for (int32_t i = 0; i < Tree().itemCount; ++i)
      if (Tree().GetItemText(i) == text) return i;
    return -1;
  }
  std::string SelectedPath() { return dir_->GetSelectedPath().ToUtf8(); }
  void Key(int32_t key, int32_t flags = 0) {
    // Keys go to the canvas that draws the items, not to the outer control. Pumping afterwards
    // lets work the key has posted finish before the test goes on.
    SimulateKey(Tree().itemCanvas, key, CWString(), flags);
    PumpEvents();
  }
  // Opens the editor on the selected item through F2 and commits a text.
  void Rename(const CWString& text) {
    // Works on the current selection, so the caller selects first. Whether the tree accepts the
    // new text is left for the caller to check.
    Key(kF2);
    ASSERT_TRUE(Tree().IsLabelEditOpen());
    Tree().labelEditor.SetText(text);
    Tree().CommitLabelEdit();
    PumpEvents();
  }
  // A drive's text is its label, a blank and the root in parentheses without its closing slash,
  // whereas its path from ItemToPath ends in one.
  CWString DataLabel() { return u"Data (" + W(data_) + u")"; }

  std::string base_, home_, data_, inner_, mountinfo_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  // Entries read "root=label", for example data_ + "/=Backup"; the slash belongs to the root.
  std::vector<std::string> labelCalls_;
  Recorder launcher_;
  CTestWindow window_{400, 520};
  CFakeInputState input_;
  // Answers are given before the action that opens a box. Requests() keeps piling up during a
  // test, so the expected counts include earlier boxes.
  CMessageBoxScript boxes_;
  Owner owner_;
  // Declared last and therefore destroyed first, ahead of the window it is created in and the
  // owner its handlers lead to.
  std::unique_ptr<Dir> dir_;
};

TEST_F(DirectoryTreeTest, RootsAndTheDefaultFavourite) {
  Build();
  auto& t = Tree();
  struct Row {
    CWString text;
    int32_t image, level;
  };
  // The expected top of the tree, row by row. A "+" with image -1, one level deeper, is the
  // placeholder that makes an item expandable before its folder has been read.
  const std::vector<Row> head = {
      {u"桌面", 11, 0},     {u"+", -1, 1},       {u"我的文档", 7, 0},
      {u"我的电脑", 6, 0},  {u"系统 (/)", 9, 1}, {u"+", -1, 2},
      {DataLabel(), 10, 1}, {u"+", -1, 2},       {u" (" + W(inner_) + u")", 10, 1},
      {u"+", -1, 2},        {u"系统夹", 8, 0},   {u"我的收藏夹", 3, 1},
  };
  // Only these twelve rows are compared; further system folders and the favourites follow them.
  ASSERT_GE(t.itemCount, static_cast<int32_t>(head.size()));
  for (size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(t.GetItemText(static_cast<int32_t>(i)), head[i].text) << i;
    EXPECT_EQ(t.GetItemImage(static_cast<int32_t>(i)), head[i].image) << i;
    EXPECT_EQ(t.GetItemLevel(static_cast<int32_t>(i)), head[i].level) << i;
  }
  // The documents folder holds nothing: no placeholder. The drive that is
  // not ready is left out.
  EXPECT_EQ(Find(u" (" + W(base_) + u"/mnt/gone)"), -1);
  const int32_t group = Find(u"收藏夹");
  ASSERT_GE(group, 0);
  // With no favourite stored, the fill adds this one by itself and saves it.
  EXPECT_EQ(t.GetItemText(group + 1), u"本软件所在目录");
  rg_WenBenShuZuLei keys;
  // The section is passed explicitly here, so the count does not depend on
  // g_Settings.currentSection.
  EXPECT_EQ(ListSettingKeys(keys, u"名称", CWString(), u"目录树_收藏夹", CWString(), CWString()),
            1);
  g_Settings.currentSection = u"目录树_收藏夹";
  // A favourite's item carries its id as user value; the same number starts its setting keys,
  // which ties the row to its stored path.
  const int32_t id = t.GetItemUserValue(group + 1);
  EXPECT_EQ(ReadSettingText(CWString::FromInt(id) + u"路径"), DataFolder());
  // No item selected after a fill, the first row on top; a second fill
  // writes nothing more.
  t.SetSelectedItem(5);
  dir_->FillRoots();
  EXPECT_EQ(t.GetSelectedItem(), -1);
  EXPECT_EQ(t.topItem, 0);
  EXPECT_EQ(ListSettingKeys(keys, u"名称", CWString(), u"目录树_收藏夹", CWString(), CWString()),
            1);
}

// Reading the settings processes pending events, which may fill the tree
// again: the outer fill must not be half built then.
TEST_F(DirectoryTreeTest, AFillDuringTheSettingsReadLeavesOneWholeTree) {
  Build();
  const int32_t items = Tree().itemCount;
  int nested = 0;
  // Posted before the outer fill begins, so the call is already pending when that fill reads the
  // settings and runs in the middle of it.
  PostToUiThread([&] {
    ++nested;
    dir_->FillRoots();
  });
  dir_->FillRoots();
  PumpEvents();
  EXPECT_EQ(nested, 1);
  // Both fills together must leave the count of a single one: neither doubled rows from two runs
  // nor missing ones from a broken-off run. The first and the last row are checked as well.
  EXPECT_EQ(Tree().itemCount, items);
  EXPECT_EQ(Find(u"桌面"), 0);
  EXPECT_EQ(Tree().GetItemText(items - 1), u"本软件所在目录");
}

TEST_F(DirectoryTreeTest, CopiesTakeTheItemsAndAreNeverEqual) {
  Build();
  // Never created as a window; the copy has to work on the items and lists alone.
  Dir copy;
  ASSERT_TRUE(copy.CopyFrom(*dir_));
  EXPECT_EQ(copy.tree.itemCount, Tree().itemCount);
  // Item 4 is the root drive "系统 (/)" in the order checked by the first test, so the copy must be
  // able to resolve it to "/".
  EXPECT_EQ(copy.ItemToPath(4), CWString(u"/"));
  // The system folder paths are kept beside the tree's items and have to be copied separately.
  EXPECT_EQ(copy.systemFolderPaths.GetCount(), 9);
  // Equality means the same object here: even a fresh copy with identical items differs from its
  // source.
  EXPECT_FALSE(copy.IsEqual(*dir_));
  EXPECT_TRUE(dir_->IsEqual(*dir_));
  EXPECT_TRUE(dir_->menu.IsKindOf(rg_CaiChanLei::ClassInfo()));
  EXPECT_STREQ(Dir::kClassName,
               "rg_CorvaneMingLingJi_ChuangKouZuJian_MuLuShu::rg_CorvaneMuLuShuKuang1");
}

TEST_F(DirectoryTreeTest, AFavouritePathWithoutSlashGetsOne) {
  BuildWithFavourite(7, u"工作", W(data_ + "/Work"));
  const int32_t fav = Find(u"工作");
  ASSERT_GE(fav, 0);
  // The stored path has no closing slash, but the item's path gets one. Child paths are made by
  // appending names, so without it "Sub" would turn into "WorkSub/".
  EXPECT_EQ(dir_->ItemToPath(fav), W(data_ + "/Work/"));
  dir_->LoadSubfolders(fav);
  const int32_t sub = Find(u"Sub");
  ASSERT_GT(sub, fav);
  EXPECT_EQ(dir_->ItemToPath(sub), W(data_ + "/Work/Sub/"));
}

TEST_F(DirectoryTreeTest, ItemToPathByKind) {
  Build();
  auto& t = Tree();
  struct Case {
    CWString text;
    std::string path;
  } cases[] = {
      {u"桌面", home_ + "/桌面/"}, {u"我的文档", home_ + "/文档/"},
      {u"我的电脑", "我的电脑"},   {u"系统 (/)", "/"},
      {DataLabel(), data_ + "/"},  {u"系统夹", "系统夹"},
      {u"收藏夹", "收藏夹"},       {u"我的收藏夹", ""},
      {u"Windows安装目录", "/"},   {u"Windows系统目录", "/usr/bin/"},
  };
  // Folder items yield a path ending in a slash. The three groups "我的电脑", "系统夹" and "收藏夹" return
  // their own caption instead, so a caller cannot take every non-empty result for a folder.
  for (const auto& c : cases) EXPECT_EQ(dir_->ItemToPath(Find(c.text)), W(c.path)) << c.text;
  EXPECT_EQ(dir_->ItemToPath(1), CWString());  // a placeholder
  EXPECT_EQ(dir_->ItemToPath(t.itemCount), CWString());
  EXPECT_EQ(dir_->ItemToPath(-1), CWString());  // nothing selected
  ASSERT_GE(dir_->LocatePath(W(data_ + "/Work/Sub")), 0);
  EXPECT_EQ(SelectedPath(), data_ + "/Work/Sub/");
  // Group captions name no folder, even where the working folder holds one.
  MakeDir(base_ + "/我的电脑");
  ASSERT_EQ(chdir(base_.c_str()), 0);
  EXPECT_EQ(dir_->LocatePath(u"我的电脑"), -1);
}

TEST_F(DirectoryTreeTest, LocateAndGoToPaths) {
  // A drive folder whose path holds the desktop path in its middle.
  const std::string holding = data_ + home_ + "/桌面";
  // home_ is absolute, so this path contains the whole desktop path further in. Looking for the
  // desktop path anywhere in the text would choose the desktop item; it counts only at the start.
  MakeDir(holding);
  Build();
  auto& t = Tree();
  struct Case {
    std::string path;
    std::string parentText;  // the selected item's parent ("-" for none)
    std::string selected;    // "" when nothing is found
  } cases[] = {
      {home_ + "/桌面/报告/2024", "报告", home_ + "/桌面/报告/2024/"},
      {"  " + home_ + "/桌面/  ", "-", home_ + "/桌面/"},
      {holding, home_.substr(home_.rfind('/') + 1), holding + "/"},
      {inner_ + "/Deep", " (" + inner_ + ")", inner_ + "/Deep/"},
      {inner_, "我的电脑", inner_ + "/"},
      {data_ + "/Work/", DataLabel().ToUtf8(), data_ + "/Work/"},
      {"/", "我的电脑", "/"},
      {data_ + "/WORK", "", ""},
      {data_ + "/missing", "", ""},
      {data_ + "/.hidden/x", "", ""},
  };
  for (const auto& c : cases) {
    // Cleared each time, so a selection left by the previous case cannot pass for a result of this
    // one.
    t.SetSelectedItem(-1);
    const int32_t item = dir_->LocatePath(W(c.path));
    if (c.selected.empty()) {
      EXPECT_EQ(item, -1) << c.path;
      continue;
    }
    ASSERT_GE(item, 0) << c.path;
    EXPECT_EQ(t.GetSelectedItem(), item);
    EXPECT_EQ(SelectedPath(), c.selected) << c.path;
    // The parent tells which branch was taken. For inner_ + "/Deep" both the data drive and the
    // inner drive fit; the expected parent is the inner one, so the longer root wins.
    const int32_t parent = t.GetParentItem(item);
    EXPECT_EQ(parent < 0 ? "-" : t.GetItemText(parent).ToUtf8(), c.parentText) << c.path;
  }
  // A hidden folder exists but is never listed: one rebuild, no selection.
  ASSERT_GE(dir_->LocatePath(W(data_ + "/Work")), 0);
  // The count includes the levels read so far. The rebuild drops them, so a smaller count
  // afterwards shows that it took place.
  const int32_t loaded = t.itemCount;
  dir_->GoToPath(W(data_ + "/.hidden/x"));
  EXPECT_LT(t.itemCount, loaded);
  EXPECT_EQ(t.GetSelectedItem(), -1);
  // A folder made after the fill is found after the rebuild.
  dir_->LocatePath(W(data_ + "/Work"));
  MakeDir(data_ + "/Work/Later");
  dir_->GoToPath(W(data_ + "/Work/Later"));
  EXPECT_EQ(SelectedPath(), data_ + "/Work/Later/");
}

// The children's texts below an item, in order.
std::vector<std::string> ChildTexts(rg_CorvaneShuXingKuang& t, int32_t parent) {
  std::vector<int32_t> items;
  std::vector<int64_t> starts;
  // Level -1 with a parent lists its direct children only: below "Links" it gives "ToWork" but not
  // the "Sub" already loaded under it. `starts` is a second output the call requires.
  t.ListItemsAtLevel(-1, items, starts, parent);
  std::vector<std::string> out;
  for (int32_t item : items) out.push_back(t.GetItemText(item).ToUtf8());
  return out;
}

TEST_F(DirectoryTreeTest, NamesWithBlanksAreFoundAsTheyStand) {
  // Each blank form has a trimmed neighbour that also exists, so trimming too early would land on
  // a real but wrong folder instead of failing.
  for (const char* name : {" lead", "lead", "trail ", "trail", " both ", "both"})
    MakeDir(data_ + "/Blanks/" + name + "/in");
  Build();
  auto& t = Tree();
  struct Case {
    std::string path, selected;
  } cases[] = {
      {data_ + "/Blanks/ lead", data_ + "/Blanks/ lead/"},
      {data_ + "/Blanks/trail ", data_ + "/Blanks/trail /"},
      {data_ + "/Blanks/trail /in", data_ + "/Blanks/trail /in/"},
      {data_ + "/Blanks/ both /in/", data_ + "/Blanks/ both /in/"},
      {data_ + "/Blanks/lead", data_ + "/Blanks/lead/"},
      {data_ + "/Blanks/trail", data_ + "/Blanks/trail/"},
      // Blanks around a path that does not exist as it stands are typed ones.
      {"  " + data_ + "/Blanks/lead  ", data_ + "/Blanks/lead/"},
  };
  for (const auto& c : cases) {
    t.SetSelectedItem(-1);
    EXPECT_GE(dir_->LocatePath(W(c.path)), 0) << "[" << c.path << "]";
    EXPECT_EQ(SelectedPath(), c.selected) << "[" << c.path << "]";
    // The same path is tried again through GoToPath, from an empty selection, to show that both
    // entries treat blanks alike.
    t.SetSelectedItem(-1);
    dir_->GoToPath(W(c.path));
    EXPECT_EQ(SelectedPath(), c.selected) << "[" << c.path << "]";
  }
  const int32_t blanks = t.GetParentItem(t.GetSelectedItem());
  // Names starting with a blank sort before the letters, and "trail" sorts before the longer
  // "trail ".
  EXPECT_EQ(ChildTexts(t, blanks),
            (std::vector<std::string>{" both ", " lead", "both", "lead", "trail", "trail "}));
}

TEST_F(DirectoryTreeTest, LinksToFoldersAreShownAndOpenedLikeFolders) {
  MakeDir(data_ + "/Links");
  // Of the three links made here only this one leads to a folder; the dangling one and the one to
  // a file must not become items.
  ASSERT_EQ(symlink((data_ + "/Work").c_str(), (data_ + "/Links/ToWork").c_str()), 0);
  ASSERT_EQ(symlink((data_ + "/Links/missing").c_str(), (data_ + "/Links/Dangling").c_str()), 0);
  ASSERT_EQ(symlink((data_ + "/Work/file.txt").c_str(), (data_ + "/Links/ToFile").c_str()), 0);
  MakeDir(data_ + "/OnlyLink");
  ASSERT_EQ(symlink((data_ + "/Other").c_str(), (data_ + "/OnlyLink/ToOther").c_str()), 0);
  Build();
  auto& t = Tree();
  ASSERT_GE(dir_->LocatePath(W(data_ + "/Links/ToWork/Sub")), 0);
  // The path keeps the link's name. It is not resolved to data_ + "/Work/Sub/".
  EXPECT_EQ(SelectedPath(), data_ + "/Links/ToWork/Sub/");
  const int32_t link = t.GetParentItem(t.GetSelectedItem());
  EXPECT_EQ(t.GetItemText(link), u"ToWork");
  EXPECT_EQ(t.GetItemImage(link), Dir::kFolderImage);
  EXPECT_EQ(ChildTexts(t, t.GetParentItem(link)), std::vector<std::string>{"ToWork"});
  // A folder holding only a link to a folder can be opened.
  ASSERT_GE(dir_->LocatePath(W(data_ + "/OnlyLink")), 0);
  // Being unloaded means having a placeholder, and that is given only to folders with a subfolder
  // to show. Here the link has to count as one.
  EXPECT_TRUE(dir_->IsUnloaded(t.GetSelectedItem()));
  // Deleting the link trashes the link, never the folder it leads to.
  ASSERT_GE(dir_->LocatePath(W(data_ + "/Links/ToWork")), 0);
  boxes_.Answer(kIdOk);
  Key(kDel);
  EXPECT_FALSE(Exists(data_ + "/Links/ToWork"));
  EXPECT_TRUE(Exists(data_ + "/Work/Sub"));
  EXPECT_TRUE(Exists(data_ + "/Work/file.txt"));
}

// U+0201 U+0403 is the record marker: an item stores it as U+FFFD, so such
// a name would read as another folder's.
TEST_F(DirectoryTreeTest, ANameAnItemCannotHoldIsLeftOut) {
  // In UTF-8, C8 81 is U+0201, D0 83 is U+0403 and EF BF BD is U+FFFD. If the first folder were
  // listed, its item would read exactly like the second one's.
  const std::string marker = "x\xC8\x81\xD0\x83y", replaced = "x\xEF\xBF\xBDy";
  MakeDir(data_ + "/Marks/" + marker + "/in");
  MakeDir(data_ + "/Marks/" + replaced + "/in");
  MakeDir(data_ + "/OnlyMarked/" + marker);
  Build();
  auto& t = Tree();
  ASSERT_GE(dir_->LocatePath(W(data_ + "/Marks/" + replaced)), 0);
  const int32_t item = t.GetSelectedItem();
  EXPECT_EQ(ChildTexts(t, t.GetParentItem(item)), std::vector<std::string>{replaced});
  EXPECT_EQ(dir_->LocatePath(W(data_ + "/Marks/" + marker)), -1);
  ASSERT_GE(dir_->LocatePath(W(data_ + "/OnlyMarked")), 0);
  // Its only subfolder cannot be listed, so no placeholder is promised that would open to nothing.
  EXPECT_FALSE(dir_->IsUnloaded(t.GetSelectedItem()));
  // Nor is a folder renamed to such a name.
  ASSERT_GE(dir_->LocatePath(W(data_ + "/Marks/" + replaced)), 0);
  Rename(W("z\xC8\x81\xD0\x83"));
  EXPECT_EQ(SelectedPath(), data_ + "/Marks/" + replaced + "/");
  EXPECT_FALSE(Exists(data_ + "/Marks/z\xC8\x81\xD0\x83"));
  // "删除" takes the folder the item was made from, and only that one.
  boxes_.Answer(kIdOk);
  Key(kDel);
  EXPECT_FALSE(Exists(data_ + "/Marks/" + replaced));
  EXPECT_TRUE(Exists(data_ + "/Marks/" + marker + "/in"));
}

TEST_F(DirectoryTreeTest, AnEmptyDesktopPathMatchesNothing) {
  // From the innermost outwards, as rmdir removes only empty folders.
  rmdir((home_ + "/桌面/报告/2024").c_str());
  rmdir((home_ + "/桌面/报告").c_str());
  rmdir((home_ + "/桌面").c_str());
  Build();
  EXPECT_EQ(dir_->ItemToPath(Find(u"桌面")), CWString());
  // Every text starts with an empty one, so an empty desktop path used as a prefix would pull this
  // folder below the desktop. The parent checked next has to be the data drive.
  EXPECT_GE(dir_->LocatePath(W(data_ + "/Other")), 0);
  EXPECT_EQ(Tree().GetItemText(Tree().GetParentItem(Tree().GetSelectedItem())), DataLabel());
}

TEST_F(DirectoryTreeTest, ExpandingAndRightLoadALevelOnce) {
  Build();
  auto& t = Tree();
  const int32_t data = Find(DataLabel());
  EXPECT_TRUE(dir_->IsUnloaded(data));
  t.SetSelectedItem(data);
  owner_.events.clear();
  Key(kRight);
  EXPECT_FALSE(dir_->IsUnloaded(data));
  // The level is sorted and leaves out ".hidden". Item data + 2 is the placeholder of "inner";
  // "Other" has no subfolder and therefore none, which puts "Work" at data + 4.
  EXPECT_EQ(t.GetItemText(data + 1), u"inner");
  EXPECT_EQ(t.GetItemText(data + 3), u"Other");
  EXPECT_EQ(t.GetItemText(data + 4), u"Work");
  // Folders carry two images: 5 normally and 4 while selected.
  EXPECT_EQ(t.GetItemImage(data + 4), 5);
  EXPECT_EQ(t.GetItemSelectedImage(data + 4), 4);
  EXPECT_EQ(t.GetItemExpandState(data), 2);
  // Loading reported the selection again.
  EXPECT_EQ(owner_.events, std::vector<std::string>{"sel 0"});
  // A removed folder keeps its placeholder.
  const int32_t desktop = Find(u"桌面");
  dir_->LoadSubfolders(desktop);
  const int32_t report = Find(u"报告");
  // Removed only after "报告" has become an item with a placeholder, so the next load meets a folder
  // that has vanished.
  rmdir((home_ + "/桌面/报告/2024").c_str());
  rmdir((home_ + "/桌面/报告").c_str());
  dir_->LoadSubfolders(report);
  EXPECT_TRUE(dir_->IsUnloaded(report));
}

TEST_F(DirectoryTreeTest, CheckFollowsTheSelectionWhileAtMostOneIsTicked) {
  Build();
  auto& t = Tree();
  std::vector<int32_t> ticked;
  std::vector<int64_t> starts;
  auto Ticked = [&] {
    t.ListCheckedItems(ticked, starts);
    return ticked;
  };
  const int32_t p = Find(u"系统夹"), q = Find(u"收藏夹"), r = Find(u"我的文档");
  t.SetSelectedItem(p);
  EXPECT_EQ(Ticked(), std::vector<int32_t>{p});
  t.SetSelectedItem(q);
  EXPECT_EQ(Ticked(), std::vector<int32_t>{q});
  // Ticked besides q, so two items are ticked when the selection moves on. From then on the ticks
  // are the user's own and stay: p gets none. The list comes in item order, hence r before q.
  t.SetItemCheckState(r, 1, false);
  t.SetSelectedItem(p);
  EXPECT_EQ(Ticked(), (std::vector<int32_t>{r, q}));
}

TEST_F(DirectoryTreeTest, MenuStatesFollowTheSelectedKind) {
  BuildWithFavourite(7, u"工作", W(data_ + "/Work/"));
  // Reads the data drive's level, so that the folder "Work" exists as an item beside the favourite
  // "工作".
  dir_->LocatePath(W(data_ + "/Work"));
  struct Case {
    CWString text;
    bool open, rename, del, favourite;
  } cases[] = {
      {u"我的电脑", false, false, false, false}, {u"系统夹", false, false, false, false},
      {u"收藏夹", false, false, false, false},   {DataLabel(), true, true, false, false},
      {u"Work", true, true, true, true},         {u"工作", true, true, true, false},
      {u"系统字体", true, false, false, false},  {u"桌面", true, false, false, false},
  };
  // From the rows: groups allow nothing, a drive can be renamed but not deleted or added, a plain
  // folder allows all, a favourite cannot be added again, and system folders and the desktop can
  // only be opened.
  for (const auto& c : cases) {
    Tree().SetSelectedItem(Find(c.text));
    dir_->UpdateMenuStates();
    // These four commands need nothing but a real folder behind the item, so they share one
    // expected state.
    for (int32_t command : {M::kOpen, M::kNewFolder, M::kCopyPath, M::kRefresh})
      EXPECT_EQ(dir_->menu.IsItemEnabled(command), c.open) << c.text << command;
    EXPECT_EQ(dir_->menu.IsItemEnabled(M::kRename), c.rename) << c.text;
    EXPECT_EQ(dir_->menu.IsItemEnabled(M::kDelete), c.del) << c.text;
    EXPECT_EQ(dir_->menu.IsItemEnabled(M::kAddFavourite), c.favourite) << c.text;
    for (int32_t command :
         {M::kReadIn, M::kCopyName, M::kGoToClipboardPath, M::kTickChildren, M::kRebuild})
      EXPECT_TRUE(dir_->menu.IsItemEnabled(command)) << c.text << command;
  }
  // Nothing selected: only the commands on folders are grayed.
  Tree().SetSelectedItem(-1);
  dir_->UpdateMenuStates();
  EXPECT_TRUE(dir_->menu.IsItemEnabled(M::kOpen));
  EXPECT_FALSE(dir_->menu.IsItemEnabled(M::kDelete));
}

TEST_F(DirectoryTreeTest, RightClickShowsTheMenuAndRunsTheChoice) {
  Build();
  auto& t = Tree();
  t.SetSelectedItem(Find(DataLabel()));
  std::vector<MenuRequest> shown;
  // Stands for the user at the menu: keeps what was offered and returns the chosen command.
  SetMenuResponder([&](const MenuRequest& r) {
    shown.push_back(r);
    return M::kCopyPath;
  });
  int32_t row = -1;
  // Rows are the lines on display and differ from item numbers, since items below a collapsed
  // parent have no row. The click position needs the row.
  for (size_t i = 0; i < t.rowItems.size(); ++i)
    if (t.rowItems[i] == Find(u"我的电脑")) row = static_cast<int32_t>(i);
  ASSERT_GE(row, 0);
  // The middle of the row. With a margin of 2, a gap of 1 and a height of 20, row 3 would give 2 +
  // 3 * 21 + 10 = 75.
  const int32_t y = t.margin + row * (t.rowGap + t.rowHeightPx) + t.rowHeightPx / 2;
  owner_.events.clear();
  SimulateClick(t.itemCanvas, SimulatedButton::kRight, t.rowLabelStart[row] + 30, y);
  PumpEvents();
  ASSERT_EQ(shown.size(), 1u);
  std::string captions;
  // Flattens the menu to one text: "caption:shortcut " per item and "- " per separator. An item
  // without a shortcut keeps its bare colon, as in "新建: ".
  for (const MenuItemInfo& i : shown[0].items)
    captions +=
        (i.separator ? std::string("-") : i.caption.ToUtf8() + ":" + i.shortcutText.ToUtf8()) + " ";
  EXPECT_EQ(captions,
            "读入:F5 打开:F3 - 重命名:F2 删除:Del 新建: - 复制名称:Ctrl+Shift+C 复制路径:Ctrl+C "
            "跳转剪贴板路径: - 批量选中: 刷新子目录: 加入收藏夹:F7 - 重建目录树: ");
  bool copyPathEnabled = true;
  for (const MenuItemInfo& i : shown[0].items)
    if (i.command == M::kCopyPath) copyPathEnabled = i.enabled;
  EXPECT_FALSE(copyPathEnabled);  // the computer has no path
  // The right click has moved the selection from the data drive to the computer, yet only "right"
  // is logged: this move is not reported as a selection change.
  EXPECT_EQ(owner_.events, std::vector<std::string>{"right"});
  EXPECT_EQ(SelectedPath(), "我的电脑");
}

TEST_F(DirectoryTreeTest, KeysRunTheirCommands) {
  Build();
  dir_->LocatePath(W(data_ + "/Work"));
  owner_.events.clear();
  Key(kF5);
  // "读入" reports the current selection again although it has not changed.
  EXPECT_EQ(owner_.events, std::vector<std::string>{"sel 0"});
  Key('C', kCtrl);
  EXPECT_EQ(GetClipboardText(), W(data_ + "/Work/"));
  Key('C', kCtrl | kShift);
  // With Shift only the item's text is copied, without path or slash.
  EXPECT_EQ(GetClipboardText(), u"Work");
  Key(kF3);
  ASSERT_EQ(launcher_.started.size(), 1u);
  EXPECT_EQ(launcher_.started[0].back(), data_ + "/Work/");
  // "打开" opens only an existing folder.
  rmdir((data_ + "/Work/Sub").c_str());
  // The file has to go before the folder, which rmdir would otherwise refuse to remove.
  unlink((data_ + "/Work/file.txt").c_str());
  rmdir((data_ + "/Work").c_str());
  Key(kF3);
  EXPECT_EQ(launcher_.started.size(), 1u);
  // Grayed commands do not run from their keys.
  Tree().SetSelectedItem(Find(u"系统字体"));
  Key(kDel);
  // No request at all means the command stopped before its question, not that the question was
  // declined.
  EXPECT_TRUE(boxes_.Requests().empty());
  Key(kF7);
  // The default favourite is still the last item, so F7 has added nothing for the system folder.
  EXPECT_EQ(Tree().GetItemText(Tree().itemCount - 1), u"本软件所在目录");
}

TEST_F(DirectoryTreeTest, AddFavouriteWritesItsOwnSectionWithAnUnusedId) {
  Build();
  dir_->LocatePath(W(data_ + "/Work"));
  // Chosen so that writing to whatever section is current would put the favourite in the wrong
  // place and leave the count below short.
  g_Settings.currentSection = u"其他";
  Key(kF7);
  dir_->LocatePath(W(data_ + "/Other"));
  Key(kF7);
  rg_WenBenShuZuLei keys;
  // The default favourite from the fill plus the two added here.
  ASSERT_EQ(ListSettingKeys(keys, u"名称", CWString(), u"目录树_收藏夹", CWString(), CWString()),
            3);
  EXPECT_NE(keys[1], keys[2]);
  EXPECT_NE(keys[0], keys[1]);
  auto& t = Tree();
  const int32_t last = t.itemCount - 1;
  EXPECT_EQ(t.GetItemText(last), u"Other");
  EXPECT_EQ(t.GetItemImage(last), 3);
  // Find meets the folder below the drive first; the favourite of the same name is the last item.
  EXPECT_EQ(t.GetSelectedItem(), Find(u"Other"));  // the folder stays selected
  const int32_t work = t.GetPreviousSibling(last);
  EXPECT_EQ(t.GetItemText(work), u"Work");
  EXPECT_TRUE(dir_->IsUnloaded(work));
  EXPECT_EQ(dir_->ItemToPath(work), W(data_ + "/Work/"));
  g_Settings.currentSection = u"目录树_收藏夹";
  // The id is read from the item and leads back to the stored path, which proves that row and
  // setting belong together.
  EXPECT_EQ(ReadSettingText(CWString::FromInt(t.GetItemUserValue(last)) + u"路径"),
            W(data_ + "/Other/"));
}

TEST_F(DirectoryTreeTest, TickRefreshRebuildAndClipboardPath) {
  Build();
  auto& t = Tree();
  const int32_t data = dir_->LocatePath(W(data_));
  dir_->LoadSubfolders(data);
  dir_->RunMenuCommand(M::kTickChildren);
  std::vector<int32_t> ticked;
  std::vector<int64_t> starts;
  t.ListCheckedItems(ticked, starts);
  EXPECT_EQ(ticked.size(), 4u);  // the drive itself and its three folders
  // The command looks at the key's state when it runs. With 0x11, the Ctrl key, held down it
  // removes the children's ticks and leaves the drive's own. The key must be released again or
  // later commands would see it too.
  input_.SetKeyDown(0x11, true);
  dir_->RunMenuCommand(M::kTickChildren);
  input_.SetKeyDown(0x11, false);
  t.ListCheckedItems(ticked, starts);
  EXPECT_EQ(ticked, std::vector<int32_t>{data});

  MakeDir(data_ + "/Fresh");
  EXPECT_EQ(Find(u"Fresh"), -1);
  // Reads the selected item's level again; the drive has been selected since LocatePath.
  dir_->RunMenuCommand(M::kRefresh);
  EXPECT_GT(Find(u"Fresh"), data);

  dir_->LocatePath(W(data_ + "/Work/Sub"));
  dir_->RunMenuCommand(M::kRebuild);
  // A rebuild makes all items new, so the selection can only come back through its path, including
  // the levels that have to be loaded on the way.
  EXPECT_EQ(SelectedPath(), data_ + "/Work/Sub/");

  SetClipboardText(W(data_ + "/Work/file.txt"));
  t.SetSelectedItem(-1);
  dir_->RunMenuCommand(M::kGoToClipboardPath);
  // For a path to a file, the tree goes to the folder that holds it.
  EXPECT_EQ(SelectedPath(), data_ + "/Work/");
  SetClipboardText(u"no such path");
  dir_->RunMenuCommand(M::kGoToClipboardPath);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, u"剪贴板中的路径不存在：no such path");
}

// A file at the top of the file system is held by "/".
TEST_F(DirectoryTreeTest, AClipboardFileAtTheTopGoesToTheRoot) {
  std::string top;
  if (DIR* d = opendir("/")) {
    while (dirent* e = readdir(d)) {
      struct stat st;
      const std::string p = std::string("/") + e->d_name;
      // stat follows links, so a link to a regular file qualifies as well. The first hit is kept.
      if (top.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) top = p;
    }
    closedir(d);
  }
  if (top.empty()) GTEST_SKIP() << "no file at the top of the file system";
  Build();
  SetClipboardText(W(top));
  Tree().SetSelectedItem(-1);
  dir_->RunMenuCommand(M::kGoToClipboardPath);
  // Cutting "/name" at its last slash leaves nothing; the folder to show is "/" all the same, and
  // no box may complain.
  EXPECT_EQ(SelectedPath(), "/");
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(DirectoryTreeTest, DeletingFoldersAndFavourites) {
  BuildWithFavourite(7, u"工作", W(data_ + "/Work/"));
  auto& t = Tree();
  // A folder: Cancel keeps it, OK moves it to the trash, with or without Ctrl.
  dir_->LocatePath(W(data_ + "/Other"));
  boxes_.Answer(kIdCancel);
  Key(kDel);
  EXPECT_TRUE(Exists(data_ + "/Other"));
  EXPECT_GE(Find(u"Other"), 0);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, u"确定要删除到回收站吗？" + W(data_ + "/Other/"));
  boxes_.Answer(kIdOk);
  // Ctrl makes a difference for favourites only; on a plain folder the result is the same as
  // without it.
  input_.SetKeyDown(0x11, true);
  Key(kDel);
  input_.SetKeyDown(0x11, false);
  EXPECT_FALSE(Exists(data_ + "/Other"));
  EXPECT_EQ(Find(u"Other"), -1);

  // A favourite: OK removes it only; OK with Ctrl also trashes its folder.
  t.SetSelectedItem(Find(u"工作"));
  boxes_.Answer(kIdOk);
  Key(kDel);
  EXPECT_EQ(Find(u"工作"), -1);
  EXPECT_TRUE(Exists(data_ + "/Work"));
  g_Settings.currentSection = u"目录树_收藏夹";
  // "-" is the value returned for a missing key, which tells a removed entry from one that is
  // merely empty.
  EXPECT_EQ(ReadSettingText(u"7名称", u"-"), u"-");
  EXPECT_EQ(ReadSettingText(u"7路径", u"-"), u"-");

  dir_->LocatePath(W(data_ + "/Work"));
  Key(kF7);
  std::vector<int32_t> favourites;
  std::vector<int64_t> starts;
  // The new favourite shares its text with the folder on the drive, and Find would return the
  // folder. So the children of the favourites group are listed and the last one, the newest, is
  // taken.
  t.ListItemsAtLevel(1, favourites, starts, t.FindRootItemWithImage2());
  ASSERT_FALSE(favourites.empty());
  t.SetSelectedItem(favourites.back());
  ASSERT_TRUE(dir_->IsFavourite(t.GetSelectedItem()));
  boxes_.Answer(kIdOk);
  input_.SetKeyDown(0x11, true);
  Key(kDel);
  input_.SetKeyDown(0x11, false);
  EXPECT_FALSE(Exists(data_ + "/Work"));
  // The trash lies below XDG_DATA_HOME, which SetUp has moved into the private home.
  EXPECT_TRUE(Exists(home_ + "/.local/share/Trash/files/Work"));
}

// The trash would read a relative path against the working folder.
TEST_F(DirectoryTreeTest, DeletingAFavouriteWithARelativePathTrashesNothing) {
  BuildWithFavourite(8, u"相对", u"Work");
  // Makes "Work" resolve to an existing folder, so that trashing the relative path would do
  // visible damage.
  ASSERT_EQ(chdir(data_.c_str()), 0);
  Tree().SetSelectedItem(Find(u"相对"));
  boxes_.Answer(kIdOk);
  input_.SetKeyDown(0x11, true);
  Key(kDel);
  input_.SetKeyDown(0x11, false);
  // The favourite itself is still removed; only the step that touches the disk is left out.
  EXPECT_EQ(Find(u"相对"), -1);
  EXPECT_TRUE(Exists(data_ + "/Work/Sub"));
  // Leaves the temporary folder, as the working folder belongs to the whole process and would
  // carry over to later tests.
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(DirectoryTreeTest, CheckToggledRenameCommandAndAFailedTrash) {
  Build();
  auto& t = Tree();
  int toggled = 0;
  struct Sink : CBaseObject {
    int* count = nullptr;
    int32_t On() {
      ++*count;
      return 0;
    }
    CSelfPointer self{this};
  } sink;
  sink.count = &toggled;
  dir_->SetCheckToggledHandler(&MemberHandler<&Sink::On>, sink.self.Pointer());
  // kNoX marks a row without a check box; the click position below is computed from this value and
  // would be meaningless then.
  ASSERT_NE(t.rowCheckX[0], rg_CorvaneShuXingKuang::kNoX);
  const int32_t y = t.margin + t.rowHeightPx / 2;
  // Half the box's width to the right of its left edge hits its middle, so the click ticks the
  // item instead of landing on its label.
  SimulateClick(t.itemCanvas, SimulatedButton::kLeft, t.rowCheckX[0] + t.glyphBox / 2, y);
  PumpEvents();
  EXPECT_EQ(toggled, 1);
  EXPECT_EQ(t.GetItemCheckState(0), 1);

  // "重命名" opens the editor on the selected folder.
  dir_->LocatePath(W(data_ + "/Other"));
  dir_->RunMenuCommand(M::kRename);
  ASSERT_TRUE(t.IsLabelEditOpen());
  EXPECT_EQ(t.EditedItem(), t.GetSelectedItem());
  t.CommitLabelEdit();

  // A folder the trash cannot take keeps its item, and nothing is told.
  if (geteuid() == 0) return;
  // Without write permission on the parent, no entry can be moved out of it. Root is not bound by
  // these bits, hence the return above.
  chmod(data_.c_str(), 0500);
  boxes_.Answer(kIdOk);
  Key(kDel);
  // Given back before the checks, so the folder is writable again whatever they find.
  chmod(data_.c_str(), 0700);
  EXPECT_TRUE(Exists(data_ + "/Other"));
  EXPECT_EQ(SelectedPath(), data_ + "/Other/");
  // The one box is the question before deleting; a second would mean that the failure had been
  // announced.
  EXPECT_EQ(boxes_.Requests().size(), 1u);
}

TEST_F(DirectoryTreeTest, FolderRenames) {
  Build();
  auto& t = Tree();
  dir_->LocatePath(W(data_ + "/Work"));
  owner_.events.clear();
  Rename(u"Job");
  EXPECT_TRUE(Exists(data_ + "/Job/Sub"));
  EXPECT_EQ(SelectedPath(), data_ + "/Job/");
  // The rename changes the selected path, so the owner is told exactly once.
  EXPECT_EQ(owner_.events, std::vector<std::string>{"sel 0"});
  // Refused: an existing name, and names that are no plain folder name.
  for (const CWString& bad : {CWString(u"Other"), CWString(u"a/b"), CWString(u".."), CWString(u"."),
                              CWString(u"   "), CWString(u"x\0y", 3)}) {
    // The last name is built with an explicit length of 3. Without it the text would end at the
    // zero character and become the acceptable name "x".
    Rename(bad);
    EXPECT_EQ(t.GetItemText(t.GetSelectedItem()), u"Job") << bad;
    EXPECT_TRUE(Exists(data_ + "/Other"));
    EXPECT_TRUE(Exists(data_ + "/Job"));
  }
  // The item no longer stands for the folder whose edit began.
  Key(kF2);
  ASSERT_TRUE(t.IsLabelEditOpen());
  const int32_t edited = t.EditedItem();
  const CWString other = u"Other";
  // Changes the item's text behind the open editor. On commit the item leads to "Other" while the
  // edit began on "Job", so neither folder may be renamed.
  t.SetItemFields(edited, &other, -1, -1);
  t.labelEditor.SetText(u"Moved");
  t.CommitLabelEdit();
  EXPECT_FALSE(Exists(data_ + "/Moved"));
  EXPECT_TRUE(Exists(data_ + "/Other"));
  EXPECT_TRUE(Exists(data_ + "/Job"));
}

TEST_F(DirectoryTreeTest, FavouriteAndDriveLabelRenames) {
  BuildWithFavourite(7, u"工作", W(data_ + "/Work/"));
  auto& t = Tree();
  t.SetSelectedItem(Find(u"工作"));
  Rename(u"项目");
  EXPECT_GE(Find(u"项目"), 0);
  g_Settings.currentSection = u"目录树_收藏夹";
  EXPECT_EQ(ReadSettingText(u"7名称"), u"项目");
  // Renaming a favourite changes its stored name only; the folder it leads to keeps its own.
  EXPECT_TRUE(Exists(data_ + "/Work"));

  // A drive: the editor shows the label alone.
  const int32_t drive = Find(DataLabel());
  t.SetSelectedItem(drive);
  Key(kF2);
  ASSERT_TRUE(t.IsLabelEditOpen());
  EXPECT_EQ(t.labelEditor.GetText(), u"Data");
  t.labelEditor.SetText(u"Backup");
  t.CommitLabelEdit();
  // The item's text is put together again from the new label and the unchanged suffix.
  EXPECT_EQ(t.GetItemText(drive), u"Backup (" + W(data_) + u")");
  EXPECT_EQ(labelCalls_, std::vector<std::string>{data_ + "/=Backup"});
  // Three ways to end with the old text: an empty label, an unchanged one and one the setter
  // refuses.
  for (const CWString& kept : {CWString(u""), CWString(u"Backup"), CWString(u"拒绝")}) {
    Rename(kept);
    EXPECT_EQ(t.GetItemText(drive), u"Backup (" + W(data_) + u")") << kept;
  }
  EXPECT_EQ(labelCalls_.size(), 2u);  // only the refused one reached the setter
  // A drive without a label: its own root is relabelled.
  const int32_t inner = Find(u" (" + W(inner_) + u")");
  t.SetSelectedItem(inner);
  Key(kF2);
  ASSERT_TRUE(t.IsLabelEditOpen());
  EXPECT_EQ(t.labelEditor.GetText(), u"");
  t.labelEditor.SetText(u"内");
  t.CommitLabelEdit();
  // inner_ begins with data_, so this also shows that the request goes to the item's own root and
  // not to the outer drive.
  EXPECT_EQ(labelCalls_.back(), inner_ + "/=内");
  EXPECT_EQ(t.GetItemText(inner), u"内 (" + W(inner_) + u")");

  // A system folder is never edited.
  t.SetSelectedItem(Find(u"系统字体"));
  Key(kF2);
  EXPECT_FALSE(t.IsLabelEditOpen());
}

// The label is told from the drive's own suffix, not from a ":" in it.
TEST_F(DirectoryTreeTest, ADriveLabelHoldingAColonIsEditedOnce) {
  // Made before Build, because the labels are read during the fill. The link leads to sdc1, the
  // device mounted at inner_.
  symlink((base_ + "/dev/sdc1").c_str(), (base_ + "/by-label/A:B").c_str());
  Build();
  auto& t = Tree();
  const int32_t drive = Find(u"A:B (" + W(inner_) + u")");
  ASSERT_GE(drive, 0);
  t.SetSelectedItem(drive);
  Key(kF2);
  ASSERT_TRUE(t.IsLabelEditOpen());
  EXPECT_EQ(t.labelEditor.GetText(), u"A:B");
  t.labelEditor.SetText(u"C:D");
  t.CommitLabelEdit();
  EXPECT_EQ(t.GetItemText(drive), u"C:D (" + W(inner_) + u")");
  EXPECT_EQ(labelCalls_, std::vector<std::string>{inner_ + "/=C:D"});
}

TEST_F(DirectoryTreeTest, NewFolderIsMadeSelectedAndEdited) {
  Build();
  auto& t = Tree();
  // Below an unloaded folder: the level is read, the new folder selected.
  dir_->LocatePath(W(data_ + "/Work"));
  ASSERT_TRUE(dir_->IsUnloaded(t.GetSelectedItem()));
  dir_->RunMenuCommand(M::kNewFolder);
  ASSERT_TRUE(t.IsLabelEditOpen());
  const std::string made = SelectedPath();
  // rfind with position 0 can match only at the start, which makes this a prefix check. What
  // follows in the name is a varying number.
  EXPECT_EQ(made.rfind(data_ + "/Work/新文件夹", 0), 0u) << made;
  EXPECT_TRUE(IsFolder(W(made)));
  EXPECT_EQ(t.EditedItem(), t.GetSelectedItem());
  t.labelEditor.SetText(u"Named");
  t.CommitLabelEdit();
  EXPECT_EQ(SelectedPath(), data_ + "/Work/Named/");
  // Below a loaded folder: appended as its last child.
  dir_->LocatePath(W(data_ + "/Work"));
  const int32_t work = t.GetSelectedItem();
  dir_->CreateNewFolder();
  ASSERT_TRUE(t.IsLabelEditOpen());
  EXPECT_EQ(t.GetParentItem(t.EditedItem()), work);
  // New folders are put behind the existing children and not sorted in, so there is no next
  // sibling.
  EXPECT_EQ(t.GetNextSibling(t.EditedItem()), -1);
  t.CommitLabelEdit();
  // No folder is made below a group.
  t.SetSelectedItem(Find(u"我的电脑"));
  const int32_t count = t.itemCount;
  // ItemToPath gives a group's caption here, which is no folder: the command has to end without a
  // new item and without a box.
  dir_->CreateNewFolder();
  EXPECT_EQ(t.itemCount, count);
  EXPECT_TRUE(boxes_.Requests().empty());
}

// A favourite below a hidden folder is never found by its path: the new
// folder's own item below the favourite is the one put into editing.
TEST_F(DirectoryTreeTest, NewFolderBelowAnUnloadedFavouriteEditsItsOwnItem) {
  BuildWithFavourite(7, u"隐藏", W(data_ + "/.hidden/"));
  auto& t = Tree();
  const int32_t favourite = Find(u"隐藏");
  t.SetSelectedItem(favourite);
  // The hidden folder has a subfolder "x", so the favourite starts with a placeholder and its
  // level must be read before the new item can be found.
  ASSERT_TRUE(dir_->IsUnloaded(favourite));
  dir_->CreateNewFolder();
  ASSERT_TRUE(t.IsLabelEditOpen());
  EXPECT_EQ(t.GetParentItem(t.EditedItem()), favourite);
  EXPECT_EQ(t.EditedItem(), t.GetSelectedItem());
  const std::string made = SelectedPath();
  EXPECT_EQ(made.rfind(data_ + "/.hidden/新文件夹", 0), 0u) << made;
  EXPECT_TRUE(IsFolder(W(made)));
  t.CommitLabelEdit();
}

TEST_F(DirectoryTreeTest, NewFolderIsNeverOneThatExistedAndTellsAFailure) {
  Build();
  auto& t = Tree();
  // The name the generator gives first, made beforehand for this second
  // and the next: the command must take another number.
  SeedRandom(1234);
  // Draws the number the command will draw first, always from 100 to 999: a random value of 1234
  // gives 1234 % 900 + 100 = 434. Seeding again with the same value makes the command repeat this
  // draw.
  const int32_t r = RandomValue() % 900 + 100;
  SeedRandom(1234);
  const long now = static_cast<long>(std::time(nullptr));
  std::vector<std::string> taken;
  // The name contains the time in seconds, and the clock may move on before the command runs, so
  // the next second's name is taken too.
  for (long s : {now, now + 1}) {
    taken.push_back(data_ + "/Other/新文件夹" + std::to_string(s) + std::to_string(r));
    // The subfolder lets the test see that the existing folder was left as it was.
    MakeDir(taken.back() + "/kept");
  }
  dir_->LocatePath(W(data_ + "/Other"));
  dir_->CreateNewFolder();
  ASSERT_TRUE(t.IsLabelEditOpen());
  const std::string made = SelectedPath();
  EXPECT_EQ(made.rfind(data_ + "/Other/新文件夹", 0), 0u) << made;
  for (const std::string& p : taken) {
    EXPECT_NE(made, p + "/");
    EXPECT_TRUE(Exists(p + "/kept"));
  }
  t.CommitLabelEdit();
  EXPECT_TRUE(boxes_.Requests().empty());

  // A folder that cannot be written to: the box names the full path.
  if (geteuid() == 0) return;
  dir_->LocatePath(W(data_ + "/Work/Sub"));
  // Reading stays allowed, so the folder can be shown; only making something inside it fails.
  chmod((data_ + "/Work/Sub").c_str(), 0500);
  const int32_t count = t.itemCount;
  dir_->CreateNewFolder();
  chmod((data_ + "/Work/Sub").c_str(), 0700);
  EXPECT_FALSE(t.IsLabelEditOpen());
  // A failed creation must not leave an item for a folder that does not exist.
  EXPECT_EQ(t.itemCount, count);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  const std::string text = boxes_.Requests()[0].text.ToUtf8();
  const std::string head = "创建文件夹失败：" + data_ + "/Work/Sub/新文件夹";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  // Something has to follow the fixed part, at least the number in the folder's name.
  EXPECT_GT(text.size(), head.size());
  EXPECT_EQ(boxes_.Requests()[0].caption, u"信息:");
}

TEST_F(DirectoryTreeTest, DropsReachTheOwner) {
  Build();
  std::vector<CWString> got;
  struct Sink : CBaseObject {
    std::vector<CWString>* out = nullptr;
    int32_t On(const rg_WenBenShuZuLei& paths) {
      // The paths arrive by reference and are copied out, so they can be compared after the
      // handler has returned.
      for (const CWString& p : paths) out->push_back(p);
      return 0;
    }
    CSelfPointer self{this};
  } sink;
  sink.out = &got;
  dir_->SetFilesDroppedHandler(&MemberHandler<&Sink::On>, sink.self.Pointer());
  // Registered by hand, so the drop simulated on this canvas has a target to arrive at.
  Tree().fileDrop.RegisterWindow(Tree().itemCanvas.GetSystemHandle());
  SimulateFileDrop(Tree().itemCanvas, {W(data_ + "/Work/file.txt")});
  PumpEvents();
  EXPECT_EQ(got, std::vector<CWString>{W(data_ + "/Work/file.txt")});
}

}  // namespace
