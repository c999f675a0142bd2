/*
 * Drives the schedule panel with simulated clicks, keys and clock ticks and checks what it shows,
 * stores and fires. The time comes from g_now, which the panel reads through the date class, so a
 * test sets g_now first and advances the clocks afterwards. When a point falls due the panel calls
 * OnTaskDue, which writes to the TaskLog and may run a hook inside the task. Arguments, fake time
 * and settings have to be in place before Create, because creating a panel restores its settings
 * and may start the schedule.
 */
#include "app/schedule_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/data_stream.h"
#include "platform/os/autostart.h"
#include "platform/os/program_path.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/clock.h"
#include "platform/ui/test_input.h"
#include "services/settings_store.h"
#include "tests/app/dialog_closer.h"
#include "tests/app/local_time.h"
#include "tests/common/test_env.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

using Panel = rg_CorvaneJiHuaRenWuLei1;
using DateTime = rg_CorvaneRiJiShiJianLei;

// Global because FakeNow is a plain function that cannot reach the fixture. SetUp resets it, so no
// test inherits the time of the one before.
int64_t g_now = 0;
int64_t FakeNow() { return g_now; }

// SetUp puts the time two seconds earlier, at 07:59:58, which leaves room for a tick at 07:59:59
// that must not yet fire an 08:00:00 point.
const int64_t kMorning = Local(2022, 3, 15, 8, 0, 0);

// Receives TaskDue and writes down what the panel showed meanwhile.
class TaskLog : public CBaseObject {
 public:
  // The three lists get one entry each per call, so their last entries belong to the same firing
  // even after a test clears the texts alone.
  std::vector<std::string> texts;
  std::vector<std::string> captions;
  std::vector<int32_t> intervals;
  // Runs inside the handler after the entries are written, so the log holds the panel's state from
  // before the hook clicks a button or moves the time. Empty means a task that ends at once.
  std::function<void()> during;
  // Must be set before the first firing, since the handler uses it unchecked; SetUp does so.
  Panel* panel = nullptr;
  CSelfPointer self{this};
};

// The cast holds because Create binds this handler to a TaskLog and to nothing else.
int32_t OnTaskDue(CBaseObject* r, CBaseObject*, intptr_t, const CWString& text) {
  auto* log = static_cast<TaskLog*>(r);
  log->texts.push_back(text.ToUtf8());
  log->captions.push_back(log->panel->RunButton.GetCaption().ToUtf8());
  log->intervals.push_back(log->panel->TickClock.GetInterval());
  if (log->during) log->during();
  return 0;
}

class SchedulePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arguments_ = CAppInstance::GetArguments();
    // A lone program path: an argument left over from the test run could otherwise start the
    // schedule when the panel restores itself.
    CAppInstance::SetArguments({u"/usr/bin/lumitra"});
    g_now = kMorning - 2;
    DateTime::SetClock(&FakeNow);
    // A fresh folder for each test, so the first restore finds no list saved by another one.
    settingsPath_ = CWString::FromUtf8(MakeTempDir("lumitra-panel") + "/软件配置.ini");
    g_Settings.Load(settingsPath_, rg_CorvanePeiZhiJiLei::kLoadAsIs);
    log.panel = &panel;
  }
  // The log and the panel are still alive here, since members go after TearDown; only the
  // process-wide state is put back.
  void TearDown() override {
    DateTime::SetClock(nullptr);
    CAppInstance::SetArguments(arguments_);
    g_Settings.Close();
  }
  // Creates the panel (which restores its settings).
  void Create(Panel& p) {
    // A failed assertion here leaves this helper alone, not the test that called it.
    ASSERT_TRUE(p.Create(&window.form, 117, 10, 10));
    p.SetTaskDueHandler(&OnTaskDue, log.self.Pointer());
    PumpEvents();
  }
  // Position -1 appends, so items keep the order of the calls; that order decides which of two
  // points due in the same second fires.
  void Add(const CWString& text, int32_t checked = 1) {
    panel.TimeList.InsertItem(-1, text, 0, -1, 0, checked);
  }
  void Select(int32_t item) { panel.TimeList.SetSelectedItem(item); }
  void Click(rg_CorvaneAnNiu& button, SimulatedButton which = SimulatedButton::kLeft) {
    SimulateClick(button.canvas, which, 20, 20);
  }
  // One tick of the clock with the local time at `seconds`.
  void TickAt(int64_t seconds) {
    // The time must be set first, because the tick reads it. 1000 ms is the interval of a running
    // panel, so this gives one tick; in an idle panel the interval is 0 and nothing happens.
    g_now = seconds;
    AdvanceClocks(1000);
  }
  std::vector<std::string> Items() {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < panel.TimeList.itemCount; ++i)
      texts.push_back(panel.TimeList.GetItemText(i).ToUtf8());
    return texts;
  }
  std::string Edit() { return panel.TimeEdit.GetText().ToUtf8(); }

  // Declared before the panel, as the log is, and so destroyed after it: the panel's parent window
  // and handler target outlive the panel.
  CTestWindow window{600, 420};
  CFakeInputState input;
  TaskLog log;
  CWString settingsPath_;
  std::vector<CWString> arguments_;
  Panel panel;
};

// For tests that start from a created, idle panel. Those that need other arguments before the
// restore use the base fixture.
class SchedulePanelShownTest : public SchedulePanelTest {
 protected:
  void SetUp() override {
    SchedulePanelTest::SetUp();
    Create(panel);
  }
};

}  // namespace

TEST_F(SchedulePanelShownTest, StartsIdleWithItsChildrenInPlace) {
  EXPECT_EQ(panel.GetClassInfo().Name(), "rg_Corvane_GongNengChuangKou::rg_CorvaneJiHuaRenWuLei1");
  EXPECT_EQ(panel.GetWidth(), 460);
  EXPECT_EQ(panel.GetHeight(), 350);
  EXPECT_TRUE(panel.IsIdle());
  EXPECT_EQ(panel.RunButton.GetCaption(), u"运行");
  EXPECT_EQ(panel.TickClock.GetInterval(), 0);
  // Left, top, right and bottom relative to the panel, not to the window, where the panel sits at
  // 10, 10. The run button is 456 - 304 = 152 wide and 225 - 178 = 47 high.
  EXPECT_EQ(panel.TimeEdit.GetWindowRect(), (WinRect{0, 0, 280, 47}));
  EXPECT_EQ(panel.TimeList.GetWindowRect(), (WinRect{0, 52, 280, 346}));
  EXPECT_EQ(panel.RunButton.GetWindowRect(), (WinRect{304, 178, 456, 225}));
  EXPECT_EQ(panel.StartAtBootCheck.GetWindowRect(), (WinRect{304, 231, 464, 267}));
  EXPECT_EQ(panel.StartAtBootCheck.GetCaption(), u"开机运行");
  EXPECT_EQ(panel.TimeList.GetImageCount(), 1);
  EXPECT_EQ(panel.TimeList.HeaderSize(), rg_CorvaneShuXingKuang::kHeaderSizeNoColours);
  EXPECT_EQ(panel.TimeList.rowOffsetX, -12);
  EXPECT_FALSE(panel.RunButton.normalImage.IsEmpty());
  for (rg_CorvaneAnNiu* b : {&panel.NowButton, &panel.AddButton, &panel.DeleteButton,
                             &panel.RunButton, &panel.HelpButton}) {
    EXPECT_EQ(b->transparentColour, 0xFFFFFFu);
    EXPECT_EQ(b->state, 0);
  }
}

TEST_F(SchedulePanelShownTest, TheDueTableWithOnTimeLateAndDoubledTicks) {
  struct Scenario {
    const char* name;
    std::vector<std::pair<const char16_t*, int32_t>> items;  // text, ticked
    // Offsets from the start, so 2 stands for 08:00:00 and 6 for 08:00:04.
    std::vector<int64_t> ticks;                              // seconds after 07:59:58
    std::vector<std::string> fired;
  } scenarios[] = {
      {"on time", {{u"08:00:00", 1}}, {1, 2, 3}, {"08:00:00"}},
      {"late", {{u"08:00:00", 1}}, {1, 6}, {"08:00:00"}},
      {"doubled", {{u"08:00:00", 1}}, {2, 2, 2, 3}, {"08:00:00"}},
      {"beyond the catch-up", {{u"08:00:00", 1}, {u"08:01:00", 1}}, {1, 100}, {"08:01:00"}},
      {"unticked", {{u"08:00:00", 0}}, {1, 2, 3}, {}},
      {"the same time twice", {{u"08:00:00", 1}, {u"08:00:00", 1}}, {1, 2, 3, 4}, {"08:00:00"}},
      {"two seconds in one late tick",
       {{u"08:00:03", 1}, {u"08:00:01", 1}},
       {6, 7, 8},
       {"08:00:01", "08:00:03"}},
      {"date and time",
       {{u"2022/03/16 08:00:00", 1}, {u"2022/03/15 08:00:00", 1}},
       {1, 2, 3},
       {"2022/03/15 08:00:00"}},
      {"date only", {{u"2022/03/14", 1}, {u"2022/03/15", 1}}, {1, 2, 3, 80}, {"2022/03/15"}},
      {"empty and unreadable", {{u"", 1}, {u"下午", 1}}, {1, 2, 3}, {}},
  };
  // One panel plays all scenarios. In "beyond the catch-up" the tick at 100 comes at 08:01:38 and
  // looks back 60 seconds, to 08:00:39, so 08:00:00 is lost and 08:01:00 still fires. In "two
  // seconds in one late tick" the earlier second wins over list order, and 08:00:03 waits for the
  // next tick.
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    panel.TimeList.Clear();
    log.texts.clear();
    for (const auto& [text, ticked] : s.items) Add(text, ticked);
    // Set back before the click, because the start takes the current second as the last one
    // already checked.
    g_now = kMorning - 2;
    Click(panel.RunButton);
    ASSERT_FALSE(panel.IsIdle());
    for (int64_t t : s.ticks) TickAt(kMorning - 2 + t);
    EXPECT_EQ(log.texts, s.fired);
    // Stops the run, so that the next scenario's click is a start again and not a stop.
    Click(panel.RunButton);
    ASSERT_TRUE(panel.IsIdle());
  }
  // While the handler ran, the clock stood and the caption said so.
  ASSERT_FALSE(log.captions.empty());
  // Captions and intervals were not cleared between scenarios. The last scenario fires nothing, so
  // these entries come from "date only".
  EXPECT_EQ(log.captions.back(), "正在执行中");
  EXPECT_EQ(log.intervals.back(), 0);
}

TEST_F(SchedulePanelShownTest, AFiredPointIsBoldAndTheRunGoesOn) {
  Add(u"08:00:00");
  Add(u"08:00:00");
  Click(panel.RunButton);
  EXPECT_EQ(panel.RunButton.GetCaption(), u"停止");
  EXPECT_EQ(panel.TickClock.GetInterval(), 1000);
  // State 3 locks the buttons that would change the list during a run; idle, they are at 0.
  EXPECT_EQ(panel.NowButton.state, 3);
  EXPECT_EQ(panel.AddButton.state, 3);
  EXPECT_EQ(panel.DeleteButton.state, 3);
  TickAt(kMorning - 1);
  EXPECT_EQ(Edit(), "07:59:59");
  TickAt(kMorning);
  EXPECT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(panel.TimeList.GetItemExpandState(0), 1);
  // The expand state serves as the mark of a point that ran. The second 08:00:00 stays unmarked,
  // because one second fires just its first due point.
  EXPECT_EQ(panel.TimeList.GetItemExpandState(1), 0);
  EXPECT_EQ(panel.RunButton.GetCaption(), u"停止");
  EXPECT_EQ(panel.TickClock.GetInterval(), 1000);
  // A new start clears the marks.
  Click(panel.RunButton);
  // The click before this one stops the run; this one starts it and wipes the marks.
  Click(panel.RunButton);
  EXPECT_EQ(panel.TimeList.GetItemExpandState(0), 0);
}

TEST_F(SchedulePanelShownTest, TheMidnightResetClearsTheMarksWhileRunningOnly) {
  Add(u"23:59:59");
  const int64_t midnight = Local(2022, 3, 16, 0, 0, 0);
  // Starts at 23:59:58, so the next two ticks are the point itself and the midnight second that
  // clears its mark.
  g_now = midnight - 2;
  Click(panel.RunButton);
  TickAt(midnight - 1);
  EXPECT_EQ(panel.TimeList.GetItemExpandState(0), 1);
  TickAt(midnight);
  EXPECT_EQ(panel.TimeList.GetItemExpandState(0), 0);
  // Idle at midnight: the marks stay.
  TickAt(midnight + 86400 - 1);
  EXPECT_EQ(panel.TimeList.GetItemExpandState(0), 1);
  // Stopped with the mark set. The clock's interval is now 0, so moving past the following
  // midnight brings no tick and therefore no reset.
  Click(panel.RunButton);
  g_now = midnight + 86400 + 5;
  AdvanceClocks(5000);
  EXPECT_EQ(panel.TimeList.GetItemExpandState(0), 1);
}

TEST_F(SchedulePanelShownTest, ATaskThatOutlastsTheNextPointSkipsIt) {
  Add(u"08:00:00");
  Add(u"08:00:30");
  Add(u"08:02:00");
  log.during = [] { g_now += 90; };  // the batch runs a minute and a half
  Click(panel.RunButton);
  for (int64_t t = kMorning - 1; t <= kMorning + 130; ++t) {
    // The hook pushes the time ahead of the loop, and it must not run backwards. After 08:00:00
    // fires the time is 08:01:30, so the next tick comes at 08:01:31 although t is 08:00:01.
    // 08:00:30 passed while the task ran and is not made up for.
    TickAt(std::max(t, g_now + 1));
  }
  EXPECT_EQ(log.texts, (std::vector<std::string>{"08:00:00", "08:02:00"}));
}

TEST_F(SchedulePanelShownTest, StopAndRestartFromInsideTheTask) {
  Add(u"08:00:00");
  Add(u"08:00:01");
  Click(panel.RunButton);
  // Stopped from inside: the schedule stays idle afterwards.
  log.during = [this] { Click(panel.RunButton); };
  // The handler returns to a panel that was stopped meanwhile, so the end of the task must not set
  // the clock going again.
  TickAt(kMorning);
  EXPECT_TRUE(panel.IsIdle());
  EXPECT_EQ(panel.TickClock.GetInterval(), 0);
  EXPECT_EQ(panel.NowButton.state, 0);

  // Stopped and started again: ticks inside show the time but fire nothing.
  panel.TimeList.selectedItem = -1;
  g_now = kMorning - 2;
  Click(panel.RunButton);
  std::vector<std::string> shown;
  // The two clicks stop and restart the run while the outer handler has not returned. The inner
  // tick lands on 08:00:01, a ticked point, and may update the edit box but must not start a
  // second task inside the first.
  log.during = [this, &shown] {
    Click(panel.RunButton);
    Click(panel.RunButton);
    EXPECT_EQ(panel.RunButton.GetCaption(), u"停止");
    TickAt(kMorning + 1);
    shown.push_back(Edit());
  };
  TickAt(kMorning);
  EXPECT_EQ(log.texts, (std::vector<std::string>{"08:00:00", "08:00:00"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"08:00:01"}));
  EXPECT_EQ(panel.RunButton.GetCaption(), u"停止");
  EXPECT_EQ(panel.TickClock.GetInterval(), 1000);
  // The hook refers to a local variable, and the log outlives this test body, so it is dropped
  // here.
  log.during = nullptr;
  TickAt(kMorning + 2);
  // 08:00:01 passed inside the task, so this later tick does not catch it up; the two entries are
  // the 08:00:00 of each run.
  EXPECT_EQ(log.texts.size(), 2u);
}

TEST_F(SchedulePanelShownTest, NowAndAddTakeTheTimeWithTheDateUnderCtrl) {
  // 3723 seconds are 1 hour, 2 minutes and 3 seconds.
  g_now = kMorning + 3723;  // 09:02:03
  Click(panel.NowButton);
  EXPECT_EQ(Edit(), "09:02:03");
  input.SetKeyDown(kVkControl, true);
  Click(panel.NowButton);
  EXPECT_EQ(Edit(), "2022/03/15 09:02:03");

  Click(panel.AddButton);
  input.SetKeyDown(kVkControl, false);
  // The edit box still holds the date here, yet the new item has none: the button takes the time
  // from the clock and the format from the Ctrl key.
  Click(panel.AddButton);
  EXPECT_EQ(Items(), (std::vector<std::string>{"2022/03/15 09:02:03", "09:02:03"}));
  EXPECT_EQ(panel.TimeList.GetSelectedItem(), 1);
  EXPECT_EQ(panel.TimeList.GetItemCheckState(1), 1);
  EXPECT_EQ(panel.TimeList.GetItemExpandState(1), 0);
  EXPECT_EQ(panel.TimeList.GetItemLevel(1), 0);
  EXPECT_EQ(Edit(), "09:02:03");
  // "Now" reaches the selected item through the edit box.
  g_now += 1;
  Click(panel.NowButton);
  // The item added last is selected, so a change of the edit box is written to it.
  EXPECT_EQ(Items()[1], "09:02:04");
}

TEST_F(SchedulePanelShownTest, DeleteSelectsTheNextOrThePreviousItem) {
  for (const char16_t* t : {u"01:00:00", u"02:00:00", u"03:00:00"}) Add(t);
  Click(panel.DeleteButton);  // nothing selected
  EXPECT_EQ(Items().size(), 3u);
  Select(1);
  // The item behind moves up into index 1 and is selected there. With the last item gone there is
  // none behind, so the selection falls back to index 0, and to -1 once the list is empty.
  Click(panel.DeleteButton);
  EXPECT_EQ(Items(), (std::vector<std::string>{"01:00:00", "03:00:00"}));
  EXPECT_EQ(panel.TimeList.GetSelectedItem(), 1);
  EXPECT_EQ(Edit(), "03:00:00");
  Click(panel.DeleteButton);  // the last one
  EXPECT_EQ(Items(), (std::vector<std::string>{"01:00:00"}));
  EXPECT_EQ(panel.TimeList.GetSelectedItem(), 0);
  EXPECT_EQ(Edit(), "01:00:00");
  Click(panel.DeleteButton);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(panel.TimeList.GetSelectedItem(), -1);
  EXPECT_EQ(Edit(), "");
}

TEST_F(SchedulePanelShownTest, ClearingAsksFirstAndOnlyWhileIdle) {
  CMessageBoxScript boxes;
  Add(u"01:00:00");
  Add(u"02:00:00");
  Select(0);
  // The answer has to be queued before the click that opens the box.
  boxes.Answer(kIdCancel);
  Click(panel.DeleteButton, SimulatedButton::kRight);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].text, u"确定要清空时间列表吗？");
  EXPECT_EQ(boxes.Requests()[0].caption, u"信息:");
  // The low four bits of a message box style hold the set of buttons; icon and other flags are
  // masked off.
  EXPECT_EQ(boxes.Requests()[0].style & 0xF, static_cast<uint32_t>(kMbOkCancel));
  EXPECT_EQ(Items().size(), 2u);
  // The other buttons' right-clicks ask nothing.
  Click(panel.AddButton, SimulatedButton::kRight);
  EXPECT_EQ(boxes.Requests().size(), 1u);

  Click(panel.RunButton);
  // Called directly, because the locked button is no way to test that the method itself refuses
  // while running.
  panel.ConfirmClearList(&panel.DeleteButton);
  EXPECT_EQ(boxes.Requests().size(), 1u);
  Click(panel.RunButton);

  boxes.Answer(kIdOk);
  Click(panel.DeleteButton, SimulatedButton::kRight);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(panel.TimeList.GetSelectedItem(), -1);
  EXPECT_EQ(Edit(), "01:00:00");  // the edit box keeps its text
}

TEST_F(SchedulePanelShownTest, TypingChangesTheSelectedItemOnlyWhileIdle) {
  Add(u"01:00:00");
  Add(u"02:00:00");
  panel.TimeEdit.SetFocus();
  SimulateKey(panel.TimeEdit, '5', u"5");
  EXPECT_EQ(Items(), (std::vector<std::string>{"01:00:00", "02:00:00"}));  // none selected
  Select(1);
  EXPECT_EQ(Edit(), "02:00:00");
  SimulateKey(panel.TimeEdit, '5', u"5");
  // Compared with the edit box and not with a fixed text, since the place where the digit lands
  // depends on the caret.
  EXPECT_EQ(Items()[1], Edit());
  EXPECT_NE(Items()[1], "02:00:00");

  const std::string before = Items()[1];
  Click(panel.RunButton);
  EXPECT_EQ(Items()[1], before);  // the start wrote the same text back
  // During a run the edit box serves as a clock display: what is typed stays out of the list, and
  // the next tick writes over it.
  SimulateKey(panel.TimeEdit, '7', u"7");
  TickAt(kMorning);
  EXPECT_EQ(Edit(), "08:00:00");
  EXPECT_EQ(Items()[1], before);
  Click(panel.RunButton);
  // Stopping puts the selected item's text back in place of the time.
  EXPECT_EQ(Edit(), before);
}

TEST_F(SchedulePanelShownTest, SettingsRoundTripAsHexText) {
  Add(u"01:00:00");
  Add(u"2022/03/15 08:00:00", 0);
  Select(1);
  panel.StartAtBootCheck.SetChecked(1);
  // The first argument chooses the direction: true saves, false restores.
  panel.LoadOrSaveSettings(true, false);
  // Reads and writes of a setting go to the current section, so it is chosen before each of them.
  g_Settings.currentSection = u"计划任务";
  const CWString hex = ReadSettingText(u"时间列表");
  EXPECT_EQ(hex, HexText(panel.TimeList.ExportItems()));
  // Sixteen digits are eight bytes, two little-endian integers: 2 items, then index 1 as the
  // selected one.
  EXPECT_EQ(hex.Left(16), u"0200000001000000");
  EXPECT_EQ(ReadSettingText(u"Corvane选中框开机运行"), u"真");

  // A second panel on the same settings: Create alone must bring back texts, ticks, selection and
  // check box.
  Panel restored;
  Create(restored);
  ASSERT_EQ(restored.TimeList.itemCount, 2);
  EXPECT_EQ(restored.TimeList.GetItemText(1), u"2022/03/15 08:00:00");
  EXPECT_EQ(restored.TimeList.GetItemCheckState(1), 0);
  EXPECT_EQ(restored.TimeList.GetSelectedItem(), 1);
  EXPECT_EQ(restored.TimeEdit.GetText(), u"2022/03/15 08:00:00");
  EXPECT_EQ(restored.StartAtBootCheck.IsChecked(), 1);

  struct Case {
    const char16_t* value;
    int32_t items;  // -1: the list as it was
  } cases[] = {
      {u"00000000FFFFFFFF", 0},
      {u"00000000ffffffff", 0},
      {u"0000000", -1},  // seven digits: three bytes
      {u"", -1},
      // Two items announced, one stored: refused whole.
      {u"0200000000000000", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CWString(c.value).ToUtf8());
    // Refilled each time, because a case that empties the list would otherwise hide whether the
    // next one left it alone.
    restored.TimeList.ImportItems(panel.TimeList.ExportItems());
    g_Settings.currentSection = u"计划任务";
    WriteSettingText(u"时间列表", c.value);
    restored.LoadOrSaveSettings(false, false);
    EXPECT_EQ(restored.TimeList.itemCount, c.items < 0 ? 2 : c.items);
    if (c.items == 0) {
      EXPECT_EQ(restored.TimeList.GetSelectedItem(), -1);
    }
  }
  // A start writes the file.
  Click(panel.RunButton);
  EXPECT_NE(ReadFileBytes(settingsPath_.ToUtf8()).size(), 0u);
}

TEST(HexTextTest, DecodesAsStoredAndCountsOtherCharactersAsF) {
  // The length is given because the bytes begin with a null, which would end a plain C string at
  // once.
  EXPECT_EQ(HexText(CByteBuffer(std::string_view("\x00\x7f\xa0\xff", 4))), u"007FA0FF");
  EXPECT_EQ(BytesFromHex(u"007fA0FF").ToString(), std::string("\x00\x7f\xa0\xff", 4));
  EXPECT_EQ(BytesFromHex(u"G1").ToString(), "\xf1");
  // The place of the odd character matters: G1 gives F1, but 1G gives FF and not 1F.
  EXPECT_EQ(BytesFromHex(u"1G").ToString(), "\xff");
  // The third digit has no partner and is dropped.
  EXPECT_EQ(BytesFromHex(u"123").ToString(), "\x12");
}

TEST_F(SchedulePanelTest, JhrwStartsTheScheduleThroughBothRestores) {
  struct Case {
    const char16_t* argument;
    bool running;
  } cases[] = {{u"jhrw", true}, {u"JHRW", false}, {u"jhrwx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CWString(c.argument).ToUtf8());
    // The word also stands in second place in every case, so JHRW and jhrwx show that just the
    // first argument after the program counts, and that case and length must match.
    CAppInstance::SetArguments({u"/usr/bin/lumitra", c.argument, u"jhrw"});
    Panel p;
    Create(p);
    EXPECT_EQ(!p.IsIdle(), c.running);
    // A second restore must leave a running schedule running and not toggle it off.
    p.LoadOrSaveSettings(false, false);
    EXPECT_EQ(!p.IsIdle(), c.running);
    EXPECT_EQ(p.TickClock.GetInterval(), c.running ? 1000 : 0);
  }
  CAppInstance::SetArguments({u"/usr/bin/lumitra"});
  Panel none;
  Create(none);
  EXPECT_TRUE(none.IsIdle());
}

TEST_F(SchedulePanelShownTest, StartAtLoginWritesAndRemovesTheEntry) {
  CMessageBoxScript boxes;
  Click(panel.StartAtBootCheck.button);
  EXPECT_EQ(panel.StartAtBootCheck.IsChecked(), 1);
  const std::string entry = ReadFileBytes(AutostartEntryPath());
  // The entry passes the argument that makes a new panel start its schedule.
  EXPECT_NE(entry.find(QuoteExecArgument(ProgramPath()) + " \"jhrw\"\n"), std::string::npos)
      << entry;
  Click(panel.StartAtBootCheck.button);
  EXPECT_EQ(panel.StartAtBootCheck.IsChecked(), 0);
  EXPECT_NE(access(AutostartEntryPath().c_str(), F_OK), 0);
  EXPECT_TRUE(boxes.Requests().empty());

  // The configuration folder cannot hold an autostart folder: the box goes
  // back and says why.
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string config = old ? old : "";
  // A plain file in the folder's place, so no folder can be created beneath it.
  const std::string file = MakeTempDir("lumitra-noconfig") + "/file";
  WriteFileBytes(file, "x");
  setenv("XDG_CONFIG_HOME", file.c_str(), 1);
  Click(panel.StartAtBootCheck.button);
  // Put back before the checks, so that a failed assertion cannot leave later tests with the
  // broken folder.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(panel.StartAtBootCheck.IsChecked(), 0);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, u"信息:");
  EXPECT_NE(boxes.Requests()[0].text.ToUtf8().find(file), std::string::npos);
}

TEST_F(SchedulePanelShownTest, HelpShowsTheTextWithTheDefaultTaskNote) {
  CDialogCloser dialogs;
  Click(panel.HelpButton);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  // Kept for the second showing, which must be this text with the note added. An empty note leaves
  // out its heading and separator too.
  const CDialogCloser::Showing plain = dialogs.Shown()[0];
  EXPECT_EQ(plain.title, u"计划任务");
  EXPECT_TRUE(plain.readOnly);
  EXPECT_EQ(plain.content.Length(), 281);
  EXPECT_TRUE(plain.content.StartsWith(u"1、计划任务可以实现每天在指定时间点启动主界面的开始按钮"));
  EXPECT_TRUE(plain.content.EndsWith(u"。\r\n\r\n9、执行过的时间点显示为粗体"));

  panel.DefaultTaskNote = u"翻译默认文件夹";
  Click(panel.HelpButton);
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[1].content,
            plain.content +
                u"\r\n\r\n ----------------------------------  \r\n\r\n【默认任务】\r\n\r\n"
                u"翻译默认文件夹");
}

TEST_F(SchedulePanelShownTest, ClickingARowShowsItAndItsBoxUnticksIt) {
  Add(u"08:00:00");
  Add(u"08:00:01");
  PumpEvents();
  rg_CorvaneShuXingKuang& list = panel.TimeList;
  ASSERT_EQ(list.PaintedRowCount(), 2);
  // The middle of a painted row: with a margin of 4, a gap of 2 and a height of 20, row 1 gives 4
  // + 22 + 10 = 36.
  const auto rowY = [&](int32_t row) {
    return list.margin + row * (list.rowGap + list.rowHeightPx) + list.rowHeightPx / 2;
  };
  SimulateClick(list.itemCanvas, SimulatedButton::kLeft, list.rowLabelStart[1] + 2, rowY(1));
  PumpEvents();
  EXPECT_EQ(list.GetSelectedItem(), 1);
  EXPECT_EQ(Edit(), "08:00:01");
  // The first point's box, cleared by the user: it no longer fires.
  ASSERT_NE(list.rowCheckX[0], rg_CorvaneShuXingKuang::kNoX);
  // Seven pixels in hits the box, not the label beside it, so the click changes the tick.
  SimulateClick(list.itemCanvas, SimulatedButton::kLeft, list.rowCheckX[0] + 7, rowY(0));
  PumpEvents();
  EXPECT_EQ(list.GetItemCheckState(0), 0);
  Click(panel.RunButton);
  TickAt(kMorning);
  TickAt(kMorning + 1);
  EXPECT_EQ(log.texts, (std::vector<std::string>{"08:00:01"}));
  // While the schedule runs, a clicked row leaves the time shown.
  SimulateClick(list.itemCanvas, SimulatedButton::kLeft, list.rowLabelStart[0] + 2, rowY(0));
  PumpEvents();
  EXPECT_EQ(list.GetSelectedItem(), 0);
  // This is the time of the last tick, which happens to equal the other row's text. The clicked
  // row's own 08:00:00 appears once the run stops.
  EXPECT_EQ(Edit(), "08:00:01");
  Click(panel.RunButton);
  EXPECT_EQ(Edit(), "08:00:00");
}

TEST_F(SchedulePanelShownTest, CopiesAndStreamsItsPropertiesAndItsList) {
  Add(u"08:00:00");
  Add(u"2022/03/15", 0);
  panel.SettingsSection = u"计划任务2";
  panel.DefaultTaskNote = u"备注";
  panel.ExtraValue = 7;
  Panel copy;
  EXPECT_TRUE(copy.CopyFrom(panel));
  EXPECT_EQ(copy.SettingsSection, u"计划任务2");
  EXPECT_EQ(copy.DefaultTaskNote, u"备注");
  EXPECT_EQ(copy.ExtraValue, 7);
  EXPECT_EQ(copy.TimeList.itemCount, 2);
  EXPECT_EQ(copy.TimeList.GetItemText(1), u"2022/03/15");
  // A copy takes over properties and list but not the handler, so the original's receiver is not
  // called by the copy.
  EXPECT_FALSE(copy.TaskDue.IsBound());
  EXPECT_TRUE(panel.IsEqual(panel));
  EXPECT_FALSE(panel.IsEqual(copy));  // its windows are its own
  rg_CorvaneAnNiu button;
  // An object of another class; the volatile pointer makes the compiler fetch it at run time, so
  // the class check works on the real object.
  CBaseObject* volatile source = &button;
  EXPECT_FALSE(copy.CopyFrom(*source));

  CMemoryStreamDevice device;
  {
    // The block ends the writing stream before the device's bytes are read.
    CDataStream out(&device);
    panel.WriteToStream(&out);
  }
  Panel read;
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  read.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_EQ(read.SettingsSection, u"计划任务2");
  EXPECT_EQ(read.DefaultTaskNote, u"备注");
  EXPECT_EQ(read.ExtraValue, 7);
  // Never set in this test, so the value is the panel's default come through the stream.
  EXPECT_EQ(read.RunningImageId, 549);
  EXPECT_EQ(read.TimeList.itemCount, 2);
  EXPECT_EQ(read.RunButton.GetCaption(), u"运行");
}
