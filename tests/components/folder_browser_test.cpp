/*
 * Tests the folder-choosing form against a temporary home and a fake list of drives. ChooseFolder
 * blocks while the form is up, so Choose first posts RunSteps to the UI thread. RunSteps polls
 * until the form shows, then runs the test's clicks and checks from inside that wait, and the
 * folder chosen comes back as Choose's return value. The form is a fixture member, so a test that
 * loops over cases shows the same object again and again.
 */
#include "components/folder_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/file_operations.h"
#include "platform/os/mount_points.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "services/settings_store.h"
#include "tests/common/scoped_env.h"
#include "tests/common/test_env.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

using Form = rg_CorvaneLiuLanWenJianGaLei;

CWString W(const std::string& s) { return CWString::FromUtf8(s); }

// A home with a desktop, the system drive and one mounted drive; the form
// is driven from inside its modal showing, as a user would.
class FolderBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = MakeTempDir("lumitra-browse");
    home_ = base_ + "/home";
    data_ = base_ + "/data";
    env_.push_back(std::make_unique<ScopedEnv>("HOME", home_));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", home_ + "/.config"));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", home_ + "/.local/share"));
    ASSERT_TRUE(CreateDirectoryTree(W(home_ + "/Desktop")));
    ASSERT_TRUE(CreateDirectoryTree(W(data_ + "/Work/Sub")));
    WriteFileBytes(data_ + "/Work/file.txt", "x");
    // Two lines in the Linux mountinfo format: mount 1 at "/", and mount 2 below it at data_.
    // DriveRootsFrom parses this fixed text, so the tree does not depend on the machine's real
    // mounts.
    const std::string info =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:17 / " + data_ + " rw - ext4 /dev/sdb1 rw\n";
    DirectoryTreeDrives drives;
    // The lambda holds its own copy of info, because the drives stay installed after SetUp has
    // returned and its locals are gone.
    drives.listRoots = [info] { return rg_WenBenShuZuLei(DriveRootsFrom(info)); };
    drives.label = [](const CWString& root) { return root == u"/" ? u"系统" : u"数据"; };
    drives.ready = [](const CWString&) { return true; };
    SetDirectoryTreeDrives(drives);
    g_Settings.Load(W(base_ + "/软件配置.ini"), 0);
  }
  void TearDown() override {
    // The drives and g_Settings are global and outlive the fixture; left in place, they would
    // still point into this test's folder.
    SetDirectoryTreeDrives({});
    g_Settings.Close();
  }
  // Runs `steps` once the form shows with its tree filled; a form the steps
  // leave open is a failure, and goes.
  CWString Choose(const CWString& start, std::function<void()> steps) {
    tries_ = 0;
    steps_ = std::move(steps);
    // Posted before the call below, since nothing placed after a blocking call could run while the
    // form is up.
    PostToUiThread([this] { RunSteps(); });
    return form_.ChooseFolder(u"请选择要翻译的文件夹", start);
  }
  void RunSteps() {
    if (!form_.IsShowing()) {
      // Looks 1 to 1999 each arm a 1 ms timer and look 2000 reports the failure. With context_ as
      // the receiver, Qt drops a pending callback when the fixture is destroyed, so it never runs
      // on a dead object.
      if (++tries_ < 2000) {
        QTimer::singleShot(1, &context_, [this] { RunSteps(); });
      } else {
        ADD_FAILURE() << "the form never showed";
      }
      return;
    }
    PumpEvents();
    steps_();
    if (form_.IsCreated()) {
      ADD_FAILURE() << "the form is still shown";
      form_.Destroy();
    }
  }
  void Click(rg_CorvaneAnNiu& button) {
    // A failed ASSERT returns from this helper only; the steps that called it go on.
    ASSERT_TRUE(SimulateClick(button.canvas, SimulatedButton::kLeft, 10, 10));
    PumpEvents();
  }
  std::string Shown() { return form_.pathBox.GetText().ToUtf8(); }

  std::string base_, home_, data_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::function<void()> steps_;
  int tries_ = 0;
  QObject context_;
  CTestWindow window_;
  CFakeInputState input_;
  CMessageBoxScript boxes_;
  // Declared last, so it is destroyed first, while the window, input and message box fakes above
  // still exist.
  Form form_;
};

// The start goes in with two leading spaces and no final slash and comes out as "<data>/Work/",
// which shows that the result is the tree's spelling and not the argument.
TEST_F(FolderBrowserTest, UntouchedConfirmGivesTheStartingFolderAsTheTreeSpellsIt) {
  const CWString chosen = Choose(W("  " + data_ + "/Work"), [&] {
    EXPECT_EQ(form_.GetCaption(), u"选择文件夹");
    EXPECT_EQ(form_.prompt.GetText(), u"请选择要翻译的文件夹");
    EXPECT_EQ(form_.tree.tree.showCheckBoxes, 0);
    EXPECT_EQ(Shown(), data_ + "/Work/");
    // The children keep their design places.
    struct Place {
      const CWinControl* child;
      int32_t x, y, w, h;
    } places[] = {
        {&form_.tree, 21, 80, 512, 424},          {&form_.prompt, 21, 16, 512, 64},
        {&form_.pathBox, 21, 519, 512, 32},       {&form_.confirmButton, 245, 568, 136, 48},
        {&form_.cancelButton, 397, 568, 136, 48}, {&form_.newButton, 21, 568, 136, 48},
    };
    for (const Place& p : places) {
      EXPECT_EQ(p.child->GetLeft(), p.x);
      EXPECT_EQ(p.child->GetTop(), p.y);
      EXPECT_EQ(p.child->GetWidth(), p.w);
      EXPECT_EQ(p.child->GetHeight(), p.h);
    }
    const std::string png = base_ + "/browse.png";
    EXPECT_TRUE(SaveWindowImage(form_, W(png)));
    // The first image lies in the test's temporary folder; this variable names a path for a second
    // copy to look at.
    if (const char* keep = std::getenv("LUMITRA_KEEP_PNG")) SaveWindowImage(form_, W(keep));
    Click(form_.confirmButton);
  });
  EXPECT_EQ(chosen, W(data_ + "/Work/"));
  EXPECT_TRUE(form_.startingPath.IsEmpty());
}

// Going to the starting folder processes events: a click that comes then
// does nothing, since the buttons act only once the form waits.
TEST_F(FolderBrowserTest, AClickWhileTheFormGoesToItsStartDoesNothing) {
  int early = 0;
  // Rearms itself until the confirm button exists, then clicks while the form is not showing yet.
  // If the form shows first it gives up and early stays 0, which the checks below report.
  std::function<void()> clickEarly = [&] {
    if (form_.IsShowing()) return;  // too late for this test
    if (!form_.confirmButton.IsCreated()) {
      QTimer::singleShot(0, &context_, clickEarly);
      return;
    }
    // An existing folder other than the start: had the early click counted, the result would be
    // data_ instead of empty.
    form_.pathBox.SetText(W(data_));
    ++early;
    Click(form_.confirmButton);
  };
  PostToUiThread(clickEarly);
  const CWString chosen = Choose(W(data_ + "/Work"), [&] {
    EXPECT_EQ(early, 1);
    EXPECT_EQ(Shown(), data_ + "/Work/");
    Click(form_.cancelButton);
  });
  EXPECT_EQ(early, 1);
  EXPECT_EQ(chosen, CWString());
}

// An existing file or folder comes back exactly as typed, even with its doubled slash. A missing
// path, an empty one and the bare name "data" give an empty string.
TEST_F(FolderBrowserTest, ConfirmTakesAnExistingTypedPathAsTyped) {
  struct Case {
    std::string typed, want;
  } cases[] = {
      {data_ + "/Work/file.txt", data_ + "/Work/file.txt"},
      {data_ + "/Work//", data_ + "/Work//"},
      {"/", "/"},
      {data_ + "/missing", ""},
      {"", ""},
      {"data", ""},
  };
  for (const auto& c : cases) {
    const CWString chosen = Choose(CWString(), [&] {
      form_.pathBox.SetText(W(c.typed));
      Click(form_.confirmButton);
    });
    EXPECT_EQ(chosen, W(c.want)) << c.typed;
  }
}

TEST_F(FolderBrowserTest, GroupItemsAndCancelGiveNothing) {
  CWString chosen = Choose(W(data_), [&] {
    auto& t = form_.tree.tree;
    // The group item is found by its text, not by a fixed index. Its caption, which is no path,
    // then lands in the path box.
    for (int32_t i = 0; i < t.itemCount; ++i)
      if (t.GetItemText(i) == u"我的电脑") t.SetSelectedItem(i);
    EXPECT_EQ(Shown(), "我的电脑");
    Click(form_.confirmButton);
  });
  EXPECT_EQ(chosen, CWString());
  chosen = Choose(W(data_), [&] { Click(form_.cancelButton); });
  EXPECT_EQ(chosen, CWString());
}

TEST_F(FolderBrowserTest, NewFolderRenamedThenConfirmed) {
  const CWString chosen = Choose(W(data_ + "/Work"), [&] {
    Click(form_.newButton);
    ASSERT_TRUE(form_.IsCreated());  // "新建" never closes the form
    auto& t = form_.tree.tree;
    ASSERT_TRUE(t.IsLabelEditOpen());
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves open
    // what follows the default name.
    EXPECT_EQ(Shown().rfind(data_ + "/Work/新文件夹", 0), 0u) << Shown();
    t.labelEditor.SetText(u"译文");
    t.CommitLabelEdit();
    PumpEvents();
    EXPECT_EQ(Shown(), data_ + "/Work/译文/");
    Click(form_.confirmButton);
  });
  EXPECT_EQ(chosen, W(data_ + "/Work/译文/"));
  struct stat st;
  // The tree and the path box could show the new name on their own; stat proves that the rename
  // reached the disk.
  EXPECT_EQ(stat((data_ + "/Work/译文").c_str(), &st), 0);
}

// A dropped folder is treated like a dropped file: its parent is shown. "Work/Sub" gives "Work/"
// with or without a final slash, and "/usr" gives "/".
TEST_F(FolderBrowserTest, DropsGoToTheFolderThatHoldsTheEntry) {
  struct Case {
    std::string dropped, shown;
  } cases[] = {
      {data_ + "/Work/file.txt", data_ + "/Work/"},
      {data_ + "/Work/Sub", data_ + "/Work/"},
      {data_ + "/Work/Sub/", data_ + "/Work/"},
      {"/usr", "/"},
  };
  for (const auto& c : cases) {
    Choose(CWString(), [&] {
      ASSERT_TRUE(SimulateFileDrop(form_.tree.tree.itemCanvas, {W(c.dropped)}));
      PumpEvents();
      EXPECT_EQ(Shown(), c.shown) << c.dropped;
      Click(form_.cancelButton);
    });
  }
}

}  // namespace
