/*
 * Checks the file operations against real folders, above all that creating, renaming, copying and
 * moving never overwrite anything and that relative paths are refused. Every test starts from the
 * same small tree in a new temporary folder. After a refused call the tests look at both source
 * and destination, and some count the entries to catch leftover temporary files.
 */
#include "platform/os/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <string>

#include "tests/common/test_env.h"

namespace {

// lstat does not follow links, so a dangling link still counts as existing.
bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

CWString W(const std::string& s) { return CWString::FromUtf8(s); }

// Hidden names are counted too, so a temporary file starting with a dot would show up. A folder
// that cannot be opened gives 0, the same as an empty one.
int EntryCount(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") ++n;
    }
    closedir(d);
  }
  return n;
}

class FileOperationsTest : public ::testing::Test {
 protected:
  // The tree has three entries at the top and an empty sub folder; the entry counts in the copy
  // tests depend on this.
  void SetUp() override {
    dir_ = MakeTempDir("lumitra-fileops");
    WriteFileBytes(dir_ + "/a.txt", "alpha");
    WriteFileBytes(dir_ + "/b.txt", "beta");
    mkdir((dir_ + "/sub").c_str(), 0700);
  }
  std::string dir_;
};

TEST_F(FileOperationsTest, ExistenceNeedsAnAbsolutePath) {
  // With the test folder as working directory, "a.txt" and "sub" would resolve if looked up, so a
  // false result proves that relative names are rejected.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  struct Case {
    std::string path;
    bool exists, folder;
  } cases[] = {
      {dir_ + "/a.txt", true, false},
      {dir_ + "/sub", true, true},
      {dir_ + "/sub/", true, true},
      {dir_ + "/none", false, false},
      {"a.txt", false, false},
      {"sub", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathExists(W(c.path)), c.exists) << c.path;
    EXPECT_EQ(IsFolder(W(c.path)), c.folder) << c.path;
  }
  // The group captions of the folder tree name nothing, even as local names.
  mkdir((dir_ + "/我的电脑").c_str(), 0700);
  EXPECT_FALSE(PathExists(u"我的电脑"));
  // The explicit length of 4 keeps the null and the y in the string. Passed on as a C string, the
  // path would silently shrink to "/x".
  EXPECT_FALSE(PathExists(CWString(u"/x\0y", 4)));
}

TEST_F(FileOperationsTest, CreatesMissingParentsAndAcceptsExistingFolder) {
  std::string deep = dir_ + "/x/y/z";
  EXPECT_TRUE(CreateDirectoryTree(W(deep)));
  EXPECT_TRUE(IsFolder(W(deep)));
  EXPECT_TRUE(CreateDirectoryTree(W(deep + "/")));
  // An existing folder counts as success, but a file in its place, or in place of a parent, does
  // not.
  EXPECT_FALSE(CreateDirectoryTree(W(dir_ + "/a.txt")));
  EXPECT_FALSE(CreateDirectoryTree(W(dir_ + "/a.txt/q")));
  EXPECT_FALSE(CreateDirectoryTree(u"relative/folder"));
  // CreateFolder is the strict counterpart: it makes one level only and fails if the name is
  // already taken, even by a folder.
  EXPECT_TRUE(CreateFolder(W(dir_ + "/new")));
  EXPECT_FALSE(CreateFolder(W(dir_ + "/new")));
  EXPECT_FALSE(CreateFolder(W(dir_ + "/a.txt")));
  EXPECT_FALSE(CreateFolder(W(dir_ + "/p/q")));
}

TEST_F(FileOperationsTest, RenameNeverReplaces) {
  EXPECT_FALSE(RenameNoReplace(W(dir_ + "/a.txt"), W(dir_ + "/b.txt")));
  EXPECT_EQ(ReadFileBytes(dir_ + "/b.txt"), "beta");
  EXPECT_EQ(ReadFileBytes(dir_ + "/a.txt"), "alpha");
  EXPECT_FALSE(RenameNoReplace(W(dir_ + "/a.txt"), W(dir_ + "/sub")));
  EXPECT_TRUE(RenameNoReplace(W(dir_ + "/a.txt"), W(dir_ + "/c.txt")));
  EXPECT_EQ(ReadFileBytes(dir_ + "/c.txt"), "alpha");
  EXPECT_TRUE(RenameNoReplace(W(dir_ + "/sub"), W(dir_ + "/sub2")));
  EXPECT_TRUE(IsFolder(W(dir_ + "/sub2")));
  EXPECT_FALSE(RenameNoReplace(W(dir_ + "/none"), W(dir_ + "/d.txt")));
}

TEST_F(FileOperationsTest, CopyNeverReplacesAndLeavesNoTemporaryFile) {
  // 0640 differs from the mode new files usually get, so finding it on the copy shows that it was
  // carried over.
  chmod((dir_ + "/a.txt").c_str(), 0640);
  EXPECT_TRUE(CopyFileNoReplace(W(dir_ + "/a.txt"), W(dir_ + "/sub/a.txt")));
  EXPECT_EQ(ReadFileBytes(dir_ + "/sub/a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dir_ + "/a.txt"), "alpha");
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/sub/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_FALSE(CopyFileNoReplace(W(dir_ + "/b.txt"), W(dir_ + "/sub/a.txt")));
  EXPECT_EQ(ReadFileBytes(dir_ + "/sub/a.txt"), "alpha");
  EXPECT_FALSE(CopyFileNoReplace(W(dir_ + "/sub"), W(dir_ + "/sub3")));
  EXPECT_FALSE(CopyFileNoReplace(W(dir_ + "/a.txt"), W(dir_ + "/missing/a.txt")));
  // One entry in sub and three at the top mean that neither the successful copy nor the refused
  // ones left anything extra.
  EXPECT_EQ(EntryCount(dir_ + "/sub"), 1);
  EXPECT_EQ(EntryCount(dir_), 3);
}

// Opening a FIFO for reading waits for a writer: the copy must refuse it.
TEST_F(FileOperationsTest, CopyRefusesAFifoWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  EXPECT_FALSE(CopyFileNoReplace(W(dir_ + "/pipe"), W(dir_ + "/sub/pipe")));
  EXPECT_EQ(EntryCount(dir_ + "/sub"), 0);
  EXPECT_TRUE(Exists(dir_ + "/pipe"));
}

TEST_F(FileOperationsTest, MoveNeverReplaces) {
  EXPECT_FALSE(MoveNoReplace(W(dir_ + "/a.txt"), W(dir_ + "/b.txt")));
  EXPECT_EQ(ReadFileBytes(dir_ + "/a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(dir_ + "/b.txt"), "beta");
  EXPECT_TRUE(MoveNoReplace(W(dir_ + "/a.txt"), W(dir_ + "/sub/a.txt")));
  EXPECT_FALSE(Exists(dir_ + "/a.txt"));
  EXPECT_EQ(ReadFileBytes(dir_ + "/sub/a.txt"), "alpha");
  // b.txt still exists in the test folder, but a relative source is refused.
  EXPECT_FALSE(MoveNoReplace(u"b.txt", W(dir_ + "/sub/b.txt")));
}

// /dev/shm is another file system than the temporary folder on most machines.
TEST_F(FileOperationsTest, MoveAcrossFileSystemsCopiesThenDeletes) {
  struct stat a, b;
  // The order matters: the device numbers are compared only after both stat calls have filled
  // their structures.
  if (stat("/dev/shm", &b) != 0 || stat(dir_.c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  // The process id keeps test runs going on at the same time out of each other's folder.
  std::string other = "/dev/shm/lumitra-move-" + std::to_string(getpid());
  mkdir(other.c_str(), 0700);
  EXPECT_TRUE(MoveNoReplace(W(dir_ + "/a.txt"), W(other + "/a.txt")));
  EXPECT_FALSE(Exists(dir_ + "/a.txt"));
  EXPECT_EQ(ReadFileBytes(other + "/a.txt"), "alpha");
  WriteFileBytes(other + "/b.txt", "kept");
  EXPECT_FALSE(MoveNoReplace(W(dir_ + "/b.txt"), W(other + "/b.txt")));
  EXPECT_EQ(ReadFileBytes(other + "/b.txt"), "kept");
  EXPECT_EQ(ReadFileBytes(dir_ + "/b.txt"), "beta");
  // Just a.txt and b.txt: the refused move left no partial copy.
  EXPECT_EQ(EntryCount(other), 2);
  // A source that cannot be deleted keeps the file in one place only.
  if (geteuid() != 0) {
    // Without write permission on the folder its files cannot be unlinked, so the copy could
    // succeed but the deletion cannot. Root bypasses this permission, hence the check on the user
    // above.
    chmod(dir_.c_str(), 0500);
    EXPECT_FALSE(MoveNoReplace(W(dir_ + "/b.txt"), W(other + "/c.txt")));
    chmod(dir_.c_str(), 0700);
    EXPECT_TRUE(Exists(dir_ + "/b.txt"));
    // The move must take its copy back when the source stays.
    EXPECT_FALSE(Exists(other + "/c.txt"));
  }
  // This folder lies outside the temporary one and is cleaned up by hand; rmdir works only once it
  // is empty.
  unlink((other + "/a.txt").c_str());
  unlink((other + "/b.txt").c_str());
  rmdir(other.c_str());
}

TEST_F(FileOperationsTest, DeleteRemovesFilesAndLinksOnly) {
  // The link points to a folder, yet deleting it must remove the link and leave the folder alone.
  ASSERT_EQ(symlink((dir_ + "/sub").c_str(), (dir_ + "/link").c_str()), 0);
  EXPECT_TRUE(DeleteFilePath(W(dir_ + "/link")));
  EXPECT_TRUE(IsFolder(W(dir_ + "/sub")));
  EXPECT_FALSE(DeleteFilePath(W(dir_ + "/sub")));
  EXPECT_TRUE(DeleteFilePath(W(dir_ + "/a.txt")));
  EXPECT_FALSE(Exists(dir_ + "/a.txt"));
  EXPECT_FALSE(DeleteFilePath(W(dir_ + "/a.txt")));
  EXPECT_FALSE(DeleteFilePath(u"b.txt"));
}

}  // namespace
