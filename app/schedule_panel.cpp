#include "app/schedule_panel.h"

#include <string>

#include "app/help_dialog.h"
#include "base/app_values.h"
#include "platform/os/autostart.h"
#include "platform/os/program_path.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "services/settings_store.h"

// IsIdle compares RunButton's caption with this very text, so a caption set anywhere is also a
// change of state.
const CWString g_ScheduleIdleCaption = u"运行";

namespace {

using Panel = rg_CorvaneJiHuaRenWuLei1;
using DateTime = rg_CorvaneRiJiShiJianLei;

constexpr const char16_t* kFont = u", 13, 0, 0, 0, 0, 0";
constexpr const char16_t* kTimeTemplate = u"[时]:[分]:[秒]";
constexpr const char16_t* kDateTimeTemplate = u"[年]/[月]/[日] [时]:[分]:[秒]";
constexpr const char16_t* kHelpLines[] = {
    u"1、计划任务可以实现每天在指定时间点启动主界面的开始按钮，执行默认任务。",
    u"2、单击【添加】按钮，可以将当前时间点添加到列表。",
    u"3、在编辑框中时间点的任何改动都直接修改到列表被选择项",
    u"4、单击【当前】按钮可以获取当前时间点到编辑框",
    u"5、只有方框选中的时间点才会被执行。",
    u"6、时间点如需指定日期，按下Ctrl键时再单击【当前】按钮或【添加】按钮。也可以直接在编辑框中"
    u"输入日期。",
    u"7、指定了日期的时间，只有该日期才会执行任务。",
    u"8、如果上一个任务没有执行完成，是无法在新时间到后继续执行的。",
    u"9、执行过的时间点显示为粗体",
};
constexpr const char16_t* kNoteHeading =
    u"\r\n\r\n ----------------------------------  \r\n\r\n【默认任务】\r\n\r\n";

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0xFF;
}

}  // namespace

CWString NowText(bool withDate) {
  DateTime now;
  now.SetToNow();
  return now.Format(withDate ? kDateTimeTemplate : kTimeTemplate);
}

CWString HexText(const CByteBuffer& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(bytes.Size() * 2);
  for (size_t i = 0; i < bytes.Size(); ++i) {
    // The high half goes first, as BytesFromHex expects: 0x4A gives the indexes 4 and 10, hence
    // "4A".
    text += kDigits[bytes.Data()[i] >> 4];
    text += kDigits[bytes.Data()[i] & 0xF];
  }
  return CWString(text);
}

CByteBuffer BytesFromHex(const CWString& text) {
  CByteBuffer bytes;
  // The bound needs a full pair: for "4A7", i = 0 passes, then 2 + 1 < 3 fails and the "7" is left
  // out.
  for (int i = 0; i + 1 < text.Length(); i += 2) {
    // An invalid digit counts 0xFF: F in the high place, 0xFF in the low.
    bytes.AppendByte(static_cast<uint8_t>((HexDigit(text[i]) << 4) | HexDigit(text[i + 1])));
  }
  return bytes;
}

Panel& Panel::operator=(const Panel& other) {
  // Without this test, assigning a panel to itself would run PrepareOverwrite on the fields that
  // are about to be copied.
  if (this != &other) {
    PrepareOverwrite();
    CopyFieldsFrom(other);
  }
  return *this;
}

void Panel::BuildContent() {
  const CObjectPointer& self = self_.Pointer();
  TimeEdit.SetCentred(true);
  TimeEdit.SetFontFromText(kFont);
  TimeEdit.Create(this, 101, 0, 0, 280, 47);
  TimeEdit.SetTextChangedHandler(&MemberHandler<&Panel::OnEditChanged>, self);

  BuildButton(NowButton, 102, 0, u"当前", 543);
  BuildButton(AddButton, 103, 52, u"添加", 544);
  BuildButton(DeleteButton, 104, 104, u"删除", 545);
  BuildButton(RunButton, 105, 178, g_ScheduleIdleCaption, 0);

  // The clock gets no interval here; StartSchedule and RunTask give it one, and 0 stops it.
  TickClock.Create(this, 106, 48, 13, 26, 26);
  TickClock.SetTickHandler(&MemberHandler<&Panel::OnClockTick>, self);

  BuildButton(HelpButton, 107, 295, u"帮助", 546);

  StartAtBootCheck.button.canvas.SetFontFromText(kFont);
  StartAtBootCheck.Create(this, 108, 304, 231, 160, 36);
  StartAtBootCheck.SetCaption(u"开机运行");
  StartAtBootCheck.SetChangedHandler(&MemberHandler<&Panel::SetRunAtStartup>, self);

  TimeList.SetItemColoursOff(true);
  TimeList.showCheckBoxes = 1;
  TimeList.showLines = 1;
  TimeList.hotTracking = 1;
  TimeList.fontSize = 13;
  TimeList.rowOffsetX = -12;
  TimeList.Create(this, 109, 0, 52, 280, 294);
  TimeList.SetSelectionChangedHandler(&MemberHandler<&Panel::OnListSelect>, self);

  // The settings wait for this event, because LoadOrSaveSettings does nothing until the panel has
  // a window.
  SetContainerCreatedHandler(&MemberHandler<&Panel::OnCreated>, self);
}

// All buttons share two handlers, which tell them apart by the sender. An image of 0 sets no
// picture: RunButton's changes with the run state, so OnCreated, StartSchedule and StopSchedule
// set it.
void Panel::BuildButton(rg_CorvaneAnNiu& button, int32_t id, int32_t y, const CWString& caption,
                        int32_t image) {
  const CObjectPointer& self = self_.Pointer();
  button.transparentColour = 0xFFFFFF;
  button.canvas.SetFontFromText(kFont);
  button.Create(this, id, 304, y, 152, 47);
  button.SetCaption(caption);
  if (image != 0) button.SetNormalImageFromResource(image);
  button.SetClickHandler(&MemberHandler<&Panel::OnButtonClick>, self);
  button.SetRightClickHandler(&MemberHandler<&Panel::ConfirmClearList>, self);
}

void Panel::SetTaskDueHandler(TaskSlot::Handler h, const CObjectPointer& receiver) {
  SetComponentHandler(*this, TaskDue, h, receiver);
}

void Panel::OnCreated() {
  TimeList.AddImageFromResource(ListIconImageId);
  RunButton.SetNormalImageFromResource(IdleRunImageId);
  // The restore comes last because it may start the schedule, which sets the running picture;
  // setting the idle picture afterwards would cover it.
  LoadOrSaveSettings(false, false);
}

void Panel::LoadOrSaveSettings(bool save, bool writeFile) {
  if (!IsCreated()) return;
  // The reads and writes below pass only a key, so the section has to be chosen first.
  g_Settings.currentSection = SettingsSection;
  if (save) {
    WriteSettingText(kListKey, HexText(TimeList.ExportItems()));
    WriteSettingBool(kStartAtBootKey, StartAtBootCheck.IsChecked() != 0);
    if (writeFile) g_Settings.SaveIfChanged();
    return;
  }
  CObjectPointer self = self_.Pointer();
  RestoreList(ReadSettingText(kListKey, CWString()));
  // The selection's event may have run anything.
  if (!self.IsSet()) return;
  StartAtBootCheck.SetChecked(ReadSettingBool(kStartAtBootKey, StartAtBootCheck.IsChecked() != 0));
  const std::vector<CWString> arguments = CAppInstance::GetArguments();
  // Element 0 is not an argument proper, hence the size test. StartSchedule saves the settings, so
  // the list and the box must both be restored by now, or their stored values would be overwritten
  // with the unrestored ones.
  if (arguments.size() >= 2 && arguments[1] == u"jhrw" && IsIdle()) StartSchedule();
}

void Panel::RestoreList(const CWString& hexText) {
  const CByteBuffer bytes = BytesFromHex(hexText);
  // Too short, or not items the tree box takes: the list stays as it is.
  if (bytes.Size() < 8) return;
  TimeList.ImportItems(bytes);
}

void Panel::OnClockTick() {
  DateTime now;
  // One reading of the clock serves both the display and Take, so the two cannot disagree about
  // the second.
  const int64_t nowSeconds = DateTime::NowSeconds();
  now.SetFromUnixTime(nowSeconds);
  TimeEdit.SetText(now.Format(kTimeTemplate));
  // Take comes before the inTask_ test, so seconds that pass inside a task count as checked and do
  // not pile up for later.
  const std::vector<int64_t> taken = seconds_.Take(nowSeconds);
  if (inTask_) {
    // Started again from inside the task: the time shows, marks may reset,
    // but nothing fires until the task is over.
    for (int64_t s : taken) {
      DateTime at;
      at.SetFromUnixTime(s);
      if (IsMidnight(at)) ClearRanMarks();
    }
    return;
  }
  std::vector<TimePoint> points = ReadTimePoints();
  const TickFinding found = CheckSeconds(points, taken);
  // CheckSeconds clears the marks in the copies only; this clears them in the list. It must come
  // before RunTask, which marks the item that fires: when a tick takes 23:59:59 and 00:00:00, a
  // date-only point of the new day can fire at 00:00:00, and clearing afterwards would wipe its
  // mark.
  if (found.midnight) ClearRanMarks();
  if (found.point >= 0) RunTask(found.point, found.second, taken);
}

std::vector<TimePoint> Panel::ReadTimePoints() {
  std::vector<TimePoint> points;
  TreeItemLocation location;
  for (int32_t i = 0; i < TimeList.itemCount; ++i) {
    // The loop ends at an item it cannot locate instead of skipping it, so that points[k] is
    // always item k. OnClockTick passes the index found to RunTask as an item number.
    if (!TimeList.LocateItem(i, location, i - 1)) break;
    TimePoint p;
    p.text = TimeList.GetItemText(i, &location);
    p.ticked = TimeList.GetItemCheckState(i, &location) == 1;
    // Bit 0 of the expand state is the ran mark that RunTask sets and ClearRanMarks clears.
    p.ran = (TimeList.GetItemExpandState(i, &location) & 1) != 0;
    points.push_back(p);
  }
  return points;
}

void Panel::RunTask(int32_t item, int64_t second, const std::vector<int64_t>& taken) {
  TickClock.SetInterval(0);
  seconds_.Fired(second, taken);
  TimeList.SetItemExpandState(item, 1);
  TimeList.Repaint();
  const CWString text = TimeList.GetItemText(item);
  RunHeld([this, &text] { TaskDue.Fire(this, text); });
}

bool Panel::RunHeld(const std::function<void()>& task) {
  if (IsIdle() || inTask_) return false;
  CObjectPointer self = self_.Pointer();
  TickClock.SetInterval(0);
  // Button repaints process pending events, which may close the window.
  RunButton.SetCaption(kExecutingCaption);
  if (!self.IsSet()) return true;
  inTask_ = true;
  task();
  if (!self.IsSet()) return true;
  inTask_ = false;
  // Stopped from inside the task: it stays stopped.
  if (IsIdle()) return true;
  RunButton.SetCaption(kRunningCaption);
  if (!self.IsSet()) return true;
  seconds_.Resume(DateTime::NowSeconds());
  TickClock.SetInterval(kTickInterval);
  return true;
}

// A start clears the marks as well as midnight does, so a date-only point that has already run
// today fires again after a restart.
void Panel::ClearRanMarks() {
  for (int32_t i = 0; i < TimeList.itemCount; ++i) TimeList.SetItemExpandState(i, 0, nullptr, true);
  TimeList.Repaint();
}

// RunButton is left out, because it must stay usable to stop the schedule.
void Panel::SetEditButtonsState(int32_t state) {
  for (rg_CorvaneAnNiu* button : {&NowButton, &AddButton, &DeleteButton}) {
    button->state = state;
    button->Repaint();
  }
}

void Panel::OnButtonClick(CBaseObject* sender) {
  if (sender == &RunButton) {
    if (IsIdle()) {
      StartSchedule();
    } else {
      // This also covers a click while a task runs, when the caption is kExecutingCaption. RunTask
      // finds the idle caption after the handler returns and leaves the clock stopped.
      StopSchedule();
    }
  } else if (sender == &NowButton) {
    TimeEdit.SetText(NowText(IsKeyDown(kVkControl)));
  } else if (sender == &AddButton) {
    if (IsIdle()) AddTimePoint();
  } else if (sender == &DeleteButton) {
    if (IsIdle()) DeleteTimePoint();
  } else if (sender == &HelpButton) {
    ShowHelp();
  }
}

void Panel::StartSchedule() {
  const int32_t selected = TimeList.GetSelectedItem();
  if (selected >= 0) {
    // From the first tick on, TimeEdit shows the clock, so its text is stored in the selected item
    // while it is still the user's.
    const CWString text = TimeEdit.GetText();
    TimeList.SetItemFields(selected, &text, -1, -1);
  }
  // The caption changes before the clock starts: once the panel is not idle, OnEditChanged ignores
  // the times that ticks write into TimeEdit.
  RunButton.SetCaption(kRunningCaption);
  RunButton.SetNormalImageFromResource(RunningImageId);
  seconds_.Start(DateTime::NowSeconds());
  TickClock.SetInterval(kTickInterval);
  SetEditButtonsState(rg_CorvaneAnNiu::kDisabled);
  ClearRanMarks();
  LoadOrSaveSettings(true, true);
}

void Panel::StopSchedule() {
  RunButton.SetCaption(g_ScheduleIdleCaption);
  TickClock.SetInterval(0);
  RunButton.SetNormalImageFromResource(IdleRunImageId);
  // "" without a selection, as GetItemText gives for -1.
  TimeEdit.SetText(TimeList.GetItemText(TimeList.GetSelectedItem()));
  SetEditButtonsState(rg_CorvaneAnNiu::kNormal);
}

void Panel::AddTimePoint() {
  const CWString text = NowText(IsKeyDown(kVkControl));
  const int32_t item = TimeList.InsertItem(-1, text, 0, -1, 0, 1);
  // Selecting the new item brings its text into TimeEdit through OnListSelect, ready to be edited.
  if (item >= 0) TimeList.SetSelectedItem(item);
}

void Panel::DeleteTimePoint() {
  const int32_t selected = TimeList.GetSelectedItem();
  if (selected < 0) return;
  CObjectPointer self = self_.Pointer();
  // The tree box reports its selection, now the item that followed.
  TimeList.ReplaceItemSubtree(selected, rg_CorvaneShuXingKuang::kReplaceWithItem, CByteBuffer(), 0);
  if (!self.IsSet()) return;
  // This is needed only when the end of the list was removed: with three items and item 2 deleted,
  // 2 <= 2 selects item 1. Deleting a sole item gives -1, no selection.
  if (TimeList.itemCount <= selected) TimeList.SetSelectedItem(selected - 1);
}

void Panel::ShowHelp() {
  CWString text;
  for (const char16_t* line : kHelpLines) {
    if (!text.IsEmpty()) text += u"\r\n\r\n";
    text += line;
  }
  if (!DefaultTaskNote.IsEmpty()) text += kNoteHeading + DefaultTaskNote;
  ShowHelpDialog(text, u"计划任务");
}

void Panel::ConfirmClearList(CBaseObject* sender) {
  // Every button sends its right click here, but only DeleteButton's clears the list.
  if (sender != &DeleteButton || !IsIdle()) return;
  const int32_t answer = ShowMessageBoxFor(this, u"确定要清空时间列表吗？", u"信息:", kMbOkCancel);
  if (answer != kIdOk) return;
  TimeList.Clear();
  TimeList.Repaint();
}

void Panel::OnListSelect(int32_t item) {
  // While the schedule runs, TimeEdit shows the time, so a selection must not replace it.
  if (IsIdle()) TimeEdit.SetText(TimeList.GetItemText(item));
}

void Panel::OnEditChanged() {
  if (!IsIdle()) return;
  const int32_t selected = TimeList.GetSelectedItem();
  if (selected < 0) return;
  const CWString text = TimeEdit.GetText();
  // Selecting an item sets TimeEdit, which can lead back here with the item's own text; equal
  // texts end the round trip.
  if (TimeList.GetItemText(selected) == text) return;
  TimeList.SetItemFields(selected, &text, -1, -1);
  TimeList.Repaint();
}

void Panel::SetRunAtStartup() {
  // The box has already changed when this runs, so its state is the one the user wants.
  const bool ticked = StartAtBootCheck.IsChecked() != 0;
  std::string error;
  const bool done = ticked ? WriteAutostartEntry(ProgramPath(), g_ProgramTitle, &error)
                           : RemoveAutostartEntry(&error);
  if (done) return;
  // The box shows what is in place.
  StartAtBootCheck.SetChecked(ticked ? 0 : 1);
  const CWString what = ticked ? u"无法设置开机运行：" : u"无法取消开机运行：";
  ShowMessageBoxFor(this, what + CWString::FromUtf8(error), u"信息:", kMbOk | kMbIconWarning);
}
