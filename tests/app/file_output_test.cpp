/*
 * Checks where a translated file is written and what happens to its source. The first tests call
 * the path and text functions alone, with made-up paths and a predicate in place of the disk. The
 * later ones run WriteFileOutput in a fresh temporary folder and compare the bytes left behind. A
 * request without newLocation writes beside the source, or over it when the title equals its name;
 * with newLocation the output goes into the tree 翻译结果, and sources that are replaced or removed
 * are kept in the tree 原文件备份, both below the base folder.
 */
#include "app/file_output.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/test_env.h"

namespace {

CWString W(const std::string& s) { return CWString::FromUtf8(s); }

// The comparison ends at a path separator, so "/a/bc" is not below "/a/b". A folder is not below
// itself, an empty folder holds nothing, and "/", which already ends in a separator, still holds
// "/x.htm".
TEST(FileOutputPathsTest, BelowFolderNeedsTheWholeLeadingPart) {
  struct Case {
    const char* path;
    const char* folder;
    bool below;
  } cases[] = {
      {"/a/b/c.htm", "/a/b", true}, {"/a/b/c.htm", "/a/b/", true}, {"/a/bc/c.htm", "/a/b", false},
      {"/a/b", "/a/b", false},      {"/a/b/c.htm", "", false},     {"/x.htm", "/", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsBelowFolder(W(c.path), W(c.folder)), c.below) << c.path << " in " << c.folder;
}

// BaseFolderFor takes the file, the run's base folder and the dropped items. The three
// expectations cover a file below the base, one below another dropped folder, and one below
// neither, which gets its own folder.
TEST(FileOutputPathsTest, BaseFolderIsTheDroppedFolderThatHoldsTheFile) {
  rg_WenBenShuZuLei dropped;
  dropped.Add(u"/d/a");
  dropped.Add(u"/d/ab");
  EXPECT_EQ(BaseFolderFor(u"/d/a/x.htm", u"/d/a", dropped), CWString(u"/d/a"));
  // "/d/ab" starts with "/d/a" but is a sibling, with trees of its own.
  EXPECT_EQ(BaseFolderFor(u"/d/ab/s/x.htm", u"/d/a", dropped), CWString(u"/d/ab"));
  // A dropped file elsewhere keeps its trees beside it.
  EXPECT_EQ(BaseFolderFor(u"/e/x.htm", u"/d/a", dropped), CWString(u"/e"));
}

// The result is base, tree, the source's folder relative to the base, then the new name with the
// source's extension. "/b/sub/a.htm" with the name Hello becomes "/b/翻译结果/sub/Hello.htm"; an empty
// tree name gives the source's own folder.
TEST(FileOutputPathsTest, TreesMirrorTheSubFolders) {
  struct Case {
    const char* source;
    const char* tree;
    const char* name;
    const char* expected;
  } cases[] = {
      {"/b/sub/a.htm", "翻译结果", "Hello", "/b/翻译结果/sub/Hello.htm"},
      {"/b/sub/a.htm", "原文件备份", "a", "/b/原文件备份/sub/a.htm"},
      {"/b/a.txt", "翻译结果", "Hi", "/b/翻译结果/Hi.txt"},
      // No extension, no trailing ".".
      {"/b/README", "原文件备份", "README", "/b/原文件备份/README"},
      {"/b/sub/a.htm", "", "Hello", "/b/sub/Hello.htm"},
      // A file outside the base keeps its trees in its own folder.
      {"/bc/a.htm", "翻译结果", "a", "/bc/翻译结果/a.htm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MirroredPath(W(c.source), u"/b", W(c.tree), W(c.name)).ToUtf8(), c.expected);
}

// An empty name, "." and ".." cannot name a file, so the source's whole file name steps in. For
// "." and "/b/a.htm" that is "a.htm", which then gets ".htm" once more. If the source's last part
// is no usable name either, as in "/b/" or "/b/..", the result is 未命名.
TEST(FileOutputPathsTest, ANameThatNamesNoFileTakesTheSourcesWholeName) {
  struct Case {
    const char* name;
    const char* source;
    const char* expected;
  } cases[] = {
      {"..", "/b/...", "..."},
      // The extension is added as for any title.
      {".", "/b/a.htm", "a.htm.htm"},
      {"", "/b/.htm", ".htm.htm"},
      {"..", "/b/", "未命名"},
      {"", "/b/..", "未命名"},
      {"...", "/b/...", "..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameWithSourceExtension(W(c.name), W(c.source)).ToUtf8(), c.expected) << c.name;
}

// A file name may take 255 bytes, counted in UTF-8, and characters are not split by the cut.
TEST(FileOutputPathsTest, NamesAreCutToFitWithTheirExtensionAndNumber) {
  const std::string han = "\xE4\xB8\xAD";  // three bytes
  std::string title;
  for (int i = 0; i < 80; ++i) title += han;  // 240 bytes, as long as a title gets
  // With its dot the extension takes 31 bytes, which leaves 224 for the title: 74 characters of
  // three bytes make 222, and a 75th would not fit.
  const std::string ext(30, 'e');
  // 240 + 31 bytes: the title gives way, the extension stays whole.
  std::string expected;
  for (int i = 0; i < 74; ++i) expected += han;
  EXPECT_EQ(NameWithSourceExtension(W(title), W("/b/a." + ext)).ToUtf8(), expected + "." + ext);
  // A name that fits is kept.
  EXPECT_EQ(NameWithSourceExtension(W(title), u"/b/a.htm").ToUtf8(), title + ".htm");
  // A free name keeps " (n)" and the extension whole as well.
  const std::string x251(251, 'x');
  auto taken = [&](const CWString& p) { return p.ToUtf8() == "/o/" + x251 + ".htm"; };
  // 251 + 4 bytes fill the limit exactly. " (2)" needs four more, so the stem shrinks to 247.
  EXPECT_EQ(FreePath(W("/o/" + x251 + ".htm"), taken).ToUtf8(),
            "/o/" + std::string(247, 'x') + " (2).htm");
}

// The numbers start at 2 and stand before the extension, or at the end of a name that has none.
// The predicate alone decides what is taken, so no file has to exist.
TEST(FileOutputPathsTest, FreePathCountsUpPastTakenNames) {
  auto taken = [](const CWString& p) {
    return p == u"/o/Hello.htm" || p == u"/o/Hello (2).htm" || p == u"/o/R";
  };
  EXPECT_EQ(FreePath(u"/o/Hello.htm", taken), CWString(u"/o/Hello (3).htm"));
  EXPECT_EQ(FreePath(u"/o/R", taken), CWString(u"/o/R (2)"));
  EXPECT_EQ(FreePath(u"/o/New.htm", taken), CWString(u"/o/New.htm"));
}

TEST(FileOutputPathsTest, FailedStatusIsBlankOrTheFailurePrefix) {
  EXPECT_TRUE(IsFailedStatusText(u""));
  EXPECT_TRUE(IsFailedStatusText(u" \r\n\t"));
  EXPECT_TRUE(IsFailedStatusText(u"翻译失败：超时"));
  // The prefix is compared on the untrimmed text.
  EXPECT_FALSE(IsFailedStatusText(u" 翻译失败：超时"));
  // Neither a finished row nor a missing file counts as failed, although the latter has no
  // translation.
  EXPECT_FALSE(IsFailedStatusText(u"100% 翻译结果：用时 1秒"));
  EXPECT_FALSE(IsFailedStatusText(u"文件不存在！"));
}

TEST(FileOutputPathsTest, StatusTextsAndFeeFormat) {
  // The fee is rounded for display: 0.0000004 shows as 0, and 0.1 + 0.2, which is slightly more
  // than 0.3 in binary, shows as 0.3.
  EXPECT_EQ(SuccessStatusText(u"用时 2秒", 120, 0.0000004),
            CWString(u"100% 翻译结果：用时 2秒，字数 120，预估费用 0 元"));
  EXPECT_EQ(SuccessStatusText(u"用时 2秒", 3, 0.1 + 0.2),
            CWString(u"100% 翻译结果：用时 2秒，字数 3，预估费用 0.3 元"));
  // The trailing number is the length of the text, three characters for "abc", not the text
  // itself.
  EXPECT_EQ(RowProgressText(50, u"abc", u"英语", u"中文(简体)"),
            CWString(u"50% 正在翻译（英语 >> 中文(简体)）：3字"));
}

// The first line becomes the title and the rest the article, whether the line ends in CR LF or LF.
// Entities are decoded, and "?" and ":" become their full-width forms. A first line that is blank
// or ".." gives way to the fallback name "a" but is still taken off the article.
TEST(FileOutputPathsTest, TitleIsTheFirstLineByPosition) {
  struct Case {
    const char* translation;
    const char* title;
    const char* article;
  } cases[] = {
      {"Hello\r\n<p>x</p>\r\n", "Hello", "<p>x</p>\r\n"},
      // A blank first line gives the file's own name; the article keeps
      // every other line (the old rule took the next non-blank line).
      {"  \r\nBody\r\nMore", "a", "Body\r\nMore"},
      {"What? A:B\nrest", "What？ A：B", "rest"},
      {"Tom &amp; Jerry\r\n", "Tom & Jerry", ""},
      {"..\r\nx", "a", "x"},
  };
  for (const Case& c : cases) {
    CWString title, article;
    SplitTranslatedTitle(W(c.translation), u"a", title, article);
    EXPECT_EQ(title.ToUtf8(), c.title) << c.translation;
    EXPECT_EQ(article.ToUtf8(), c.article) << c.translation;
  }
}

// Real folders: every case ends with the source whole somewhere.
class FileOutputWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { base_ = MakeTempDir("file-output"); }
  std::string Path(const std::string& rel) const { return base_ + "/" + rel; }
  // Describes a source below base_ with its stem as the name. The flags keep their defaults, so a
  // title equal to the stem asks for writing in place, and any other title for a new file beside
  // the source. Tests set newLocation, removeSource, base or charset afterwards.
  FileOutputRequest Request(const std::string& rel, const std::string& title) const {
    FileOutputRequest r;
    r.source = W(Path(rel));
    r.base = W(base_);
    r.name = W(std::filesystem::path(rel).stem().string());
    r.title = W(title);
    r.article = u"译文";
    r.charset = u"UTF-8";
    return r;
  }
  std::string base_;
};

// The title equals the source's name, so the output goes over the source, and its old bytes must
// be in the backup tree by then.
TEST_F(FileOutputWriteTest, InPlaceCopiesTheSourceIntoTheBackupFirst) {
  WriteFileBytes(Path("sub/a.htm"), "source");
  WriteFileBytes(Path("原文件备份/sub/a.htm"), "earlier backup");
  FileOutputResult r = WriteFileOutput(Request("sub/a.htm", "a"));
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(ReadFileBytes(Path("sub/a.htm")), "译文");
  // The earlier backup is kept; this one takes a free name.
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/sub/a.htm")), "earlier backup");
  EXPECT_EQ(r.backupPath.ToUtf8(), Path("原文件备份/sub/a (2).htm"));
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/sub/a (2).htm")), "source");
}

// The stem of "..." is "..", which names no file, so the whole name is used and the output path is
// the source itself. That has to count as writing in place, or the source would be overwritten
// without a backup.
TEST_F(FileOutputWriteTest, ASourceNamedDotsIsReplacedInPlaceAndBackedUp) {
  WriteFileBytes(Path("..."), "source");
  FileOutputResult r = WriteFileOutput(Request("...", ".."));
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(r.outputPath.ToUtf8(), Path("..."));
  EXPECT_EQ(ReadFileBytes(Path("...")), "译文");
  EXPECT_EQ(r.backupPath.ToUtf8(), Path("原文件备份/..."));
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/...")), "source");

  // The same name in the output tree: nothing is overwritten there, and the source stays where it
  // is.
  FileOutputRequest q = Request("...", "..");
  q.newLocation = true;
  r = WriteFileOutput(q);
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(r.outputPath.ToUtf8(), Path("翻译结果/..."));
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/...")), "译文");
}

TEST_F(FileOutputWriteTest, LongTitlesAndTakenLongNamesAreCutToFit) {
  std::string title;
  // 76 characters of three bytes are 228 bytes, 232 with ".htm", so this title is kept whole.
  for (int i = 0; i < 76; ++i) title += "\xE4\xB8\xAD";
  WriteFileBytes(Path("a.htm"), "a");
  FileOutputRequest q = Request("a.htm", title);
  q.newLocation = true;
  FileOutputResult r = WriteFileOutput(q);
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(r.outputPath.ToUtf8(), Path("翻译结果/" + title + ".htm"));
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/" + title + ".htm")), "译文");

  // A source whose name takes all 255 bytes, written in place twice: the
  // second backup needs " (2)" and is cut to fit.
  const std::string stem(251, 'x');
  WriteFileBytes(Path(stem + ".htm"), "first");
  ASSERT_TRUE(WriteFileOutput(Request(stem + ".htm", stem)).ok);
  r = WriteFileOutput(Request(stem + ".htm", stem));
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(r.backupPath.ToUtf8(), Path("原文件备份/" + std::string(247, 'x') + " (2).htm"));
  // The second run's source was the first run's output, so that is what its backup holds; the
  // original bytes stay in the first backup.
  EXPECT_EQ(ReadFileBytes(r.backupPath.ToUtf8()), "译文");
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/" + stem + ".htm")), "first");
}

// A link at the output path is itself replaced by a regular file. Writing through it would change
// a file outside the folder that was chosen.
TEST_F(FileOutputWriteTest, AnOutputReplacesALinkAndLeavesWhatItLedTo) {
  WriteFileBytes(Path("outside/secret.htm"), "secret");
  WriteFileBytes(Path("outside/other.htm"), "other");
  std::filesystem::create_directories(Path("src"));
  std::filesystem::create_symlink(Path("outside/secret.htm"), Path("src/linked.htm"));
  // In place: the source is a link, read through for the backup.
  FileOutputRequest q = Request("src/linked.htm", "linked");
  // The base is narrowed to src, so both trees lie there and "outside" is beyond the run's folder.
  q.base = W(Path("src"));
  FileOutputResult r = WriteFileOutput(q);
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(ReadFileBytes(Path("outside/secret.htm")), "secret");
  EXPECT_FALSE(std::filesystem::is_symlink(Path("src/linked.htm")));
  EXPECT_EQ(ReadFileBytes(Path("src/linked.htm")), "译文");
  EXPECT_EQ(ReadFileBytes(Path("src/原文件备份/linked.htm")), "secret");

  // An earlier output in the output tree that is a link.
  WriteFileBytes(Path("src/b.htm"), "b");
  std::filesystem::create_directories(Path("src/翻译结果"));
  std::filesystem::create_symlink(Path("outside/other.htm"), Path("src/翻译结果/Hello.htm"));
  q = Request("src/b.htm", "Hello");
  q.base = W(Path("src"));
  q.newLocation = true;
  r = WriteFileOutput(q);
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  // The link counts as an earlier output: its name is reused instead of moving on to "Hello
  // (2).htm".
  EXPECT_EQ(r.outputPath.ToUtf8(), Path("src/翻译结果/Hello.htm"));
  EXPECT_FALSE(std::filesystem::is_symlink(Path("src/翻译结果/Hello.htm")));
  EXPECT_EQ(ReadFileBytes(Path("outside/other.htm")), "other");
}

// A link is refused at the top of a tree and at a mirrored sub-folder alike, whichever of the two
// trees the request needs.
TEST_F(FileOutputWriteTest, ATreeFolderThatIsALinkFailsAndWritesNothing) {
  struct Case {
    const char* link;    // below the base, to the folder "elsewhere"
    const char* source;  // below the base
    bool newLocation;
    bool removeSource;
  } cases[] = {
      {"翻译结果", "a.htm", true, false},
      {"翻译结果/sub", "sub/a.htm", true, false},
      {"原文件备份", "a.htm", false, false},        // in place: the backup first
      {"原文件备份/sub", "sub/a.htm", true, true},  // nothing written before the move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // Each case gets its own base, so links and folders of the one before cannot take part.
    base_ = MakeTempDir("file-output-links");
    WriteFileBytes(Path(c.source), "source");
    std::filesystem::create_directories(Path("elsewhere"));
    // For "翻译结果/sub" this makes a real 翻译结果, so that only the sub-folder is a link; for a
    // top-level name the parent is the base, which exists already.
    std::filesystem::create_directories(std::filesystem::path(Path(c.link)).parent_path());
    std::filesystem::create_directory_symlink(Path("elsewhere"), Path(c.link));
    FileOutputRequest q = Request(c.source, "a");
    q.newLocation = c.newLocation;
    q.removeSource = c.removeSource;
    FileOutputResult r = WriteFileOutput(q);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.ToUtf8(), "翻译失败：输出目录是符号链接 " + Path(c.link));
    EXPECT_TRUE(std::filesystem::is_empty(Path("elsewhere")));
    EXPECT_EQ(ReadFileBytes(Path(c.source)), "source");
    // Matters for the last case: the output tree is usable there, yet the backup tree is checked
    // before the output is written, so none is left behind.
    EXPECT_FALSE(std::filesystem::exists(Path("翻译结果/sub/a.htm")));
  }
  // The chosen folder itself may be reached through a link.
  base_ = MakeTempDir("file-output-links");
  WriteFileBytes(Path("real/a.htm"), "source");
  std::filesystem::create_directory_symlink(Path("real"), Path("chosen"));
  FileOutputRequest q = Request("chosen/a.htm", "Hello");
  // Only the tree folders below the base are tested for links. Here the base itself is one, and
  // the output arrives in the folder it leads to.
  q.base = W(Path("chosen"));
  q.newLocation = true;
  FileOutputResult r = WriteFileOutput(q);
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(ReadFileBytes(Path("real/翻译结果/Hello.htm")), "译文");
}

TEST_F(FileOutputWriteTest, FailedBackupWritesNothing) {
  WriteFileBytes(Path("a.htm"), "source");
  // A regular file holds the name of the backup folder, so the folder cannot be made; the source
  // must then not be overwritten.
  WriteFileBytes(Path("原文件备份"), "a file where the tree would go");
  FileOutputResult r = WriteFileOutput(Request("a.htm", "a"));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(IsFailedStatusText(r.error));
  EXPECT_EQ(ReadFileBytes(Path("a.htm")), "source");
}

TEST_F(FileOutputWriteTest, UnencodableTranslationWritesNothing) {
  WriteFileBytes(Path("a.htm"), "source");
  FileOutputRequest q = Request("a.htm", "a");
  // ISO-8859-1 has no bytes for 译文, so the encoding fails.
  q.charset = u"ISO-8859-1";
  q.removeSource = true;
  FileOutputResult r = WriteFileOutput(q);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(IsFailedStatusText(r.error));
  EXPECT_EQ(ReadFileBytes(Path("a.htm")), "source");
  // The text is encoded before any folder is made or the source is touched; otherwise an empty or
  // needless backup tree would remain.
  EXPECT_FALSE(std::filesystem::exists(Path("原文件备份")));
}

// The title differs from the source's name, so the target is another file's path. Beside the
// sources an existing file may belong to the user, and the output takes the next free name.
TEST_F(FileOutputWriteTest, BesideTheSourcesNoOtherFileIsReplaced) {
  WriteFileBytes(Path("a.htm"), "source a");
  WriteFileBytes(Path("Hello.htm"), "someone else's");
  FileOutputResult r = WriteFileOutput(Request("a.htm", "Hello"));
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_EQ(r.outputPath.ToUtf8(), Path("Hello (2).htm"));
  EXPECT_EQ(ReadFileBytes(Path("Hello.htm")), "someone else's");
  EXPECT_EQ(ReadFileBytes(Path("a.htm")), "source a");
}

TEST_F(FileOutputWriteTest, OutputTreeReplacesOnlyEarlierRunsOutputs) {
  WriteFileBytes(Path("a.htm"), "a");
  WriteFileBytes(Path("翻译结果/Hello.htm"), "earlier run");
  // In the output tree an existing Hello.htm is taken for an earlier run's output and is replaced,
  // unlike beside the sources.
  FileOutputRequest q = Request("a.htm", "Hello");
  q.newLocation = true;
  FileOutputResult first = WriteFileOutput(q);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.outputPath.ToUtf8(), Path("翻译结果/Hello.htm"));
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/Hello.htm")), "译文");
  // Another file of the same run whose title is also Hello.
  WriteFileBytes(Path("b.htm"), "b");
  FileOutputRequest q2 = Request("b.htm", "Hello");
  q2.newLocation = true;
  // claimed reports the paths this run has already written. Without it the second Hello would
  // replace the first, since on disk it looks the same as an earlier output.
  q2.claimed = [&](const CWString& p) { return p == first.outputPath; };
  FileOutputResult second = WriteFileOutput(q2);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.outputPath.ToUtf8(), Path("翻译结果/Hello (2).htm"));
}

// The source is moved into the backup tree as the last step, so a failed write leaves it in its
// place.
TEST_F(FileOutputWriteTest, RemoveSourceMovesItOnlyAfterTheWrite) {
  WriteFileBytes(Path("s/a.htm"), "a");
  FileOutputRequest q = Request("s/a.htm", "Hello");
  q.newLocation = true;
  q.removeSource = true;
  FileOutputResult r = WriteFileOutput(q);
  ASSERT_TRUE(r.ok) << r.error.ToUtf8();
  EXPECT_FALSE(std::filesystem::exists(Path("s/a.htm")));
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/s/a.htm")), "a");
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/s/Hello.htm")), "译文");

  // An output folder that cannot be written: the source stays.
  WriteFileBytes(Path("t/b.htm"), "b");
  ::mkdir(Path("翻译结果/t").c_str(), 0500);
  // The folder t in the output tree was made with mode 0500, which allows reading and entering it
  // but not creating files.
  FileOutputRequest q2 = Request("t/b.htm", "B");
  q2.newLocation = true;
  q2.removeSource = true;
  FileOutputResult r2 = WriteFileOutput(q2);
  // Root may write whatever the mode says, so the failure is expected of other users only.
  if (::geteuid() != 0) {
    EXPECT_FALSE(r2.ok);
    EXPECT_EQ(ReadFileBytes(Path("t/b.htm")), "b");
  }
  ::chmod(Path("翻译结果/t").c_str(), 0700);
}

}  // namespace
