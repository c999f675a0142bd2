#include "text/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/os/desktop_shell.h"
#include "platform/os/process_launcher.h"
#include "tests/common/test_env.h"

namespace {

// Records what would be started; nothing is launched.
class RecordingLauncher : public IProcessLauncher {
 public:
  // Start and Run log to separate vectors, so a test can tell which of the two calls the helper
  // made; the answer is whatever the test put in the result field beforehand.
  bool Start(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return startResult;
  }
  // The second argument is dropped, so these tests say nothing about the value passed there.
  int Run(const std::vector<std::string>& argv, int) override {
    ran.push_back(argv);
    return runResult;
  }
  // Looks for an exact name in the list the test filled. With the default empty list every lookup
  // fails, which pushes ShowInExplorer to its fallback.
  bool HasProgram(const std::string& name) override {
    return std::find(programs.begin(), programs.end(), name) != programs.end();
  }
  // One entry per call, each a whole argument vector with the program at index 0.
  std::vector<std::vector<std::string>> started, ran;
  std::vector<std::string> programs;
  // The defaults describe success: true from Start and 0 from Run. The fallback test uses 1 and -1
  // as failing Run results.
  bool startResult = true;
  int runResult = 0;
};

// Registers a launcher it does not own. Declare the scope after the launcher: locals are destroyed
// in reverse order, so the global pointer is cleared before the launcher it points to goes away.
class LauncherScope {
 public:
  explicit LauncherScope(IProcessLauncher* l) { SetProcessLauncher(l); }
  ~LauncherScope() { SetProcessLauncher(nullptr); }
};

// Same ordering rule as LauncherScope: the counting hooks capture test locals by reference, so the
// scope has to be declared after those locals and reset the hooks while they still exist.
class HooksScope {
 public:
  explicit HooksScope(const UiHooks& h) { SetUiHooks(h); }
  ~HooksScope() { ResetUiHooks(); }
};

// Turns full paths into names relative to the folder, keeping their order. The folder must be
// passed with its final slash, since the cut is by length alone. A path outside the folder is
// reported but still cut, because EXPECT does not stop the loop.
std::vector<std::u16string> Names(const rg_WenBenShuZuLei& paths, const CWString& folder) {
  std::vector<std::u16string> out;
  for (const CWString& p : paths) {
    EXPECT_TRUE(p.StartsWith(folder)) << p;
    out.push_back(p.Mid(folder.Length()).Str());
  }
  return out;
}

// Characters reserved in Windows file names turn into their full-width forms, while CR, LF, tab
// and NUL vanish. Other input stays as it is: a trailing space, the device name CON and the
// control character 1. The NUL row passes its length explicitly, since a NUL-terminated read would
// stop after the first letter.
TEST(MakeValidFileNameTest, Cases) {
  struct Case {
    CWString in;
    CWString want;
  } cases[] = {
      {u"a/b:c?", u"a／b：c？"},
      {u"\\/:*?|<>\"", u"＼／：＊？｜＜＞＂"},
      {u"x\r\ny\tz", u"xyz"},
      {u"a.b ", u"a.b "},
      {CWString(u"a\0b", 3), u"ab"},  // a NUL would cut the name short
      {u"CON", u"CON"},
      {u"\x01", u"\x01"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeValidFileName(c.in), c.want) << c.in;
}

// Both limits hold together: 200 UTF-16 units and 240 UTF-8 bytes. One "a" plus 79 three-byte
// characters is 238 bytes, and an 80th would make 241, so it is dropped. With 199 letters the
// emoji's pair would take units 200 and 201, so both halves go; with 198 it just fits.
TEST(MakeValidFileNameTest, CutsTo200UnitsAnd240Bytes) {
  struct Case {
    CWString in;
    CWString want;
  } cases[] = {
      {CWString(250, u'a'), CWString(200, u'a')},
      {CWString(200, u'a'), CWString(200, u'a')},
      // Three UTF-8 bytes each: 80 characters fill 240 bytes.
      {CWString(200, u'中'), CWString(80, u'中')},
      // A character that would cross the 240th byte is left out whole.
      {u"a" + CWString(100, u'中'), u"a" + CWString(79, u'中')},
      {u"ab" + CWString(100, u'中'), u"ab" + CWString(79, u'中')},
      {CWString(199, u'a') + u"\U0001F600", CWString(199, u'a')},  // no half pair at 200
      {CWString(198, u'a') + u"\U0001F600",
       CWString(198, u'a') + u"\U0001F600"},  // 200 units exactly
      {CWString(100, u'a') + u"\U0001F600", CWString(100, u'a') + u"\U0001F600"},
  };
  for (const auto& c : cases) {
    CWString out = MakeValidFileName(c.in);
    EXPECT_EQ(out, c.want) << c.in.Length();
    EXPECT_LE(out.ToUtf8().size(), 240u);
    EXPECT_LE(out.Length(), 200);
    // Half of a surrogate pair has no valid UTF-8 form, so a cut through a pair would not survive
    // this round trip unchanged.
    EXPECT_EQ(CWString::FromUtf8(out.ToUtf8()), out);  // no lone surrogate left
  }
  std::u16string emoji;
  // 150 emoji are 300 units and 600 bytes. The unit limit alone would leave 100 emoji, still 400
  // bytes, so here the byte limit decides.
  for (int i = 0; i < 150; ++i) emoji += u"\U0001F600";
  CWString cut = MakeValidFileName(CWString(emoji));
  EXPECT_EQ(cut.Length(), 120);  // 60 emoji, 4 bytes each
  EXPECT_EQ(cut.ToUtf8().size(), 240u);
}

TEST(CutToUtf8BytesTest, KeepsWholeCodePointsWithinTheBytes) {
  struct Case {
    CWString in;
    size_t bytes;
    CWString want;
  } cases[] = {
      {u"abc", 2, u"ab"},
      {u"abc", 9, u"abc"},
      {u"a中b", 3, u"a"},  // the character's three bytes do not fit
      {u"a中b", 4, u"a中"},
      {u"a\U0001F600", 4, u"a"},  // no half pair
      {u"a\U0001F600", 5, u"a\U0001F600"},
      {CWString(std::u16string{u'a', char16_t(0xD800), u'b'}), 4,
       CWString(std::u16string{u'a', char16_t(0xD800)})},  // a lone surrogate: 3 bytes
      {u"中", 0, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutToUtf8Bytes(c.in, c.bytes), c.want) << c.bytes;
}

// The path is cut at its last "/", and that slash is not part of the result, even in the rows that
// pass true. A file directly under the root therefore gives an empty text rather than "/", and
// callers cannot tell it from a path without any folder.
TEST(PathPartsTest, DirectoryPart) {
  struct Case {
    CWString path;
    bool slash;
    CWString want;
  } cases[] = {{u"/a/b.txt", false, u"/a"},
               {u"/a/b.txt", true, u"/a"},
               {u"file.txt", false, u""},
               {u"/x", false, u""},
               {u"/a/b/", false, u"/a/b"},
               {u"http://h/d/p.htm", true, u"http://h/d"},
               {u"", true, u""}};
  for (const auto& c : cases) EXPECT_EQ(DirectoryPart(c.path, c.slash), c.want) << c.path;
}

// The name starts after the last "/", and the extension after the last dot of that name, so the
// dot in "/a.b/c" does not count. A leading dot is treated like any other: ".profile" has an empty
// stem and the extension "profile".
TEST(PathPartsTest, FileNameAndExtension) {
  struct Case {
    CWString path, name, stem, ext;
  } cases[] = {
      {u"/dir/a.txt", u"a.txt", u"a", u"txt"},
      {u"/dir/", u"", u"", u""},
      {u"/a.b/c", u"c", u"c", u""},
      {u"x.tar.gz", u"x.tar.gz", u"x.tar", u"gz"},
      {u"noext", u"noext", u"noext", u""},
      {u"/d/.profile", u".profile", u"", u"profile"},
      {u"/d/trail.", u"trail.", u"trail", u""},
      {u"", u"", u"", u""},
      {u"C:\\a\\b.txt", u"C:\\a\\b.txt", u"C:\\a\\b", u"txt"},  // "\" is no separator here
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(FileNameWithoutExtension(c.path), c.stem) << c.path;
    EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
  }
}

// Despite its name the helper works on "/". It removes one slash at most, so "/a//" becomes "/a/",
// and it leaves a lone "/" because stripping that would turn the root into an empty path.
TEST(PathPartsTest, StripTrailingBackslash) {
  struct Case {
    CWString in, want;
  } cases[] = {{u"", u""},        {u"/", u"/"},   {u"/a/", u"/a"},
               {u"/a//", u"/a/"}, {u"/a", u"/a"}, {u"rel/", u"rel"}};
  for (const auto& c : cases) EXPECT_EQ(StripTrailingBackslash(c.in), c.want) << c.in;
}

// The host runs up to the first "/" after the scheme, so a port stays with it, and so does a query
// that follows without a path: "ex.com?q=1". If the URL has no scheme, both forms give the same
// bare host.
TEST(UrlTest, UrlHostPart) {
  struct Case {
    CWString url;
    CWString host, withScheme;
  } cases[] = {
      {u"https://ex.com/dir/page.htm", u"ex.com", u"https://ex.com"},
      {u"http://ex.com", u"ex.com", u"http://ex.com"},
      {u"http://ex.com:8080/a", u"ex.com:8080", u"http://ex.com:8080"},
      {u"http://ex.com?q=1", u"ex.com?q=1", u"http://ex.com?q=1"},
      {u"ex.com/a/b", u"ex.com", u"ex.com"},
      {u"//cdn.ex.com/x", u"cdn.ex.com", u"cdn.ex.com"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHostPart(c.url, false), c.host) << c.url;
    EXPECT_EQ(UrlHostPart(c.url, true), c.withScheme) << c.url;
  }
}

TEST(UrlTest, MakeAbsoluteUrl) {
  const CWString base = u"http://ex.com/dir/page.htm";
  struct Case {
    CWString base, link, want;
  } cases[] = {
      {base, u"//cdn.com/a.js", u"https://cdn.com/a.js"},
      {base, u"ftp://other.org/f", u"ftp://other.org/f"},
      {base, u"see http://x.org/", u"see http://x.org/"},
      {base, u"/x/y", u"http://ex.com/x/y"},
      {base, u"img/p.png", u"http://ex.com/dir/img/p.png"},
      {base, u"  img/p.png \r\n", u"http://ex.com/dir/img/p.png"},
      {base, u"../up.htm", u"http://ex.com/dir/../up.htm"},
      // A base without a path stands for its root folder.
      {u"http://ex.com", u"a.htm", u"http://ex.com/a.htm"},
      {u"http://ex.com", u"/a.htm", u"http://ex.com/a.htm"},
      {u"https://ex.com:8443", u"a.htm", u"https://ex.com:8443/a.htm"},
      // The base's query and fragment are cut before its folder is taken.
      {u"http://ex.com/dir/p.php?u=/x/y", u"a.htm", u"http://ex.com/dir/a.htm"},
      {u"http://ex.com/dir/p.htm#sec/2", u"a.htm", u"http://ex.com/dir/a.htm"},
      {u"http://ex.com?next=/z", u"a.htm", u"http://ex.com/a.htm"},
      {u"http://ex.com?next=/z", u"/b", u"http://ex.com/b"},
      {u"http://ex.com/dir/", u"a.htm", u"http://ex.com/dir/a.htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeAbsoluteUrl(c.base, c.link), c.want) << c.base << " + " << c.link;
}

// An index outside the buffer is ignored and never grows it: 3 is one past the end of "abc", and
// for an empty buffer even 0 is outside.
TEST(SetBufferByteTest, InsideAndOutside) {
  CByteBuffer b(std::string("abc"));
  SetBufferByte(b, 1, 'X');
  EXPECT_EQ(b.ToString(), "aXc");
  SetBufferByte(b, 3, 'Y');
  SetBufferByte(b, -1, 'Y');
  EXPECT_EQ(b.ToString(), "aXc");
  CByteBuffer empty;
  SetBufferByte(empty, 0, 1);
  EXPECT_TRUE(empty.IsEmpty());
}

// A folder whose entries each probe one listing rule: letter case, hidden names, sub-folders,
// links, a pipe and an undecodable name. Adding an entry here can change the expected lists and
// counts of several tests below.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("lumitra-listing");
    // Names with a slash rely on WriteFileBytes creating the parent folder; this is how sub, Sub2
    // and .hsub come to exist.
    for (const char* f : {"a.htm", "B.html", "c.txt", "d.TXT", ".hidden.txt", "e.doc", "f.htm.bak",
                          "sub/inner.txt", "Sub2/x", ".hsub/y", "g.TxT"}) {
      WriteFileBytes(dir_ + "/" + f, "x");
    }
    // ASSERT is used because the later expectations mean nothing if a link could not be made. A
    // link to a file is listed as a file, but a link to a folder is not listed as a sub-folder.
    ASSERT_EQ(symlink((dir_ + "/sub").c_str(), (dir_ + "/linkdir").c_str()), 0);
    ASSERT_EQ(symlink((dir_ + "/c.txt").c_str(), (dir_ + "/link.txt").c_str()), 0);
    // The dangling link and the pipe below both match "*.txt", yet must be absent from the
    // results, because neither leads to a regular file.
    ASSERT_EQ(symlink((dir_ + "/missing").c_str(), (dir_ + "/dangling.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((dir_ + "/pipe.txt").c_str(), 0600), 0);
    // The byte 0xFF never occurs in UTF-8, so this name cannot be turned into a path text and
    // back. It matches "*.txt" and must be left out.
    WriteFileBytes(dir_ + "/bad\xff.txt", "x");  // not UTF-8
    folder_ = CWString::FromUtf8(dir_);
  }
  std::string dir_;
  CWString folder_;
};

// The old entry in the result proves that a listing replaces the array's content. Although "*.htm"
// also finds "B.html", it does not find "f.htm.bak", where more text follows after a dot.
TEST_F(FolderTest, FilesOfSeveralPatterns) {
  rg_WenBenShuZuLei result{u"stale"};
  int32_t n = ListFolderEntries(folder_, u"*.htm|*.txt", result, false);
  EXPECT_EQ(n, result.GetCount());
  // Sorted by name within each pattern, ASCII case folded; "*.htm" finds ".html".
  EXPECT_EQ(Names(result, folder_ + u"/"),
            (std::vector<std::u16string>{u"a.htm", u"B.html", u"c.txt", u"d.TXT", u"g.TxT",
                                         u"link.txt"}));
}

// "c.txt" matches both patterns and keeps the place the first one gave it. The input also shows
// that blanks around patterns are trimmed, an empty pattern after the last bar is skipped, and a
// folder ending in "/" does not get a second slash.
TEST_F(FolderTest, EntryMatchedByTwoPatternsIsListedOnce) {
  rg_WenBenShuZuLei result;
  ListFolderEntries(folder_ + u"/", u" c* | *.txt |", result, false);
  EXPECT_EQ(Names(result, folder_ + u"/"),
            (std::vector<std::u16string>{u"c.txt", u"d.TXT", u"g.TxT", u"link.txt"}));
}

TEST_F(FolderTest, NamesWithEqualHashesAreBothListed) {
  // These two names have the same byte-buffer hash (5 * w1 + w2 is equal).
  WriteFileBytes(dir_ + "/aafa.dat", "1");
  // Taking two letters per word, the sums agree: 5 * 97 + 102 and 5 * 98 + 97 are both 587, and
  // the second and fourth letters are the same. Dropping duplicates by hash alone would lose one
  // of these files.
  WriteFileBytes(dir_ + "/baaa.dat", "2");
  rg_WenBenShuZuLei result;
  ListFolderEntries(folder_, u"*.dat|*.none", result, false);
  EXPECT_EQ(Names(result, folder_ + u"/"), (std::vector<std::u16string>{u"aafa.dat", u"baaa.dat"}));
}

// Four entries look like folders, but .hsub is hidden and linkdir is a link, which leaves two. The
// second call reuses the filled array, so a count of 2 also shows that nothing was appended.
TEST_F(FolderTest, SubfoldersOnly) {
  rg_WenBenShuZuLei result;
  EXPECT_EQ(ListFolderEntries(folder_, u"*", result, true), 2);
  EXPECT_EQ(Names(result, folder_ + u"/"), (std::vector<std::u16string>{u"sub", u"Sub2"}));
  ListFolderEntries(folder_, u"*.*", result, true);
  EXPECT_EQ(result.GetCount(), 2);  // "*.*" matches names without a dot too
}

// The array is emptied even when there is nothing to list, so a caller never sees entries of an
// earlier call. The pattern " | " splits into blank parts only and counts as no pattern.
TEST_F(FolderTest, MissingFolderOrNoPatternListsNothing) {
  rg_WenBenShuZuLei result{u"stale"};
  EXPECT_EQ(ListFolderEntries(folder_ + u"/nope", u"*", result, false), 0);
  EXPECT_TRUE(result.IsEmpty());
  result.Add(u"stale");
  EXPECT_EQ(ListFolderEntries(folder_, u" | ", result, false), 0);
  EXPECT_TRUE(result.IsEmpty());
}

// Joining the root with a name must give "/name", not "//name". The test needs at least one
// visible folder in the root of the machine it runs on.
TEST_F(FolderTest, EmptyFolderIsTheRoot) {
  rg_WenBenShuZuLei result;
  ListFolderEntries(u"", u"*", result, true);
  ASSERT_FALSE(result.IsEmpty());
  for (const CWString& p : result) {
    EXPECT_TRUE(p.StartsWith(u"/")) << p;
    EXPECT_FALSE(p.StartsWith(u"//")) << p;
  }
}

TEST_F(FolderTest, HasSubfolder) {
  EXPECT_TRUE(HasSubfolder(folder_));
  EXPECT_TRUE(HasSubfolder(folder_ + u"/"));
  // Only a hidden folder and a link to a folder: no sub-folder.
  std::string other = MakeTempDir("lumitra-nosub");
  WriteFileBytes(other + "/.hidden/x", "x");
  WriteFileBytes(other + "/file", "x");
  ASSERT_EQ(symlink(dir_.c_str(), (other + "/link").c_str()), 0);
  EXPECT_FALSE(HasSubfolder(CWString::FromUtf8(other)));
  EXPECT_FALSE(HasSubfolder(folder_ + u"/missing"));
}

// Strictly ascending neighbours prove both the order and the absence of duplicates. The loop
// starts at 1 because each step looks back at the entry before it.
TEST(ListDrivesTest, RootFirstThenSortedMountPoints) {
  rg_WenBenShuZuLei drives = ListDrives();
  ASSERT_FALSE(drives.IsEmpty());
  EXPECT_EQ(drives[0], u"/");
  for (int i = 1; i < drives.GetCount(); ++i) {
    EXPECT_TRUE(drives[i].EndsWith(u"/")) << drives[i];
    EXPECT_LT(drives[i - 1], drives[i]);
  }
}

// Events are handled once for each started step of 10: a timeout of 10 takes one step, 11 takes
// two and 50 takes five. Zero and negative timeouts return at once.
TEST(WaitForFlagTest, StepsAndEvents) {
  int events = 0;
  std::atomic<bool> flag{false};
  UiHooks hooks;
  hooks.doEvents = [&] { ++events; };
  HooksScope scope(hooks);
  struct Case {
    int64_t timeout;
    int steps;
  } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {10, 1}, {11, 2}, {50, 5}};
  for (const auto& c : cases) {
    events = 0;
    WaitForFlag(flag, c.timeout);
    EXPECT_EQ(events, c.steps) << c.timeout;
  }
  flag = true;
  events = 0;
  WaitForFlag(flag, 5000);
  EXPECT_EQ(events, 0);  // already set: no sleep at all
}

// The flag is looked at again after each round of events, so the wait ends at the third call
// instead of running through the 6000 steps its timeout allows.
TEST(WaitForFlagTest, ReturnsWhenAnEventSetsTheFlag) {
  int events = 0;
  std::atomic<bool> flag{false};
  UiHooks hooks;
  hooks.doEvents = [&] {
    if (++events == 3) flag = true;
  };
  HooksScope scope(hooks);
  WaitForFlag(flag, 60000);
  EXPECT_EQ(events, 3);
}

// The path has to arrive as one argument, blanks and semicolon included, because no shell is there
// to split or interpret it. The second parameter has no effect on the call.
TEST(ShellTest, ShellOpenUsesXdgOpenWithoutAShell) {
  RecordingLauncher launcher;
  LauncherScope scope(&launcher);
  EXPECT_TRUE(ShellOpen(u"/tmp/a b;rm -rf ~.html", u"--ignored"));
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], (std::vector<std::string>{"xdg-open", "/tmp/a b;rm -rf ~.html"}));
  launcher.startResult = false;
  EXPECT_FALSE(ShellOpen(u"https://ex.com/"));
  EXPECT_FALSE(ShellOpen(u""));
  // The failed URL launch was still attempted and logged as the second entry; the empty path was
  // refused before reaching the launcher.
  EXPECT_EQ(launcher.started.size(), 2u);
}

TEST(ShellTest, ShowInExplorerAsksTheFileManager) {
  RecordingLauncher launcher;
  launcher.programs = {"gdbus", "dbus-send"};
  LauncherScope scope(&launcher);
  EXPECT_TRUE(ShowInExplorer(u"/tmp/译 a,b'.txt"));
  WaitForFileManagerCalls();
  ASSERT_EQ(launcher.ran.size(), 1u);
  const std::vector<std::string>& argv = launcher.ran[0];
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv[0], "gdbus");
  EXPECT_NE(std::find(argv.begin(), argv.end(), "org.freedesktop.FileManager1.ShowItems"),
            argv.end());
  EXPECT_EQ(argv[argv.size() - 2], "['file:///tmp/%E8%AF%91%20a%2Cb%27.txt']");
  EXPECT_EQ(argv.back(), "''");
  EXPECT_TRUE(launcher.started.empty());
}

TEST(ShellTest, ShowInExplorerFallsBackToTheFolder) {
  struct Case {
    std::vector<std::string> programs;
    int runResult;
    size_t runs;
    std::string tool;
  } cases[] = {
      {{"gdbus"}, 1, 1, "gdbus"},
      {{"dbus-send"}, -1, 1, "dbus-send"},
      {{}, 0, 0, ""},
  };
  for (const auto& c : cases) {
    RecordingLauncher launcher;
    launcher.programs = c.programs;
    launcher.runResult = c.runResult;
    LauncherScope scope(&launcher);
    EXPECT_TRUE(ShowInExplorer(u"/srv/out/page.htm"));
    WaitForFileManagerCalls();
    ASSERT_EQ(launcher.ran.size(), c.runs);
    if (c.runs) {
      EXPECT_EQ(launcher.ran[0][0], c.tool);
    }
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], (std::vector<std::string>{"xdg-open", "/srv/out"}));
  }
}

TEST(ShellTest, DbusSendArguments) {
  RecordingLauncher launcher;
  launcher.programs = {"dbus-send"};
  LauncherScope scope(&launcher);
  EXPECT_TRUE(ShowInExplorer(u"/a/b.txt"));
  WaitForFileManagerCalls();
  ASSERT_EQ(launcher.ran.size(), 1u);
  const std::vector<std::string>& argv = launcher.ran[0];
  EXPECT_EQ(argv[argv.size() - 2], "array:string:file:///a/b.txt");
  EXPECT_EQ(argv.back(), "string:");
}

TEST(ShellTest, RelativePathIsMadeAbsolute) {
  RecordingLauncher launcher;
  LauncherScope scope(&launcher);
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd;
  free(cwd);
  EXPECT_TRUE(ShowInExplorer(u"rel/x.txt"));
  WaitForFileManagerCalls();
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0][1], (here == "/" ? "" : here) + "/rel");
}

// The hook reports one key as held, so the two checks show that the key code is passed through and
// the answer is not constant.
TEST(KeyTest, IsKeyDownFollowsTheKeyState) {
  UiHooks hooks;
  hooks.keyDown = [](int key) { return key == kVkControl; };
  HooksScope scope(hooks);
  EXPECT_TRUE(IsKeyDown(kVkControl));
  EXPECT_FALSE(IsKeyDown(kVkShift));
}

}  // namespace
