/*
 * Moves real files, folders and links to a trash folder and reads back both halves of the result:
 * the moved item under files and its record under info. The fixture points XDG_DATA_HOME at a
 * temporary directory before each test, so the user's own trash is not touched, and restores the
 * variable afterwards. Failing moves are checked for leaving the source in place or no record
 * behind.
 */
#include "platform/os/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/common/test_env.h"

namespace {

// Uses lstat so that a symbolic link counts by itself, even when its target does not exist.
bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    data_ = MakeTempDir("lumitra-data");
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    work_ = MakeTempDir("lumitra-trashme");
    trash_ = data_ + "/Trash";
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("XDG_DATA_HOME", old_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  std::string data_, work_, trash_, old_;
  // Tells a variable that was unset from one that was set but empty, so that each is restored as
  // it was.
  bool hadOld_ = false;
};

TEST_F(TrashTest, MovesFileAndWritesItsRecord) {
  std::string file = work_ + "/报告 1.txt";
  WriteFileBytes(file, "content");
  ASSERT_TRUE(MoveToTrash(CWString::FromUtf8(file)));
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(ReadFileBytes(trash_ + "/files/报告 1.txt"), "content");
  std::string info = ReadFileBytes(trash_ + "/info/报告 1.txt.trashinfo");
  // The record holds the path percent-encoded: each of the two Chinese characters gives three
  // escapes and the space gives %20, while the slashes stay. The file name in the trash is not
  // encoded.
  std::string path = work_ + "/%E6%8A%A5%E5%91%8A%201.txt";
  std::string head = "[Trash Info]\nPath=" + path + "\nDeletionDate=";
  // The assertion stops the test here on a short record, where substr at head.size() below could
  // throw.
  ASSERT_EQ(info.substr(0, head.size()), head) << info;
  std::string date = info.substr(head.size());  // YYYY-MM-DDThh:mm:ss and a newline
  ASSERT_EQ(date.size(), 20u) << info;
  for (size_t i = 0; i < 19; ++i) {
    // Builds the expected mask position by position: dashes at 4 and 7, T at 10, colons at 13 and
    // 16, and '0' standing for any digit elsewhere.
    char want = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
    if (want == '0') {
      EXPECT_TRUE(date[i] >= '0' && date[i] <= '9') << date;
    } else {
      EXPECT_EQ(date[i], want) << date;
    }
  }
  EXPECT_EQ(date[19], '\n');
}

TEST_F(TrashTest, EqualNamesGetNumbers) {
  for (int i = 0; i < 3; ++i) {
    WriteFileBytes(work_ + "/same.txt", std::to_string(i));
    ASSERT_TRUE(MoveToTrash(CWString::FromUtf8(work_ + "/same.txt")));
  }
  EXPECT_EQ(ReadFileBytes(trash_ + "/files/same.txt"), "0");
  // The number goes after the extension and starts at 2, and the record takes the same numbered
  // name.
  EXPECT_EQ(ReadFileBytes(trash_ + "/files/same.txt.2"), "1");
  EXPECT_EQ(ReadFileBytes(trash_ + "/files/same.txt.3"), "2");
  EXPECT_TRUE(Exists(trash_ + "/info/same.txt.3.trashinfo"));
}

TEST_F(TrashTest, FoldersAndLinksThemselves) {
  WriteFileBytes(work_ + "/dir/inner", "x");
  WriteFileBytes(work_ + "/target", "t");
  ASSERT_EQ(symlink((work_ + "/target").c_str(), (work_ + "/link").c_str()), 0);
  // The final slash must not leave the item with an empty name: it arrives as "dir".
  ASSERT_TRUE(MoveToTrash(CWString::FromUtf8(work_ + "/dir/")));
  EXPECT_EQ(ReadFileBytes(trash_ + "/files/dir/inner"), "x");
  ASSERT_TRUE(MoveToTrash(CWString::FromUtf8(work_ + "/link")));
  EXPECT_TRUE(Exists(work_ + "/target"));  // the link went, not what it points to
  // readlink adds no terminator, so the buffer starts as zeros and its last byte is held back.
  char buf[256] = {};
  EXPECT_GT(readlink((trash_ + "/files/link").c_str(), buf, sizeof buf - 1), 0);
}

TEST_F(TrashTest, MissingPathFailsAndLeavesNoRecord) {
  EXPECT_FALSE(MoveToTrash(CWString::FromUtf8(work_ + "/missing")));
  EXPECT_FALSE(Exists(trash_ + "/info/missing.trashinfo"));
}

TEST_F(TrashTest, NeverTheWorkingFolderOrTheRoot) {
  // Run inside a folder of our own, so a fault could only trash that.
  char* cwd = getcwd(nullptr, 0);
  std::string old = cwd;
  free(cwd);
  std::string here = MakeTempDir("lumitra-cwd");
  ASSERT_EQ(chdir(here.c_str()), 0);
  for (const char16_t* p : {u"", u".", u"..", u"./", u"/"})
    EXPECT_FALSE(MoveToTrash(p)) << CWString(p);
  EXPECT_TRUE(Exists(here));
  // The working folder belongs to the process, so later tests would otherwise run inside the
  // temporary one.
  ASSERT_EQ(chdir(old.c_str()), 0);
}

}  // namespace
