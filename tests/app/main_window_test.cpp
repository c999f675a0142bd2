/*
 * Exercises the main window from start-up to close through its controls, its files and its worker
 * pool, with clocks moved by hand and the process end replaced by a counter. The fixture prepares
 * an empty data folder, and Open then loads the store, builds the window and pumps events, so
 * files a test wants loaded have to be written before Open. From there values travel two ways:
 * through LoadOrSaveSettings(1) to the settings file and back in through a second Open, or through
 * ApplySettings into globals such as TranslationSettings and g_KeywordFilter. The store and those
 * globals outlive a window, so the tests lean on SetUp and LoadStore for their starting state.
 * Layout tests compare sizes, Qt widget rectangles and pixels of a grabbed image.
 */
#include "app/main_window.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QObject>
#include <QWidget>
#include <QTimer>

#include "app/about_text.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "base/app_values.h"
#include "base/random.h"
#include "components/input_dialog.h"
#include "platform/os/data_folder.h"
#include "platform/os/data_protection.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clock.h"
#include "platform/ui/host_widgets.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "services/settings_store.h"
#include "tests/app/thread_state.h"
#include "tests/common/test_env.h"
#include "tests/ui_common/gui_test_support.h"
#include "translation/engine_tables.h"
#include "translation/keyword_filter.h"

namespace {

using Window = rg_ZhuChuangKouLei;

// Resolves the name inside the data folder that LUMITRA_HOME names, as UTF-8 for the POSIX calls
// and byte helpers.
std::string DataFile(const char16_t* name) { return DataFilePath(name).ToUtf8(); }

// True for a directory as well as a file, and false whenever stat fails, whatever the reason.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A settings or side file as text (UTF-16LE with its mark).
std::string ReadUtf16File(const std::string& path) {
  // Starts past the two mark bytes without checking them, and drops a trailing odd byte. The bytes
  // FF FE 31 00 give 0x31 | 0 << 8, the text "1". The casts to uint8_t matter where char is
  // signed: a byte such as 0x87 would otherwise widen to a negative number and fill the upper half
  // of the unit.
  const std::string bytes = ReadFileBytes(path);
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                          (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return CWString(units).ToUtf8();
}

// Produces what ReadUtf16File reads: the two-byte mark, then little-endian units. The mode is set
// after the write, so the file ends up owner-only whatever the umask gave it.
void WriteUtf16File(const std::string& path, const std::string& utf8) {
  std::string bytes("\xFF\xFE", 2);
  bytes += CWString::FromUtf8(utf8).ToUtf16LE();
  WriteFileBytes(path, bytes);
  ::chmod(path.c_str(), 0600);
}

// Each test gets a data folder of its own, the store loaded from it as the
// start-up loads it, clocks by hand and the immediate end recorded.
class MainWindowTest : public ::testing::Test {
 protected:
  // Leaves the store unloaded and the window unmade, so a test can still place files. The folder
  // variable is set before anything here asks for a data path, and the title and texts are
  // assigned after the reset so that it cannot undo them.
  void SetUp() override {
    home_ = MakeTempDir("lumitra-main-window");
    setenv("LUMITRA_HOME", home_.c_str(), 1);
    ResetAppValues();
    g_ProgramTitle = kProgramTitle;
    g_AboutText = u"帮助文字";
    g_IdleStartCaption = u"开始翻译";
    CAppInstance::SetArguments({});
    SetManualClocks(true);
    // The callback captures the fixture, so TearDown has to clear it before the object goes.
    // Counting in place of ending lets a test run on past a close that would end the process.
    SetEndProcessFunction([this] { ++ends_; });
  }
  // The window goes first, while the end counter and the manual clocks are still in force, and the
  // pump then handles the events it left queued.
  void TearDown() override {
    window_.reset();
    PumpEvents();
    SetEndProcessFunction(nullptr);
    SetManualClocks(false);
  }

  // The store is a global and may hold hashes from an earlier window or test, so they are dropped
  // before each load. The flag lets the load take over an older settings file when the tests
  // supply one.
  void LoadStore() {
    g_Settings.valueHashes.Clear();
    g_Settings.Load(DataFilePath(kSettingsFileName), rg_CorvanePeiZhiJiLei::kLoadTakeOverOld);
  }

  // Loads the store and opens a window, created, shown and activated.
  Window& Open() {
    // Closing the previous window before reloading makes a second call act as a restart: what the
    // new window shows comes from disk. A reference returned by an earlier call dangles from here
    // on.
    window_.reset();
    PumpEvents();
    LoadStore();
    // Made after the load, because the controls take their first values from the store.
    window_ = std::make_unique<Window>();
    EXPECT_TRUE(window_->CreateForm(0, 0));
    PumpEvents(5);
    return *window_;
  }
  // Opens the window and shows its settings group.
  Window& OpenWithSettingsShown() {
    Window& w = Open();
    // The button is a toggle and the group starts hidden, so one click on a fresh window opens it.
    // A second click would close it, hand the values over and save.
    Click(w.Corvane按钮设置);
    PumpEvents(5);
    return w;
  }

  // Works on the button object directly and passes no coordinates, so it says nothing about what
  // lies on top at that spot. The overlap tests use childAt and pixels for that.
  static void Click(rg_CorvaneAnNiu& button) {
    button.Press();
    button.Release();
  }

  // Reads the disk, not the store, so a value shows up here after a save has written it and not
  // before.
  std::string SettingsText() { return ReadUtf16File(DataFile(kSettingsFileName)); }

  std::string home_;
  // How often the window asked for the immediate end of the process.
  int ends_ = 0;
  std::unique_ptr<Window> window_;
  // Collects the message boxes a test causes, for counting through Requests(). Being declared
  // after window_ it is destroyed first, so the window is closed in TearDown while the script
  // still stands.
  CMessageBoxScript boxes_;
};

// With no file present, what shows comes from the window's own creation code. The close at the end
// then proves that these defaults are also what gets written.
TEST_F(MainWindowTest, StartsWithTheCreationDefaultsWithoutAnyFile) {
  Window& w = Open();
  EXPECT_EQ(w.GetCaption(), CWString(u"Corvane·Lumitra v2.5.0.0"));
  EXPECT_FALSE(w.ClosesOnEscape());
  EXPECT_EQ(w.Corvane按钮批量翻译.checked, 0);
  EXPECT_EQ(w.Corvane按钮谷歌翻译.checked, 1);
  // The flags are 0 or 1, so a sum of 0 means that none of the three other engines is checked.
  EXPECT_EQ(
      w.Corvane按钮百度翻译.checked + w.Corvane按钮有道翻译.checked + w.Corvane按钮搜狗翻译.checked,
      0);
  EXPECT_EQ(w.Corvane按钮开始翻译.GetCaption(), CWString(u"开始翻译"));
  EXPECT_EQ(w.编辑框线程数.GetText(), CWString(u"1"));
  EXPECT_EQ(w.编辑框间隔秒.GetText(), CWString(u"0"));
  EXPECT_EQ(w.编辑框文件过滤.GetText(), CWString(u"*.htm|*.txt"));
  EXPECT_EQ(w.组合框文件编码.GetSelectedText(), CWString(u"自动识别"));
  EXPECT_EQ(w.组合框文件输出编码.GetSelectedText(), CWString(u"自动识别"));
  EXPECT_EQ(w.选择框翻译文件名.IsChecked(), 1);
  EXPECT_EQ(w.选择框始终滚动到末尾.IsChecked(), 1);
  EXPECT_EQ(w.选择框新位置保存.IsChecked(), 1);
  EXPECT_EQ(w.选择框删除原文件.IsChecked() + w.选择框遍历子目录.IsChecked() +
                w.选择框禁止HTML字符转义.IsChecked() + w.选择框保留关键词.IsChecked(),
            0);
  EXPECT_FALSE(w.按钮保留关键词.IsEnabled());
  // Google's names, the default languages chosen, "自动" first in the source.
  EXPECT_EQ(w.组合框来源语言new.GetItemText(0), CWString(u"自动"));
  // The extra item is the automatic entry, which the source list has and the target list lacks.
  // The other tests rely on this offset of one between the two lists.
  EXPECT_EQ(w.组合框来源语言new.GetItemCount(), g_GoogleLanguageCodes.GetCount() + 1);
  EXPECT_EQ(w.组合框来源语言new.GetSelectedText(), CWString(u"中文简体"));
  EXPECT_EQ(w.组合框目标语言new.GetSelectedText(), CWString(u"英语"));
  for (CWinControl* sogou : std::initializer_list<CWinControl*>{
           &w.Corvane按钮搜狗翻译, &w.编辑框搜狗PID, &w.标签搜狗, &w.编辑框搜狗Key})
    EXPECT_FALSE(sogou->IsShownOnScreen());
  EXPECT_FALSE(w.分组框设置.IsVisible());
  EXPECT_FALSE(w.分组框计划任务.IsVisible());
  EXPECT_FALSE(w.Corvane超列框.IsVisible());
  EXPECT_TRUE(w.布局器单篇翻译.IsVisible());
  EXPECT_EQ(w.Corvane超级编辑框待翻译内容.GetText(), CWString(u"帮助文字"));
  EXPECT_EQ(w.Corvane超列框.GetColumnCount(), 3);

  // Closing while idle saves every key and lets the window close.
  EXPECT_EQ(w.OnCloseQuery(), 0);
  // An idle close must not go through the process end; that path belongs to a close during a run.
  EXPECT_EQ(ends_, 0);
  const std::string text = SettingsText();
  // Entries with text after the equals sign check the default value as well, with 真 and 假 for the
  // flags. Those that stop at the sign check just that the key is present.
  for (const char* key : {"Corvane按钮搜狗翻译=假", "Corvane按钮谷歌翻译=真",
                          "组合框来源语言new=", "组合框目标语言new=", "Corvane按钮批量翻译=假",
                          "编辑框搜狗PID=", "编辑框有道密钥=", "编辑框线程数=1", "编辑框间隔秒=0",
                          "编辑框文件过滤=*.htm|*.txt", "组合框文件编码=0", "组合框文件输出编码=0",
                          "选择框翻译文件名=真", "编辑框默认文件夹路径=", "选择框保留关键词=假",
                          "时间列表=", "Corvane选中框开机运行="})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  // The help text standing in the source box counts as its content, so it is saved to the side
  // file like typed text.
  EXPECT_EQ(ReadUtf16File(DataFile(Window::kSourceTextFile)), "帮助文字");
}

TEST_F(MainWindowTest, TakesOverTheOlderFileAndProtectsItsPlainCredentials) {
  // The older file is plain bytes in UTF-8 without a mark, unlike the UTF-16LE file that replaces
  // it, and it lies in the data folder under the program title.
  WriteFileBytes(home_ + "/Corvane·Lumitra.ini",
                 "[主界面]\r\nCorvane按钮谷歌翻译=假\r\nCorvane按钮百度翻译=真\r\n"
                 "编辑框百度AppID=plain-app-id\r\n编辑框百度密钥=plain-secret\r\n");
  Window& w = Open();
  // No save has been asked for yet, so the new file must come from opening alone.
  ASSERT_TRUE(Exists(DataFile(kSettingsFileName)));
  EXPECT_EQ(w.Corvane按钮百度翻译.checked, 1);
  EXPECT_EQ(w.Corvane按钮谷歌翻译.checked, 0);
  EXPECT_EQ(w.编辑框百度AppID.GetText(), CWString(u"plain-app-id"));
  EXPECT_EQ(w.编辑框百度密钥.GetText(), CWString(u"plain-secret"));
  // The lists hold Baidu's names.
  EXPECT_EQ(w.组合框目标语言new.GetItemCount(), g_BaiduLanguageCodes.GetCount());

  // The save has to replace the plain credentials with a protected form. The second Open then
  // shows that this form turns back into the same text.
  w.LoadOrSaveSettings(1);
  const std::string text = SettingsText();
  EXPECT_EQ(text.find("plain-app-id"), std::string::npos);
  EXPECT_EQ(text.find("plain-secret"), std::string::npos);
  Window& again = Open();
  EXPECT_EQ(again.编辑框百度AppID.GetText(), CWString(u"plain-app-id"));
  EXPECT_EQ(again.编辑框百度密钥.GetText(), CWString(u"plain-secret"));
}

// One row per key: how to change its control, and how to read it back.
struct KeyCase {
  const char* key;
  std::function<void(Window&)> change;
  std::function<std::string(Window&)> read;
};

// Bool and Index turn a control's state into text, so rows for buttons, check boxes, edits and
// lists can all be compared as strings.
std::string Bool(int32_t v) { return v ? "on" : "off"; }
std::string Index(const rg_ZuHeLieBiaoKuang& list) {
  return std::to_string(list.GetSelectedIndex());
}

// Builds the table from four small factories, one per kind of control, each taking a pointer to a
// window member. A new saved control needs a row here and a higher count in the test that uses the
// table. The value chosen must differ from the default, or the test reports that the change
// changed nothing.
std::vector<KeyCase> KeyCases() {
  // Sets the field instead of clicking, since a click on one engine button would uncheck the
  // others and the rows could no longer be set independently.
  auto button = [](rg_CorvaneAnNiu Window::*b, int32_t value) -> KeyCase {
    return {"", [b, value](Window& w) { (w.*b).checked = value; },
            [b](Window& w) { return Bool((w.*b).checked); }};
  };
  // Flips whatever state it finds, so the change differs from the default whether that is on or
  // off.
  auto check = [](rg_CorvaneXuanZhongKuang Window::*c) -> KeyCase {
    return {"", [c](Window& w) { (w.*c).SetChecked((w.*c).IsChecked() ? 0 : 1); },
            [c](Window& w) { return Bool((w.*c).IsChecked()); }};
  };
  auto edit = [](rg_BianJiKuang Window::*e, const char* text) -> KeyCase {
    return {"", [e, text](Window& w) { (w.*e).SetText(CWString::FromUtf8(text)); },
            [e](Window& w) { return (w.*e).GetText().ToUtf8(); }};
  };
  // The index has to exist both in the list the first window shows and in the one the reopened
  // window fills, which may belong to another engine.
  auto list = [](rg_ZuHeLieBiaoKuang Window::*l, int32_t index) -> KeyCase {
    return {"", [l, index](Window& w) { (w.*l).SetSelectedIndex(index); },
            [l](Window& w) { return Index(w.*l); }};
  };
  std::vector<std::pair<const char*, KeyCase>> rows = {
      {"Corvane按钮搜狗翻译", button(&Window::Corvane按钮搜狗翻译, 1)},
      {"Corvane按钮百度翻译", button(&Window::Corvane按钮百度翻译, 1)},
      {"Corvane按钮有道翻译", button(&Window::Corvane按钮有道翻译, 1)},
      {"Corvane按钮谷歌翻译", button(&Window::Corvane按钮谷歌翻译, 0)},
      {"组合框来源语言new", list(&Window::组合框来源语言new, 3)},
      {"组合框目标语言new", list(&Window::组合框目标语言new, 5)},
      {"Corvane按钮转译伪原创", button(&Window::Corvane按钮转译伪原创, 1)},
      {"Corvane按钮批量翻译", button(&Window::Corvane按钮批量翻译, 1)},
      {"编辑框搜狗PID", edit(&Window::编辑框搜狗PID, "pid-1")},
      {"编辑框搜狗Key", edit(&Window::编辑框搜狗Key, "key-2")},
      {"编辑框百度AppID", edit(&Window::编辑框百度AppID, "app-3")},
      {"编辑框百度密钥", edit(&Window::编辑框百度密钥, "secret-4")},
      {"编辑框有道应用ID", edit(&Window::编辑框有道应用ID, "app-5")},
      {"编辑框有道密钥", edit(&Window::编辑框有道密钥, "secret-6")},
      {"编辑框线程数", edit(&Window::编辑框线程数, "8")},
      {"编辑框间隔秒", edit(&Window::编辑框间隔秒, "3")},
      {"编辑框文件过滤", edit(&Window::编辑框文件过滤, "*.html")},
      {"组合框文件编码", list(&Window::组合框文件编码, 2)},
      {"组合框文件输出编码", list(&Window::组合框文件输出编码, 4)},
      {"选择框翻译文件名", check(&Window::选择框翻译文件名)},
      {"选择框删除原文件", check(&Window::选择框删除原文件)},
      {"选择框新位置保存", check(&Window::选择框新位置保存)},
      {"选择框遍历子目录", check(&Window::选择框遍历子目录)},
      {"编辑框默认文件夹路径", edit(&Window::编辑框默认文件夹路径, "/srv/文章")},
      {"选择框始终滚动到末尾", check(&Window::选择框始终滚动到末尾)},
      {"选择框禁止HTML字符转义", check(&Window::选择框禁止HTML字符转义)},
      {"选择框保留关键词", check(&Window::选择框保留关键词)},
  };
  std::vector<KeyCase> cases;
  // A pointer to member carries no name, so the factories leave the key empty and it is filled in
  // from the row. Binding by reference lets the row's case be changed before it is copied. The
  // keys are string literals, so their pointers stay valid after the local table is gone.
  for (auto& [key, c] : rows) {
    c.key = key;
    cases.push_back(c);
  }
  return cases;
}

TEST_F(MainWindowTest, EveryKeyComesBackInANewWindow) {
  const std::vector<KeyCase> cases = KeyCases();
  // Guards against a row lost from the table, which would otherwise shrink the test unnoticed.
  ASSERT_EQ(cases.size(), 27u);
  Window& w = Open();
  std::vector<std::string> before, changed;
  // Reading, changing and reading again are three separate passes. If changing one control also
  // alters another, the last pass records the final state, which is the state the save will see.
  for (const KeyCase& c : cases) before.push_back(c.read(w));
  for (const KeyCase& c : cases) c.change(w);
  for (const KeyCase& c : cases) changed.push_back(c.read(w));
  // The schedule's list and its start-at-boot box sit inside a nested component, out of reach of
  // the table's pointers to members, so they are handled by hand.
  w.Corvane计划任务.TimeList.InsertItem(-1, u"08:00:00", 0, -1, 0, 1);
  ASSERT_EQ(w.Corvane计划任务.StartAtBootCheck.IsChecked(), 0);
  w.Corvane计划任务.StartAtBootCheck.button.checked = 1;
  w.LoadOrSaveSettings(1);

  const std::string text = SettingsText();
  // The equals sign keeps a key from matching at the start of a longer key's name.
  for (const KeyCase& c : cases)
    EXPECT_NE(text.find(std::string(c.key) + "="), std::string::npos) << c.key;
  // These are the texts typed into the six credential fields. Finding one in the file would mean
  // that it was stored unprotected.
  for (const char* secret : {"pid-1", "key-2", "app-3", "secret-4", "app-5", "secret-6"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;

  Window& again = Open();
  for (size_t i = 0; i < cases.size(); ++i) {
    // A new value equal to the default would come back even if nothing were saved, so the row must
    // first prove that it changed something.
    EXPECT_NE(changed[i], before[i]) << cases[i].key << ": the change changed nothing";
    EXPECT_EQ(cases[i].read(again), changed[i]) << cases[i].key;
  }
  EXPECT_EQ(again.Corvane计划任务.TimeList.itemCount, 1);
  EXPECT_EQ(again.Corvane计划任务.StartAtBootCheck.IsChecked(), 1);
  // State derived from the restored controls must follow too: batch mode changes the start
  // caption, and the checked keyword box enables its button.
  EXPECT_EQ(again.Corvane按钮开始翻译.GetCaption(), CWString(u"选择文件夹开始翻译"));
  EXPECT_TRUE(again.按钮保留关键词.IsEnabled());
}

TEST_F(MainWindowTest, AnUnchangedSaveWritesNothing) {
  Window& w = Open();
  w.编辑框百度密钥.SetText(u"secret");
  w.LoadOrSaveSettings(1);
  const std::string first = ReadFileBytes(DataFile(kSettingsFileName));
  // Without a first write, the missing file checked for below would prove nothing.
  ASSERT_FALSE(first.empty());
  // The store only writes a changed content: a file removed now stays
  // away unless the second save changed something (a fresh protection of
  // the credential would).
  ::unlink(DataFile(kSettingsFileName).c_str());
  w.LoadOrSaveSettings(1);
  EXPECT_FALSE(Exists(DataFile(kSettingsFileName)));

  // The same across a restart: the loaded credential keeps its stored form.
  WriteFileBytes(DataFile(kSettingsFileName), first);
  Window& again = Open();
  again.LoadOrSaveSettings(1);
  // Compares raw bytes, so protecting the credential afresh would show up even though it decodes
  // to the same text.
  EXPECT_EQ(ReadFileBytes(DataFile(kSettingsFileName)), first);
}

TEST_F(MainWindowTest, ACredentialThatDoesNotAuthenticateReadsEmptyAndStays) {
  CWString stored;
  ASSERT_TRUE(ProtectText(u"real-secret", stored));
  std::string forged = stored.ToUtf8();
  // Changes one character six from the end; with 60 characters that is index 54. An 'A' becomes
  // 'B' and any other character becomes 'A', so the result is sure to differ. The stored form must
  // be at least six characters long, or the subtraction would wrap.
  const size_t at = forged.size() - 6;
  forged[at] = forged[at] == 'A' ? 'B' : 'A';
  WriteUtf16File(DataFile(kSettingsFileName), "[主界面]\r\n编辑框有道密钥=" + forged + "\r\n");
  Window& w = Open();
  EXPECT_EQ(w.编辑框有道密钥.GetText(), CWString());
  w.LoadOrSaveSettings(1);
  // The empty box must not be saved over a value that could not be read. The damaged text stays in
  // the file unchanged until the user enters something.
  EXPECT_NE(SettingsText().find("编辑框有道密钥=" + forged), std::string::npos);
  // Once the user types a credential it replaces the stored value.
  w.编辑框有道密钥.SetText(u"typed");
  w.LoadOrSaveSettings(1);
  EXPECT_EQ(SettingsText().find(forged), std::string::npos);
  EXPECT_EQ(Open().编辑框有道密钥.GetText(), CWString(u"typed"));
}

// The source text and the keywords live in side files of their own, so they are placed before Open
// like a settings file.
TEST_F(MainWindowTest, TheSourceTextFileFollowsTheBoxAndRetriesAFailedWrite) {
  WriteUtf16File(DataFile(Window::kSourceTextFile), "上次的文字");
  WriteUtf16File(DataFile(Window::kKeywordFile), "Lumitra\r\nCorvane");
  Window& w = Open();
  EXPECT_EQ(w.Corvane超级编辑框待翻译内容.GetText(), CWString(u"上次的文字"));
  EXPECT_EQ(w.KeywordText(), CWString(u"Lumitra\r\nCorvane"));
  // Emptying the box empties the file.
  w.Corvane超级编辑框待翻译内容.SetText(CWString());
  w.LoadOrSaveSettings(1);
  // An empty box leaves a file with nothing but the mark; the file is not removed.
  EXPECT_EQ(ReadFileBytes(DataFile(Window::kSourceTextFile)), std::string("\xFF\xFE", 2));

  // A write that fails is told once, naming the file, and tried again.
  const std::string path = DataFile(Window::kSourceTextFile);
  ::unlink(path.c_str());
  // A directory standing under the file's name makes the write fail without depending on
  // permissions, and the later rmdir lifts the obstacle.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  w.Corvane超级编辑框待翻译内容.SetText(u"新的文字");
  // Two failing saves in a row, with the text unchanged between them, should still yield a single
  // message. The loop skips boxes that do not name this file.
  w.LoadOrSaveSettings(1);
  w.LoadOrSaveSettings(1);
  int told = 0;
  for (const MessageBoxRequest& r : boxes_.Requests()) {
    if (r.text.ToUtf8().find("待翻译内容.txt") == std::string::npos) continue;
    ++told;
    EXPECT_EQ(r.caption, CWString(u"信息:"));
  }
  EXPECT_EQ(told, 1);
  ::rmdir(path.c_str());
  // The text has not changed since the failed saves, so this write happens just because a failed
  // write is not remembered as done.
  w.LoadOrSaveSettings(1);
  EXPECT_EQ(ReadUtf16File(path), "新的文字");
}

// Pins down the parsing: leading blanks are skipped, digits are read up to the first other
// character, and the result is held between 1 and 64. "  4abc" gives 4, while "abc" and an empty
// text give 1. Twenty nines give 64 instead of wrapping round, and a long run of leading zeros
// must not count as a large number, so "0000000000002" is 2.
TEST_F(MainWindowTest, ThreadCountsAreClampedToAWorkerAndSixtyFour) {
  struct {
    const char* text;
    int32_t count;
  } cases[] = {{"4", 4},
               {"  4abc", 4},
               {"abc", 1},
               {"", 1},
               {"0", 1},
               {"-3", 1},
               {"64", 64},
               {"65", 64},
               {"007", 7},
               {"99999999999999999999", 64},
               {"0000000000002", 2}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseThreadCount(CWString::FromUtf8(c.text)), c.count) << c.text;
  // The pause takes the leading number in the same way but keeps its fraction, and a text without
  // a number means no pause.
  EXPECT_DOUBLE_EQ(ParsePauseSeconds(u" 2.5s"), 2.5);
  EXPECT_DOUBLE_EQ(ParsePauseSeconds(u"x"), 0);
}

// ApplySettings copies control values into the globals used by the translation. Its argument
// decides whether workers are started: 0 hands values over, 1 asks for the workers as well.
TEST_F(MainWindowTest, HandsOverTheControlsValues) {
  Window& w = Open();
  w.编辑框线程数.SetText(u" 3 threads");
  w.编辑框间隔秒.SetText(u"1.5");
  w.选择框保留关键词.SetChecked(1);
  // The closing line break yields a third, empty word, so two keywords give a count of 3.
  w.SetKeywordText(u"Lumitra\r\nCorvane\r\n");
  w.组合框文件编码.SetSelectedIndex(4);
  // With nothing selected, the encoding handed over is an empty name.
  w.组合框文件输出编码.SetSelectedIndex(-1);
  w.编辑框百度AppID.SetText(u"app");
  w.选择框删除原文件.SetChecked(1);
  w.ApplySettings(0);
  EXPECT_EQ(w.线程数量, 3);
  EXPECT_DOUBLE_EQ(TranslationSettings.intervalSeconds, 1.5);
  ASSERT_EQ(g_KeywordFilter.WordList.GetCount(), 3);
  EXPECT_EQ(g_KeywordFilter.WordList[2], CWString());
  EXPECT_EQ(g_InputEncoding, CWString(u"UTF-16BE"));
  EXPECT_EQ(g_OutputEncoding, CWString());
  EXPECT_EQ(g_BaiduAppId, CWString(u"app"));
  EXPECT_EQ(TranslationSettings.removeSourceFile, 1);
  EXPECT_EQ(TranslationSettings.engineIndex, kEngineGoogle);
  EXPECT_EQ(g_SourceLanguageName, CWString(u"中文简体"));
  EXPECT_EQ(g_TargetLanguageName, CWString(u"英语"));
  // Idle and not asked: no worker starts.
  EXPECT_EQ(w.线程池.ThreadCount(), 0);

  // The engine order decides when a file ticks several; none is Google.
  struct {
    int32_t sogou, baidu, youdao, google, engine;
  } engines[] = {{1, 1, 0, 0, kEngineSogou},
                 {0, 1, 1, 1, kEngineBaidu},
                 {0, 0, 1, 1, kEngineYoudao},
                 {0, 0, 0, 0, kEngineGoogle}};
  // The flags are set directly because a click would clear the other engines and such mixed states
  // could not arise. In the second row Baidu, Youdao and Google are all checked, and Baidu wins
  // because it is asked first.
  for (const auto& e : engines) {
    w.Corvane按钮搜狗翻译.checked = e.sogou;
    w.Corvane按钮百度翻译.checked = e.baidu;
    w.Corvane按钮有道翻译.checked = e.youdao;
    w.Corvane按钮谷歌翻译.checked = e.google;
    w.ApplySettings(0);
    EXPECT_EQ(TranslationSettings.engineIndex, e.engine);
  }
  // Unticked keywords clear the list; a retry asks for the workers.
  w.选择框保留关键词.SetChecked(0);
  w.编辑框线程数.SetText(u"2");
  w.ApplySettings(1);
  EXPECT_EQ(g_KeywordFilter.WordList.GetCount(), 0);
  EXPECT_EQ(w.线程池.MaxThreads(), 2);
  EXPECT_EQ(w.线程池.ThreadCount(), 2);
  // Brings the pool back down to no workers before TearDown destroys the window that owns it.
  w.线程池.SetMaxThreads(0);
}

TEST_F(MainWindowTest, LaysTheSingleModePanelOutAtEverySize) {
  Window& w = Open();
  // The window may refuse to become as small as asked, so the checks below use the sizes read back
  // from it and not these numbers.
  for (auto [width, height] : {std::pair{1194, 821}, std::pair{900, 600}, std::pair{1600, 1000}}) {
    w.SetSize(width, height);
    PumpEvents();
    w.LayOut();
    const auto& source = w.Corvane超级编辑框待翻译内容;
    const auto& result = w.Corvane超级编辑框翻译结果;
    const int32_t l = source.GetLeft();
    const int32_t pw = w.布局器单篇翻译.GetClientWidth();
    EXPECT_EQ(w.布局器单篇翻译.GetWidth(), w.GetClientWidth());
    EXPECT_EQ(w.Corvane品牌横幅.GetWidth(), w.GetClientWidth());
    EXPECT_EQ(w.布局器单篇翻译.GetTop() + w.布局器单篇翻译.GetHeight(), w.GetClientHeight());
    // The panel is split into a margin l, the source box, a gap of 3 * l, the result box and a
    // margin l, which makes 5 * l plus two equal widths. With l = 10 and a panel of 1194, each box
    // is (1194 - 50) / 2 = 572 wide, the result starts at 612 and ends at 1184. An odd remainder
    // leaves one spare pixel at the right.
    EXPECT_EQ(source.GetWidth(), (pw - 5 * l) / 2) << width;
    EXPECT_EQ(result.GetWidth(), source.GetWidth());
    EXPECT_EQ(result.GetHeight(), source.GetHeight());
    EXPECT_EQ(result.GetLeft() - (source.GetLeft() + source.GetWidth()), 3 * l);
    EXPECT_EQ(source.GetTop() + source.GetHeight() + l, w.布局器单篇翻译.GetClientHeight());
    EXPECT_EQ(w.Corvane按钮粘贴.GetLeft() + w.Corvane按钮粘贴.GetWidth(),
              source.GetLeft() + source.GetWidth());
    EXPECT_EQ(w.Corvane按钮复制.GetLeft() + w.Corvane按钮复制.GetWidth(),
              result.GetLeft() + result.GetWidth());
    EXPECT_EQ(w.Corvane标签翻译结果.GetLeft(), result.GetLeft());
    // Each heading takes the width its button leaves above the box, less a gap of 5, so a long
    // caption cannot run under the button.
    EXPECT_EQ(w.Corvane标签翻译结果.GetWidth(),
              source.GetWidth() - w.Corvane按钮复制.GetWidth() - 5);
    EXPECT_EQ(w.Corvane标签待翻译内容.GetWidth(),
              source.GetWidth() - w.Corvane按钮粘贴.GetWidth() - 5);
    EXPECT_EQ(w.Corvane标签待翻译内容.GetLeft(), l);
    // The banner keeps its height, the settings group its size at the
    // list's top left; the schedule group stays where it was made.
    EXPECT_EQ(w.Corvane品牌横幅.GetHeight(), 91);
    EXPECT_EQ(w.分组框设置.GetLeft(), 0);
    EXPECT_EQ(w.分组框设置.GetTop(), w.Corvane超列框.GetTop());
    EXPECT_EQ(w.分组框设置.GetWidth(), 698);
    EXPECT_EQ(w.分组框设置.GetHeight(), 455);
    EXPECT_EQ(w.分组框计划任务.GetLeft(), 703);
    EXPECT_EQ(w.布局器单篇翻译.GetTop(), w.Corvane超列框.GetTop());
  }
}

TEST_F(MainWindowTest, TheBatchToggleSwitchesCaptionAndView) {
  Window& w = Open();
  Click(w.Corvane按钮批量翻译);
  // The idle caption is a global as well as the button's text. Closing compares against it to tell
  // an idle window from a running one, so both have to change together.
  EXPECT_EQ(g_IdleStartCaption, CWString(u"选择文件夹开始翻译"));
  EXPECT_EQ(w.Corvane按钮开始翻译.GetCaption(), g_IdleStartCaption);
  EXPECT_TRUE(w.Corvane超列框.IsVisible());
  EXPECT_FALSE(w.布局器单篇翻译.IsVisible());
  // Checked before any explicit LayOut, so the click itself must give the newly shown list its
  // size.
  EXPECT_EQ(w.Corvane超列框.GetWidth(), w.GetClientWidth());
  for (auto [width, height] : {std::pair{1194, 821}, std::pair{900, 600}}) {
    w.SetSize(width, height);
    PumpEvents();
    w.LayOut();
    EXPECT_EQ(w.Corvane超列框.GetLeft(), 0);
    EXPECT_EQ(w.Corvane超列框.GetWidth(), w.GetClientWidth());
    EXPECT_EQ(w.Corvane超列框.GetTop() + w.Corvane超列框.GetHeight(), w.GetClientHeight());
    EXPECT_TRUE(w.Corvane超列框.IsVisible());
  }
  Click(w.Corvane按钮批量翻译);
  EXPECT_EQ(w.Corvane按钮开始翻译.GetCaption(), CWString(u"开始翻译"));
  EXPECT_FALSE(w.Corvane超列框.IsVisible());
  EXPECT_TRUE(w.布局器单篇翻译.IsVisible());
}

// Returns the first match, or -1, which as a selected index means no selection.
int32_t ItemOf(const rg_ZuHeLieBiaoKuang& list, const CWString& text) {
  for (int32_t i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i) == text) return i;
  return -1;
}

// A click on an engine button checks it and unchecks the others at once, but the language lists
// are refilled later by a timer. With manual clocks that timer moves just when AdvanceClocks is
// called, so the state in between can be tested.
TEST_F(MainWindowTest, EngineClicksRebuildTheListsOnTheClock) {
  Window& w = Open();
  w.组合框来源语言new.SetSelectedIndex(0);  // 自动
  Click(w.Corvane按钮百度翻译);
  EXPECT_EQ(w.Corvane按钮百度翻译.checked, 1);
  EXPECT_EQ(w.Corvane按钮谷歌翻译.checked, 0);
  // Not inside the click: the lists still hold Google's names.
  EXPECT_EQ(w.组合框目标语言new.GetItemCount(), g_GoogleLanguageCodes.GetCount());
  AdvanceClocks(10);
  EXPECT_EQ(w.组合框目标语言new.GetItemCount(), g_BaiduLanguageCodes.GetCount());
  // The choice is carried over by name, since the same language may have another index in the next
  // engine's list.
  EXPECT_EQ(w.组合框来源语言new.GetSelectedText(), CWString(u"自动"));
  EXPECT_EQ(w.组合框目标语言new.GetSelectedText(), CWString(u"英语"));
  // The timer runs once per click and must stop itself, or it would go on rebuilding the lists.
  EXPECT_FALSE(w.时钟语言列表.IsRunning());
  // The same button twice stays checked.
  Click(w.Corvane按钮百度翻译);
  EXPECT_EQ(w.Corvane按钮百度翻译.checked, 1);
  Click(w.Corvane按钮谷歌翻译);
  AdvanceClocks(10);
  EXPECT_EQ(w.组合框目标语言new.GetItemCount(), g_GoogleLanguageCodes.GetCount());
  // Item i of the target list is item i + 1 of the source list.
  for (int32_t i = 0; i < w.组合框目标语言new.GetItemCount(); ++i)
    ASSERT_EQ(w.组合框目标语言new.GetItemText(i), w.组合框来源语言new.GetItemText(i + 1));

  // Names the next engine lacks fall back to item 0 of each list; names it
  // has stay chosen.
  CWString missing;
  // Ends with the last Google name that Youdao does not have. The assertion below fails if the
  // tables ever agree, because the fallback could not be tested then.
  for (const auto& entry : g_GoogleLanguageCodes)
    if (!g_YoudaoLanguageCodes.Contains(entry.first)) missing = entry.first;
  ASSERT_FALSE(missing.IsEmpty());
  // Looked up separately in each list, since the automatic entry shifts the source list by one.
  w.组合框来源语言new.SetSelectedIndex(ItemOf(w.组合框来源语言new, missing));
  w.组合框目标语言new.SetSelectedIndex(ItemOf(w.组合框目标语言new, missing));
  ASSERT_EQ(w.组合框目标语言new.GetSelectedText(), missing);
  Click(w.Corvane按钮有道翻译);
  AdvanceClocks(10);
  EXPECT_EQ(w.组合框目标语言new.GetItemCount(), g_YoudaoLanguageCodes.GetCount());
  EXPECT_EQ(w.组合框来源语言new.GetSelectedIndex(), 0);
  EXPECT_EQ(w.组合框目标语言new.GetSelectedIndex(), 0);
  w.组合框来源语言new.SetSelectedIndex(ItemOf(w.组合框来源语言new, u"英语"));
  w.组合框目标语言new.SetSelectedIndex(ItemOf(w.组合框目标语言new, u"中文简体"));
  Click(w.Corvane按钮谷歌翻译);
  AdvanceClocks(10);
  EXPECT_EQ(w.组合框来源语言new.GetSelectedText(), CWString(u"英语"));
  EXPECT_EQ(w.组合框目标语言new.GetSelectedText(), CWString(u"中文简体"));
}

// Swapping has to allow for that shift: the new source is the old target + 1 and the new target is
// the old source - 1. So 3,5 becomes 6,2. An automatic source has no counterpart and leaves the
// target at -1, and an unselected target turns into the automatic source at 0. The pair 1,0 is the
// same language on both sides and stays as it is.
TEST_F(MainWindowTest, LanguageLabelsSwapTheLanguages) {
  Window& w = Open();
  struct {
    int32_t source, target, sourceAfter, targetAfter;
  } cases[] = {{3, 5, 6, 2}, {0, 5, 6, -1}, {4, -1, 0, 3}, {1, 0, 1, 0}};
  for (const auto& c : cases) {
    w.组合框来源语言new.SetSelectedIndex(c.source);
    w.组合框目标语言new.SetSelectedIndex(c.target);
    w.SwapLanguages(&w.标签目标语言);
    EXPECT_EQ(w.组合框来源语言new.GetSelectedIndex(), c.sourceAfter) << c.source << "," << c.target;
    EXPECT_EQ(w.组合框目标语言new.GetSelectedIndex(), c.targetAfter) << c.source << "," << c.target;
  }
  // The source label swaps too; any other label does nothing.
  w.组合框来源语言new.SetSelectedIndex(2);
  w.组合框目标语言new.SetSelectedIndex(7);
  // The argument is the label that was clicked, and the swap depends on it.
  w.SwapLanguages(&w.标签线程数);
  EXPECT_EQ(w.组合框来源语言new.GetSelectedIndex(), 2);
  w.SwapLanguages(&w.标签来源语言);
  EXPECT_EQ(w.组合框来源语言new.GetSelectedIndex(), 8);
  EXPECT_EQ(w.组合框目标语言new.GetSelectedIndex(), 1);
}

TEST_F(MainWindowTest, ClosingTheSettingsPanelHandsOverAndSavesOnce) {
  Window& w = Open();
  w.编辑框线程数.SetText(u"5");
  Click(w.Corvane按钮计划任务);
  EXPECT_TRUE(w.分组框计划任务.IsVisible());
  EXPECT_EQ(w.Corvane按钮计划任务.GetCaption(), CWString(u"关闭计划任务"));
  Click(w.Corvane按钮计划任务);
  EXPECT_FALSE(w.分组框计划任务.IsVisible());
  EXPECT_EQ(w.Corvane按钮计划任务.GetCaption(), CWString(u"计划任务.."));
  Click(w.Corvane按钮设置);
  EXPECT_TRUE(w.分组框设置.IsVisible());
  EXPECT_EQ(w.Corvane按钮设置.GetCaption(), CWString(u"关闭设置"));
  // Neither the schedule group nor opening the settings hands over or saves.
  EXPECT_EQ(w.线程数量, 0);
  EXPECT_FALSE(Exists(DataFile(kSettingsFileName)));
  // This second click closes the group, and the closing applies the values and writes the file.
  Click(w.Corvane按钮设置);
  EXPECT_FALSE(w.分组框设置.IsVisible());
  EXPECT_EQ(w.Corvane按钮设置.GetCaption(), CWString(u"设置.."));
  EXPECT_EQ(w.线程数量, 5);
  EXPECT_NE(SettingsText().find("编辑框线程数=5"), std::string::npos);
}

TEST_F(MainWindowTest, TheKeywordButtonFollowsItsCheckBox) {
  Window& w = Open();
  EXPECT_FALSE(w.按钮保留关键词.IsEnabled());
  // The check box reacts to the press itself, so no release follows.
  w.选择框保留关键词.button.Press();
  EXPECT_TRUE(w.按钮保留关键词.IsEnabled());
  w.选择框保留关键词.button.Press();
  EXPECT_FALSE(w.按钮保留关键词.IsEnabled());
  // The default-folder button takes a chosen folder and ignores a cancel.
  std::vector<CWString> chosen = {u"/srv/文章", CWString()};
  // Hands out one prepared answer per click, the empty text standing for a cancel. It refers to
  // the local vector, so it is removed before the test ends, and a third click would find no
  // answer left.
  SetFolderChooser([&](const CWString& prompt, const CWString&) {
    EXPECT_EQ(prompt, CWString(u"选择计划任务执行的默认文件夹路径："));
    CWString next = chosen.front();
    chosen.erase(chosen.begin());
    return next;
  });
  w.按钮默认文件夹路径.Click();
  w.按钮默认文件夹路径.Click();
  SetFolderChooser(nullptr);
  // The path of the first click must survive the cancelled second one.
  EXPECT_EQ(w.编辑框默认文件夹路径.GetText(), CWString(u"/srv/文章"));
}

TEST_F(MainWindowTest, PastesAndCopiesUnicodeText) {
  Window& w = Open();
  SetClipboardText(u"剪贴板里的文字");
  Click(w.Corvane按钮粘贴);
  EXPECT_EQ(w.Corvane超级编辑框待翻译内容.GetText(), CWString(u"剪贴板里的文字"));
  // An empty clipboard empties the box, because pasting replaces the whole content and does not
  // insert into it.
  SetClipboardText(CWString());
  Click(w.Corvane按钮粘贴);
  EXPECT_EQ(w.Corvane超级编辑框待翻译内容.GetText(), CWString());
  w.Corvane超级编辑框翻译结果.SetText(u"译文 Übersetzung");
  Click(w.Corvane按钮复制);
  EXPECT_EQ(GetClipboardText(), CWString(u"译文 Übersetzung"));
}

// A close during a run cannot wait for the workers, so it saves and then asks for the end of the
// process. The first part tells a run by the start button's caption: any text other than the idle
// caption counts as one, including the one shown while stopping.
TEST_F(MainWindowTest, ClosingDuringARunSavesAndEndsAtOnce) {
  Window& w = Open();
  struct {
    const char16_t* caption;
    int ends;
  } cases[] = {{u"开始翻译", 0}, {u"正在停止", 1}, {u"停止翻译", 1}};
  int expected = 0;
  int round = 0;
  for (const auto& c : cases) {
    ::unlink(DataFile(kSettingsFileName).c_str());
    g_Settings.SaveIfChanged();  // nothing changed: stays away
    // Gives each round a new thread count, 2, 3 and then 4, since the store skips a save whose
    // content has not changed.
    w.编辑框线程数.SetText(CWString::FromInt(++round + 1));
    w.Corvane按钮开始翻译.SetCaption(c.caption);
    expected += c.ends;
    // The column serves twice: it is the expected return value, 0 when idle and 1 during a run,
    // and the number of process ends this round adds.
    EXPECT_EQ(w.OnCloseQuery(), c.ends);
    EXPECT_EQ(ends_, expected) << CWString(c.caption).ToUtf8();
    EXPECT_TRUE(Exists(DataFile(kSettingsFileName)));
  }
  // Back to idle, so that the next part can depend on the tracked thread alone.
  w.Corvane按钮开始翻译.SetCaption(g_IdleStartCaption);

  // A thread of the window still working (a row re-translation under the
  // idle caption) makes the close one during a run too.
  std::atomic<bool> release{false};
  // The thread refers to a local flag, so the test sets it and waits for the thread count to reach
  // 0 before leaving.
  ASSERT_TRUE(w.StartTrackedThread([&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  EXPECT_TRUE(w.IsBusy());
  w.OnCloseQuery();
  EXPECT_EQ(ends_, expected + 1);
  release = true;
  while (w.RunningThreadCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(w.IsBusy());
}

// Seeding twice must not repeat a sequence. A fixed seed would make the two runs of eight values
// equal.
TEST(StartupTest, SeedingSeedsTheSourceAndSetsTheFlag) {
  SeedRandomAtStartup();
  EXPECT_EQ(g_RandomSeeded.load(), 1);
  std::vector<int32_t> a;
  for (int i = 0; i < 8; ++i) a.push_back(RandomValue());
  SeedRandomAtStartup();
  std::vector<int32_t> b;
  for (int i = 0; i < 8; ++i) b.push_back(RandomValue());
  EXPECT_NE(a, b);
  EXPECT_TRUE(BindDeclaredDlls());
}

// The object enters itself in the global when constructed and clears the entry when destroyed, so
// the inner scope is what makes the second check possible.
TEST(StartupTest, TheStartupObjectIsTheProgramObject) {
  {
    rg_QiDongLei program;
    EXPECT_EQ(g_ProgramObject, &program);
  }
  EXPECT_EQ(g_ProgramObject, nullptr);
}

}  // namespace

namespace {

// The window's size against its layout, and the hand-over's lock.
class MainWindowSizeTest : public MainWindowTest {
 protected:
  // The controls of the window, of its two groups and of the single-mode
  // panel that show and do not lie whole inside the client area.
  static std::vector<std::string> CutControls(Window& w) {
    // Collects a description of each control that is cut off; an empty result means that all of
    // them fit. The text gives class, position and size, so a failed comparison names the culprit.
    QWidget* form = WidgetFromHandle(w.GetSystemHandle());
    std::vector<std::string> cut;
    const QRect client(QPoint(0, 0), form->size());
    // The search goes one level deep, so each container whose children matter has to be listed
    // here.
    for (intptr_t holder :
         {w.GetSystemHandle(), w.分组框设置.GetSystemHandle(), w.分组框计划任务.GetSystemHandle(),
          w.布局器单篇翻译.GetSystemHandle()}) {
      QWidget* parent = WidgetFromHandle(holder);
      for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Separate top-level windows have no place in the client area, and hidden controls cannot
        // be seen to be cut.
        if (c->isWindow() || !c->isVisible()) continue;
        // A child's position is relative to its parent, so its corner is mapped to the window
        // before it is compared with the client area.
        const QRect r(c->mapTo(form, QPoint(0, 0)), c->size());
        if (!client.contains(r)) {
          cut.push_back(c->metaObject()->className() + std::string(" at ") + std::to_string(r.x()) +
                        "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                        std::to_string(r.height()));
        }
      }
    }
    return cut;
  }
  // Pumps afterwards so that the resize has been handled before anything is measured.
  void Resize(Window& w, int32_t width, int32_t height) {
    w.SetSize(width, height);
    PumpEvents();
  }
};

TEST_F(MainWindowSizeTest, TheWindowShrinksNoFurtherThanItsLayoutAllows) {
  Window& w = Open();
  QWidget* form = WidgetFromHandle(w.GetSystemHandle());
  // Asks for less than the minimum on purpose; the window should stop at its minimum size. The
  // checks that this minimum exceeds 800 by 500 make sure the limit really came into play.
  Resize(w, 800, 500);
  const QSize least = form->minimumSize();
  EXPECT_EQ(w.GetClientWidth(), least.width());
  EXPECT_EQ(w.GetClientHeight(), least.height());
  EXPECT_GT(least.width(), 800);
  EXPECT_GT(least.height(), 500);
  // Single and batch mode, each group shown, then both.
  for (int mode = 0; mode < 2; ++mode) {
    EXPECT_EQ(CutControls(w), std::vector<std::string>()) << "mode " << mode;
    Click(w.Corvane按钮设置);
    EXPECT_EQ(CutControls(w), std::vector<std::string>()) << "settings, mode " << mode;
    Click(w.Corvane按钮计划任务);
    EXPECT_EQ(CutControls(w), std::vector<std::string>()) << "both, mode " << mode;
    Click(w.Corvane按钮设置);
    EXPECT_EQ(CutControls(w), std::vector<std::string>()) << "schedule, mode " << mode;
    Click(w.Corvane按钮计划任务);
    Click(w.Corvane按钮批量翻译);
    PumpEvents();
  }
  // The smallest such size: a pixel less either way cuts a control.
  Click(w.Corvane按钮设置);
  Click(w.Corvane按钮计划任务);
  // The limit is lifted so that the window can go one pixel below it. Width and height are tried
  // separately, each with the other at its minimum, so neither may be larger than needed.
  form->setMinimumSize(0, 0);
  Resize(w, least.width() - 1, least.height());
  EXPECT_NE(CutControls(w), std::vector<std::string>());
  Resize(w, least.width(), least.height() - 1);
  EXPECT_NE(CutControls(w), std::vector<std::string>());
}

// The hand-over takes the controls' values before it waits for its lock:
// a check box that changes while it waits changes nothing handed over.
TEST_F(MainWindowSizeTest, TheHandOverReadsTheControlsBeforeTakingItsLock) {
  Window& w = Open();
  w.选择框删除原文件.SetChecked(0);
  // Taken on this thread before the helper starts, since the helper has to watch this thread and
  // not itself.
  const pid_t ui = CurrentThreadId();
  std::atomic<bool> held{false};
  // The helper takes the lock, reports it, waits until the UI thread sleeps in ApplySettings and
  // then changes the box. Leaving the lambda releases the lock and lets the hand-over finish. If
  // the UI thread is not seen sleeping, the box stays unchanged.
  std::thread holder([&] {
    rg_HuChiZiDongSuoLei hold(g_HandOverLock);
    held = true;
    if (WaitUntilSleeping(ui)) w.选择框删除原文件.button.checked = 1;
  });
  while (!held) std::this_thread::yield();
  // Called once the helper is known to hold the lock; otherwise the hand-over could pass through
  // without waiting and the test would show nothing.
  w.ApplySettings(0);
  holder.join();
  EXPECT_EQ(TranslationSettings.removeSourceFile, 0);
}

}  // namespace

namespace {

// The opened settings group lies over the single-mode panel: a point where
// the white source box shows while it is closed shows the group's face.
TEST_F(MainWindowTest, TheOpenedSettingsGroupLiesOverTheSourceBox) {
  Window& w = Open();
  // A point that lies inside both the settings group and the source box, which the white pixel
  // below confirms before the group is opened.
  const int32_t x = w.分组框设置.GetLeft() + 300;
  const int32_t y = w.分组框设置.GetTop() + 140;
  PumpEvents(5);
  const rg_WeiTuDuiXiangLei closed = GrabWindowImage(w);
  EXPECT_EQ(closed.GetPixel(x, y), 0xFFFFFFu);
  Click(w.Corvane按钮设置);
  PumpEvents(5);
  const rg_WeiTuDuiXiangLei open = GrabWindowImage(w);
  // Writes the picture just when the variable names a folder, for looking at by eye; the checks do
  // not depend on it.
  if (const char* dir = std::getenv("LUMITRA_SHOT_DIR"))
    open.SaveToFile(CWString::FromUtf8(std::string(dir) + "/settings_open.png"));
  EXPECT_NE(open.GetPixel(x, y), 0xFFFFFFu);
}

}  // namespace

namespace {

// Answers the keyword dialog once it shows: types a text and confirms, or
// cancels through its close button; writes down the title it had.
class KeywordDialogAnswer {
 public:
  // Has to exist before the button is clicked, since its timer answers the dialog while the click
  // is being handled. A null text means cancel. The text is borrowed and must outlive this object.
  explicit KeywordDialogAnswer(const CWString* typed) : typed_(typed) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start(1);
  }
  CWString title;
  CWString shown;

 private:
  void Check() {
    rg_CorvaneShuRuKuangLei& box = g_InputBox;
    // Called on each tick; until the dialog is both created and showing it leaves things alone and
    // waits for the next one.
    if (!box.IsShowing() || !box.IsCreated()) return;
    // Title and content are noted before the click, because the dialog may be gone after it.
    title = box.GetCaption();
    shown = box.contentBox.GetText();
    if (typed_) {
      box.contentBox.SetText(*typed_);
      SimulateClick(box.confirmButton.canvas, SimulatedButton::kLeft, 10, 10);
    } else {
      SimulateClick(box.closeButton.canvas, SimulatedButton::kLeft, 10, 10);
    }
    // Takes the dialog down if the click has left it standing, so the test cannot hang on an open
    // dialog.
    if (box.IsCreated()) box.Destroy();
  }
  const CWString* typed_;
  // Declared last and so destroyed first, which stops the ticks before the other members go.
  QTimer timer_;
};

TEST_F(MainWindowTest, TheKeywordButtonEditsAndStoresTheList) {
  WriteUtf16File(DataFile(Window::kKeywordFile), "Lumitra");
  Window& w = Open();
  w.选择框保留关键词.SetChecked(1);
  // Calls the check box's handler directly, with the box as sender, so that the button's enabled
  // state matches the box.
  w.EnableKeywordButton(&w.选择框保留关键词);
  {
    KeywordDialogAnswer cancel(nullptr);
    w.按钮保留关键词.Click();
    EXPECT_EQ(cancel.title, CWString(u"输入要保留不被翻译的关键词列表，一行一个"));
    EXPECT_EQ(cancel.shown, CWString(u"Lumitra"));
  }
  // After a cancel both the list in memory and the file must be as before.
  EXPECT_EQ(w.KeywordText(), CWString(u"Lumitra"));
  EXPECT_EQ(ReadUtf16File(DataFile(Window::kKeywordFile)), "Lumitra");
  const CWString typed = u"Lumitra\r\nCorvane";
  {
    KeywordDialogAnswer confirm(&typed);
    w.按钮保留关键词.Click();
  }
  EXPECT_EQ(w.KeywordText(), typed);
  // The confirmed list is in the file without any LoadOrSaveSettings call, so the dialog's path
  // stores it by itself, line breaks included.
  EXPECT_EQ(ReadFileBytes(DataFile(Window::kKeywordFile)),
            std::string("\xFF\xFE", 2) + typed.ToUtf16LE());
}

}  // namespace

namespace {

TEST_F(MainWindowTest, AFailedSaveOfTheSettingsFileIsToldOnce) {
  Window& w = Open();
  const std::string path = DataFile(kSettingsFileName);
  // Created after Open, so the load is not disturbed and just the writes fail.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  w.编辑框线程数.SetText(u"2");
  w.LoadOrSaveSettings(1);
  // A different value makes the second save a real attempt; an unchanged content would not be
  // written, and one message would then prove nothing.
  w.编辑框线程数.SetText(u"3");
  w.LoadOrSaveSettings(1);
  int told = 0;
  for (const MessageBoxRequest& r : boxes_.Requests())
    if (r.text.ToUtf8().find("软件配置.ini") != std::string::npos) ++told;
  EXPECT_EQ(told, 1);
  // Once the file can be written again, the next save writes it.
  ::rmdir(path.c_str());
  // Nothing was edited since the last failure, so the value 3 must still be waiting to be written.
  w.LoadOrSaveSettings(1);
  EXPECT_NE(SettingsText().find("编辑框线程数=3"), std::string::npos);
}

}  // namespace

namespace {

// The Sogou controls stay hidden inside the opened settings group, while
// the controls around them show; a saved setting still picks Sogou.
TEST_F(MainWindowTest, TheSogouControlsStayHiddenInTheOpenedSettings) {
  WriteUtf16File(DataFile(kSettingsFileName),
                 "[主界面]\r\nCorvane按钮搜狗翻译=真\r\nCorvane按钮谷歌翻译=假\r\n");
  Window& w = OpenWithSettingsShown();
  ASSERT_TRUE(w.分组框设置.IsShownOnScreen());
  // These neighbours prove that the group is really on screen; without them the Sogou controls
  // could pass as hidden merely because their parent is.
  for (CWinControl* shown : std::initializer_list<CWinControl*>{
           &w.编辑框有道应用ID, &w.编辑框百度AppID, &w.标签百度, &w.编辑框线程数})
    EXPECT_TRUE(shown->IsShownOnScreen());
  for (CWinControl* sogou : std::initializer_list<CWinControl*>{
           &w.Corvane按钮搜狗翻译, &w.编辑框搜狗PID, &w.标签搜狗, &w.编辑框搜狗Key})
    EXPECT_FALSE(sogou->IsShownOnScreen());
  EXPECT_EQ(w.Corvane按钮搜狗翻译.checked, 1);
  EXPECT_EQ(w.组合框目标语言new.GetItemCount(), g_SogouLanguageCodes.GetCount());
  w.ApplySettings(0);
  EXPECT_EQ(TranslationSettings.engineIndex, kEngineSogou);
}

}  // namespace

namespace {

// Where settings controls overlap, the earlier one shows on top: the
// default-folder button over the end of its edit box, the keyword button
// over the end of its check box.
TEST_F(MainWindowTest, TheSettingsButtonsLieOverTheirNeighbours) {
  Window& w = OpenWithSettingsShown();
  const rg_WeiTuDuiXiangLei image = GrabWindowImage(w);
  const int32_t gx = w.分组框设置.GetLeft();
  const int32_t gy = w.分组框设置.GetTop();
  const auto& folder = w.按钮默认文件夹路径;
  const auto& edit = w.编辑框默认文件夹路径;
  // The middle of the button's height, in window coordinates, keeps the sampled points clear of
  // the upper and lower borders.
  const int32_t fy = gy + folder.GetTop() + folder.GetHeight() / 2;
  // The edit box's own white face, then its end under the button.
  EXPECT_EQ(image.GetPixel(gx + edit.GetLeft() + 200, fy), 0xFFFFFFu);
  // Four pixels inside the button, where the edit box would show white if it lay on top.
  EXPECT_NE(image.GetPixel(gx + folder.GetLeft() + 4, fy), 0xFFFFFFu);
  // The keyword button's face is the same over the check box as past it.
  const auto& keyword = w.按钮保留关键词;
  const int32_t ky = gy + keyword.GetTop() + keyword.GetHeight() / 2;
  // The first point lies where button and check box overlap, the second near the button's right
  // end. Equal colours mean the button's face covers both.
  EXPECT_EQ(image.GetPixel(gx + keyword.GetLeft() + 4, ky),
            image.GetPixel(gx + keyword.GetLeft() + keyword.GetWidth() - 5, ky));
}

}  // namespace

namespace {

// The start routine sets the title before it loads the settings, so an
// older file named after the title is taken over before any control reads
// it; then it makes the main window, which shows the older file's choice.
TEST_F(MainWindowTest, StartTakesOverTheOlderFileBeforeTheWindowReadsIt) {
  WriteFileBytes(home_ + "/Corvane·Lumitra.ini",
                 "[主界面]\r\nCorvane按钮谷歌翻译=假\r\nCorvane按钮有道翻译=真\r\n");
  // Clears what SetUp provided, so the title and the help text checked below can come just from
  // Start. This test does not use LoadStore, so it drops the store's hashes itself.
  g_ProgramTitle = CWString();
  g_AboutText = CWString();
  g_Settings.valueHashes.Clear();
  {
    rg_QiDongLei program;
    ASSERT_EQ(program.Start(), 1);
    PumpEvents(5);
    EXPECT_EQ(g_ProgramTitle, CWString(u"Corvane·Lumitra"));
    EXPECT_TRUE(Exists(DataFile(kSettingsFileName)));
    ASSERT_TRUE(program.mainWindow.IsCreated());
    EXPECT_TRUE(program.mainWindow.IsMainWindow());
    EXPECT_EQ(program.mainWindow.Corvane按钮有道翻译.checked, 1);
    EXPECT_EQ(program.mainWindow.Corvane按钮谷歌翻译.checked, 0);
    // The help text, with its blocks, in the empty source box.
    const std::string about = g_AboutText.ToUtf8();
    for (const char* block : {"功能：", "提示：", "操作："})
      EXPECT_NE(about.find(block), std::string::npos) << block;
    EXPECT_EQ(program.mainWindow.Corvane超级编辑框待翻译内容.GetText(), g_AboutText);
    // The main window is a member of the program object, so it is taken down while that object
    // still exists.
    program.mainWindow.Destroy();
  }
  // This test has destroyed a main window, so the quitting state is cleared before events are
  // pumped and other tests use the application.
  ResetQuittingForTests();
  PumpEvents();
}

}  // namespace

namespace {

// Where a control overlaps the end of its label, a click there reaches the
// control, not the label: the language lists and the settings' edit boxes.
TEST_F(MainWindowTest, ClicksOnAnOverlapReachTheControlNotItsLabel) {
  Window& w = OpenWithSettingsShown();
  QWidget* window = WidgetFromHandle(w.GetSystemHandle());
  ASSERT_NE(window, nullptr);
  const int32_t gx = w.分组框设置.GetLeft(), gy = w.分组框设置.GetTop();
  // The language lists sit directly on the window and use their own position. The edit boxes sit
  // in the settings group, so the group's corner is added to their place inside it. Each point is
  // a few pixels in from the control's left edge, where the label's end reaches under it.
  struct {
    const CWinControl* control;
    int32_t x, y;
  } cases[] = {
      {&w.组合框来源语言new, w.组合框来源语言new.GetLeft() + 1, w.组合框来源语言new.GetTop() + 12},
      {&w.组合框目标语言new, w.组合框目标语言new.GetLeft() + 1, w.组合框目标语言new.GetTop() + 12},
      {&w.编辑框百度AppID, gx + 178 + 4, gy + 63 + 15},
      {&w.编辑框线程数, gx + 101 + 1, gy + 218 + 15},
      {&w.编辑框默认文件夹路径, gx + 175 + 4, gy + 334 + 15},
  };
  for (const auto& c : cases) {
    QWidget* target = WidgetFromHandle(c.control->GetSystemHandle());
    // Returns the innermost widget at the point, which may be a part inside the control, so an
    // ancestor match counts as a hit too.
    QWidget* hit = window->childAt(c.x, c.y);
    ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
    EXPECT_TRUE(hit == target || target->isAncestorOf(hit)) << c.x << "," << c.y;
  }
}

}  // namespace
