#include "platform/os/folder_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/common/test_env.h"

namespace {

TEST(Utf8Test, StrictValidation) {
  // Invalid rows cover overlong forms, surrogates, values out of range, cut sequences and stray
  // bytes. One literal is split after \x80 because a following b would be read as another hex
  // digit.
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},  // 中文
      {"\xF0\x9F\x98\x80", true},          // U+1F600
      {"\xFF", false},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xE4\xB8", false},          // cut short
      {"a\x80"
       "b",
       false},
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(ListFolderTest, SortedByFoldedNameAndFilteredByKind) {
  std::string dir = MakeTempDir("lumitra-folder");
  // Writing d/x and .e/x also creates their folders; the hidden .e must not appear among the
  // folders below.
  for (const char* f : {"b.txt", "A.txt", "C.txt", "a.txt", "d/x", ".e/x"}) {
    WriteFileBytes(dir + "/" + f, "x");
  }
  CWString folder = CWString::FromUtf8(dir);
  std::vector<CWString> files = ListFolder(folder, u"*", FolderEntryKind::kFiles);
  // A.txt and a.txt are equal once folded, and the capital comes first.
  EXPECT_EQ(files, (std::vector<CWString>{u"A.txt", u"a.txt", u"b.txt", u"C.txt"}));
  EXPECT_EQ(ListFolder(folder + u"/", u"*", FolderEntryKind::kFolders),
            (std::vector<CWString>{u"d"}));
  EXPECT_TRUE(ListFolder(folder, u"", FolderEntryKind::kFiles).empty());
  EXPECT_TRUE(FolderHasSubfolder(folder));
  // d holds only a file, which does not count as a subfolder.
  EXPECT_FALSE(FolderHasSubfolder(folder + u"/d"));
}

bool NotStartingWithX(const CWString& name) { return !name.StartsWith(u"x"); }

TEST(ListFolderTest, LinksToFoldersOnlyWhenAsked) {
  std::string dir = MakeTempDir("lumitra-folder-links");
  WriteFileBytes(dir + "/real/f", "x");
  WriteFileBytes(dir + "/only-link/.keep", "x");
  ASSERT_EQ(symlink((dir + "/real").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/real").c_str(), (dir + "/only-link/xlink").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/missing").c_str(), (dir + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/real/f").c_str(), (dir + "/to-file").c_str()), 0);
  CWString folder = CWString::FromUtf8(dir);
  EXPECT_EQ(ListFolder(folder, u"*", FolderEntryKind::kFolders),
            (std::vector<CWString>{u"only-link", u"real"}));
  EXPECT_EQ(ListFolder(folder, u"*", FolderEntryKind::kFoldersAndLinks),
            (std::vector<CWString>{u"link", u"only-link", u"real"}));
  const CWString onlyLink = folder + u"/only-link";
  EXPECT_FALSE(FolderHasSubfolder(onlyLink));
  EXPECT_TRUE(FolderHasSubfolder(onlyLink, FolderEntryKind::kFoldersAndLinks));
  EXPECT_FALSE(FolderHasSubfolder(onlyLink, FolderEntryKind::kFoldersAndLinks, &NotStartingWithX));
  EXPECT_TRUE(FolderHasSubfolder(folder, FolderEntryKind::kFolders, &NotStartingWithX));
}

}  // namespace
