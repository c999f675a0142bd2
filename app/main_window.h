#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/brand_banner.h"
#include "app/schedule_panel.h"
#include "base/arrays.h"
#include "base/sync.h"
#include "base/tracked_threads.h"
#include "base/wstring.h"
#include "components/button.h"
#include "components/check_box.h"
#include "components/component_events.h"
#include "components/section_label.h"
#include "components/super_edit_box.h"
#include "components/super_list.h"
#include "platform/ui/clock.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/push_button.h"
#include "platform/ui/win_container.h"
#include "platform/ui/win_form.h"
#include "services/file_drop_target.h"
#include "services/folder_walker.h"
#include "services/stopwatch.h"
#include "services/thread_pool.h"
#include "translation/translator.h"

// The start button's idle caption: "开始翻译" in single mode, "选择文件夹开始
// 翻译" in batch mode. A run is active exactly when the start button's
// caption differs from it.
extern CWString g_IdleStartCaption;
// Charset names of the two encoding lists, written by the hand-over under
// g_HandOverLock: "" (detect on input, keep the input's charset on output),
// "ANSI", "UTF-8", "UTF-16", "UTF-16BE". Empty until the first hand-over.
extern CWString g_InputEncoding;
extern CWString g_OutputEncoding;

// Chooses the folder of scheduled runs for the default-folder button:
// (prompt, initial path) to the chosen path, "" when cancelled. Without one
// the browse-for-folder form asks; tests put theirs in place.
using FolderChooserFunction =
    std::function<CWString(const CWString& prompt, const CWString& initial)>;
void SetFolderChooser(FolderChooserFunction chooser);

// The thread count of the hand-over: the leading decimal digits (blanks
// skipped) clamped to 1-64, so that a batch always has a worker and never
// starts thousands; 1 without digits.
int32_t ParseThreadCount(const CWString& text);
// The pause of the hand-over: the leading decimal number (blanks skipped),
// 0 without one.
double ParsePauseSeconds(const CWString& text);
// The charset name of an encoding list's index: "", "ANSI", "UTF-8",
// "UTF-16", "UTF-16BE"; a negative index gives the first, one past the end
// the last.
CWString EncodingNameOfIndex(int32_t index);

// The program's main window: the owner of every control and of everything a
// translation run needs (two translation objects, the worker pool, the
// walker, the drop target, the run's file lists and totals, the window's
// mutex).
//
// Where the methods live:
// - app/main_window.cpp: construction, controls, layout, first activation,
//   the button dispatcher, engine choice and language lists, the forwarding
//   event handlers, the close query, tracked threads.
// - app/main_window_settings.cpp: LoadOrSaveSettings, ApplySettings,
//   EnableKeywordButton, OnSettingsButton and the side files.
// - app/main_window_jobs.cpp: the job control, per-file translation, single
//   mode, progress and the row actions (StartOrStop ... PreviewAsHtml).
//
// Rules:
// - Everything runs on the UI thread except OnPoolTask (a pool worker),
//   OnTranslateProgress (the translating thread) and the threads started
//   through StartTrackedThread.
// - 窗口互斥锁 serialises the translating threads' changes of the result
//   list, the totals and the files; the UI thread only tries it, draining
//   its messages between tries.
// - The window never goes away under a thread it started: closing while the
//   start button is not idle or while a tracked thread runs saves and ends
//   the process at once; the destructor joins what is left.
class rg_ZhuChuangKouLei : public CObjectOf<rg_ZhuChuangKouLei, CWinForm> {
 public:
  static constexpr const char* kClassName = "rg_Corvane_GongNengChuangKou::rg_ZhuChuangKouLei";
  static constexpr auto Fields() {
    using T = rg_ZhuChuangKouLei;
    return std::make_tuple(fields::Deep(&T::线程数量), fields::Deep(&T::总字数),
                           fields::Deep(&T::总预估费用), fields::Deep(&T::文件列表),
                           fields::Deep(&T::输出文件列表), fields::Deep(&T::基准文件夹),
                           fields::Deep(&T::keywordText_));
  }
  static constexpr int32_t kDesignWidth = 1194;
  static constexpr int32_t kDesignHeight = 821;
  static constexpr const char16_t* kTitle = u"Corvane·Lumitra v2.5.0.0";
  static constexpr const char16_t* kSettingsSection = u"主界面";
  static constexpr const char16_t* kKeywordFile = u"保留关键词.txt";
  static constexpr const char16_t* kSourceTextFile = u"待翻译内容.txt";

  rg_ZhuChuangKouLei();
  ~rg_ZhuChuangKouLei() override;
  rg_ZhuChuangKouLei(const rg_ZhuChuangKouLei&) = delete;
  rg_ZhuChuangKouLei& operator=(const rg_ZhuChuangKouLei&) = delete;

  int32_t GetDesignWidth() const override { return kDesignWidth; }
  int32_t GetDesignHeight() const override { return kDesignHeight; }
  // Creates the controls 101 to 160 and binds their events.
  void BuildContent() override { CreateControls(); }
  void CreateControls();

  // --- start-up and shut-down ---
  // Close query: saves; ends the process at once during a run (when the
  // end is replaced, 1 keeps the window). 0 lets the window close.
  int32_t OnCloseQuery();
  // A run or a thread of the window is under way.
  bool IsBusy() const;

  // --- layout, engine choice and dispatcher ---
  int32_t OnCreated();
  int32_t OnActivated();
  int32_t OnResize();
  void LayOut();
  // Keeps the client area from shrinking below the smallest size at which
  // LayOut leaves every control whole.
  void ApplyMinimumClientSize();
  void OnFirstActivate();
  int32_t OnButtonClickEvent(CBaseObject* sender);
  int32_t OnButtonClick(CBaseObject* sender);
  int32_t OnEngineClockTick(CBaseObject* sender);
  void FillLanguageLists();
  int32_t SwapLanguages(CBaseObject* sender);

  // --- settings and hand-over ---
  void LoadOrSaveSettings(int32_t mode);
  void ApplySettings(int32_t startWorkers);
  int32_t EnableKeywordButton(CBaseObject* sender);
  int32_t OnCheckBoxChange(CBaseObject* sender);
  int32_t OnSettingsButtonClick(CBaseObject* sender);
  int32_t OnSettingsButton(CBaseObject* sender);
  // The keyword list, CR LF between the keywords (the own text of 121).
  const CWString& KeywordText() const { return keywordText_; }
  void SetKeywordText(const CWString& text) { keywordText_ = text; }

  // --- forwarding handlers of the events bound at construction/creation ---
  int32_t OnPoolTaskEvent(intptr_t a, intptr_t b);
  void OnProgressEvent(int32_t percent, const CWString& batch, const CWString& sourceName,
                       const CWString& targetName, int32_t row);
  void OnFilesFound(const rg_WenBenShuZuLei& files, const CWString& folder);
  void OnDropEvent(int32_t count, int32_t index, const CWString& path);
  int32_t OnTextLabelClick(CBaseObject* sender);
  int32_t OnListHeaderClick(int32_t column);
  int32_t OnListDoubleClick(int32_t row, int32_t column);
  int32_t OnScheduledTaskDue();

  // --- job control, per-file translation, single mode, row actions
  //     (app/main_window_jobs.cpp) ---
  void StartOrStop(int32_t retry, const rg_WenBenShuZuLei& files, const rg_WenBenShuZuLei& folders,
                   const CWString& folder);
  void QueueFiles(const rg_WenBenShuZuLei& files, const CWString& folder);
  void OnFilesDropped(int32_t count, int32_t index, const CWString& path);
  int32_t OnButtonRightClick(CBaseObject* sender);
  int32_t OnPoolTask(intptr_t a, intptr_t b);
  int32_t RunScheduledTask();
  // `generation`: the run the row was chosen in (-1: the run the lists hold
  // once they are locked); a re-translation of an older run's row does nothing.
  void TranslateFile(int32_t fileIndex, int32_t row, int32_t generation = -1);
  bool IsFailedStatus(CWString& text, int32_t row);
  static uint32_t SingleTranslationThread(rg_ZhuChuangKouLei* window);
  void TranslateSourceBox();
  int32_t OnTranslateProgress(int32_t percent, const CWString& batch, const CWString& sourceName,
                              const CWString& targetName, int32_t row);
  int32_t OnListRowRightClick();
  static uint32_t RetranslateRowThread(int32_t row);
  int32_t SortListByColumn(int32_t column);
  int32_t OpenRowFile(int32_t row, int32_t column);
  int32_t PreviewAsHtml(CBaseObject* sender);

  // --- threads the window starts (single mode, row re-translations) ---
  // Runs `body` on a thread that the window tracks: IsBusy holds while it
  // runs and the destructor joins it. False when no thread could start.
  bool StartTrackedThread(std::function<void()> body);
  int32_t RunningThreadCount() const { return threads_.Running(); }

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order.
  rg_CorvaneFanYiLei 单篇翻译对象;
  rg_ZuHeLieBiaoKuang 组合框目标语言new;                    // 101
  rg_ZuHeLieBiaoKuang 组合框来源语言new;                    // 102
  rg_BiaoQian 标签来源语言;                                 // 103
  rg_BiaoQian 标签目标语言;                                 // 104
  rg_CorvaneAnNiu Corvane按钮百度翻译;                      // 105
  rg_ShiZhong 时钟语言列表;                                 // 106
  rg_CorvaneAnNiu Corvane按钮有道翻译;                      // 107
  rg_CorvaneAnNiu Corvane按钮搜狗翻译;                      // 108
  rg_CorvaneAnNiu Corvane按钮转译伪原创;                    // 109
  rg_CorvaneAnNiu Corvane按钮批量翻译;                      // 110
  rg_CorvaneAnNiu Corvane按钮开始翻译;                      // 111
  rg_CorvaneAnNiu Corvane按钮计划任务;                      // 112
  rg_CorvaneAnNiu Corvane按钮谷歌翻译;                      // 113
  rg_CorvaneAnNiu Corvane按钮设置;                          // 114
  rg_CorvanePinPaiHengFuLei1 Corvane品牌横幅;               // 115
  rg_FenZuKuang 分组框计划任务;                             // 116
  rg_CorvaneJiHuaRenWuLei1 Corvane计划任务;                 // 117
  rg_FenZuKuang 分组框设置;                                 // 118
  rg_BianJiKuang 编辑框间隔秒;                              // 119
  rg_BianJiKuang 编辑框文件过滤;                            // 120
  rg_AnNiu 按钮保留关键词;                                  // 121
  rg_BianJiKuang 编辑框有道应用ID;                          // 122
  rg_BianJiKuang 编辑框搜狗PID;                             // 123
  rg_CorvaneBiaoQian2 Corvane标签批量翻译;                  // 124
  rg_CorvaneBiaoQian2 Corvane标签API接口;                   // 125
  rg_CorvaneBiaoQian2 Corvane标签更多设置;                  // 126
  rg_BiaoQian 标签搜狗;                                     // 127
  rg_BianJiKuang 编辑框搜狗Key;                             // 128
  rg_BianJiKuang 编辑框百度密钥;                            // 129
  rg_BianJiKuang 编辑框百度AppID;                           // 130
  rg_BiaoQian 标签百度;                                     // 131
  rg_BiaoQian 标签有道;                                     // 132
  rg_BianJiKuang 编辑框有道密钥;                            // 133
  rg_BianJiKuang 编辑框线程数;                              // 134
  rg_BiaoQian 标签间隔秒;                                   // 135
  rg_BiaoQian 标签线程数;                                   // 136
  rg_BiaoQian 标签文件过滤;                                 // 137
  rg_ZuHeLieBiaoKuang 组合框文件编码;                       // 138
  rg_CorvaneXuanZhongKuang 选择框翻译文件名;                // 139
  rg_CorvaneXuanZhongKuang 选择框删除原文件;                // 140
  rg_CorvaneXuanZhongKuang 选择框遍历子目录;                // 141
  rg_CorvaneXuanZhongKuang 选择框始终滚动到末尾;            // 142
  rg_CorvaneXuanZhongKuang 选择框禁止HTML字符转义;          // 143
  rg_CorvaneXuanZhongKuang 选择框保留关键词;                // 144
  rg_CorvaneBiaoQian2 Corvane标签计划任务;                  // 145
  rg_AnNiu 按钮默认文件夹路径;                              // 146
  rg_CorvaneXuanZhongKuang 选择框新位置保存;                // 147
  rg_BianJiKuang 编辑框默认文件夹路径;                      // 148
  rg_BiaoQian 标签默认文件夹路径;                           // 149
  rg_BiaoQian 标签输入编码;                                 // 150
  rg_ZuHeLieBiaoKuang 组合框文件输出编码;                   // 151
  rg_BiaoQian 标签输出编码;                                 // 152
  rg_ZuJianBuJuQi 布局器单篇翻译;                           // 153
  rg_CorvaneAnNiu Corvane按钮粘贴;                          // 154
  rg_CorvaneAnNiu Corvane按钮复制;                          // 155
  rg_CorvaneChaoJiBianJiKuang Corvane超级编辑框待翻译内容;  // 156
  rg_CorvaneChaoJiBianJiKuang Corvane超级编辑框翻译结果;    // 157
  rg_CorvaneBiaoQian2 Corvane标签待翻译内容;                // 158
  rg_CorvaneBiaoQian2 Corvane标签翻译结果;                  // 159
  rg_CorvaneChaoLieKuang Corvane超列框;                     // 160
  int32_t 线程数量 = 0;
  rg_CorvaneXianChengChiLei 线程池;
  rg_CorvaneBianLiZiMuLuLei 目录遍历;
  int32_t 总字数 = 0;
  double 总预估费用 = 0;
  rg_CorvaneShiJianCeLiangLei 运行计时;
  rg_WenBenShuZuLei 文件列表;
  rg_WenBenShuZuLei 输出文件列表;
  rg_CorvaneWenJianTuoFangLei 文件拖放;
  CWString 基准文件夹;
  rg_HuChiSuoLei 窗口互斥锁;
  rg_CorvaneFanYiLei 批量翻译对象;

 private:
  void CreateLanguageControls();
  void CreateEngineAndModeButtons();
  void CreateScheduleGroup();
  void CreateSettingsGroup();
  void CreateSingleModePanel();
  void CreateResultList();
  void BindButton(rg_CorvaneAnNiu& button);
  void BindLabel(rg_BiaoQian& label);
  void BindCheckBox(rg_CorvaneXuanZhongKuang& box);
  void BindSectionLabel(rg_CorvaneBiaoQian2& label);
  void ToggleSettingsGroup();
  void ToggleScheduleGroup();
  void ChooseEngine(rg_CorvaneAnNiu& engine);
  void ApplyBatchToggle();
  void LoadEngineAndLanguageKeys();
  void SaveKeys();
  void LoadProtectedText(rg_BianJiKuang& box, const CWString& key);
  void SaveProtectedText(const rg_BianJiKuang& box, const CWString& key);
  void WriteSourceTextFile();
  // TranslateFile's work; the file index and the row it settles on are left
  // in the arguments.
  void TranslateFileSteps(int32_t& fileIndex, int32_t& row, int32_t chosenIn);

  CWString keywordText_;
  // What "待翻译内容.txt" holds as far as this process knows: what the load
  // read, then what the last successful write wrote.
  CWString sourceTextWritten_;
  // Credentials as the load found them (key to unprotected text and stored
  // form), so that an unchanged box keeps its stored value.
  std::vector<std::pair<CWString, std::pair<CWString, CWString>>> loadedCredentials_;
  CTrackedThreads threads_;
  CSelfPointer self_{this};
};
