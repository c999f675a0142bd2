#pragma once

#include <cstdint>
#include <functional>

#include "app/schedule.h"
#include "base/sync.h"
#include "components/button.h"
#include "components/check_box.h"
#include "components/component_events.h"
#include "components/tree_box.h"
#include "platform/ui/clock.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/win_container.h"

// RunButton's caption while the schedule is idle.
extern const CWString g_ScheduleIdleCaption;

// The scheduled-task panel: a list of ticked time points (a time of day,
// due every day, or a date with or without a time) and a schedule that
// raises TaskDue when one falls due; its list and its start-at-login choice
// live in the settings file.
//
// Rules:
// - The run state is RunButton's caption: "运行" idle (the list may be
//   edited), "停止" running (TickClock ticks every second; Now, Add and
//   Delete are disabled), "正在执行中" while a TaskDue handler runs.
// - Each tick shows the time and checks the seconds it is given (see
//   CScheduleSeconds and IsTimePointDue): the midnight reset clears the ran
//   marks, and the first point due fires, one per tick. The clock stops
//   while the handler runs; ticks inside the handler (after a restart from
//   it) raise no TaskDue.
// - TimeEdit and the selected item follow each other while idle.
// - A start saves the settings file; "jhrw" as the program's first argument
//   starts the schedule at a restore when it is idle.
// - Ticking StartAtBootCheck writes the autostart entry, clearing it
//   removes it; when that fails the box goes back and a message says why.
// - A stored list that the tree box refuses leaves the list as it was.
class rg_CorvaneJiHuaRenWuLei1 : public CObjectOf<rg_CorvaneJiHuaRenWuLei1, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_Corvane_GongNengChuangKou::rg_CorvaneJiHuaRenWuLei1";
  static constexpr auto Fields() {
    using T = rg_CorvaneJiHuaRenWuLei1;
    return std::make_tuple(fields::Identity(&T::TimeEdit), fields::Identity(&T::NowButton),
                           fields::Identity(&T::AddButton), fields::Identity(&T::DeleteButton),
                           fields::Identity(&T::RunButton), fields::Identity(&T::TickClock),
                           fields::Identity(&T::HelpButton), fields::Identity(&T::StartAtBootCheck),
                           fields::Identity(&T::TimeList), fields::Deep(&T::SettingsSection),
                           fields::Deep(&T::ListIconImageId), fields::Deep(&T::IdleRunImageId),
                           fields::Deep(&T::RunningImageId), fields::Deep(&T::DefaultTaskNote),
                           fields::Deep(&T::ExtraValue), fields::Skip(&T::TaskDue));
  }
  // handler(receiver, panel, user value, the due item's text).
  using TaskSlot = ComponentEvent<int32_t(const CWString& text)>;

  static constexpr int32_t kTickInterval = 1000;
  static constexpr const char16_t* kRunningCaption = u"停止";
  static constexpr const char16_t* kExecutingCaption = u"正在执行中";
  static constexpr const char16_t* kListKey = u"时间列表";
  static constexpr const char16_t* kStartAtBootKey = u"Corvane选中框开机运行";

  rg_CorvaneJiHuaRenWuLei1() = default;
  rg_CorvaneJiHuaRenWuLei1(const rg_CorvaneJiHuaRenWuLei1&) = delete;
  rg_CorvaneJiHuaRenWuLei1& operator=(const rg_CorvaneJiHuaRenWuLei1& other);

  int32_t GetDesignWidth() const override { return 460; }
  int32_t GetDesignHeight() const override { return 350; }
  void BuildContent() override;

  // Saves (true) or restores (false) the list and the start-at-login
  // choice in SettingsSection of the settings store; writeFile also writes
  // the file when it changed. Nothing while the panel has no window.
  void LoadOrSaveSettings(bool save, bool writeFile);
  void SetTaskDueHandler(TaskSlot::Handler h, const CObjectPointer& receiver);
  bool IsIdle() const { return RunButton.GetCaption() == g_ScheduleIdleCaption; }
  // Runs `task` with the schedule held as a due point holds it: "正在执行中",
  // the clock stopped, the time the task takes skipped, and the schedule
  // going on afterwards unless it was stopped meanwhile. Only while the
  // schedule runs and no task is under way; false, running nothing,
  // otherwise.
  bool RunHeld(const std::function<void()>& task);

  // Event handlers; public so that tests can drive them.
  void OnCreated();
  void OnClockTick();
  void OnButtonClick(CBaseObject* sender);
  void ConfirmClearList(CBaseObject* sender);
  void OnListSelect(int32_t item);
  void OnEditChanged();
  void SetRunAtStartup();

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in stream order.
  rg_BianJiKuang TimeEdit;
  rg_CorvaneAnNiu NowButton;
  rg_CorvaneAnNiu AddButton;
  rg_CorvaneAnNiu DeleteButton;
  rg_CorvaneAnNiu RunButton;
  rg_ShiZhong TickClock;
  rg_CorvaneAnNiu HelpButton;
  rg_CorvaneXuanZhongKuang StartAtBootCheck;
  rg_CorvaneShuXingKuang TimeList;
  CWString SettingsSection = u"计划任务";
  int32_t ListIconImageId = 547;
  int32_t IdleRunImageId = 548;
  int32_t RunningImageId = 549;
  CWString DefaultTaskNote;
  int32_t ExtraValue = -1;
  TaskSlot TaskDue;

 private:
  void BuildButton(rg_CorvaneAnNiu& button, int32_t id, int32_t y, const CWString& caption,
                   int32_t image);
  void StartSchedule();
  void StopSchedule();
  // Fires the point: marks it and runs the TaskDue handler held.
  void RunTask(int32_t item, int64_t second, const std::vector<int64_t>& taken);
  void ClearRanMarks();
  void SetEditButtonsState(int32_t state);
  void AddTimePoint();
  void DeleteTimePoint();
  void ShowHelp();
  std::vector<TimePoint> ReadTimePoints();
  void RestoreList(const CWString& hexText);

  CScheduleSeconds seconds_;
  bool inTask_ = false;
  CSelfPointer self_{this};
};

// "[时]:[分]:[秒]" of now, or "[年]/[月]/[日] [时]:[分]:[秒]" with the date.
CWString NowText(bool withDate);
// Each byte as two upper-case hexadecimal digits.
CWString HexText(const CByteBuffer& bytes);
// Two characters a byte ("0"-"9", "A"-"F", "a"-"f"; any other counts as
// 0xFF); a last odd character is dropped.
CByteBuffer BytesFromHex(const CWString& text);
