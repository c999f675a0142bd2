/*
 * Checks how well-known folders are found from the environment and the user-dirs file, when a
 * drive counts as ready, and how a drive label is set. Folder lookups run against a made-up home,
 * while the label tests use a fixed mount table and a launcher that records commands instead of
 * running them. Launcher and label setter are installed for the whole process, so the tests that
 * replace them reset them at the end.
 */
#include "platform/os/known_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/process_launcher.h"
#include "tests/common/scoped_env.h"
#include "tests/common/test_env.h"

namespace {

CWString W(const std::string& s) { return CWString::FromUtf8(s); }

TEST(KnownFoldersTest, UserDirsLinesAreRead) {
  // The later of two lines for the same name wins. $HOME is expanded only as a whole path part, so
  // $HOMEmusic gives nothing, and neither does a relative path. An escaped quote is part of the
  // name.
  const std::string text =
      "# comment\n"
      "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
      "XDG_DOCUMENTS_DIR=\"/data/docs\"\n"
      "XDG_MUSIC_DIR=\"$HOMEmusic\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/a\\\"b\"\n"
      "XDG_PICTURES_DIR=relative\n"
      "XDG_DOCUMENTS_DIR=\"/data/docs2\"\n";
  struct Case {
    const char* name;
    CWString want;
  } cases[] = {
      {"XDG_DESKTOP_DIR", u"/home/u/桌面"},
      {"XDG_DOCUMENTS_DIR", u"/data/docs2"},
      {"XDG_MUSIC_DIR", u""},
      {"XDG_DOWNLOAD_DIR", u"/home/u/a\"b"},
      {"XDG_PICTURES_DIR", u""},
      {"XDG_VIDEOS_DIR", u""},
      {"XDG_DESKTOP", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(UserDirFrom(text, c.name, u"/home/u"), c.want) << c.name;
}

TEST(KnownFoldersTest, SpecialFoldersFromTheEnvironment) {
  std::string home = MakeTempDir("lumitra-home");
  std::string config = home + "/cfg";
  std::string data = home + "/data";
  ScopedEnv h("HOME", home);
  ScopedEnv c("XDG_CONFIG_HOME", config);
  ScopedEnv d("XDG_DATA_HOME", data);
  ScopedEnv t("TMPDIR", home + "/tmp");
  // This write also creates the cfg folder, which the mkdir for /cfg/autostart needs because mkdir
  // makes a single level. For the same reason /data stands before its subfolders in the list.
  WriteFileBytes(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  for (const char* dir : {"/桌面", "/Documents", "/data", "/data/fonts", "/data/applications",
                          "/cfg/autostart", "/tmp"})
    mkdir((home + dir).c_str(), 0700);
  // Folders come back with a trailing slash. Numbers 5 and 6 share one folder, while 2 and 12 give
  // empty text.
  struct Case {
    int number;
    std::string want;
  } cases[] = {
      {1, home + "/Documents/"},
      {2, ""},
      {3, home + "/桌面/"},
      {4, home + "/data/fonts/"},
      {5, home + "/data/applications/"},
      {6, home + "/data/applications/"},
      {7, home + "/cfg/autostart/"},
      {8, home + "/data/"},
      {9, "/"},
      {10, "/usr/bin/"},
      {11, home + "/tmp/"},
      {12, ""},
  };
  for (const auto& k : cases) EXPECT_EQ(GetSpecialFolder(k.number), W(k.want)) << k.number;

  // Missing folders are never created and read as "".
  rmdir((home + "/Documents").c_str());
  rmdir((home + "/cfg/autostart").c_str());
  EXPECT_EQ(GetSpecialFolder(1), CWString());
  EXPECT_EQ(GetSpecialFolder(7), CWString());
  struct stat st;
  EXPECT_NE(stat((home + "/Documents").c_str(), &st), 0);
}

TEST(KnownFoldersTest, DriveReadiness) {
  EXPECT_TRUE(IsDriveReady(u"/"));
  EXPECT_FALSE(IsDriveReady(u"/no/such/mount/"));
  EXPECT_FALSE(IsDriveReady(u""));
  EXPECT_FALSE(IsDriveReady(u"relative"));
}

// Run stores the argument vector and returns status_, where 0 means success. HasProgram says yes
// to everything, so the result does not depend on the tools installed on the machine.
class RecordingLauncher : public IProcessLauncher {
 public:
  bool Start(const std::vector<std::string>&) override { return false; }
  int Run(const std::vector<std::string>& argv, int) override {
    calls_.push_back(argv);
    return status_;
  }
  bool HasProgram(const std::string&) override { return true; }
  std::vector<std::vector<std::string>> calls_;
  int status_ = 0;
};

// The mount table writes a blank in a path as the octal escape \040, so the lookup has to decode
// it before comparing.
constexpr char kMountInfo[] =
    "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "30 22 8:17 / /media/u/My\\040Disk rw - vfat /dev/sdb1 rw\n"
    "31 22 0:5 / /run rw - tmpfs tmpfs rw\n";

TEST(KnownFoldersTest, LabelIsSetThroughUdisksByArgumentVector) {
  RecordingLauncher launcher;
  SetProcessLauncher(&launcher);
  // The trailing slash is dropped and the path matches the second mount line, whose device
  // /dev/sdb1 gives the object path ending in sdb1. The label travels as quoted text, with its
  // apostrophe and backslash each escaped by a backslash.
  EXPECT_TRUE(SetDriveLabelFrom(u"/media/u/My Disk/", u"it's \\ new", kMountInfo));
  ASSERT_EQ(launcher.calls_.size(), 1u);
  const std::vector<std::string> want = {"gdbus",
                                         "call",
                                         "--system",
                                         "--dest",
                                         "org.freedesktop.UDisks2",
                                         "--object-path",
                                         "/org/freedesktop/UDisks2/block_devices/sdb1",
                                         "--method",
                                         "org.freedesktop.UDisks2.Filesystem.SetLabel",
                                         "'it\\'s \\\\ new'",
                                         "{'auth.no_user_interaction': <true>}"};
  EXPECT_EQ(launcher.calls_[0], want);

  launcher.status_ = 1;  // refused (not authorised, say)
  EXPECT_FALSE(SetDriveLabelFrom(u"/", u"x", kMountInfo));
  // Element 6 of the argument vector is the object path.
  EXPECT_EQ(launcher.calls_.back()[6], "/org/freedesktop/UDisks2/block_devices/sda1");
  size_t before = launcher.calls_.size();
  // /run has no device under /dev, and /elsewhere/ is not a mount point itself, although /
  // contains it. Neither may launch a command.
  EXPECT_FALSE(SetDriveLabelFrom(u"/run/", u"x", kMountInfo));
  EXPECT_FALSE(SetDriveLabelFrom(u"/elsewhere/", u"x", kMountInfo));
  EXPECT_EQ(launcher.calls_.size(), before);
  // The launcher is a local object registered by pointer, so it must be withdrawn before the test
  // returns.
  SetProcessLauncher(nullptr);
  // Only the last part of the device path is used, and the hyphen becomes an underscore with its
  // hex code: a-b gives a_2db.
  EXPECT_EQ(UdisksObjectPath("/dev/mapper/a-b"), "/org/freedesktop/UDisks2/block_devices/a_2db");
}

TEST(KnownFoldersTest, LabelSetterIsReplaceable) {
  CWString seenRoot, seenLabel;
  SetDriveLabelSetter([&](const CWString& root, const CWString& label) {
    seenRoot = root;
    seenLabel = label;
    return true;
  });
  EXPECT_TRUE(SetDriveLabel(u"/mnt/x/", u"备份"));
  EXPECT_EQ(seenRoot, CWString(u"/mnt/x/"));
  EXPECT_EQ(seenLabel, CWString(u"备份"));
  // The setter refers to local variables of this test and must not outlive them.
  SetDriveLabelSetter(nullptr);
}

}  // namespace
