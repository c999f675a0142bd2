#include "services/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/app_values.h"
#include "platform/os/ansi_codepage.h"
#include "platform/os/system.h"
#include "platform/os/ui_hooks.h"
#include "tests/common/test_env.h"

namespace {

namespace fs = std::filesystem;
using Store = rg_CorvaneMFCZuJianPeiZhiLei;

std::string U16(std::u16string_view s) { return CWString(s).ToUtf16LE(); }
// The bytes of a settings file: the byte-order mark and the text.
std::string File(std::u16string_view s) { return "\xFF\xFE" + U16(s); }

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("LUMITRA_HOME");
    savedHome_ = home ? home : "";
    dir_ = MakeTempDir("settings");
    setenv("LUMITRA_HOME", dir_.c_str(), 1);
    g_ProgramTitle = u"Corvane·Lumitra";
    path_ = dir_ + "/软件配置.ini";
  }
  void TearDown() override {
    setenv("LUMITRA_HOME", savedHome_.c_str(), 1);
    ResetUiHooks();
  }
  CWString Path() const { return CWString::FromUtf8(path_); }
  // A store loaded from a file holding `bytes`.
  void LoadBytes(Store& store, const std::string& bytes) {
    WriteFileBytes(path_, bytes);
    store.Load(Path(), 0);
  }
  std::string Content(const Store& store) const { return store.content.ToString(); }

  std::string savedHome_;
  std::string dir_;
  std::string path_;
};

TEST_F(SettingsStoreTest, BuildsSectionsAndEntriesByteForByte) {
  Store store;
  EXPECT_EQ(store.Load(Path(), 2), 1);
  EXPECT_EQ(Content(store), "\xFF\xFE");
  EXPECT_EQ(store.headerLength, 2);

  // The first section follows the byte-order mark directly; nothing trails.
  EXPECT_EQ(store.WriteValue(u"S", u"a", u"1"), 0);
  EXPECT_EQ(Content(store), File(u"[S]\r\na=1"));
  // A second section goes to the end.
  EXPECT_EQ(store.WriteValue(u"T", u"b", u"2"), 0);
  EXPECT_EQ(Content(store), File(u"[S]\r\na=1\r\n[T]\r\nb=2"));
  // A new key of S goes right before the next header.
  EXPECT_EQ(store.WriteValue(u"S", u"c", u"3"), 0);
  EXPECT_EQ(Content(store), File(u"[S]\r\na=1\r\nc=3\r\n[T]\r\nb=2"));
  // Replacing a value touches only the value, longer or shorter.
  EXPECT_EQ(store.WriteValue(u"S", u"a", u"长一些的值"), 0);
  EXPECT_EQ(store.WriteValue(u"T", u"b", u""), 0);
  EXPECT_EQ(Content(store), File(u"[S]\r\na=长一些的值\r\nc=3\r\n[T]\r\nb="));

  EXPECT_EQ(store.ReadValue(u"S", u"a", u"?"), CWString(u"长一些的值"));
  EXPECT_EQ(store.ReadValue(u"S", u"c", u"?"), CWString(u"3"));
  EXPECT_EQ(store.ReadValue(u"T", u"b", u"?"), CWString(u""));
  EXPECT_EQ(store.ReadValue(u"T", u"a", u"?"), CWString(u"?"));
  EXPECT_EQ(store.ReadValue(u"U", u"a", u"?"), CWString(u"?"));
}

TEST_F(SettingsStoreTest, TrailingLineBreakLeavesAnEmptyLine) {
  Store store;
  LoadBytes(store, File(u"[S]\r\na=1\r\n"));
  EXPECT_EQ(store.WriteValue(u"T", u"k", u"v"), 0);
  EXPECT_EQ(Content(store), File(u"[S]\r\na=1\r\n\r\n[T]\r\nk=v"));

  Store other;
  LoadBytes(other, File(u"[S]\r\na=1\r\n"));
  EXPECT_EQ(other.WriteValue(u"S", u"b", u"2"), 0);
  EXPECT_EQ(Content(other), File(u"[S]\r\na=1\r\n\r\nb=2"));
}

TEST_F(SettingsStoreTest, KeysOfLaterSectionsStayThere) {
  Store store;
  LoadBytes(store, File(u"[S]\r\nx=1\r\n[T]\r\nk=later"));
  EXPECT_EQ(store.ReadValue(u"S", u"k", u"default"), CWString(u"default"));
  EXPECT_EQ(store.WriteValue(u"S", u"k", u"mine"), 0);
  EXPECT_EQ(Content(store), File(u"[S]\r\nx=1\r\nk=mine\r\n[T]\r\nk=later"));
  EXPECT_EQ(store.ReadValue(u"S", u"k", u"?"), CWString(u"mine"));
  EXPECT_EQ(store.ReadValue(u"T", u"k", u"?"), CWString(u"later"));
}

TEST_F(SettingsStoreTest, WhereHeadersAndEntriesAreRecognised) {
  struct Case {
    const char16_t* file;
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  };
  const Case cases[] = {
      // A header followed by a comment still opens its section.
      {u"[S] ; note\r\nk=1", u"S", u"k", u"1"},
      // A header in the middle of a line opens nothing...
      {u"x=[S]\r\nk=1", u"S", u"k", u"?"},
      // ...unless its "[" lies within four bytes of the byte-order mark.
      {u"x[S]\r\nk=1", u"S", u"k", u"1"},
      // Case matters for sections and keys.
      {u"[Main]\r\nk=1\r\n[main]\r\nk=2\r\nK=3", u"main", u"k", u"2"},
      {u"[Main]\r\nk=1\r\n[main]\r\nk=2\r\nK=3", u"Main", u"k", u"1"},
      {u"[Main]\r\nk=1\r\n[main]\r\nk=2\r\nK=3", u"main", u"K", u"3"},
      // A key counts only where it begins a line.
      {u"[S]\r\nab=1\r\n b=2", u"S", u"b", u"?"},
      // The first of two equal keys counts.
      {u"[S]\r\nk=first\r\nk=second", u"S", u"k", u"first"},
      // An entry before the first header is never found.
      {u"k=1\r\n[S]", u"S", u"k", u"?"},
      // Blanks are part of names and values.
      {u"[S]\r\nk = v \r\nk=w", u"S", u"k", u"w"},
      {u"[S]\r\nk = v ", u"S", u"k ", u" v "},
      // A "[" line without "]" before the key is no header; one whose "]"
      // lies on a later line neither.
      {u"[S]\r\n[note\r\nk=1", u"S", u"k", u"1"},
      {u"[S]\r\n[a\r\nb]\r\nk=1", u"S", u"k", u"1"},
      {u"[S]\r\n[T]x\r\nk=1", u"S", u"k", u"?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CWString(c.file).ToUtf8());
    Store store;
    LoadBytes(store, File(c.file));
    EXPECT_EQ(store.ReadValue(c.section, c.key, u"?"), CWString(c.expected));
  }
}

TEST_F(SettingsStoreTest, RepeatedReadsUseTheRememberedSection) {
  Store store;
  LoadBytes(store, File(u"[A]\r\nk=1\r\n[B]\r\nk=2"));
  EXPECT_EQ(store.ReadValue(u"B", u"k", u"?"), CWString(u"2"));
  EXPECT_EQ(store.headerEndFromCache, 0);
  EXPECT_EQ(store.cachedSectionOffset, 2 + 2 * 10);  // after "[A]\r\nk=1\r\n"
  EXPECT_EQ(store.cachedHeaderEnd, 2 + 2 * 10 + 5);
  EXPECT_EQ(store.WriteValue(u"B", u"j", u"3"), 0);
  EXPECT_EQ(store.headerEndFromCache, 1);
  EXPECT_EQ(store.ReadValue(u"B", u"j", u"?"), CWString(u"3"));
  // Writing into an earlier section moves B; the lookup starts again.
  EXPECT_EQ(store.WriteValue(u"A", u"new", u"x"), 0);
  EXPECT_EQ(store.ReadValue(u"B", u"k", u"?"), CWString(u"2"));
  EXPECT_EQ(store.headerEndFromCache, 0);
  EXPECT_EQ(Content(store), File(u"[A]\r\nk=1\r\nnew=x\r\n[B]\r\nk=2\r\nj=3"));
}

TEST_F(SettingsStoreTest, FindNextSectionHeader) {
  Store store;
  LoadBytes(store, File(u"[S]\r\n[x\r\n]\r\n[T]\r\nk=1"));
  const int32_t size = static_cast<int32_t>(store.content.Size());
  const int32_t t = 2 + 2 * static_cast<int32_t>(std::u16string_view(u"[S]\r\n[x\r\n]\r\n").size());
  EXPECT_EQ(store.FindNextSectionHeader(0, size), t);
  EXPECT_EQ(store.FindNextSectionHeader(-1, size), -1);
  EXPECT_EQ(store.FindNextSectionHeader(t, size), -1);
  EXPECT_EQ(store.FindNextSectionHeader(0, t - 4), -1);  // its CR LF lies at the limit
}

TEST_F(SettingsStoreTest, TypedValues) {
  Store store;
  store.Load(Path(), 2);
  store.currentSection = u"主界面";
  EXPECT_EQ(store.WriteSettingBool(u"开", true), 1);
  EXPECT_EQ(store.WriteSettingBool(u"关", false), 1);
  EXPECT_EQ(Content(store), File(u"[主界面]\r\n开=真\r\n关=假"));
  EXPECT_TRUE(store.ReadSettingBool(u"开", false));
  EXPECT_FALSE(store.ReadSettingBool(u"关", true));
  EXPECT_TRUE(store.ReadSettingBool(u"缺", true));
  EXPECT_FALSE(store.ReadSettingBool(u"缺", false));
  EXPECT_EQ(store.WriteValue(u"主界面", u"其他", u"true"), 0);
  EXPECT_FALSE(store.ReadSettingBool(u"其他", true));

  struct IntCase {
    const char16_t* stored;
    int32_t expected;
  };
  for (const IntCase& c : {IntCase{u"42", 42}, IntCase{u"  -12abc", -12}, IntCase{u"+7", 7},
                           IntCase{u"abc", 0}, IntCase{u"", 0}}) {
    store.WriteValue(u"主界面", u"数", c.stored);
    EXPECT_EQ(store.ReadSettingInt(u"数", 99), c.expected) << CWString(c.stored);
  }
  EXPECT_EQ(store.ReadSettingInt(u"缺", -5), -5);
}

TEST_F(SettingsStoreTest, LineBreaksInTextValues) {
  Store store;
  store.Load(Path(), 2);
  store.currentSection = u"S";
  EXPECT_EQ(store.WriteSettingText(u"k", u"line 1\r\nline 2\r\n"), 1);
  EXPECT_EQ(Content(store), File(u"[S]\r\nk=line 1\x1Eline 2\x1E"));
  EXPECT_EQ(store.ReadSettingText(u"k"), CWString(u"line 1\r\nline 2\r\n"));
  const std::string before = Content(store);
  EXPECT_EQ(store.WriteSettingText(u"k", u"line 1\r\nline 2\r\n"), 1);
  EXPECT_EQ(Content(store), before);
  // The raw value is refused with CR LF: it would write lines of its own.
  EXPECT_EQ(store.WriteValue(u"S", u"k", u"x\r\n[T]\r\ny=1"), -1);
  EXPECT_EQ(Content(store), before);
}

TEST_F(SettingsStoreTest, UnchangedTextIsNotWrittenAgain) {
  WriteFileBytes(path_, File(u"[S]\r\nk=v"));
  Store store;
  store.Load(Path(), 2);
  store.currentSection = u"S";
  EXPECT_EQ(store.ReadSettingText(u"k", u"d"), CWString(u"v"));
  EXPECT_EQ(store.WriteSettingText(u"k", u"v"), 1);
  EXPECT_EQ(store.ReadSettingText(u"missing", u"d"), CWString(u"d"));
  EXPECT_EQ(store.WriteSettingText(u"missing", u"d"), 1);  // the default read: skipped
  EXPECT_EQ(Content(store), File(u"[S]\r\nk=v"));
  fs::remove(path_);
  EXPECT_TRUE(store.SaveIfChanged());
  EXPECT_FALSE(fs::exists(path_)) << "nothing changed, nothing written";

  // Once the key is deleted, the same text is stored again.
  EXPECT_EQ(store.DeleteSetting(u"S", u"k"), 0);
  EXPECT_EQ(store.WriteSettingText(u"k", u"v"), 1);
  EXPECT_EQ(Content(store), File(u"[S]\r\nk=v"));
}

TEST_F(SettingsStoreTest, SkippedWriteStillChecksTheFile) {
  Store store;
  LoadBytes(store, File(u"[S]\r\nk=真"));
  store.currentSection = u"S";
  EXPECT_EQ(store.ReadSettingText(u"k"), CWString(u"真"));
  // A typed write of the same key does not go through the remembered hashes.
  EXPECT_EQ(store.WriteSettingBool(u"k", false), 1);
  EXPECT_EQ(store.WriteSettingText(u"k", u"真"), 1);
  EXPECT_EQ(store.ReadValue(u"S", u"k", u"?"), CWString(u"真"));
}

TEST_F(SettingsStoreTest, RememberedHashesSeparateSectionFromKey) {
  Store store;
  LoadBytes(store, File(u"[ab]\r\nc=v\r\n[a]\r\nbc=w"));
  store.currentSection = u"ab";
  EXPECT_EQ(store.ReadSettingText(u"c"), CWString(u"v"));
  store.currentSection = u"a";
  EXPECT_EQ(store.WriteSettingText(u"bc", u"v"), 1);
  EXPECT_EQ(store.ReadValue(u"a", u"bc", u"?"), CWString(u"v"));
  EXPECT_TRUE(store.valueHashes.Contains(u"ab\nc"));
  EXPECT_TRUE(store.valueHashes.Contains(u"a\nbc"));
}

TEST_F(SettingsStoreTest, LoadForgetsRememberedHashes) {
  Store store;
  LoadBytes(store, File(u"[S]\r\nk=v"));
  store.currentSection = u"S";
  EXPECT_EQ(store.ReadSettingText(u"k"), CWString(u"v"));
  LoadBytes(store, File(u"[S]\r\nother=1"));
  EXPECT_TRUE(store.valueHashes.IsEmpty());
  EXPECT_EQ(store.cachedSectionOffset, -1);
  EXPECT_EQ(store.WriteSettingText(u"k", u"v"), 1);
  EXPECT_EQ(Content(store), File(u"[S]\r\nother=1\r\nk=v"));
}

TEST_F(SettingsStoreTest, SearchesMatchWholeCodeUnitsOnly) {
  // U+0D41 U+0A00 U+6B00 U+3D00 hold the bytes 0D 00 0A 00 6B 00 3D 00 (CR LF
  // "k=") at an odd offset, and U+5B00 U+5300 U+5D00 the bytes of "[S]".
  const std::u16string trap = u"\u0D41\u0A00\u6B00\u3D00\u3100";
  Store store;
  LoadBytes(store, File(u"[S]\r\nx=" + trap));
  EXPECT_EQ(store.ReadValue(u"S", u"k", u"?"), CWString(u"?"));
  EXPECT_EQ(store.WriteValue(u"S", u"k", u"1"), 0);
  EXPECT_EQ(Content(store), File(u"[S]\r\nx=" + trap + u"\r\nk=1"));
  EXPECT_EQ(store.ReadValue(u"S", u"x", u"?"), CWString(trap));

  Store headers;
  LoadBytes(headers, File(u"[A]\r\nv=\u0D41\u0A00\u5B00\u5300\u5D00\u4100"));
  EXPECT_EQ(headers.ReadValue(u"S", u"A", u"?"), CWString(u"?"));
  EXPECT_EQ(headers.DeleteSetting(u"S", u""), 1);
  EXPECT_EQ(headers.WriteValue(u"S", u"k", u"1"), 0);
  EXPECT_EQ(Content(headers), File(u"[A]\r\nv=\u0D41\u0A00\u5B00\u5300\u5D00\u4100\r\n[S]\r\nk=1"));
}

TEST_F(SettingsStoreTest, LineBreaksInNamesAreRefused) {
  Store store;
  LoadBytes(store, File(u"[S]\r\nk=1\r\n[T]\r\nj=2"));
  const std::string before = Content(store);
  for (const char16_t* bad : {u"a\r\n[T]", u"a\rb", u"a\nb"}) {
    EXPECT_EQ(store.WriteValue(u"S", bad, u"1"), -1);
    EXPECT_EQ(store.WriteValue(bad, u"k", u"1"), -1);
    EXPECT_EQ(store.ReadValue(u"S", bad, u"?"), CWString(u"?"));
    EXPECT_EQ(store.DeleteSetting(bad, u""), 1);
    EXPECT_EQ(store.DeleteSetting(u"S", bad), 2);
    store.currentSection = u"S";
    EXPECT_EQ(store.WriteSettingText(bad, u"1"), 0);
    EXPECT_EQ(store.WriteSettingBool(bad, true), 0);
  }
  // "S]\r\n[T" would otherwise find "[S]" CR LF "[T]" and read from T.
  EXPECT_EQ(store.ReadValue(u"S]\r\n[T", u"j", u"?"), CWString(u"?"));
  EXPECT_EQ(Content(store), before);
}

TEST_F(SettingsStoreTest, DeleteSetting) {
  const std::u16string text = u"[A]\r\na=1\r\n[B]\r\nb=1\r\nc=2\r\n[C]\r\nc=3";
  struct Case {
    const char16_t* section;
    const char16_t* key;
    int32_t result;
    const char16_t* after;
  };
  const Case cases[] = {
      {u"B", u"", 0, u"[A]\r\na=1\r\n[C]\r\nc=3"},
      {u"A", u"", 0, u"[B]\r\nb=1\r\nc=2\r\n[C]\r\nc=3"},
      // The last section leaves the CR LF before its header behind.
      {u"C", u"", 0, u"[A]\r\na=1\r\n[B]\r\nb=1\r\nc=2\r\n"},
      {u"B", u"b", 0, u"[A]\r\na=1\r\n[B]\r\nc=2\r\n[C]\r\nc=3"},
      {u"B", u"c", 0, u"[A]\r\na=1\r\n[B]\r\nb=1\r\n[C]\r\nc=3"},
      {u"C", u"c", 0, u"[A]\r\na=1\r\n[B]\r\nb=1\r\nc=2\r\n[C]"},
      {u"D", u"", 1, nullptr},
      {u"D", u"a", 1, nullptr},
      {u"A", u"z", 2, nullptr},
      // A key found only in a later section is missing here.
      {u"A", u"b", 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CWString(c.section).ToUtf8() + "/" + CWString(c.key).ToUtf8());
    Store store;
    LoadBytes(store, File(text));
    store.currentSection = u"B";
    store.ReadSettingText(u"b");
    store.ReadValue(u"B", u"b", u"?");
    EXPECT_EQ(store.DeleteSetting(c.section, c.key), c.result);
    EXPECT_EQ(Content(store), c.after ? File(c.after) : File(text));
    // A removal forgets what was remembered; a miss keeps it.
    EXPECT_EQ(store.valueHashes.IsEmpty(), c.result == 0);
    EXPECT_EQ(store.cachedSectionOffset == -1, c.result == 0);
  }
}

TEST_F(SettingsStoreTest, ListSettingKeys) {
  Store store;
  LoadBytes(store,
            File(u"[收藏夹]\r\n名称1=a\r\n 名称2 =b\r\n注释\r\n路径1=c\r\n"
                 u"[其他]\r\n名称3=d\r\n[收藏夹] 旧\r\n名称4=e\r\n[收藏夹]\r\n名称5=f\r\n=g"));
  rg_WenBenShuZuLei keys{u"stale"};
  EXPECT_EQ(store.ListSettingKeys(keys, u"名称", u"", u"收藏夹", u"", u""), 3);
  EXPECT_EQ(keys.Items(), (std::vector<CWString>{u"名称1", u"名称2", u"名称5"}));
  // No key filter: every key of the section, the empty one included.
  EXPECT_EQ(store.ListSettingKeys(keys, u"", u"", u"收藏夹", u"", u""), 5);
  EXPECT_EQ(keys.Items(), (std::vector<CWString>{u"名称1", u"名称2", u"路径1", u"名称5", u""}));
  EXPECT_EQ(store.ListSettingKeys(keys, u"", u"1", u"收藏夹", u"", u""), 3);
  EXPECT_EQ(keys.Items(), (std::vector<CWString>{u"名称2", u"名称5", u""}));
  // Header filters instead of a section name. "[收藏夹] 旧" does not end with
  // "]": it is no header here, so 名称4 still belongs to 其他.
  EXPECT_EQ(store.ListSettingKeys(keys, u"名称", u"", u"", u"他", u""), 2);
  EXPECT_EQ(keys.Items(), (std::vector<CWString>{u"名称3", u"名称4"}));
  EXPECT_EQ(store.ListSettingKeys(keys, u"名称", u"", u"", u"", u"其他"), 3);
  EXPECT_EQ(store.ListSettingKeys(keys, u"名称", u"", u"", u"收藏", u""), 3);
  EXPECT_EQ(store.ListSettingKeys(keys, u"", u"", u"没有", u"", u""), 0);
  EXPECT_TRUE(keys.IsEmpty());
}

TEST_F(SettingsStoreTest, SavesOnlyWhenChanged) {
  Store store;
  store.Load(Path(), 2);
  EXPECT_TRUE(store.SaveIfChanged());
  EXPECT_FALSE(fs::exists(path_));
  store.WriteValue(u"S", u"k", u"1");
  EXPECT_TRUE(store.SaveIfChanged());
  EXPECT_EQ(ReadFileBytes(path_), File(u"[S]\r\nk=1"));
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The second save finds nothing changed and writes nothing.
  fs::remove(path_);
  EXPECT_TRUE(store.SaveIfChanged());
  EXPECT_FALSE(fs::exists(path_));
  // Another path can be given; an empty path without a loaded one fails.
  store.WriteValue(u"S", u"k", u"2");
  const std::string other = dir_ + "/other.ini";
  EXPECT_TRUE(store.SaveIfChanged(CWString::FromUtf8(other)));
  EXPECT_EQ(ReadFileBytes(other), File(u"[S]\r\nk=2"));
  Store unnamed;
  unnamed.WriteValue(u"S", u"k", u"1");
  EXPECT_FALSE(unnamed.SaveIfChanged());
}

TEST_F(SettingsStoreTest, SaveReplacesTheFileThroughRename) {
  WriteFileBytes(path_, File(u"[S]\r\nk=old"));
  const std::string link = dir_ + "/old-link";
  ASSERT_EQ(::link(path_.c_str(), link.c_str()), 0);
  Store store;
  store.Load(Path(), 2);
  store.WriteValue(u"S", u"k", u"new");
  EXPECT_TRUE(store.SaveIfChanged());
  EXPECT_EQ(ReadFileBytes(path_), File(u"[S]\r\nk=new"));
  // The old file was replaced, not rewritten in place.
  EXPECT_EQ(ReadFileBytes(link), File(u"[S]\r\nk=old"));
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "软件配置.ini" || name == "old-link") << name;
  }
}

TEST_F(SettingsStoreTest, FailedSaveIsTriedAgain) {
  // A regular file where the folder should be makes the write fail.
  const std::string blocker = dir_ + "/blocked";
  WriteFileBytes(blocker, "x");
  const CWString target = CWString::FromUtf8(blocker + "/软件配置.ini");
  Store store;
  store.Load(target, 2);
  store.WriteValue(u"S", u"k", u"1");
  EXPECT_FALSE(store.SaveIfChanged());
  EXPECT_FALSE(store.SaveIfChanged()) << "still unsaved, still failing";
  fs::remove(blocker);
  EXPECT_TRUE(store.SaveIfChanged());
  EXPECT_EQ(ReadFileBytes(blocker + "/软件配置.ini"), File(u"[S]\r\nk=1"));
}

TEST_F(SettingsStoreTest, UnreadableFileIsNotOverwritten) {
  // A folder in place of the file reads as unreadable.
  fs::create_directories(path_);
  Store store;
  store.Load(Path(), 2);
  EXPECT_EQ(Content(store), "\xFF\xFE");
  store.WriteValue(u"S", u"k", u"1");
  EXPECT_FALSE(store.SaveIfChanged());
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(SettingsStoreTest, NoRegularFileOrATooLargeOneStartsFromTheDefaults) {
  struct Case {
    const char* kind;
    const char* why;
  } cases[] = {{"fifo", "不是普通文件"}, {"zero", "不是普通文件"}, {"large", "超过 67108864 字节"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove(path_);
    std::unique_ptr<FifoWithWriter> fifo;
    if (c.kind == std::string("fifo")) {
      fifo = std::make_unique<FifoWithWriter>(path_, File(u"[S]\r\nk=from a writer"));
    } else if (c.kind == std::string("zero")) {
      fs::create_symlink("/dev/zero", path_);
    } else {
      WriteFileBytes(path_, File(u"[S]\r\nk=1"));
      fs::resize_file(path_, (64 << 20) + 1);
    }
    Store store;
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.Load(Path(), 2), 1);
    EXPECT_EQ(Content(store), "\xFF\xFE");
    store.WriteValue(u"S", u"k", u"2");
    // A save that went through the link by mistake would replace the
    // machine's /dev/zero: the refusal is shown by the other two.
    if (c.kind != std::string("zero")) {
      EXPECT_FALSE(store.SaveIfChanged());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Said once, with the file and the reason.
    EXPECT_NE(said.find(path_ + " " + c.why), std::string::npos) << said;
    EXPECT_EQ(said.find("lumitra:"), said.rfind("lumitra:")) << said;
    // The file is left as it was.
    const fs::file_status st = fs::symlink_status(path_);
    EXPECT_EQ(st.type(), c.kind == std::string("fifo")   ? fs::file_type::fifo
                         : c.kind == std::string("zero") ? fs::file_type::symlink
                                                         : fs::file_type::regular);
    if (c.kind == std::string("large")) {
      EXPECT_EQ(fs::file_size(path_), static_cast<uintmax_t>((64 << 20) + 1));
    }
  }
}

TEST_F(SettingsStoreTest, TakesOverTheOlderFile) {
  const std::u16string text = u"[主界面]\r\n线程数量=5\r\n名称=中文·值";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"GBK", TextToAnsiBytes(CWString(text))},
      {"UTF-8", CWString(text).ToUtf8()},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + CWString(text).ToUtf8()},
      {"UTF-16", File(text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    const std::string old = dir_ + "/Corvane·Lumitra.ini";
    WriteFileBytes(old, c.bytes);
    Store store;
    EXPECT_EQ(store.Load(Path(), 2), 1);
    EXPECT_EQ(Content(store), File(text));
    EXPECT_EQ(store.headerLength, 2);
    EXPECT_EQ(ReadFileBytes(path_), File(text));
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(store.ReadValue(u"主界面", u"名称", u"?"), CWString(u"中文·值"));
    // Nothing changed since the take-over: nothing to save.
    EXPECT_TRUE(store.SaveIfChanged());
    EXPECT_EQ(ReadFileBytes(old), c.bytes);
  }
  // Once the new file exists, the older one is no longer read.
  WriteFileBytes(path_, File(u"[新]"));
  Store store;
  store.Load(Path(), 2);
  EXPECT_EQ(Content(store), File(u"[新]"));
}

TEST_F(SettingsStoreTest, LoadModes) {
  // Without an older file mode 2 starts from the byte-order mark alone.
  Store fresh;
  fresh.Load(Path(), 2);
  EXPECT_EQ(Content(fresh), "\xFF\xFE");
  EXPECT_FALSE(fs::exists(path_));

  // Mode 0 keeps the bytes; without a byte-order mark there is no header.
  const std::string utf8 = CWString(u"[S]\r\nk=值").ToUtf8();
  WriteFileBytes(path_, utf8);
  Store asIs;
  asIs.Load(Path(), 0);
  EXPECT_EQ(Content(asIs), utf8.substr(0, utf8.size() & ~size_t{1}));
  EXPECT_EQ(asIs.headerLength, 0);
  // Mode 1 converts.
  Store converted;
  converted.Load(Path(), 1);
  EXPECT_EQ(Content(converted), File(u"[S]\r\nk=值"));
  EXPECT_EQ(converted.ReadValue(u"S", u"k", u"?"), CWString(u"值"));
  EXPECT_EQ(converted.contentHash, converted.content.Hash());

  // A file without a byte-order mark: headers at its very start count.
  WriteFileBytes(path_, U16(u"[S]\r\nk=1"));
  Store bare;
  bare.Load(Path(), 0);
  EXPECT_EQ(bare.headerLength, 0);
  EXPECT_EQ(bare.ReadValue(u"S", u"k", u"?"), CWString(u"1"));
  EXPECT_EQ(bare.WriteValue(u"T", u"j", u"2"), 0);
  EXPECT_EQ(Content(bare), U16(u"[S]\r\nk=1\r\n[T]\r\nj=2"));

  // An odd last byte is dropped, so what is added stays findable.
  WriteFileBytes(path_, File(u"[S]\r\nk=1") + "\x41");
  Store odd;
  odd.Load(Path(), 0);
  EXPECT_EQ(odd.WriteValue(u"T", u"j", u"2"), 0);
  EXPECT_EQ(odd.ReadValue(u"T", u"j", u"?"), CWString(u"2"));
  EXPECT_EQ(Content(odd), File(u"[S]\r\nk=1\r\n[T]\r\nj=2"));

  odd.Close();
  EXPECT_TRUE(odd.content.IsEmpty());
  EXPECT_EQ(odd.cachedSectionOffset, -1);
}

TEST_F(SettingsStoreTest, ContentHash) {
  EXPECT_EQ(CByteBuffer().Hash(), 0);
  // n = 1: h = 1 * 5 + 0x41.
  EXPECT_EQ(CByteBuffer(std::string_view("A")).Hash(), 5 + 0x41);
  // n = 5: h = (5 * 5 + 0x04030201) * 5 + 0x05.
  const uint8_t five[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(CByteBuffer(five, 5).Hash(), static_cast<int32_t>((25u + 0x04030201u) * 5u + 5u));
  // Wraps modulo 2^32 and keeps 31 bits.
  const std::string ff(16, '\xFF');
  uint32_t h = 16;
  for (int i = 0; i < 4; ++i) h = h * 5 + 0xFFFFFFFFu;
  EXPECT_EQ(CByteBuffer(ff).Hash(), static_cast<int32_t>(h & 0x7FFFFFFF));
}

TEST_F(SettingsStoreTest, ReadsDrainPendingEvents) {
  int drained = 0;
  UiHooks hooks;
  hooks.doEvents = [&] { ++drained; };
  SetUiHooks(hooks);
  Store store;
  LoadBytes(store, File(u"[S]\r\nk=1"));
  store.currentSection = u"S";
  store.ReadValue(u"S", u"k", u"");
  store.ReadSettingText(u"k");
  store.ReadSettingInt(u"k");
  store.ReadSettingBool(u"k");
  rg_WenBenShuZuLei keys;
  store.ListSettingKeys(keys, u"", u"", u"", u"", u"");
  EXPECT_EQ(drained, 5);
  store.WriteValue(u"S", u"k", u"2");
  EXPECT_EQ(drained, 5);
}

TEST_F(SettingsStoreTest, StandardOperations) {
  Store store;
  LoadBytes(store, File(u"[S]\r\nk=1"));
  store.currentSection = u"S";
  store.ReadSettingText(u"k");
  Store copy;
  EXPECT_TRUE(copy.CopyFrom(store));
  EXPECT_TRUE(copy.IsEqual(store));
  // Content and hashes are deep copies; the lock is shared.
  copy.WriteValue(u"S", u"k", u"2");
  EXPECT_EQ(store.ReadValue(u"S", u"k", u"?"), CWString(u"1"));
  EXPECT_FALSE(copy.IsEqual(store));
  EXPECT_TRUE(copy.lock.IsEqual(store.lock));
  EXPECT_FALSE(Store().lock.IsEqual(store.lock));
  copy.Reset();
  EXPECT_TRUE(copy.content.IsEmpty());
  EXPECT_EQ(copy.cachedSectionOffset, -1);
  EXPECT_EQ(Store::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneMFCZuJianPeiZhiLei");
  EXPECT_TRUE(store.IsKindOf(rg_CorvanePeiZhiJiLei::ClassInfo()));
  EXPECT_EQ(rg_CorvanePeiZhiLei::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvanePeiZhiLei");
}

TEST_F(SettingsStoreTest, CommandsOnTheProcessStore) {
  g_Settings.Load(CWString::FromUtf8(dir_) + u"/" + kSettingsFileName, 2);
  g_Settings.currentSection = u"计划任务";
  EXPECT_EQ(WriteSettingText(u"时间", u"08:00:00"), 1);
  EXPECT_EQ(WriteSettingBool(u"启用", true), 1);
  EXPECT_EQ(ReadSettingText(u"时间"), CWString(u"08:00:00"));
  EXPECT_TRUE(ReadSettingBool(u"启用"));
  EXPECT_EQ(ReadSettingInt(u"缺", 3), 3);
  rg_WenBenShuZuLei keys;
  EXPECT_EQ(ListSettingKeys(keys, u"", u"", u"计划任务", u"", u""), 2);
  EXPECT_EQ(DeleteSetting(u"计划任务", u"启用"), 0);
  EXPECT_TRUE(g_Settings.SaveIfChanged());
  EXPECT_EQ(ReadFileBytes(path_), File(u"[计划任务]\r\n时间=08:00:00"));
  g_Settings.Close();
}

// Reads and writes from several threads go through the store's lock.
TEST(SettingsStoreThreadsTest, ConcurrentWritesAndReads) {
  Store store;
  store.content.Append(std::string_view("\xFF\xFE", 2));
  store.headerLength = 2;
  constexpr int kThreads = 4;
  constexpr int kKeys = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&store, t] {
      const CWString section = u"S" + CWString::FromInt(t);
      const CWString other = u"S" + CWString::FromInt((t + 1) % kThreads);
      for (int i = 0; i < kKeys; ++i) {
        store.WriteValue(section, u"k" + CWString::FromInt(i), CWString::FromInt(i * t));
        store.ReadValue(other, u"k" + CWString::FromInt(i), u"");
        rg_WenBenShuZuLei keys;
        store.ListSettingKeys(keys, u"", u"", section, u"", u"");
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    rg_WenBenShuZuLei keys;
    EXPECT_EQ(store.ListSettingKeys(keys, u"", u"", u"S" + CWString::FromInt(t), u"", u""), kKeys);
    for (int i = 0; i < kKeys; ++i) {
      EXPECT_EQ(store.ReadValue(u"S" + CWString::FromInt(t), u"k" + CWString::FromInt(i), u"?"),
                CWString::FromInt(i * t));
    }
  }
}

}  // namespace
