// The main window's settings: the section "主界面" of the settings file, the
// keyword and source-text files, and the hand-over to the process-wide
// values that the translation reads.

#include <charconv>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "base/app_values.h"
#include "components/folder_browser.h"
#include "components/input_dialog.h"
#include "platform/os/data_folder.h"
#include "platform/os/data_protection.h"
#include "platform/os/ui_hooks.h"
#include "services/settings_store.h"
#include "text/text_file.h"
#include "translation/engine_tables.h"
#include "translation/keyword_filter.h"

namespace {

using Window = rg_ZhuChuangKouLei;

constexpr int32_t kMaxThreads = 64;
constexpr const char16_t* kKeywordDialogTitle = u"输入要保留不被翻译的关键词列表，一行一个";
constexpr const char16_t* kFolderPrompt = u"选择计划任务执行的默认文件夹路径：";

// Built at first use, so SetFolderChooser can be called at any point of start-up. The function
// stays empty until one is set, and OnSettingsButton then falls back to the folder form.
FolderChooserFunction& FolderChooser() {
  static FolderChooserFunction chooser;
  return chooser;
}

// A failed write is told once per file and process, so that a full disk or
// a read-only folder does not bring a box at every save.
void ReportFailedWrite(const CWString& path) {
  static std::mutex mutex;
  static std::set<std::u16string> told;
  {
    // The lock ends with this block, before the message box opens: the box waits for the user, and
    // another thread with a failed write must not wait along with it.
    std::lock_guard<std::mutex> hold(mutex);
    if (!told.insert(std::u16string(path.c_str())).second) return;
  }
  ShowMessageBox(CWString(u"无法写入文件：") + path, u"信息:");
}

// A text key. The store skips a value equal to what was last read, and a
// missing key was read as its default: write it in full, so that the first
// save lists every key.
void WriteTextKey(const CWString& key, const CWString& value) {
  const CWString section = g_Settings.currentSection;
  // One NUL character stands for a key that does not exist, since an empty string is a value that
  // a key can really hold.
  const CWString missing(1, u'\0');
  if (g_Settings.ReadValue(section, key, missing) != missing) {
    WriteSettingText(key, value);
    return;
  }
  CWString stored = value;
  // This path writes to the store directly, so line breaks are packed here: a CR LF pair between
  // two words becomes the single character 0x1E.
  stored.Replace(u"\r\n", u"\x1E");
  g_Settings.WriteValue(section, key, stored);
}

// The detected charset and byte-order mark are dropped, because WriteSideFile uses one fixed
// encoding whatever was read.
CWString ReadSideFile(const CWString& name) {
  CWString charset;
  bool utf8Bom = false;
  return ReadTextFile(DataFilePath(name), charset, utf8Bom);
}

// UTF-16LE with the byte-order mark FF FE; false when the write failed.
bool WriteSideFile(const CWString& name, const CWString& text) {
  const CWString path = DataFilePath(name);
  std::string bytes("\xFF\xFE", 2);
  bytes += text.ToUtf16LE();
  // An empty path is never written to; the report then shows the bare file name instead.
  if (!path.IsEmpty() && WriteFileAtomically(path, bytes)) return true;
  ReportFailedWrite(path.IsEmpty() ? CWString(name) : path);
  return false;
}

// Drops leading spaces and tabs, since std::from_chars skips none and the digit scan in
// ParseThreadCount would stop at the first one.
std::string LeadingNumberText(const CWString& text) {
  std::string utf8 = text.ToUtf8();
  size_t start = 0;
  while (start < utf8.size() && (utf8[start] == ' ' || utf8[start] == '\t')) ++start;
  return utf8.substr(start);
}

}  // namespace

// Takes the place of the folder form behind the default-folder button; passing an empty function
// brings the form back.
void SetFolderChooser(FolderChooserFunction chooser) { FolderChooser() = std::move(chooser); }

// Reads the digits at the start, ignores what follows and keeps the result within 1 to 64. "007x"
// has three digits, two of them leading zeros, and gives 7; "-5" does not start with a digit and
// gives 1.
int32_t ParseThreadCount(const CWString& text) {
  const std::string s = LeadingNumberText(text);
  size_t digits = 0;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
  if (digits == 0) return 1;
  // Leading zeros do not count towards the length; any longer number is
  // above the limit.
  size_t first = 0;
  while (first + 1 < digits && s[first] == '0') ++first;
  // At most three digits reach std::stoi, so it can neither overflow nor throw: "1000" returns 64
  // here, while "999" is converted and then cut to 64 below.
  if (digits - first > 3) return kMaxThreads;
  const int32_t n = std::stoi(s.substr(first, digits - first));
  return n < 1 ? 1 : (n > kMaxThreads ? kMaxThreads : n);
}

double ParsePauseSeconds(const CWString& text) {
  const std::string s = LeadingNumberText(text);
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

CWString EncodingNameOfIndex(int32_t index) {
  static const char16_t* const kNames[] = {u"", u"ANSI", u"UTF-8", u"UTF-16", u"UTF-16BE"};
  // Must equal the number of names above: a smaller value would make the last names unreachable, a
  // larger one would let the index run past the array. A list without a selection passes -1 and
  // gets the first name.
  constexpr int32_t kCount = 5;
  if (index < 0) index = 0;
  if (index >= kCount) index = kCount - 1;
  return kNames[index];
}

// --- load and save ---

void rg_ZhuChuangKouLei::LoadOrSaveSettings(int32_t mode) {
  // Needed in both directions, as WriteTextKey takes its section from here.
  g_Settings.currentSection = kSettingsSection;
  if (mode != 0) {
    SaveKeys();
    Corvane计划任务.LoadOrSaveSettings(true, false);
    // Comes after the keys have been handed to the store, so that one file write carries them. The
    // source text has a file of its own and is still written when this save fails.
    if (!g_Settings.SaveIfChanged()) ReportFailedWrite(DataFilePath(kSettingsFileName));
    WriteSourceTextFile();
    return;
  }
  LoadEngineAndLanguageKeys();
  // Each key is the name of its control. SaveKeys must use the same one, or the setting is lost
  // between sessions.
  for (auto [box, key] :
       {std::pair{&编辑框搜狗PID, u"编辑框搜狗PID"}, std::pair{&编辑框搜狗Key, u"编辑框搜狗Key"},
        std::pair{&编辑框百度AppID, u"编辑框百度AppID"},
        std::pair{&编辑框百度密钥, u"编辑框百度密钥"},
        std::pair{&编辑框有道应用ID, u"编辑框有道应用ID"},
        std::pair{&编辑框有道密钥, u"编辑框有道密钥"}})
    LoadProtectedText(*box, key);
  // The control's present content serves as the default, so a key that is absent from the file
  // leaves the control as it is.
  for (auto [box, key] :
       {std::pair{&编辑框线程数, u"编辑框线程数"}, std::pair{&编辑框间隔秒, u"编辑框间隔秒"},
        std::pair{&编辑框文件过滤, u"编辑框文件过滤"}})
    box->SetText(ReadSettingText(key, box->GetText()));
  for (auto [list, key] : {std::pair{&组合框文件编码, u"组合框文件编码"},
                           std::pair{&组合框文件输出编码, u"组合框文件输出编码"}})
    list->SetSelectedIndex(ReadSettingInt(key, list->GetSelectedIndex()));
  auto loadCheck = [](rg_CorvaneXuanZhongKuang& box, const char16_t* key) {
    box.SetChecked(ReadSettingBool(key, box.IsChecked() != 0) ? 1 : 0);
  };
  loadCheck(选择框翻译文件名, u"选择框翻译文件名");
  loadCheck(选择框删除原文件, u"选择框删除原文件");
  loadCheck(选择框新位置保存, u"选择框新位置保存");
  loadCheck(选择框遍历子目录, u"选择框遍历子目录");
  编辑框默认文件夹路径.SetText(
      ReadSettingText(u"编辑框默认文件夹路径", 编辑框默认文件夹路径.GetText()));
  loadCheck(选择框始终滚动到末尾, u"选择框始终滚动到末尾");
  loadCheck(选择框禁止HTML字符转义, u"选择框禁止HTML字符转义");
  loadCheck(选择框保留关键词, u"选择框保留关键词");
  // Called directly to bring the keyword button in line with the check box state just loaded.
  EnableKeywordButton(&选择框保留关键词);
  keywordText_ = ReadSideFile(kKeywordFile);
  // The baseline for WriteSourceTextFile: as long as the text still equals it, a save leaves the
  // file alone.
  sourceTextWritten_ = ReadSideFile(kSourceTextFile);
  Corvane超级编辑框待翻译内容.SetText(sourceTextWritten_);
  Corvane计划任务.LoadOrSaveSettings(false, false);
}

void rg_ZhuChuangKouLei::LoadEngineAndLanguageKeys() {
  for (auto [button, key] : {std::pair{&Corvane按钮搜狗翻译, u"Corvane按钮搜狗翻译"},
                             std::pair{&Corvane按钮百度翻译, u"Corvane按钮百度翻译"},
                             std::pair{&Corvane按钮有道翻译, u"Corvane按钮有道翻译"},
                             std::pair{&Corvane按钮谷歌翻译, u"Corvane按钮谷歌翻译"}}) {
    button->checked = ReadSettingBool(key, button->checked != 0) ? 1 : 0;
    button->Repaint();
  }
  // The saved engine decides which names fill the lists before their saved
  // positions are applied.
  EnsureEngineTables(-1);
  FillLanguageLists();
  for (auto [list, key] : {std::pair{&组合框来源语言new, u"组合框来源语言new"},
                           std::pair{&组合框目标语言new, u"组合框目标语言new"}})
    list->SetSelectedIndex(ReadSettingInt(key, list->GetSelectedIndex()));
  for (auto [button, key] : {std::pair{&Corvane按钮转译伪原创, u"Corvane按钮转译伪原创"},
                             std::pair{&Corvane按钮批量翻译, u"Corvane按钮批量翻译"}}) {
    button->checked = ReadSettingBool(key, button->checked != 0) ? 1 : 0;
    button->Repaint();
  }
  // A run counts as active whenever the start button's caption differs from g_IdleStartCaption, so
  // both change together here. Setting just one would make the window look busy and turn the next
  // click into a stop request.
  g_IdleStartCaption = Corvane按钮批量翻译.checked ? u"选择文件夹开始翻译" : u"开始翻译";
  Corvane按钮开始翻译.SetCaption(g_IdleStartCaption);
}

void rg_ZhuChuangKouLei::SaveKeys() {
  const CWString section = kSettingsSection;
  auto saveList = [&](const rg_ZuHeLieBiaoKuang& list, const char16_t* key) {
    // The position is stored, not the text, so reordering a list's entries changes what an
    // existing settings file selects.
    g_Settings.WriteValue(section, key, CWString::FromInt(list.GetSelectedIndex()));
  };
  WriteSettingBool(u"Corvane按钮搜狗翻译", Corvane按钮搜狗翻译.checked != 0);
  WriteSettingBool(u"Corvane按钮百度翻译", Corvane按钮百度翻译.checked != 0);
  WriteSettingBool(u"Corvane按钮有道翻译", Corvane按钮有道翻译.checked != 0);
  WriteSettingBool(u"Corvane按钮谷歌翻译", Corvane按钮谷歌翻译.checked != 0);
  saveList(组合框来源语言new, u"组合框来源语言new");
  saveList(组合框目标语言new, u"组合框目标语言new");
  WriteSettingBool(u"Corvane按钮转译伪原创", Corvane按钮转译伪原创.checked != 0);
  WriteSettingBool(u"Corvane按钮批量翻译", Corvane按钮批量翻译.checked != 0);
  SaveProtectedText(编辑框搜狗PID, u"编辑框搜狗PID");
  SaveProtectedText(编辑框搜狗Key, u"编辑框搜狗Key");
  SaveProtectedText(编辑框百度AppID, u"编辑框百度AppID");
  SaveProtectedText(编辑框百度密钥, u"编辑框百度密钥");
  SaveProtectedText(编辑框有道应用ID, u"编辑框有道应用ID");
  SaveProtectedText(编辑框有道密钥, u"编辑框有道密钥");
  WriteTextKey(u"编辑框线程数", 编辑框线程数.GetText());
  WriteTextKey(u"编辑框间隔秒", 编辑框间隔秒.GetText());
  WriteTextKey(u"编辑框文件过滤", 编辑框文件过滤.GetText());
  saveList(组合框文件编码, u"组合框文件编码");
  saveList(组合框文件输出编码, u"组合框文件输出编码");
  WriteSettingBool(u"选择框翻译文件名", 选择框翻译文件名.IsChecked() != 0);
  WriteSettingBool(u"选择框删除原文件", 选择框删除原文件.IsChecked() != 0);
  WriteSettingBool(u"选择框新位置保存", 选择框新位置保存.IsChecked() != 0);
  WriteSettingBool(u"选择框遍历子目录", 选择框遍历子目录.IsChecked() != 0);
  WriteTextKey(u"编辑框默认文件夹路径", 编辑框默认文件夹路径.GetText());
  WriteSettingBool(u"选择框始终滚动到末尾", 选择框始终滚动到末尾.IsChecked() != 0);
  WriteSettingBool(u"选择框禁止HTML字符转义", 选择框禁止HTML字符转义.IsChecked() != 0);
  WriteSettingBool(u"选择框保留关键词", 选择框保留关键词.IsChecked() != 0);
}

// Fills the box and records the pair of shown text and stored form in loadedCredentials_, from
// which SaveProtectedText tells an untouched credential from an edited one.
void rg_ZhuChuangKouLei::LoadProtectedText(rg_BianJiKuang& box, const CWString& key) {
  const CWString missing(1, u'\0');
  const CWString stored = ReadSettingText(key, missing);
  // An absent key leaves the box alone and makes no record, so the next save treats the box's
  // content as new.
  if (stored == missing) return;
  // A protected value that does not authenticate reads as empty; its stored
  // form stays in the file until the user types a new credential.
  const CWString text = UnprotectText(stored);
  box.SetText(text);
  for (auto& entry : loadedCredentials_) {
    if (entry.first == key) {
      entry.second = {text, stored};
      return;
    }
  }
  loadedCredentials_.push_back({key, {text, stored}});
}

void rg_ZhuChuangKouLei::SaveProtectedText(const rg_BianJiKuang& box, const CWString& key) {
  const CWString text = box.GetText();
  // Points into loadedCredentials_ and stays valid, because the vector grows below only when no
  // record was found.
  std::pair<CWString, CWString>* known = nullptr;
  for (auto& entry : loadedCredentials_)
    if (entry.first == key) known = &entry.second;
  // A fresh protection gives other bytes: an unchanged credential keeps its
  // stored form, so that the file does not change.
  if (known && known->first == text && IsProtectedText(known->second)) {
    WriteTextKey(key, known->second);
    return;
  }
  CWString stored;
  // An emptied box skips protection and stores an empty value. When protection fails, key and
  // record stay as they were, and the next save tries again.
  if (!text.IsEmpty() && !ProtectText(text, stored)) return;  // never in plain
  WriteTextKey(key, stored);
  // Without this update, later saves would protect the same text again and change the file each
  // time.
  if (known) {
    *known = {text, stored};
  } else {
    loadedCredentials_.push_back({key, {text, stored}});
  }
}

void rg_ZhuChuangKouLei::WriteSourceTextFile() {
  const CWString text = Corvane超级编辑框待翻译内容.GetText();
  if (text == sourceTextWritten_) return;
  // The baseline moves only after a successful write, so a failed one is tried again at the next
  // save.
  if (WriteSideFile(kSourceTextFile, text)) sourceTextWritten_ = text;
}

// --- hand-over ---

void rg_ZhuChuangKouLei::ApplySettings(int32_t startWorkers) {
  // The order is: read the controls, copy the values under the lock, save, then size the pool.
  // Google is used when none of the other three is checked; if several are, Sogou goes before
  // Baidu and Baidu before Youdao.
  int32_t engine = kEngineGoogle;
  if (Corvane按钮搜狗翻译.checked)
    engine = kEngineSogou;
  else if (Corvane按钮百度翻译.checked)
    engine = kEngineBaidu;
  else if (Corvane按钮有道翻译.checked)
    engine = kEngineYoudao;
  const CWString sourceName = 组合框来源语言new.GetSelectedIndex() < 0
                                  ? CWString(u"中文简体")
                                  : 组合框来源语言new.GetSelectedText();
  const CWString targetName = 组合框目标语言new.GetSelectedIndex() < 0
                                  ? CWString(u"英语")
                                  : 组合框目标语言new.GetSelectedText();
  const int32_t threads = ParseThreadCount(编辑框线程数.GetText());
  const double pause = ParsePauseSeconds(编辑框间隔秒.GetText());
  rg_WenBenShuZuLei keywords;
  // With the box cleared the list stays empty, which empties the filter's words in the hand-over
  // below, while keywordText_ keeps them for later.
  if (选择框保留关键词.IsChecked()) keywords = SplitText(keywordText_, u"\r\n");
  const bool batch = Corvane按钮批量翻译.checked != 0;
  const int32_t backTranslate = Corvane按钮转译伪原创.checked != 0 ? 1 : 0;
  // Read from the controls first: the lock is never held across a control
  // call.
  const CWString sogouPid = 编辑框搜狗PID.GetText();
  const CWString sogouKey = 编辑框搜狗Key.GetText();
  const CWString baiduAppId = 编辑框百度AppID.GetText();
  const CWString baiduKey = 编辑框百度密钥.GetText();
  const CWString youdaoAppKey = 编辑框有道应用ID.GetText();
  const CWString youdaoAppSecret = 编辑框有道密钥.GetText();
  const CWString fileFilter = 编辑框文件过滤.GetText();
  const CWString inputEncoding = EncodingNameOfIndex(组合框文件编码.GetSelectedIndex());
  const CWString outputEncoding = EncodingNameOfIndex(组合框文件输出编码.GetSelectedIndex());
  const int32_t translateFileName = 选择框翻译文件名.IsChecked() ? 1 : 0;
  const int32_t removeSourceFile = 选择框删除原文件.IsChecked() ? 1 : 0;
  const int32_t saveToNewLocation = 选择框新位置保存.IsChecked() ? 1 : 0;
  const int32_t recurseSubfolders = 选择框遍历子目录.IsChecked() ? 1 : 0;
  const int32_t noHtmlEscape = 选择框禁止HTML字符转义.IsChecked() ? 1 : 0;
  const int32_t scrollToEnd = 选择框始终滚动到末尾.IsChecked() ? 1 : 0;
  {
    // One lock covers the whole set, so that a reader holding it cannot see the new engine
    // together with old languages or credentials.
    std::lock_guard<rg_HuChiSuoLei> hold(g_HandOverLock);
    TranslationSettings.engineIndex = engine;
    g_SourceLanguageName = sourceName;
    g_TargetLanguageName = targetName;
    TranslationSettings.backTranslate = backTranslate;
    TranslationSettings.batchMode = batch ? 1 : 0;
    g_SogouPid = sogouPid;
    g_SogouKey = sogouKey;
    g_BaiduAppId = baiduAppId;
    g_BaiduKey = baiduKey;
    g_YoudaoAppKey = youdaoAppKey;
    g_YoudaoAppSecret = youdaoAppSecret;
    线程数量 = threads;
    TranslationSettings.intervalSeconds = pause;
    g_FileFilter = fileFilter;
    g_InputEncoding = inputEncoding;
    g_OutputEncoding = outputEncoding;
    TranslationSettings.translateFileName = translateFileName;
    TranslationSettings.removeSourceFile = removeSourceFile;
    TranslationSettings.saveToNewLocation = saveToNewLocation;
    TranslationSettings.recurseSubfolders = recurseSubfolders;
    TranslationSettings.noHtmlEscape = noHtmlEscape;
    TranslationSettings.scrollToEnd = scrollToEnd;
    g_KeywordFilter.WordList = keywords;
  }
  // Saving reads the controls, writes files and may show a message box, so it waits until the lock
  // is released.
  LoadOrSaveSettings(1);
  // BeginBatchRun changes the caption before it calls here, so its call with 0 counts as running
  // and resizes the pool. The earlier call from StartOrStop still finds the idle caption and
  // leaves the pool alone, unless it is a retry, which passes 1.
  const bool running = Corvane按钮开始翻译.GetCaption() != g_IdleStartCaption;
  if ((running && batch) || startWorkers != 0) 线程池.Resize(线程数量);
}

// --- the settings panel's buttons ---

int32_t rg_ZhuChuangKouLei::EnableKeywordButton(CBaseObject* sender) {
  if (sender != &选择框保留关键词) return 0;
  按钮保留关键词.SetEnabled(选择框保留关键词.IsChecked() != 0);
  return 0;
}

int32_t rg_ZhuChuangKouLei::OnSettingsButton(CBaseObject* sender) {
  if (sender == &按钮保留关键词) {
    CWString edited;
    // Any result but 1 keeps the old words. New ones reach the filter at the next ApplySettings,
    // not here.
    if (ShowInputBox(keywordText_, CWString(), kKeywordDialogTitle, &edited) == 1) {
      keywordText_ = edited;
      WriteSideFile(kKeywordFile, keywordText_);
    }
  } else if (sender == &按钮默认文件夹路径) {
    const CWString initial = 编辑框默认文件夹路径.GetText();
    CWString chosen;
    if (FolderChooser()) {
      chosen = FolderChooser()(kFolderPrompt, initial);
    } else {
      rg_CorvaneLiuLanWenJianGaLei form;
      chosen = form.ChooseFolder(kFolderPrompt, initial);
    }
    // An empty result keeps the present path. A new one goes into the box, from which SaveKeys and
    // the scheduled run read it.
    if (!chosen.IsEmpty()) 编辑框默认文件夹路径.SetText(chosen);
  }
  return 0;
}
