/*
 * Steers the choice of the data folder through environment variables and checks when that folder
 * is created, accepted or refused. A refusal by default ends the process, so the fixture installs
 * an action that collects the reasons; the refused call then returns an empty path that the test
 * can inspect. The environment and the refusal action belong to the whole process, so both are put
 * back after each test. The last test removes the recording action to see the default one at work
 * in a child process.
 */
#include "platform/os/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/os/data_protection.h"
#include "tests/common/test_env.h"

namespace {

namespace fs = std::filesystem;

// The variables that name the data folder, restored when the test ends; the
// refusal action records instead of ending the test.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      // An unset variable is kept apart from an empty one, so that TearDown can unset it again
      // instead of leaving it empty.
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    // The action captures this fixture, so TearDown must remove it before the object is destroyed.
    SetDataFolderRefusalAction([this](const CWString& reason) { refusals_.push_back(reason); });
  }
  void TearDown() override {
    SetDataFolderRefusalAction({});
    for (size_t i = 0; i < saved_.size(); ++i)
      Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
  }

  // saved_ is filled in this order and restored by index, so both loops rely on the same array.
  static constexpr const char* kNames[] = {"LUMITRA_HOME", "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved_;
  std::vector<CWString> refusals_;
};

TEST_F(DataFolderTest, NamesTheFolderFromTheEnvironmentOrThePasswordDatabase) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  // The name is copied at once because the entry lives in storage that a later password lookup may
  // overwrite.
  const std::string home = entry->pw_dir;
  // LUMITRA_HOME wins and is taken as the folder itself, minus trailing slashes. XDG_CONFIG_HOME
  // comes next with "/lumitra" added, then HOME with "/.config/lumitra". An empty value counts as
  // unset at every step.
  struct Case {
    const char* lumitraHome;
    const char* xdgConfigHome;
    const char* homeVariable;
    std::string folder;
  } cases[] = {
      {"/data/lumitra//", "/x", "/h", "/data/lumitra"},
      {nullptr, "/x", "/h", "/x/lumitra"},
      {"", "", "/h", "/h/.config/lumitra"},
      // Without HOME the user's own home folder, never the temporary folder.
      {nullptr, nullptr, nullptr, home + "/.config/lumitra"},
      {nullptr, nullptr, "", home + "/.config/lumitra"},
  };
  for (const auto& c : cases) {
    Set("LUMITRA_HOME", c.lumitraHome);
    Set("XDG_CONFIG_HOME", c.xdgConfigHome);
    Set("HOME", c.homeVariable);
    EXPECT_EQ(ConfiguredDataFolder(), c.folder);
  }
}

TEST_F(DataFolderTest, CreatesAMissingFolderForTheUserOnly) {
  // Both a and b are missing, so more than one level has to be created.
  const std::string dir = MakeTempDir("data-folder") + "/a/b";
  Set("LUMITRA_HOME", dir.c_str());
  EXPECT_EQ(DataFolder(), CWString::FromUtf8(dir + "/"));
  EXPECT_EQ(DataFilePath(u"x.txt"), CWString::FromUtf8(dir + "/x.txt"));
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(RequireUsableDataFolder());
  EXPECT_TRUE(refusals_.empty());
}

TEST_F(DataFolderTest, RefusesAFolderOrKeyFileThatOthersControl) {
  constexpr uid_t kOtherUser = 65534;
  // Giving a file to another user takes root, so the cases with a foreign owner run only then.
  const bool canChown = geteuid() == 0;
  enum class Key { kNone, kFile, kLink, kFolder };
  // Each refused row departs from an accepted one in a single respect, so a failure points at the
  // rule concerned. For a link, keyMode applies to its target.
  struct Case {
    const char* what;
    mode_t folderMode;
    Key key;
    mode_t keyMode;
    bool otherOwnsFolder;
    bool otherOwnsKey;
    bool refused;
  } cases[] = {
      {"the user's own folder", 0700, Key::kNone, 0, false, false, false},
      {"readable by others", 0755, Key::kNone, 0, false, false, false},
      {"with the user's key", 0700, Key::kFile, 0600, false, false, false},
      {"writable by the group", 0770, Key::kNone, 0, false, false, true},
      {"writable by all", 0777, Key::kNone, 0, false, false, true},
      {"shared like the temporary folder", 01777, Key::kNone, 0, false, false, true},
      {"another user's folder", 0700, Key::kNone, 0, true, false, true},
      {"a key readable by others", 0700, Key::kFile, 0644, false, false, true},
      {"a key of another mode", 0700, Key::kFile, 0400, false, false, true},
      {"another user's key", 0700, Key::kFile, 0600, false, true, true},
      {"a key that links elsewhere", 0700, Key::kLink, 0600, false, false, true},
      {"a folder in place of the key", 0700, Key::kFolder, 0700, false, false, true},
  };
  for (const auto& c : cases) {
    if ((c.otherOwnsFolder || c.otherOwnsKey) && !canChown) continue;  // needs another owner
    SCOPED_TRACE(c.what);
    const std::string dir = MakeTempDir("data-folder");
    const std::string key = dir + "/" + CWString(kDataProtectionKeyFile).ToUtf8();
    // The key has the proper length of 32 bytes, leaving its mode, owner or type as the reason for
    // a refusal.
    if (c.key == Key::kFile) WriteFileBytes(key, std::string(32, 'k'));
    if (c.key == Key::kLink) {
      const std::string target = MakeTempDir("key-target") + "/key";
      WriteFileBytes(target, std::string(32, 'k'));
      // The target is itself a well-formed key with mode 0600, so only the link can cause the
      // refusal.
      chmod(target.c_str(), c.keyMode);
      ASSERT_EQ(symlink(target.c_str(), key.c_str()), 0);
    }
    if (c.key == Key::kFolder) {
      ASSERT_EQ(mkdir(key.c_str(), c.keyMode), 0);
    }
    if (c.key == Key::kFile) chmod(key.c_str(), c.keyMode);
    if (c.otherOwnsKey) {
      ASSERT_EQ(chown(key.c_str(), kOtherUser, kOtherUser), 0);
    }
    // chmod ignores the umask, so modes such as 0777 and 01777 arrive exactly as listed.
    chmod(dir.c_str(), c.folderMode);
    if (c.otherOwnsFolder) {
      ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
    }
    Set("LUMITRA_HOME", dir.c_str());
    const std::vector<std::string> before = Listing(dir);
    // Cleared for each row, so the count below covers just the calls made for this folder.
    refusals_.clear();

    CWString sealed;
    if (c.refused) {
      EXPECT_EQ(DataFolder(), u"");
      EXPECT_EQ(DataFilePath(u"GoogleCookies.txt"), u"");
      // DataFolder and DataFilePath each report the refusal: the second call is not silent because
      // the first one already spoke.
      ASSERT_EQ(refusals_.size(), 2u);
      EXPECT_TRUE(refusals_[0].Contains(CWString::FromUtf8(dir))) << refusals_[0].ToUtf8();
      EXPECT_FALSE(RequireUsableDataFolder());
      // Never used: no key is made or read there.
      EXPECT_FALSE(ProtectText(u"secret", sealed));
      EXPECT_EQ(Listing(dir), before);
    } else {
      EXPECT_EQ(DataFolder(), CWString::FromUtf8(dir + "/"));
      EXPECT_TRUE(RequireUsableDataFolder());
      EXPECT_TRUE(refusals_.empty());
    }
    EXPECT_EQ(DataFolderRefusal().IsEmpty(), !c.refused);
    // No folder is left open to other users after its case.
    chmod(dir.c_str(), 0700);
  }
}

TEST_F(DataFolderTest, TheDefaultRefusalSaysWhyAndEndsWithExitCodeOne) {
  const std::string dir = MakeTempDir("data-folder");
  chmod(dir.c_str(), 0777);
  Set("LUMITRA_HOME", dir.c_str());
  SetDataFolderRefusalAction({});
  // EXPECT_EXIT runs the call in a child process, so this one survives the exit. The folder's path
  // serves as the pattern that must be found in the child's error output.
  EXPECT_EXIT(RequireUsableDataFolder(), ::testing::ExitedWithCode(1), dir);
  EXPECT_EXIT(DataFolder(), ::testing::ExitedWithCode(1), dir);
  chmod(dir.c_str(), 0700);
}

}  // namespace
