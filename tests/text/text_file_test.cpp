#include "text/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/test_env.h"

namespace {

namespace fs = std::filesystem;

CWString P(const std::string& path) { return CWString::FromUtf8(path); }

CWString U(const char* utf8) { return CWString::FromUtf8(utf8); }

// Counts direct entries of any kind, folders and dot files included, without descending. A
// leftover temporary therefore raises the count, which the write tests rely on.
int FilesIn(const std::string& dir) {
  int n = 0;
  for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

class TextFileTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so this initializer runs again every
  // time and a test can count the entries of its folder without seeing those of another test.
  std::string dir_ = MakeTempDir("text-file");
};

TEST_F(TextFileTest, WritesEachCharsetWithItsBomAndReadsItBack) {
  struct Case {
    const char16_t* charset;
    bool utf8Bom;
    const char16_t* charsetAfter;  // the caller's variable after the write
    // The UTF-16 rows pass an explicit length because their bytes contain NUL, at which a plain
    // literal would end: "a" is 61 00 in little-endian order.
    std::string bytes;
  } cases[] = {
      {u"UTF-8", false, u"UTF-8",
       "\xE4\xB8\xAD"
       "a"},
      {u"utf-8", true, u"utf-8",
       "\xEF\xBB\xBF\xE4\xB8\xAD"
       "a"},
      {u"UTF-16", false, u"UTF-16", std::string("\xFF\xFE\x2D\x4E\x61\x00", 6)},
      {u"UTF-16LE", true, u"UTF-16LE", std::string("\xFF\xFE\x2D\x4E\x61\x00", 6)},
      {u"UTF-16BE", false, u"UTF-16BE", std::string("\xFE\xFF\x4E\x2D\x00\x61", 6)},
      {u"ansi", true, u"GBK",
       "\xD6\xD0"
       "a"},
      {u"big5", false, u"big5",
       "\xA4\xA4"
       "a"},
  };
  const CWString text = U("中a");
  for (const Case& c : cases) {
    std::string path = dir_ + "/out.txt";
    // The write may rename the charset in place, as "ansi" comes back as "GBK", so it gets a copy
    // and the table row stays usable for the read below.
    CWString charset(c.charset);
    CharsetConversionReport report;
    ASSERT_TRUE(WriteTextFile(text, P(path), charset, c.utf8Bom, &report)) << CWString(c.charset);
    EXPECT_TRUE(report.Clean());
    EXPECT_EQ(charset, CWString(c.charsetAfter));
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << CWString(c.charset);

    // Read back in the charset given, and with detection where it can tell.
    CWString given(c.charset);
    bool bom = false;
    FileReadStatus status = FileReadStatus::kMissing;
    EXPECT_EQ(ReadTextFile(P(path), given, bom, &status), text) << CWString(c.charset);
    EXPECT_EQ(status, FileReadStatus::kOk);
    // The flag reports a UTF-8 BOM alone. The UTF-16LE row asks for one and its file does start
    // with FF FE, yet reading it leaves the flag false.
    EXPECT_EQ(bom, c.utf8Bom && CWString(c.charset).UpperAscii() == u"UTF-8");
  }
}

TEST_F(TextFileTest, DetectsTheCharsetOfAFileAndHandsItBack) {
  // Rows without a BOM are told apart by content: E4 B8 AD E6 96 87 is valid UTF-8, D6 D0 CE C4 is
  // not and falls to gbk, and the NUL in every second byte marks "ab" as UTF-16. An empty file
  // gives no hint and comes back as gbk.
  struct Case {
    std::string bytes;
    const char16_t* detected;
    bool utf8Bom;
    const char* text;
  } cases[] = {
      {"\xEF\xBB\xBF\xE4\xB8\xAD", u"UTF-8", true, "中"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"UTF-8", false, "中文"},
      {"\xD6\xD0\xCE\xC4", u"gbk", false, "中文"},
      {std::string("\xFF\xFE\x2D\x4E", 4), u"UTF-16", false, "中"},
      {std::string("\xFE\xFF\x4E\x2D", 4), u"UTF-16BE", false, "中"},
      {std::string("a\0b\0", 4), u"UTF-16", false, "ab"},
      {"", u"gbk", false, ""},
  };
  for (const Case& c : cases) {
    std::string path = dir_ + "/in.txt";
    WriteFileBytes(path, c.bytes);
    // An empty charset asks for detection. Declared outside the loop, it would carry the charset
    // found for one row into the next and turn detection off.
    CWString charset;
    bool bom = false;
    EXPECT_EQ(ReadTextFile(P(path), charset, bom), U(c.text));
    EXPECT_EQ(charset, CWString(c.detected));
    EXPECT_EQ(bom, c.utf8Bom);
  }
}

TEST_F(TextFileTest, GivenCharsetDropsOnlyItsOwnBom) {
  // In the last row UTF-16 means little-endian, so the big-endian mark FE FF is kept as the unit
  // 0xFFFE, and 00 61 becomes 0x6100 instead of "a".
  struct Case {
    const char16_t* charset;
    std::string bytes;
    const char16_t* text;
  } cases[] = {
      {u"UTF-16BE", std::string("\xFE\xFF\x00\x61", 4), u"a"},
      {u"UTF-16", std::string("\xFF\xFE\x61\x00", 4), u"a"},
      {u"UTF-8",
       "\xEF\xBB\xBF"
       "a",
       u"a"},
      {u"UTF-16", std::string("\xFE\xFF\x00\x61", 4), u"\uFFFE\u6100"},  // another charset's BOM
  };
  for (const Case& c : cases) {
    CByteBuffer bytes{std::string_view(c.bytes)};
    CWString charset(c.charset);
    bool bom = false;
    // The result is a byte buffer holding UTF-16LE units, so it has to be turned into text by its
    // size in bytes before it can be compared.
    CByteBuffer units = DecodeFileBytes(bytes, CWString(), charset, bom);
    EXPECT_EQ(CWString::FromUtf16LE(units.Data(), units.Size()), CWString(c.text));
  }
  // UTF-8 without a BOM leaves the caller's flag as it was.
  for (bool before : {false, true}) {
    // Both starting values are needed: with false alone, a decoder that cleared the flag would
    // pass unnoticed.
    CByteBuffer bytes{std::string_view("abc")};
    CWString charset(u"UTF-8");
    bool bom = before;
    DecodeFileBytes(bytes, CWString(), charset, bom);
    EXPECT_EQ(bom, before);
  }
}

TEST_F(TextFileTest, TellsAMissingOrUnreadableFileFromAnEmptyOne) {
  WriteFileBytes(dir_ + "/empty.txt", "");
  fs::create_directory(dir_ + "/folder");
  // A path that runs through a regular file, such as empty.txt/x, counts as missing just like an
  // absent folder or an empty path. A folder exists but has no bytes to read, so it is unreadable.
  struct Case {
    std::string path;
    FileReadStatus status;
  } cases[] = {
      {dir_ + "/empty.txt", FileReadStatus::kOk},
      {dir_ + "/none.txt", FileReadStatus::kMissing},
      {dir_ + "/none/none.txt", FileReadStatus::kMissing},
      {dir_ + "/empty.txt/x", FileReadStatus::kMissing},
      {"", FileReadStatus::kMissing},
      {dir_ + "/folder", FileReadStatus::kUnreadable},
  };
  for (const Case& c : cases) {
    CWString charset;
    bool bom = false;
    // Starts as kOk so that a failing row passes only if the call really sets the status. The
    // returned text can't tell the rows apart, since it is empty for all of them.
    FileReadStatus status = FileReadStatus::kOk;
    EXPECT_EQ(ReadTextFile(P(c.path), charset, bom, &status), CWString()) << c.path;
    EXPECT_EQ(status, c.status) << c.path;
  }
  if (geteuid() != 0) {  // root reads whatever the permissions say
    WriteFileBytes(dir_ + "/locked.txt", "secret");
    chmod((dir_ + "/locked.txt").c_str(), 0);
    FileReadStatus status = FileReadStatus::kOk;
    EXPECT_TRUE(ReadFileContents(P(dir_ + "/locked.txt"), &status).IsEmpty());
    EXPECT_EQ(status, FileReadStatus::kUnreadable);
  }
}

// A file of `size` bytes that takes no room on disk.
void MakeSparseFile(const std::string& path, off_t size) {
  WriteFileBytes(path, "");
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

TEST_F(TextFileTest, ReadsOnlyRegularFilesWithinTheBound) {
  FifoWithWriter fifo(dir_ + "/fifo", "from a writer");
  fs::create_symlink("/dev/zero", dir_ + "/zero.txt");
  MakeSparseFile(dir_ + "/over.txt", kMaxReadBytes + 1);
  MakeSparseFile(dir_ + "/at.txt", kMaxReadBytes);
  WriteFileBytes(dir_ + "/real.txt", "real");
  fs::create_symlink(dir_ + "/real.txt", dir_ + "/link.txt");
  struct Case {
    const char* name;
    FileReadStatus status;
    size_t size;
  } cases[] = {
      // Refused at once: neither waiting for a writer nor reading without end.
      {"fifo", FileReadStatus::kNotRegular, 0},
      {"zero.txt", FileReadStatus::kNotRegular, 0},
      {"over.txt", FileReadStatus::kTooLarge, 0},
      {"at.txt", FileReadStatus::kOk, static_cast<size_t>(kMaxReadBytes)},
      {"link.txt", FileReadStatus::kOk, 4},
  };
  for (const Case& c : cases) {
    FileReadStatus status = FileReadStatus::kOk;
    EXPECT_EQ(ReadFileContents(P(dir_ + "/" + c.name), &status).Size(), c.size) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

TEST_F(TextFileTest, WritingCreatesMissingFoldersAndLeavesNoTemporaryFile) {
  std::string path = dir_ + "/a/b/c.txt";
  CWString charset(u"UTF-8");
  ASSERT_TRUE(WriteTextFile(u"x", P(path), charset, false));
  EXPECT_EQ(ReadFileBytes(path), "x");
  // The second write meets an existing file and must replace its content, not append to it.
  ASSERT_TRUE(WriteTextFile(u"yz", P(path), charset, false));
  EXPECT_EQ(ReadFileBytes(path), "yz");
  EXPECT_EQ(FilesIn(dir_ + "/a/b"), 1);
}

TEST_F(TextFileTest, KeepsTheOldFilesPermissionsOrTakesTheGivenMode) {
  std::string path = dir_ + "/settings.ini";
  ASSERT_TRUE(WriteFileAtomically(P(path), "one", 0600));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The mode now differs from the 0600 used at creation, so the 0640 found after the next write
  // can only come from the file being replaced.
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(P(path), "two"));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFileBytes(path), "two");
}

TEST_F(TextFileTest, WritesThroughASymbolicLink) {
  std::string real = dir_ + "/real.txt", link = dir_ + "/link.txt";
  WriteFileBytes(real, "old");
  fs::create_symlink(real, link);
  ASSERT_TRUE(WriteFileAtomically(P(link), "new"));
  // Replacing the path itself by a rename would turn the link into a regular file and leave
  // real.txt with "old"; both checks together rule that out.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "new");
}

TEST_F(TextFileTest, AWriteThatReplacesLinksLeavesWhatTheyLedTo) {
  const std::string real = dir_ + "/real.txt", link = dir_ + "/link.txt";
  const std::string dangling = dir_ + "/dangling.txt";
  WriteFileBytes(real, "old");
  chmod(real.c_str(), 0640);
  fs::create_symlink(real, link);
  fs::create_symlink(dir_ + "/none/x.txt", dangling);
  for (const std::string& path : {link, dangling}) {
    ASSERT_TRUE(WriteFileAtomically(P(path), "new", -1, LinkWrite::kReplace)) << path;
    EXPECT_FALSE(fs::is_symlink(path)) << path;
    EXPECT_EQ(ReadFileBytes(path), "new");
  }
  EXPECT_EQ(ReadFileBytes(real), "old");
  EXPECT_FALSE(fs::exists(dir_ + "/none"));
  // The link's own permissions are no file's: the new file has the default.
  struct stat st;
  ASSERT_EQ(stat(link.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST_F(TextFileTest, AFailedWriteLeavesTheOldFileWhole) {
  std::string path = dir_ + "/keep.txt";
  WriteFileBytes(path, "old content");
  WriteFileBytes(dir_ + "/plain", "x");
  fs::create_directory(dir_ + "/dir");
  CWString unknown(u"no-such-charset"), utf8(u"UTF-8");
  CharsetConversionReport report;
  EXPECT_FALSE(WriteTextFile(u"new", P(path), unknown, false, &report));
  EXPECT_TRUE(report.unknownCharset);
  EXPECT_FALSE(WriteTextFile(u"new", CWString(), utf8, false));
  EXPECT_FALSE(WriteTextFile(u"new", P(dir_ + "/dir"), utf8, false));      // a folder
  EXPECT_FALSE(WriteTextFile(u"new", P(dir_ + "/plain/x"), utf8, false));  // under a file
  EXPECT_TRUE(fs::is_directory(dir_ + "/dir"));
  EXPECT_EQ(ReadFileBytes(path), "old content");

  // The disk fills up in the middle of the write: here a file-size limit.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of SIGXFSZ ends the process. Ignored, the signal lets the write call fail
  // with an error that the code under test can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers the soft limit alone, because an unprivileged process could not raise a lowered hard
  // limit again. The new text takes 23 bytes in UTF-8, so 4 bytes cut it off early.
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is stored and checked after the limit is lifted, since test output redirected to a
  // file would run into the same limit.
  bool written = WriteTextFile(u"much longer new content", P(path), utf8, false);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(path), "old content");
  EXPECT_EQ(FilesIn(dir_), 3);  // keep.txt, plain, dir and no temporary file
}

// The names in `dir` that start with `prefix`.
std::vector<std::string> NamesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  // Directory iteration has no defined order, so the names are sorted to give a stable result.
  std::sort(names.begin(), names.end());
  return names;
}

// The id of a process that has ended and been reaped.
pid_t GoneProcess() {
  const pid_t child = fork();
  // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
  // parent, which would otherwise print pending output twice.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(TextFileTest, AWriteKilledMidWayLeavesNothingForTheNextWrite) {
  const std::string path = dir_ + "/big.txt";
  WriteFileBytes(path, "old");
  // The writer dies of its file-size limit in the middle of the write.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // The content is 1 MiB and the limit 64 KiB, so the signal strikes partway. A core limit of
    // zero keeps the dying child from leaving a core file.
    struct rlimit none = {0, 0}, small = {1 << 16, 1 << 16};
    setrlimit(RLIMIT_CORE, &none);
    setrlimit(RLIMIT_FSIZE, &small);
    WriteFileAtomically(P(path), std::string(1 << 20, 'x'));
    // Reached only if the write outlives the limit; the child then exits normally and the signal
    // check in the parent fails.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  // Proves that the killed writer did leave its temporary, without which the final check would
  // hold for no reason.
  ASSERT_EQ(NamesStartingWith(dir_, ".big.txt.tmp-").size(), 1u);
  EXPECT_EQ(ReadFileBytes(path), "old");

  ASSERT_TRUE(WriteFileAtomically(P(path), "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_TRUE(NamesStartingWith(dir_, ".big.txt.tmp-").empty());
}

TEST_F(TextFileTest, RemovesOnlyItsOwnTemporariesOfProcessesThatAreGone) {
  const std::string gone = std::to_string(GoneProcess());
  const std::string alive = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  const std::vector<std::string> kept = {
      ".other.txt.tmp-" + gone + "-0-1",  // another target's
      ".t.txt.tmp-" + alive + "-0-1",     // its writer still runs
      ".t.txt.tmp-" + self + "-99-1",     // this process may be writing it
      ".t.txt.tmp-" + gone + "-0",        // not a name the writes make
      ".t.txt.tmp-" + gone + "-0-1.bak",
      ".t.txt.tmp-" + gone + "-0-2",  // a link, not a temporary
      ".t.txt.tmp-x" + gone + "-0-1",    "t.txt.tmp-" + gone + "-0-1",
  };
  const std::vector<std::string> stale = {".t.txt.tmp-" + gone + "-0-1",
                                          ".t.txt.tmp-" + gone + "-12-345678"};
  // Alone, and through a sweep that lists the folder once for many writes.
  for (const bool swept : {false, true}) {
    const std::string dir = dir_ + (swept ? "/swept" : "/alone");
    const std::string path = dir + "/t.txt";
    fs::create_directories(dir);
    for (const auto& name : kept) {
      if (name.ends_with("-0-2")) {
        fs::create_symlink(path, dir + "/" + name);
      } else {
        WriteFileBytes(dir + "/" + name, "kept");
      }
    }
    for (const auto& name : stale) WriteFileBytes(dir + "/" + name, "stale");

    CStaleTemporarySweep sweep;
    ASSERT_TRUE(
        WriteFileAtomically(P(path), "new", -1, LinkWrite::kThrough, swept ? &sweep : nullptr));
    EXPECT_EQ(ReadFileBytes(path), "new");
    for (const auto& name : kept)
      EXPECT_TRUE(fs::exists(fs::symlink_status(dir + "/" + name))) << swept << name;
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir + "/" + name)) << swept << name;
  }
}

TEST_F(TextFileTest, ASweepListsEachFolderOnceAndRemovesAtEachFilesFirstWrite) {
  const std::string gone = std::to_string(GoneProcess());
  const std::string early = ".u.txt.tmp-" + gone + "-0-1";
  const std::string late = ".u.txt.tmp-" + gone + "-0-2";
  WriteFileBytes(dir_ + "/" + early, "stale");
  CStaleTemporarySweep sweep;
  ASSERT_TRUE(WriteFileAtomically(P(dir_ + "/t.txt"), "t", -1, LinkWrite::kThrough, &sweep));
  // Found when the folder was listed; removed when its file is written.
  EXPECT_TRUE(fs::exists(dir_ + "/" + early));
  WriteFileBytes(dir_ + "/" + late, "stale");
  ASSERT_TRUE(WriteFileAtomically(P(dir_ + "/u.txt"), "u", -1, LinkWrite::kThrough, &sweep));
  EXPECT_FALSE(fs::exists(dir_ + "/" + early));
  // Left after the listing: the folder is not listed again for this sweep.
  EXPECT_TRUE(fs::exists(dir_ + "/" + late));
  CStaleTemporarySweep next;
  ASSERT_TRUE(WriteFileAtomically(P(dir_ + "/u.txt"), "u", -1, LinkWrite::kThrough, &next));
  EXPECT_FALSE(fs::exists(dir_ + "/" + late));
  EXPECT_EQ(ReadFileBytes(dir_ + "/u.txt"), "u");
}

TEST_F(TextFileTest, NamesUpToTheLimitAreWrittenAndTheirStaleTemporariesSwept) {
  // 85 three-byte characters: a 255-byte name whose temporary must be cut.
  std::string name;
  for (int i = 0; i < 85; ++i) name += "\xE4\xB8\xAD";
  const std::string gone = std::to_string(GoneProcess());
  // A killed write of this name left its temporary: "." + the name cut to
  // 217 bytes at a character's start (72 characters, 216 bytes) + ".tmp-".
  std::string stale = ".";
  stale.append(name, 0, 216).append(".tmp-").append(gone).append("-0-1");
  // Alone, and through a sweep of many writes.
  for (const bool swept : {false, true}) {
    const std::string dir = dir_ + (swept ? "/swept" : "/alone");
    fs::create_directories(dir);
    WriteFileBytes(dir + "/" + stale, "stale");
    CStaleTemporarySweep sweep;
    ASSERT_TRUE(WriteFileAtomically(P(dir + "/" + name), "new", -1, LinkWrite::kThrough,
                                    swept ? &sweep : nullptr));
    EXPECT_EQ(ReadFileBytes(dir + "/" + name), "new");
    EXPECT_FALSE(fs::exists(dir + "/" + stale)) << swept;
    EXPECT_EQ(FilesIn(dir), 1) << swept;
  }
}

TEST_F(TextFileTest, ReportsWhatTheOutputCharsetCannotHold) {
  std::string path = dir_ + "/lossy.txt";
  struct Case {
    const char* text;
    const char16_t* charset;
    bool unrepresentable;
  } cases[] = {
      {"中文", u"iso-8859-1", true}, {"한국", u"ANSI", true},  {"😀", u"GBK", true},
      {"😀", u"UTF-8", false},        {"中文", u"ANSI", false},
  };
  for (const Case& c : cases) {
    CWString charset(c.charset);
    CharsetConversionReport report;
    // Losing characters is no failure: the write still returns true, and the report alone tells
    // that something could not be represented.
    EXPECT_TRUE(WriteTextFile(U(c.text), P(path), charset, false, &report)) << c.text;
    EXPECT_EQ(report.unrepresentable, c.unrepresentable) << c.text << " " << CWString(c.charset);
  }
}

TEST_F(TextFileTest, MalformedUtf8IsReadWhole) {
  std::string path = dir_ + "/bad.txt";
  // FF can't occur in UTF-8. It becomes one U+FFFD and decoding goes on behind it, so the second
  // part is not lost.
  WriteFileBytes(path, "first \xFF part, second part");
  CWString charset(u"UTF-8");
  bool bom = false;
  CharsetConversionReport report;
  EXPECT_EQ(ReadTextFile(P(path), charset, bom, nullptr, &report),
            CWString(u"first \uFFFD part, second part"));
  EXPECT_TRUE(report.malformed);
}

}  // namespace
