// Drives the main window's runs end to end against a fake keyed service on
// 127.0.0.1, over temporary folder trees.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QTimer>

#include "app/file_output.h"
#include "app/job_state.h"
#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "base/app_values.h"
#include "platform/os/data_folder.h"
#include "platform/os/desktop_shell.h"
#include "platform/os/process_launcher.h"
#include "platform/os/system.h"
#include "platform/ui/clock.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/test_input.h"
#include "platform/ui/ui_thread.h"
#include "services/settings_store.h"
#include "tests/app/baidu_window.h"
#include "tests/app/local_time.h"
#include "tests/app/thread_state.h"
#include "tests/common/fake_engine_services.h"
#include "tests/common/scoped_env.h"
#include "tests/common/test_env.h"
#include "tests/ui_common/gui_test_support.h"

namespace fs = std::filesystem;

namespace {

// "f<i>.txt", built by appending: GCC 12 reports a false overlap for
// "f" + std::to_string(i) under -Werror.
std::string NumberedFile(int i) {
  std::string name = "f";
  name += std::to_string(i);
  name += ".txt";
  return name;
}

using Window = rg_ZhuChuangKouLei;
using Panel = rg_CorvaneJiHuaRenWuLei1;

CWString W(const std::string& s) { return CWString::FromUtf8(s); }

// Writes down every program the window would start.
class RecordingLauncher : public IProcessLauncher {
 public:
  // The lock lets a program be started on one thread while the test reads the list on another.
  // Returning true tells the caller that the start worked.
  bool Start(const std::vector<std::string>& argv) override {
    std::lock_guard<std::mutex> hold(mutex_);
    started_.push_back(argv);
    return true;
  }
  // Goes through Start, so that waited-for programs land in the same list, and reports exit code 0
  // without running anything.
  int Run(const std::vector<std::string>& argv, int) override {
    Start(argv);
    return 0;
  }
  bool HasProgram(const std::string&) override { return true; }
  // Returns a copy, so the caller can walk it without holding the lock while further starts come
  // in.
  std::vector<std::vector<std::string>> Started() {
    std::lock_guard<std::mutex> hold(mutex_);
    return started_;
  }
  // Whether any started command line holds the text.
  bool Mentions(const std::string& text) {
    // A substring search: a path is also found inside a longer argument, such as one that carries
    // a prefix before it.
    for (const auto& argv : Started())
      for (const std::string& a : argv)
        if (a.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::string>> started_;
};

// Every regular file below a folder with its bytes, by relative path.
std::map<std::string, std::string> TreeContents(const std::string& root) {
  // A missing root gives an empty map, so the callers can compare sizes without checking for the
  // folder first. Empty folders leave no entry; tests that must rule out a new folder ask
  // fs::exists instead.
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).string()] = ReadFileBytes(e.path().string());
  return files;
}

// Clicks a row of the result list (its slot from the top of the view).
void SimulateCellClick(Window& w, int row) {
  rg_CorvaneChaoLieKuang& list = w.Corvane超列框;
  // Aims at the middle of the row's slot. With a pitch of 20 and row 3 at the top, row 5 lies at
  // (5 - 3) * 20 + 10 = 50. The row has to be in view, or the point falls outside the list.
  const int32_t y = (row - list.FirstVisibleRow()) * list.RowPitch() + list.RowPitch() / 2;
  SimulateMouseMove(list.rowCanvas, 60, y);
  SimulateMousePress(list.rowCanvas, SimulatedButton::kLeft, 60, y, 0);
  SimulateMouseRelease(list.rowCanvas, SimulatedButton::kLeft, 60, y, 0);
  PumpEvents();
}

class JobRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A data folder and a settings store of its own, as the start-up has them.
    home_ = MakeTempDir("job-run-home");
    setenv("LUMITRA_HOME", home_.c_str(), 1);
    ResetAppValues();
    g_ProgramTitle = kProgramTitle;
    g_Settings.valueHashes.Clear();
    g_Settings.Load(DataFilePath(kSettingsFileName), rg_CorvanePeiZhiJiLei::kLoadTakeOverOld);
    SetProcessLauncher(&launcher_);
    service_ = std::make_unique<FakeKeyedService>(FakeKeyedService::kBaidu, "app", "secret");
    service_->HandleAtMost(8);
    ASSERT_TRUE(service_->Start());
    base_ = MakeTempDir("job-run");
    window_ = std::make_unique<Window>();
    ASSERT_TRUE(window_->CreateForm(0, 0, Window::kDesignWidth, Window::kDesignHeight));
    window_->Show();
    PumpEvents();
    Window& w = *window_;
    ChooseBaiduService(w, u"app", u"secret");
    w.编辑框线程数.SetText(u"3");
    w.编辑框文件过滤.SetText(u"*.htm|*.txt");
    w.选择框翻译文件名.SetChecked(1);
    w.选择框新位置保存.SetChecked(1);
    w.选择框删除原文件.SetChecked(0);
    w.选择框遍历子目录.SetChecked(0);
    w.选择框始终滚动到末尾.SetChecked(0);
    w.选择框保留关键词.SetChecked(0);
    w.Corvane按钮转译伪原创.checked = 0;
    w.组合框文件编码.SetSelectedIndex(0);
    w.组合框文件输出编码.SetSelectedIndex(0);
    SetBatch(true);
    SetRunFolderChooser([this](const CWString&, const CWString&) { return W(base_); });
  }
  void TearDown() override {
    polls_.clear();
    SetRunFolderChooser(nullptr);
    SetOpenFileResponder(nullptr);
    window_.reset();
    PumpEvents();
    SetProcessLauncher(nullptr);
  }

  void SetBatch(bool on) {
    Window& w = *window_;
    w.Corvane按钮批量翻译.checked = on ? 1 : 0;
    w.OnButtonClick(&w.Corvane按钮批量翻译);
  }
  std::string Path(const std::string& rel) const { return base_ + "/" + rel; }
  void Write(const std::string& rel, const std::string& text) { WriteFileBytes(Path(rel), text); }
  // The start button as the user clicks it.
  void ClickStart() { window_->StartOrStop(0, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(), u""); }
  void Retry() { window_->StartOrStop(1, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(), u""); }
  bool Idle() const { return window_->Corvane按钮开始翻译.GetCaption() == g_IdleStartCaption; }
  int Rows() const { return window_->Corvane超列框.GetRowCount(); }
  std::string Cell(int row, int column) const {
    return window_->Corvane超列框.GetCellText(row, column).ToUtf8();
  }
  int Image(int row) const { return window_->Corvane超列框.GetRowImage(row); }
  int FailedRows() const {
    int n = 0;
    for (int r = 0; r < Rows(); ++r) n += Image(r) == 2 ? 1 : 0;
    return n;
  }
  // Waits, draining, until the window's threads are done.
  void WaitForThreads() {
    for (int i = 0; i < 20000 && (window_->RunningThreadCount() > 0 || !Idle()); ++i)
      ProcessUiEventsOrWait(2);
    PumpEvents();
  }
  // Runs `fn` once on the UI thread, from within the run's drains, as soon
  // as the fake has received `requests` requests in all.
  void WhenRequests(size_t requests, std::function<void()> fn) {
    QTimer* poll = polls_.emplace_back(std::make_unique<QTimer>()).get();
    QObject::connect(poll, &QTimer::timeout, [this, poll, requests, fn = std::move(fn)] {
      if (service_->RequestCount() < requests) return;
      poll->stop();
      fn();
    });
    poll->start(1);
  }

  RecordingLauncher launcher_;
  CMessageBoxScript boxes_;
  std::unique_ptr<FakeKeyedService> service_;
  std::unique_ptr<Window> window_;
  std::string base_;
  std::string home_;
  std::vector<std::unique_ptr<QTimer>> polls_;
};

TEST_F(JobRunTest, AFolderRunMirrorsSubFoldersIntoTheOutputTree) {
  Write("a.htm", "<p>one</p>");
  Write("sub/b.txt", "two");
  Write("sub/skip.bin", "not matched");
  Write("翻译结果/old.htm", "an earlier output is never translated");
  window_->选择框遍历子目录.SetChecked(1);
  // Taken before the run, so it also holds old.htm and skip.bin; both must come through unchanged.
  const auto before = TreeContents(base_);
  ClickStart();

  ASSERT_TRUE(Idle());
  // Four files lie below the folder: skip.bin fails the filter and old.htm sits in the output
  // tree, which leaves a.htm and sub/b.txt.
  ASSERT_EQ(Rows(), 2);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Image(r), 1) << Cell(r, 1);
    // With start position 0, rfind can match nowhere but at the beginning, so a result of 0 means
    // that the text starts with the phrase. The same test is used for prefixes throughout.
    EXPECT_EQ(Cell(r, 1).rfind("100% 翻译结果：用时 ", 0), 0u) << Cell(r, 1);
    EXPECT_FALSE(Cell(r, 2).empty());
  }
  // Sources intact; the outputs lie in the mirrored tree, named by title.
  for (const auto& [rel, bytes] : before) EXPECT_EQ(ReadFileBytes(Path(rel)), bytes) << rel;
  const auto out = TreeContents(Path("翻译结果"));
  // The two new outputs and old.htm.
  EXPECT_EQ(out.size(), 3u);
  // Row 1 is the file from the sub-folder: the folder's own files are listed before those below
  // it. Column 2 holds the title that named the output.
  EXPECT_TRUE(fs::exists(Path("翻译结果/sub/" + Cell(1, 2) + ".txt"))) << Cell(1, 2);
  EXPECT_TRUE(fs::exists(Path("翻译结果/" + Cell(0, 2) + ".htm"))) << Cell(0, 2);
  // The report, then the output folder opened on OK.
  ASSERT_FALSE(boxes_.Requests().empty());
  const std::string report = boxes_.Requests().back().text.ToUtf8();
  EXPECT_EQ(report.rfind("翻译完成！用时 ", 0), 0u) << report;
  EXPECT_NE(report.find("，总字数 "), std::string::npos);
  EXPECT_NE(report.find(base_ + "/翻译结果"), std::string::npos) << report;
  EXPECT_TRUE(launcher_.Mentions(base_ + "/翻译结果"));
}

TEST_F(JobRunTest, InPlaceOutputKeepsTheSourceInTheBackupTree) {
  Write("sub/a.htm", "<p>one</p>");
  Write("原文件备份/sub/a.htm", "an earlier backup");
  window_->选择框遍历子目录.SetChecked(1);
  // With the file name left untranslated and no new location, the output path is the source path,
  // which forces the backup.
  window_->选择框翻译文件名.SetChecked(0);
  window_->选择框新位置保存.SetChecked(0);
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 1) << Cell(0, 1);
  EXPECT_EQ(Cell(0, 2), "a");
  EXPECT_NE(ReadFileBytes(Path("sub/a.htm")), "<p>one</p>");
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/sub/a.htm")), "an earlier backup");
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/sub/a (2).htm")), "<p>one</p>");
}

TEST_F(JobRunTest, TwelveFilesOnThreeWorkersNeverQueueMoreThanThree) {
  for (int i = 0; i < 12; ++i) Write(NumberedFile(i), "text " + std::to_string(i));
  std::atomic<int> most{0};
  // The translator runs on the fake's side while the run is busy, so it gets the plain pointer and
  // keeps its counts in atomics.
  Window* w = window_.get();
  // Makes every request last long enough for the workers to overlap; without that the lower bound
  // of 2 below might not be reached.
  service_->SetLatencyMs(30);
  // The last files answer slowly, so that the countdown of the workers still
  // busy stands long enough to be seen on a loaded machine.
  std::atomic<int> answered{0};
  service_->SetTranslator(
      [&most, &answered, w](const std::string& line, const std::string&, const std::string& to) {
        most = std::max(most.load(), w->线程池.QueuedPlusBusy());
        // File names are translated too, so only lines starting with "text " are counted. The
        // twelve bodies count up to 12, and the answers numbered 10, 11 and 12 wait: one for each
        // of the three workers.
        if (line.rfind("text ", 0) == 0 && ++answered > 9)
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return to + ":" + line;
      });
  std::vector<std::string> captions;
  // ClickStart does not return until the run is over, so the captions in between can be seen only
  // by a timer that fires inside the run's own event drains.
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout,
                   [&] { captions.push_back(w->Corvane按钮开始翻译.GetCaption().ToUtf8()); });
  sampler.start(1);
  ClickStart();
  sampler.stop();
  EXPECT_EQ(Rows(), 12);
  EXPECT_EQ(FailedRows(), 0);
  EXPECT_LE(most.load(), 3);
  EXPECT_GE(most.load(), 2);
  // The full count must have been on the button at some moment; the countdown after it is matched
  // by its prefix, since the number seen depends on timing.
  EXPECT_NE(std::find(captions.begin(), captions.end(), "停止翻译(12)"), captions.end());
  EXPECT_NE(
      std::find_if(captions.begin(), captions.end(),
                   [](const std::string& c) { return c.rfind("即将停止，剩余线程(", 0) == 0; }),
      captions.end());
  // The pool is shut down at the end of the run and does not linger until the next one.
  EXPECT_EQ(w->线程池.MaxThreads(), 0);
}

TEST_F(JobRunTest, AStopMidRunLeavesEverySourceAndQueuesNoMore) {
  for (int i = 0; i < 20; ++i) Write(NumberedFile(i), "text " + std::to_string(i));
  const auto before = TreeContents(base_);
  service_->SetLatencyMs(40);
  window_->编辑框线程数.SetText(u"2");
  std::vector<std::string> captions;
  // At the third request this click arrives inside the outer ClickStart, which is still on the
  // stack, and must be taken as a stop.
  WhenRequests(3, [&] {
    ClickStart();  // during the run: the stop request
    captions.push_back(window_->Corvane按钮开始翻译.GetCaption().ToUtf8());
  });
  ClickStart();
  ASSERT_TRUE(Idle());
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(captions[0], "正在停止");
  // The exact number depends on timing. With two workers and the stop after three requests, some
  // rows exist and most files were never queued.
  EXPECT_LT(Rows(), 20);
  EXPECT_GT(Rows(), 0);
  for (const auto& [rel, bytes] : before) EXPECT_EQ(ReadFileBytes(Path(rel)), bytes) << rel;
  // A flag left standing would end the next run before it began.
  EXPECT_EQ(JobStopRequested(), 0);
  // The next run walks the folder normally.
  ClickStart();
  // The list holds 20 rows and not the stopped run's rows plus 20: a new run replaces the list.
  EXPECT_EQ(Rows(), 20);
  EXPECT_EQ(FailedRows(), 0);
}

TEST_F(JobRunTest, ServiceErrorsFailTheRowsAndTheRetryMendsThem) {
  Write("a.htm", "<p>one</p>");
  Write("b.htm", "<p>two</p>");
  Write("c.htm", "<p>three</p>");
  const auto before = TreeContents(base_);
  service_->SetDefaultAnswer(FakeAnswer::kErrorCode);
  service_->SetErrorNumber("54003");
  ClickStart();
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(FailedRows(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(r, 1).rfind("翻译失败：", 0), 0u) << Cell(r, 1);
  // Equal maps mean both that the sources are unchanged and that no output or backup file has
  // appeared.
  EXPECT_EQ(TreeContents(base_), before);

  service_->SetDefaultAnswer(FakeAnswer::kTranslate);
  Retry();
  // The retry works on the rows that are there and adds none.
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(FailedRows(), 0);
  const std::string report = boxes_.Requests().back().text.ToUtf8();
  EXPECT_EQ(report.rfind("重新翻译完成！", 0), 0u) << report;
  EXPECT_EQ(TreeContents(Path("翻译结果")).size(), 3u);
}

TEST_F(JobRunTest, AFailedTransferSaysWhyInEachRowAndInTheSingleModeBox) {
  Write("a.htm", "<p>one</p>");
  Write("b.txt", "two");
  {
    ScopedEnv closed("LUMITRA_BAIDU_URL", "http://127.0.0.1:9");
    ClickStart();
  }
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 2);
  const std::string refused = "翻译失败：无法连接 127.0.0.1:9（";
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Cell(r, 1).rfind(refused, 0), 0u) << Cell(r, 1);
    EXPECT_GT(Cell(r, 1).size(), refused.size() + 3) << "libcurl's reason is missing";
  }

  // A reply too large to read, in single mode.
  SetBatch(false);
  Window& w = *window_;
  service_->SetDefaultAnswer(FakeAnswer::kCustom);
  service_->SetCustomReply([](const FakeKeyedExchange&) { return std::string(5 << 20, ' '); });
  w.Corvane超级编辑框待翻译内容.SetText(u"hello");
  ClickStart();
  WaitForThreads();
  EXPECT_EQ(w.Corvane超级编辑框翻译结果.GetText(), u"翻译失败：回复过大（5242880 字节）");
}

TEST_F(JobRunTest, TimeoutsAndResetsFailRowsWithoutTouchingSources) {
  // Holds to the end of the test, so the retry runs under the short limit as well.
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "300");
  Write("a.htm", "<p>one</p>");
  Write("b.htm", "<p>two</p>");
  const auto before = TreeContents(base_);
  // Well above the limit of 300, so the client gives up first.
  service_->SetStallMs(1500);
  service_->SetDefaultAnswer(FakeAnswer::kStall);
  ClickStart();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 2);
  EXPECT_EQ(TreeContents(base_), before);
  // A server that is gone: connections are refused.
  service_.reset();
  Retry();
  EXPECT_EQ(FailedRows(), 2);
  EXPECT_EQ(TreeContents(base_), before);
}

TEST_F(JobRunTest, AnUnwritableOutputFolderFailsTheRowsThenTheRetryWrites) {
  Write("a.htm", "<p>one</p>");
  Write("b.htm", "<p>two</p>");
  // Asks for the sources to be moved away, which must not happen as long as their outputs are not
  // written.
  window_->选择框删除原文件.SetChecked(1);
  // A file where the output tree should go: no folder can be made there.
  Write("翻译结果", "in the way");
  ClickStart();
  // Cleared before the first assertion, so that the retry finds the way free.
  fs::remove(Path("翻译结果"));
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 2);
  EXPECT_EQ(ReadFileBytes(Path("a.htm")), "<p>one</p>");
  EXPECT_EQ(ReadFileBytes(Path("b.htm")), "<p>two</p>");
  EXPECT_FALSE(fs::exists(Path("原文件备份")));
  Retry();
  EXPECT_EQ(FailedRows(), 0);
  // Moved into the backup only now that the outputs are written.
  EXPECT_FALSE(fs::exists(Path("a.htm")));
  EXPECT_EQ(ReadFileBytes(Path("原文件备份/a.htm")), "<p>one</p>");
  EXPECT_EQ(TreeContents(Path("翻译结果")).size(), 2u);
}

TEST_F(JobRunTest, ValidationRefusesTheSameLanguageAndAutoWithBackTranslation) {
  Window& w = *window_;
  // Index 0 of the source list is the automatic choice, so the languages stand one place further
  // down than in the target list: source 1 and target 0 name the same language.
  w.组合框来源语言new.SetSelectedIndex(1);
  w.组合框目标语言new.SetSelectedIndex(0);
  ClickStart();
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text.ToUtf8(), "来源语言和目标语言不能相同！");
  w.组合框来源语言new.SetSelectedIndex(0);
  // Set without calling the handler; the start reads the state itself.
  w.Corvane按钮转译伪原创.checked = 1;
  ClickStart();
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  EXPECT_EQ(boxes_.Requests()[1].text.ToUtf8().rfind("转译伪原创时，来源语言不能为自动！", 0), 0u);
  EXPECT_TRUE(Idle());
  // Both refusals come before anything is sent.
  EXPECT_EQ(service_->RequestCount(), 0u);
}

TEST_F(JobRunTest, CancelledFolderChoiceStartsNothing) {
  // An empty path is what a cancelled dialog gives.
  SetRunFolderChooser([](const CWString&, const CWString&) { return CWString(); });
  ClickStart();
  EXPECT_TRUE(Idle());
  // A cancelled choice must stay silent; a loop in place of a count prints the text of the
  // unexpected box.
  for (const auto& r : boxes_.Requests()) ADD_FAILURE() << r.text.ToUtf8();
}

TEST_F(JobRunTest, CtrlSelectsFilesWithoutTheFilter) {
  Write("x/a.bin", "one");
  Write("y/b.htm", "two");
  // Reports Ctrl as held down while the start is handled, which brings up the file dialog in place
  // of the folder choice. a.bin does not match "*.htm|*.txt" and must get its row all the same.
  CFakeInputState keys;
  keys.SetKeyDown(kVkControl, true);
  SetOpenFileResponder([this](const OpenFileRequest& r) {
    EXPECT_TRUE(r.multiSelect);
    return std::vector<CWString>{W(Path("x/a.bin")), W(Path("y/b.htm"))};
  });
  ClickStart();
  keys.SetKeyDown(kVkControl, false);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 0);
  // The first file's folder is the base; the second keeps its trees beside it.
  EXPECT_EQ(TreeContents(Path("x/翻译结果")).size(), 1u);
  EXPECT_EQ(TreeContents(Path("y/翻译结果")).size(), 1u);
  // With two output folders, the report names the one under the base.
  EXPECT_NE(boxes_.Requests().back().text.ToUtf8().find(Path("x") + "/翻译结果"),
            std::string::npos);
}

TEST_F(JobRunTest, DroppedFilesAndFoldersRunAndADropDuringARunStopsIt) {
  Write("d1/a.htm", "one");
  Write("d1/b.htm", "two");
  Write("d2/c.htm", "three");
  Write("d22/e.htm", "sibling");
  Window& w = *window_;
  // The arguments are the number of dropped items, the index of this one and its path. The first
  // two calls merely collect; the call with the last index starts one run over all three.
  w.OnFilesDropped(3, 0, W(Path("d1/a.htm")));
  w.OnFilesDropped(3, 1, W(Path("d1/b.htm")));
  w.OnFilesDropped(3, 2, W(Path("d2")));
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(FailedRows(), 0);
  EXPECT_EQ(TreeContents(Path("d1/翻译结果")).size(), 2u);
  // The dropped folder is its files' base folder, whatever its name's start.
  EXPECT_EQ(TreeContents(Path("d2/翻译结果")).size(), 1u);
  // "d22" starts with the text "d2" but was not dropped, so nothing below it may be touched.
  EXPECT_FALSE(fs::exists(Path("d22/翻译结果")));

  for (int i = 0; i < 10; ++i) Write("d3/f" + std::to_string(i) + ".txt", "x");
  service_->SetLatencyMs(40);
  // The earlier run has already been counted, hence the + 1. The drop that comes in the middle
  // counts as a stop, and its own files are not queued.
  WhenRequests(service_->RequestCount() + 1, [&] { w.OnFilesDropped(1, 0, W(Path("d1"))); });
  w.OnFilesDropped(1, 0, W(Path("d3")));
  EXPECT_TRUE(Idle());
  EXPECT_LT(Rows(), 10);
}

TEST_F(JobRunTest, ARowReTranslationWritesToItsOwnRowAfterASort) {
  Write("a.htm", "<p>one</p>");
  Write("b.htm", "<p>two</p>");
  // One failure for the first request, then normal answers. With a single worker exactly one row
  // fails, though which file it hits is left open and looked up below.
  service_->QueueAnswers({FakeAnswer::kErrorCode});
  service_->SetErrorNumber("54003");
  window_->编辑框线程数.SetText(u"1");
  ClickStart();
  ASSERT_EQ(Rows(), 2);
  ASSERT_EQ(FailedRows(), 1);
  const int failed = Image(0) == 2 ? 0 : 1;
  const std::string failedName = Cell(failed, 0);
  // Sort so that the failed row moves, then re-translate it.
  Window& w = *window_;
  // Two sorts go through both directions, so the rows are no longer sure to stand where the run
  // put them.
  w.SortListByColumn(0);
  w.SortListByColumn(0);
  // The row is found again by its name in column 0, since its old index may now belong to the
  // other file.
  int row = 0;
  while (Cell(row, 0) != failedName) ++row;
  // SimulateCellClick reckons from the first visible row, so the row must be in view before the
  // click.
  w.Corvane超列框.EnsureVisible(row);
  SimulateCellClick(w, row);
  w.OnListRowRightClick();
  // The re-translation runs on a thread of its own and outlasts the handler.
  WaitForThreads();
  EXPECT_EQ(FailedRows(), 0);
  EXPECT_EQ(Cell(row, 0), failedName);
  EXPECT_EQ(Cell(row, 1).rfind("100% 翻译结果：", 0), 0u) << Cell(row, 1);
}

TEST_F(JobRunTest, SortingTogglesItsDirectionAndIsRefusedDuringARun) {
  Write("b.txt", "2");
  Write("a.txt", "1");
  Write("c.txt", "3");
  ClickStart();
  Window& w = *window_;
  w.SortListByColumn(0);
  // The sort flag is a global that other tests may have turned, so the direction is read after the
  // first sort and only the reversal is checked.
  const bool ascending = g_ListSortFlag == 1;
  EXPECT_EQ(Cell(0, 0), ascending ? "a" : "c");
  w.SortListByColumn(0);
  EXPECT_EQ(Cell(0, 0), ascending ? "c" : "a");
  EXPECT_EQ(w.Corvane超列框.GetColumnTitle(0).ToUtf8(), "文章标题");

  service_->SetLatencyMs(60);
  // The sort is asked for in the middle of the run, once its first request is out, and should
  // bring up a message instead of moving the rows.
  WhenRequests(service_->RequestCount() + 1, [&] { w.SortListByColumn(0); });
  ClickStart();
  bool refused = false;
  for (const auto& r : boxes_.Requests()) refused |= r.text.ToUtf8() == "查询时不能排序！";
  EXPECT_TRUE(refused);
}

TEST_F(JobRunTest, OpeningARowsFileAndShowingItSelected) {
  Write("a.htm", "<p>one</p>");
  ClickStart();
  Window& w = *window_;
  w.OpenRowFile(0, 0);
  EXPECT_TRUE(launcher_.Mentions(Path("a.htm")));
  CFakeInputState keys;
  keys.SetKeyDown(kVkControl, true);
  const size_t opened = launcher_.Started().size();
  w.OpenRowFile(0, 2);
  keys.SetKeyDown(kVkControl, false);
  WaitForFileManagerCalls();
  // Shown selected by the file manager, not opened.
  ASSERT_EQ(w.输出文件列表.GetCount(), 1);
  const std::vector<std::vector<std::string>> calls = launcher_.Started();
  ASSERT_EQ(calls.size(), opened + 1);
  const std::vector<std::string>& shown = calls.back();
  EXPECT_EQ(shown[0], "gdbus");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "org.freedesktop.FileManager1.ShowItems"),
            shown.end());
  EXPECT_EQ(shown[shown.size() - 2], "['" + FileUriFromPath(w.输出文件列表[0]) + "']");
  // The status column and a missing file open nothing.
  const size_t started = launcher_.Started().size();
  w.OpenRowFile(0, 1);
  fs::remove(Path("a.htm"));
  w.OpenRowFile(0, 0);
  w.OpenRowFile(-1, 0);
  EXPECT_EQ(launcher_.Started().size(), started);
}

// A file manager that does not answer: its call waits until it is let go
// (or for two seconds), then reports no answer.
class SilentFileManager : public RecordingLauncher {
 public:
  int Run(const std::vector<std::string>& argv, int) override {
    Start(argv);
    std::unique_lock<std::mutex> hold(callMutex_);
    came_ = true;
    waiting_ = true;
    changed_.notify_all();
    changed_.wait_for(hold, std::chrono::seconds(2), [this] { return letGo_; });
    waiting_ = false;
    return -1;
  }
  // Waits (a while at most) until the call has come.
  bool Called() {
    std::unique_lock<std::mutex> hold(callMutex_);
    return changed_.wait_for(hold, std::chrono::seconds(10), [this] { return came_; });
  }
  bool Waiting() {
    std::lock_guard<std::mutex> hold(callMutex_);
    return waiting_;
  }
  void LetGo() {
    std::lock_guard<std::mutex> hold(callMutex_);
    letGo_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex callMutex_;
  std::condition_variable changed_;
  bool came_ = false;
  bool waiting_ = false;
  bool letGo_ = false;
};

TEST_F(JobRunTest, ShowingAFileSelectedNeverHoldsTheWindowUp) {
  Write("a.htm", "<p>one</p>");
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  Window& w = *window_;
  SilentFileManager fileManager;
  SetProcessLauncher(&fileManager);
  CFakeInputState keys;
  keys.SetKeyDown(kVkControl, true);
  rg_CorvaneChaoLieKuang& list = w.Corvane超列框;
  const int32_t y = list.RowPitch() / 2;
  SimulateMouseMove(list.rowCanvas, 60, y);
  SimulateDoubleClick(list.rowCanvas, SimulatedButton::kLeft, 60, y);
  keys.SetKeyDown(kVkControl, false);
  bool processed = false;
  PostToUiThread([&] { processed = true; });
  ASSERT_TRUE(fileManager.Called());
  PumpEvents();
  EXPECT_TRUE(processed);
  EXPECT_TRUE(fileManager.Waiting());
  // No answer: the folder opens instead.
  fileManager.LetGo();
  WaitForFileManagerCalls();
  SetProcessLauncher(&launcher_);
  const std::vector<std::vector<std::string>> started = fileManager.Started();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0][0], "gdbus");
  EXPECT_EQ(started[0][started[0].size() - 2], "['" + FileUriFromPath(W(Path("a.htm"))) + "']");
  EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-open", base_}));
}

TEST_F(JobRunTest, AReplacedRunTakesNoStaleReTranslation) {
  Write("a.htm", "<p>one</p>");
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  // Clears the first run's output, so that the count at the end covers only what is written from
  // here on.
  fs::remove_all(Path("翻译结果"));
  // A re-translation of a.htm that ends after a new run has replaced the
  // lists, in which file 0 is b.htm.
  service_->SetLatencyMs(300);
  Window& w = *window_;
  const size_t sent = service_->RequestCount();
  SimulateCellClick(w, 0);
  w.OnListRowRightClick();
  // Waits until the re-translation's request is really out. A run started earlier could replace
  // the lists before there was any stale work to test.
  for (int i = 0; i < 5000 && service_->RequestCount() == sent; ++i) ProcessUiEventsOrWait(2);
  fs::remove(Path("a.htm"));
  Write("b.htm", "<p>b</p>");
  ClickStart();
  WaitForThreads();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "b");
  // The late answer belongs to file 0 of the old lists; written by index alone it would land in
  // b's row.
  EXPECT_EQ(Image(0), 1);
  // Only b's output: the stale translation wrote nothing.
  EXPECT_EQ(TreeContents(Path("翻译结果")).size(), 1u);
  // The list of output files must not have taken in the stale path either.
  EXPECT_EQ(w.输出文件列表.GetCount(), 1);
}

int64_t g_scheduleNow = 0;
int64_t ScheduleNow() { return g_scheduleNow; }
const int64_t kMorning = Local(2022, 3, 15, 8, 0, 0);

// The schedule of the window's panel, running on a clock of the test's.
class ScheduledRunTest : public JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    SetManualClocks(true);
    g_scheduleNow = kMorning - 2;
    rg_CorvaneRiJiShiJianLei::SetClock(&ScheduleNow);
    Write("user/a.htm", "one");
    Write("user/b.htm", "two");
    Write("scheduled/c.htm", "three");
    window_->编辑框默认文件夹路径.SetText(W(Path("scheduled")));
    SetRunFolderChooser([this](const CWString&, const CWString&) { return W(Path("user")); });
  }
  void TearDown() override {
    rg_CorvaneRiJiShiJianLei::SetClock(nullptr);
    SetManualClocks(false);
    JobRunTest::TearDown();
  }
  Panel& Schedule() { return window_->Corvane计划任务; }
  // The user starts the schedule with these time points.
  void StartSchedule(const std::vector<const char16_t*>& points) {
    for (const char16_t* p : points) Schedule().TimeList.InsertItem(-1, p, 0, -1, 0, 1);
    Schedule().OnButtonClick(&Schedule().RunButton);
    ASSERT_FALSE(Schedule().IsIdle());
  }
  // One tick of the schedule's clock at `seconds`.
  void TickAt(int64_t seconds) {
    g_scheduleNow = seconds;
    AdvanceClocks(1000);
  }
  int Reports() const {
    int n = 0;
    for (const auto& r : boxes_.Requests()) n += r.text.ToUtf8().find("翻译完成") == 0 ? 1 : 0;
    return n;
  }
  size_t ScheduledOutputs() { return TreeContents(Path("scheduled/翻译结果")).size(); }
};

TEST_F(ScheduledRunTest, ADueTimeDuringAUsersRunRunsAfterItWithoutAReport) {
  StartSchedule({u"08:00:00"});
  service_->SetLatencyMs(60);
  WhenRequests(1, [&] { TickAt(kMorning); });
  ClickStart();
  EXPECT_TRUE(Idle());
  // The user's run reported; the scheduled one ran after it, silently.
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(ScheduledOutputs(), 1u);
  EXPECT_EQ(TreeContents(Path("user/翻译结果")).size(), 2u);
  EXPECT_EQ(Schedule().RunButton.GetCaption(), u"停止");
}

TEST_F(ScheduledRunTest, ADueTimeDuringACancelledDialogRunsOnceItCloses) {
  StartSchedule({u"08:00:00", u"08:00:01"});
  Window& w = *window_;
  // The folder dialog, then the file dialog (Ctrl held), each cancelled.
  SetRunFolderChooser([&](const CWString&, const CWString&) {
    TickAt(kMorning);
    return CWString();
  });
  ClickStart();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(ScheduledOutputs(), 1u);
  EXPECT_EQ(Reports(), 0);

  fs::remove_all(Path("scheduled/翻译结果"));
  CFakeInputState keys;
  keys.SetKeyDown(kVkControl, true);
  SetOpenFileResponder([&](const OpenFileRequest&) {
    TickAt(kMorning + 1);
    return std::vector<CWString>();
  });
  ClickStart();
  keys.SetKeyDown(kVkControl, false);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(ScheduledOutputs(), 1u);
  EXPECT_EQ(Reports(), 0);
  EXPECT_EQ(w.Corvane计划任务.TimeList.GetItemExpandState(1), 1);
}

TEST_F(ScheduledRunTest, AStoppedScheduleForgetsItsWaitingDueTime) {
  StartSchedule({u"08:00:00"});
  service_->SetLatencyMs(60);
  WhenRequests(1, [&] {
    TickAt(kMorning);
    Schedule().OnButtonClick(&Schedule().RunButton);
  });
  ClickStart();
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Schedule().IsIdle());
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(ScheduledOutputs(), 0u);
}

TEST_F(ScheduledRunTest, AWaitingDueTimeHoldsTheScheduleWhileItRuns) {
  StartSchedule({u"08:00:00", u"08:00:30"});
  service_->SetLatencyMs(60);
  WhenRequests(1, [&] { TickAt(kMorning); });
  std::vector<std::string> captions;
  std::vector<int32_t> intervals;
  // The user's two files, then the scheduled one: a point that falls due
  // meanwhile is skipped.
  WhenRequests(3, [&] {
    captions.push_back(Schedule().RunButton.GetCaption().ToUtf8());
    intervals.push_back(Schedule().TickClock.GetInterval());
    TickAt(kMorning + 30);
  });
  ClickStart();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(captions, (std::vector<std::string>{"正在执行中"}));
  EXPECT_EQ(intervals, (std::vector<int32_t>{0}));
  EXPECT_EQ(service_->RequestCount(), 3u);
  EXPECT_EQ(Schedule().TimeList.GetItemExpandState(1), 0);
  EXPECT_EQ(Schedule().RunButton.GetCaption(), u"停止");
  EXPECT_EQ(Schedule().TickClock.GetInterval(), 1000);
  TickAt(kMorning + 31);
  EXPECT_EQ(service_->RequestCount(), 3u);
}

TEST_F(JobRunTest, SingleModeTranslatesTheSourceBoxAndSummarises) {
  SetBatch(false);
  Window& w = *window_;
  w.Corvane超级编辑框待翻译内容.SetText(u"hello\r\nworld");
  // The result box shows the progress while the request is out.
  service_->SetLatencyMs(100);
  std::vector<std::string> shown;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout,
                   [&] { shown.push_back(w.Corvane超级编辑框翻译结果.GetText().ToUtf8()); });
  sampler.start(5);
  ClickStart();
  // In single mode ClickStart returns while the work goes on, so the running state can be checked
  // directly.
  EXPECT_EQ(w.Corvane按钮开始翻译.GetCaption().ToUtf8(), "停止翻译");
  // The mode must not change under a request that is still out.
  EXPECT_FALSE(w.Corvane按钮批量翻译.IsEnabled());
  WaitForThreads();
  sampler.stop();
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(w.Corvane按钮批量翻译.IsEnabled());
  EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                         [](const std::string& t) {
                           // The count must stand before the source text. Were "hello" missing,
                           // find would give npos, the largest value, and the comparison would
                           // hold, so its presence is tested separately.
                           return t.find("% 正在翻译（") != std::string::npos &&
                                  t.find("字") < t.find("hello") &&
                                  t.find("hello") != std::string::npos;
                         }),
            shown.end());
  const std::string result = w.Corvane超级编辑框翻译结果.GetText().ToUtf8();
  EXPECT_NE(result.find("hello"), std::string::npos) << result;
  // Here npos means that the text does not start with the failure prefix.
  EXPECT_EQ(result.rfind("翻译失败：", 0), std::string::npos) << result;
  const std::string summary = w.Corvane标签翻译结果.caption.ToUtf8();
  EXPECT_EQ(summary.rfind("翻译结果：用时 ", 0), 0u) << summary;
  EXPECT_NE(summary.find("，字数 "), std::string::npos) << summary;
  EXPECT_NE(summary.find("，预估费用 "), std::string::npos) << summary;
  EXPECT_EQ(summary.find("批未能翻译"), std::string::npos) << summary;
}

TEST_F(JobRunTest, AStopInSingleModeShowsTheFailureAndLeavesTheWalkerFree) {
  SetBatch(false);
  Window& w = *window_;
  w.Corvane超级编辑框待翻译内容.SetText(u"hello");
  // Long enough for the second click to come while the request is still out.
  service_->SetLatencyMs(400);
  ClickStart();
  PumpEvents();
  ClickStart();  // the stop
  WaitForThreads();
  EXPECT_EQ(w.Corvane超级编辑框翻译结果.GetText().ToUtf8().rfind("翻译失败：", 0), 0u);
  // The directory walker shares the stop signal. Had it stayed set, the folder run below would
  // find no files.
  EXPECT_EQ(w.目录遍历.StopFlag(), 0);
  service_->SetLatencyMs(0);
  SetBatch(true);
  Write("a.htm", "one");
  ClickStart();
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(FailedRows(), 0);
}

TEST_F(JobRunTest, PreviewWritesTheTextBesideTheProgramAndOpensIt) {
  SetBatch(false);
  Window& w = *window_;
  w.Corvane超级编辑框待翻译内容.SetText(u"<b>源</b>");
  // The label that is passed decides which of the two boxes is written out.
  w.PreviewAsHtml(&w.Corvane标签待翻译内容);
  // The name is appended without a separator, so DataFolder() has to end in one.
  const std::string file = DataFolder().ToUtf8() + "待翻译内容.html";
  EXPECT_EQ(ReadFileBytes(file), "<b>源</b>");
  EXPECT_TRUE(launcher_.Mentions(file));
}

}  // namespace

namespace {

// A translator that gives nothing back for the line "two": its batch fails
// although the others come back.
std::string DropLineTwo(const std::string& line, const std::string&, const std::string& to) {
  // Matches "two" anywhere in the line, so the markup around it does not matter.
  return line.find("two") != std::string::npos ? std::string() : to + ":" + line;
}

TEST_F(JobRunTest, APartialTranslationFailsTheRowAndWritesNothing) {
  Write("a.htm", "<p>one</p><div>two</div>");
  const auto before = TreeContents(base_);
  service_->SetTranslator(DropLineTwo);
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  // One of the two lines came back, yet the row counts as failed as a whole: a half-translated
  // file must never look finished.
  EXPECT_EQ(Image(0), 2);
  EXPECT_EQ(Cell(0, 1).rfind("翻译失败：", 0), 0u) << Cell(0, 1);
  EXPECT_EQ(TreeContents(base_), before);
}

// A reply that names a source the batch never held fails the row: no box
// waits for a click in a run that nobody watches.
TEST_F(JobRunTest, AReplyNamingAnUnsentSourceFailsTheRowWithoutABox) {
  Write("a.htm", "<p>one</p>");
  const auto before = TreeContents(base_);
  service_->SetDefaultAnswer(FakeAnswer::kCustom);
  service_->SetCustomReply([](const FakeKeyedExchange& x) {
    std::string items;
    const std::string q = x.Field("q");
    for (size_t start = 0, end = 0; end != std::string::npos; start = end + 2) {
      end = q.find("\r\n", start);
      const std::string line = q.substr(start, end == std::string::npos ? end : end - start);
      items += "{\"src\":" + JsonStringLiteral(line) +
               ",\"dst\":" + JsonStringLiteral("en:" + line) + "},";
    }
    return "{\"from\":\"zh\",\"to\":\"en\",\"trans_result\":[" + items +
           "{\"src\":\"never sent\",\"dst\":\"x\"}]}";
  });
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 2);
  EXPECT_EQ(Cell(0, 1), "翻译失败：服务返回了未发送的原文");
  for (const MessageBoxRequest& r : boxes_.Requests())
    EXPECT_EQ(r.text.Find(u"never sent"), -1) << r.text;
  EXPECT_EQ(TreeContents(base_), before);
}

TEST_F(JobRunTest, SingleModeSaysWhenBatchesFailed) {
  SetBatch(false);
  Window& w = *window_;
  w.Corvane超级编辑框待翻译内容.SetText(u"<p>one</p><div>two</div>");
  service_->SetTranslator(DropLineTwo);
  ClickStart();
  WaitForThreads();
  const std::string summary = w.Corvane标签翻译结果.caption.ToUtf8();
  // Single mode has no row to mark, so the note about the failed batches goes into the label.
  EXPECT_NE(summary.find("批未能翻译"), std::string::npos) << summary;
}

TEST_F(JobRunTest, ATranslationTheOutputCharsetCannotHoldFailsTheRow) {
  Write("a.txt", "one");
  window_->组合框文件输出编码.SetSelectedIndex(1);  // ANSI (GBK)
  service_->SetTranslator([](const std::string& line, const std::string&, const std::string&) {
    return "\xF0\x9F\x98\x80" + line;  // an emoji GBK cannot hold
  });
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 2) << Cell(0, 1);
  // Not even the folder was made, so the text is encoded before anything is created on disk.
  EXPECT_FALSE(fs::exists(Path("翻译结果")));
  EXPECT_EQ(ReadFileBytes(Path("a.txt")), "one");
}

TEST_F(JobRunTest, AnUnreadableSourceFailsItsRow) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Write("a.htm", "one");
  ::chmod(Path("a.htm").c_str(), 0);
  ClickStart();
  ::chmod(Path("a.htm").c_str(), 0600);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 2);
  // The read fails before any request, so not even the file's name is sent for translation.
  EXPECT_EQ(service_->RequestCount(), 0u);
  EXPECT_EQ(ReadFileBytes(Path("a.htm")), "one");
}

TEST_F(JobRunTest, SourcesThatAreNoRegularFileOrTooLargeFailAtOnce) {
  FifoWithWriter fifo(Path("fifo.htm"), "<p>from a writer</p>");
  fs::create_symlink("/dev/zero", Path("zero.htm"));
  Write("large.htm", "<p>x</p>");
  fs::resize_file(Path("large.htm"), (64 << 20) + 1);  // sparse
  Window& w = *window_;
  const char* names[] = {"fifo.htm", "zero.htm", "large.htm"};
  for (int i = 0; i < 3; ++i) w.OnFilesDropped(3, i, W(Path(names[i])));
  ASSERT_TRUE(Idle());
  ASSERT_EQ(Rows(), 3);
  std::map<std::string, std::string> status;
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Image(r), 2) << Cell(r, 1);
    status[Cell(r, 0)] = Cell(r, 1);
  }
  EXPECT_EQ(status["fifo"], "翻译失败：不是普通文件");
  EXPECT_EQ(status["zero"], "翻译失败：不是普通文件");
  EXPECT_EQ(status["large"], "翻译失败：文件过大（67108865 字节，上限 67108864 字节）");
  EXPECT_EQ(service_->RequestCount(), 0u);
  EXPECT_FALSE(fs::exists(Path("翻译结果")));
}

TEST_F(JobRunTest, AnExceptionInATaskStillEndsItsRow) {
  Write("a.htm", "<p>one</p>");
  window_->批量翻译对象.SetEngineSeam([](auto&&...) { throw std::bad_alloc(); });
  ClickStart();
  ASSERT_TRUE(Idle());
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 2);
  EXPECT_EQ(Cell(0, 1), "翻译失败：意外错误（std::bad_alloc）");
  EXPECT_EQ(ReadFileBytes(Path("a.htm")), "<p>one</p>");
  // A failed row, so the retry takes it up again.
  window_->批量翻译对象.SetEngineSeam(nullptr);
  Retry();
  EXPECT_EQ(Image(0), 1) << Cell(0, 1);
}

TEST_F(JobRunTest, LinkedSourcesAreReplacedAndNamelessOnesKeepTheirNames) {
  Write("outside/secret.htm", "<p>secret</p>");
  Write("src/plain.htm", "<p>plain</p>");
  fs::create_symlink(Path("outside/secret.htm"), Path("src/linked.htm"));
  window_->选择框翻译文件名.SetChecked(0);
  window_->选择框新位置保存.SetChecked(0);
  SetRunFolderChooser([this](const CWString&, const CWString&) { return W(Path("src")); });
  ClickStart();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 0);
  EXPECT_EQ(ReadFileBytes(Path("outside/secret.htm")), "<p>secret</p>");
  EXPECT_FALSE(fs::is_symlink(Path("src/linked.htm")));
  EXPECT_NE(ReadFileBytes(Path("src/linked.htm")).find("secret"), std::string::npos);
  EXPECT_NE(ReadFileBytes(Path("src/linked.htm")), "<p>secret</p>");
  EXPECT_EQ(ReadFileBytes(Path("src/原文件备份/linked.htm")), "<p>secret</p>");

  // "..." has the name "..", which names no file: its whole name is used.
  Write("dots/...", "<p>dots</p>");
  window_->OnFilesDropped(1, 0, W(Path("dots/...")));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 1) << Cell(0, 1);
  EXPECT_NE(ReadFileBytes(Path("dots/...")), "<p>dots</p>");
  EXPECT_EQ(ReadFileBytes(Path("dots/原文件备份/...")), "<p>dots</p>");
}

// An English page of ASCII only that declares UTF-8 is read as the ANSI
// charset would read it, but its translation is written in UTF-8, so its
// own tag stays true and the "©" of "&copy;" can be written.
TEST_F(JobRunTest, AnAsciiPageKeepsTheCharsetItDeclares) {
  service_->SetTranslator([](const std::string& line, const std::string&, const std::string&) {
    return "\u4E2D\u6587 " + line;
  });
  window_->选择框翻译文件名.SetChecked(0);
  Write("a.htm", "<meta charset=\"utf-8\"><p>Hello &copy; 2024</p>");
  Write("b.htm", "<p>World</p>");
  ClickStart();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 0) << Cell(0, 1) << " / " << Cell(1, 1);
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/a.htm")),
            "<meta charset=\"utf-8\"><p>\u4E2D\u6587 Hello \u00A9 2024</p>");
  // Without a tag the ANSI charset stays.
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/b.htm")), "<p>\xD6\xD0\xCE\xC4 World</p>");
}

TEST_F(JobRunTest, LinkedOutputOrBackupTreesFailTheRows) {
  Write("a.htm", "<p>one</p>");
  fs::create_directories(Path("elsewhere"));
  fs::create_directory_symlink(Path("elsewhere"), Path("翻译结果"));
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 2);
  EXPECT_EQ(Cell(0, 1), "翻译失败：输出目录是符号链接 " + Path("翻译结果"));
  EXPECT_TRUE(fs::is_empty(Path("elsewhere")));

  fs::create_directories(Path("elsewhere2"));
  fs::create_directory_symlink(Path("elsewhere2"), Path("原文件备份"));
  window_->选择框新位置保存.SetChecked(0);
  window_->选择框删除原文件.SetChecked(1);
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 1), "翻译失败：输出目录是符号链接 " + Path("原文件备份"));
  EXPECT_TRUE(fs::is_empty(Path("elsewhere2")));
  EXPECT_EQ(ReadFileBytes(Path("a.htm")), "<p>one</p>");
  EXPECT_EQ(TreeContents(base_).size(), 1u);
}

TEST_F(JobRunTest, ALongTranslatedTitleIsCutToFit) {
  Write("a.htm", "<p>one</p>");
  std::string long_title;
  for (int i = 0; i < 100; ++i) long_title += "\xE4\xB8\xAD";
  service_->SetTranslator([&](const std::string& line, const std::string&, const std::string&) {
    return line == "a" ? long_title : line;
  });
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 1) << Cell(0, 1);
  // As long as a title gets (80 characters, 240 bytes), with ".htm".
  const std::string title = long_title.substr(0, 240);
  EXPECT_EQ(Cell(0, 2), title);
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/" + title + ".htm")), "<p>one</p>");
}

TEST_F(JobRunTest, AClickInTheFirstDrainStopsTheRunInsteadOfStartingAnother) {
  for (int i = 0; i < 5; ++i) Write(NumberedFile(i), "x");
  int clicks = 0;
  // Posted before the run starts, so it is handled in the first event drain inside the ClickStart
  // below, before any file is queued.
  PostToUiThread([&] {
    ++clicks;
    ClickStart();
  });
  ClickStart();
  // Exactly one click shows that the posted call ran inside the run and did not set off another.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Idle());
  EXPECT_LE(boxes_.Requests().size(), 1u);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(service_->RequestCount(), 0u);
  // The next click runs normally.
  ClickStart();
  EXPECT_EQ(Rows(), 5);
}

TEST_F(JobRunTest, AStopLeftFromTheLastRunDoesNotStopTheNext) {
  for (int i = 0; i < 4; ++i) Write(NumberedFile(i), "x");
  Window& w = *window_;
  // Puts both stop signals up, the job's own and, through the callback, the directory walker's.
  // The start has to lower both, or the walk would end at once.
  SetJobStopFlags(1, [&w](int32_t v) { w.目录遍历.SetStopFlag(v); });
  ClickStart();
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(FailedRows(), 0);
}

TEST_F(JobRunTest, AThreadCountBelowOneStillRunsOneWorker) {
  Write("a.txt", "x");
  Write("b.txt", "y");
  // Zero workers would leave the files queued for ever, so the count is raised to at least one.
  window_->编辑框线程数.SetText(u"0");
  ClickStart();
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 0);
}

TEST_F(JobRunTest, APreviewThatCannotBeWrittenOpensNothing) {
  Window& w = *window_;
  const std::string file = DataFolder().ToUtf8() + "翻译结果.html";
  // A folder of that name makes opening the file fail for root as well. It stays empty, so
  // fs::remove can delete it afterwards.
  fs::create_directories(file);  // a folder where the file should go
  w.Corvane超级编辑框翻译结果.SetText(u"<b>译文</b>");
  w.PreviewAsHtml(&w.Corvane标签翻译结果);
  fs::remove(file);
  EXPECT_TRUE(launcher_.Started().empty());
}

}  // namespace

namespace {

// The runs the suites below start.
class JobRunsTest : public JobRunTest {
 protected:
  // A run on a file selection, as a start with Ctrl held makes.
  void StartOnSelection(std::vector<CWString> paths) {
    CFakeInputState keys;
    keys.SetKeyDown(kVkControl, true);
    SetOpenFileResponder([paths](const OpenFileRequest&) { return paths; });
    ClickStart();
  }
  // A run on one worker in which the service refuses the first `refused`
  // requests, one per file.
  void RunRefusingFirst(int refused) {
    window_->编辑框线程数.SetText(u"1");
    for (int i = 0; i < refused; ++i) service_->QueueAnswers({FakeAnswer::kErrorCode});
    service_->SetErrorNumber("54003");
    ClickStart();
  }
};

// The batch report and the result list's sort.
class JobReportTest : public JobRunsTest {
 protected:
  std::string LastReport() {
    return boxes_.Requests().empty() ? std::string() : boxes_.Requests().back().text.ToUtf8();
  }
  int DoneRows() const {
    int n = 0;
    for (int r = 0; r < Rows(); ++r) n += Image(r) == 1 ? 1 : 0;
    return n;
  }
  // Twenty files on two workers, stopped once three requests came in: some
  // files are left without a row.
  void StopARunOfTwenty() {
    for (int i = 0; i < 20; ++i) Write(NumberedFile(i), "text " + std::to_string(i));
    service_->SetLatencyMs(40);
    window_->编辑框线程数.SetText(u"2");
    WhenRequests(3, [&] { ClickStart(); });
    ClickStart();
    ASSERT_TRUE(Idle());
    ASSERT_GT(20 - Rows(), 0);
  }
};

TEST_F(JobReportTest, TheReportCountsTheFilesThatFailed) {
  Write("a.htm", "<p>one</p>");
  Write("b.htm", "<p>two</p>");
  Write("c.htm", "<p>three</p>");
  RunRefusingFirst(2);
  ASSERT_EQ(FailedRows(), 2);
  std::string report = LastReport();
  EXPECT_EQ(report.rfind("翻译完成！用时 ", 0), 0u) << report;
  EXPECT_NE(report.find(" 元，失败 2 篇\r\n确定后可以打开翻译结果所在目录："), std::string::npos)
      << report;
  // Mended by the retry: the report reads as one without failures.
  Retry();
  ASSERT_EQ(FailedRows(), 0);
  report = LastReport();
  EXPECT_EQ(report.rfind("重新翻译完成！", 0), 0u) << report;
  EXPECT_NE(report.find(" 元\r\n确定后可以打开翻译结果所在目录："), std::string::npos) << report;
  EXPECT_EQ(report.find("失败"), std::string::npos) << report;
}

TEST_F(JobReportTest, AStoppedRunCountsTheFilesItNeverStarted) {
  ASSERT_NO_FATAL_FAILURE(StopARunOfTwenty());
  const int unfinished = 20 - DoneRows();
  const std::string report = LastReport();
  EXPECT_EQ(report.rfind("翻译完成！", 0), 0u) << report;
  EXPECT_NE(report.find(" 元，失败 " + std::to_string(unfinished) + " 篇\r\n"), std::string::npos)
      << report;
}

// A retry's report counts the rows it took on, not the files a stop left
// without a row, which no retry reaches.
TEST_F(JobReportTest, ARetryCountsOnlyTheRowsItTookOn) {
  ASSERT_NO_FATAL_FAILURE(StopARunOfTwenty());
  service_->SetLatencyMs(0);
  Retry();
  ASSERT_EQ(FailedRows(), 0);
  ASSERT_EQ(DoneRows(), Rows()) << "a row was neither failed nor done";
  const std::string report = LastReport();
  EXPECT_EQ(report.rfind("重新翻译完成！", 0), 0u) << report;
  EXPECT_EQ(report.find("失败"), std::string::npos) << report;
}

TEST_F(JobReportTest, AMissingFileShowsItAndCountsAsNotDone) {
  Write("a.htm", "<p>one</p>");
  StartOnSelection({W(Path("a.htm")), W(Path("gone.htm"))});
  ASSERT_EQ(Rows(), 2);
  const int gone = Cell(0, 0) == "gone" ? 0 : 1;
  EXPECT_EQ(Cell(gone, 1), "文件不存在！");
  EXPECT_EQ(Image(gone), 0);
  EXPECT_NE(LastReport().find(" 元，失败 1 篇\r\n"), std::string::npos) << LastReport();
  // Not a failed row: the retry leaves it.
  const size_t sent = service_->RequestCount();
  Retry();
  EXPECT_EQ(Cell(gone, 1), "文件不存在！");
  EXPECT_EQ(service_->RequestCount(), sent);
}

// Three rows sorted by each column; an order names the rows by their first
// cells.
TEST_F(JobReportTest, TitlesSortAsTextAndTheProgressAsANumber) {
  rg_CorvaneChaoLieKuang& list = window_->Corvane超列框;
  const char* cells[3][3] = {{"10", "100% 翻译结果：用时 1 秒", "10"},
                             {"1x", "翻译失败：无法连接", "1x"},
                             {"2", "20% 正在翻译", "2"}};
  for (int r = 0; r < 3; ++r) {
    list.InsertRow(-1, W(cells[r][0]), 0, r);
    for (int c = 1; c < 3; ++c) list.SetCellText(r, c, W(cells[r][c]));
  }
  struct {
    int column;
    std::vector<std::string> ascending;
  } cases[] = {{0, {"10", "1x", "2"}}, {1, {"1x", "2", "10"}}, {2, {"10", "1x", "2"}}};
  for (const auto& c : cases) {
    for (int click = 0; click < 2; ++click) {
      window_->SortListByColumn(c.column);
      std::vector<std::string> expected = c.ascending;
      if (g_ListSortFlag == 0) std::reverse(expected.begin(), expected.end());
      std::vector<std::string> order;
      for (int r = 0; r < Rows(); ++r) order.push_back(Cell(r, 0));
      EXPECT_EQ(order, expected) << "column " << c.column << ", flag " << g_ListSortFlag;
    }
  }
}

TEST_F(JobReportTest, TheSortTitleSaysWhichWayItSorts) {
  Write("a.txt", "1");
  Write("b.txt", "2");
  ClickStart();
  Window& w = *window_;
  for (int click = 0; click < 2; ++click) {
    std::string shown;
    PostToUiThread([&] { shown = w.Corvane超列框.GetColumnTitle(0).ToUtf8(); });
    w.SortListByColumn(0);
    EXPECT_EQ(shown, g_ListSortFlag == 1 ? "正在排序..大" : "正在排序..小");
    EXPECT_EQ(w.Corvane超列框.GetColumnTitle(0).ToUtf8(), "文章标题");
    PumpEvents();  // a call the sort did not take runs while `shown` lives
  }
}

}  // namespace

namespace {

// Row re-translations against sorts and new runs.
class RowReTranslationTest : public JobRunsTest {};

TEST_F(RowReTranslationTest, AnAnswerAfterASortWritesTheMovedRowAndNoOther) {
  Write("a.htm", "<p>one</p>");
  Write("b.htm", "<p>two</p>");
  RunRefusingFirst(1);
  ASSERT_EQ(Rows(), 2);
  ASSERT_EQ(FailedRows(), 1);
  Window& w = *window_;
  const int failed = Image(0) == 2 ? 0 : 1;
  const std::string failedName = Cell(failed, 0);
  const std::string otherName = Cell(1 - failed, 0);
  const std::string otherStatus = Cell(1 - failed, 1);
  const std::string otherTitle = Cell(1 - failed, 2);
  // The sort comes while the request is out and moves the row.
  service_->SetLatencyMs(300);
  bool moved = false;
  WhenRequests(service_->RequestCount() + 1, [&] {
    for (int i = 0; i < 2 && Cell(failed, 0) == failedName; ++i) w.SortListByColumn(0);
    moved = Cell(failed, 0) != failedName;
  });
  SimulateCellClick(w, failed);
  w.OnListRowRightClick();
  WaitForThreads();
  ASSERT_TRUE(moved);
  const int row = 1 - failed;
  ASSERT_EQ(Cell(row, 0), failedName);
  EXPECT_EQ(Image(row), 1) << Cell(row, 1);
  EXPECT_EQ(Cell(row, 1).rfind("100% 翻译结果：", 0), 0u) << Cell(row, 1);
  EXPECT_EQ(Cell(failed, 0), otherName);
  EXPECT_EQ(Cell(failed, 1), otherStatus);
  EXPECT_EQ(Cell(failed, 2), otherTitle);
  EXPECT_EQ(Image(failed), 1);
}

// A re-translation that waits for the window's mutex while a new run sets
// up belongs to the run whose lists it finds: it does not leave that run's
// row stuck at its first status.
TEST_F(RowReTranslationTest, OneThatWaitedThroughANewRunsSetUpLeavesTheNewRunAlone) {
  Write("a.htm", "<p>one</p>");
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  fs::remove_all(Path("翻译结果"));
  fs::remove(Path("a.htm"));
  Write("b.htm", "<p>b</p>");
  Window& w = *window_;
  rg_CorvaneChaoLieKuang& list = w.Corvane超列框;
  w.窗口互斥锁.Lock();
  const std::set<pid_t> before = ThreadIds();
  SimulateCellClick(w, 0);
  w.OnListRowRightClick();
  for (pid_t id : ThreadIds()) {
    if (before.count(id) == 0) {
      ASSERT_TRUE(WaitUntilSleeping(id));
    }
  }
  // What the set-up of a run over b.htm and its first file's worker leave.
  BeginNewRunGeneration();
  w.文件列表.Clear();
  w.文件列表.Add(W(Path("b.htm")));
  w.输出文件列表.Clear();
  w.输出文件列表.Add(CWString());
  list.ClearRows();
  list.InsertRow(-1, u"b", 1, 0);
  list.SetCellText(0, 1, u"100% 翻译结果：用时 1 秒，字数 1，预估费用 0 元");
  w.窗口互斥锁.Unlock();
  WaitForThreads();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "b");
  EXPECT_EQ(Image(0), 1) << Cell(0, 1);
  EXPECT_EQ(Cell(0, 1).rfind("100% 翻译结果：", 0), 0u) << Cell(0, 1);
  // The row chosen was of the old run: the new run's file is not redone.
  EXPECT_FALSE(fs::exists(Path("翻译结果/b.htm")));
}

TEST_F(RowReTranslationTest, ARightClickWhileIdleHandsTheSettingsOverFirst) {
  Write("a.htm", "<p>one</p>");
  RunRefusingFirst(1);
  ASSERT_EQ(FailedRows(), 1);
  Window& w = *window_;
  // The title now stays the file's name.
  w.选择框翻译文件名.SetChecked(0);
  SimulateCellClick(w, 0);
  w.OnListRowRightClick();
  EXPECT_EQ(TranslationSettings.translateFileName, 0);
  WaitForThreads();
  EXPECT_EQ(Image(0), 1) << Cell(0, 1);
  EXPECT_EQ(Cell(0, 2), "a");
  EXPECT_TRUE(fs::exists(Path("翻译结果/a.htm")));
}

}  // namespace

namespace {

// The ways into a run and what each leaves for the next.
class RunEntryTest : public JobRunsTest {};

TEST_F(RunEntryTest, ADropStoppedInItsSetUpLeavesItsFoldersToNoLaterRun) {
  Write("d/sub/b.htm", "two");
  Write("x/a.htm", "one");
  Window& w = *window_;
  // A click handled in the walk's first drain stops the drop before any file
  // was found.
  PostToUiThread([&] { ClickStart(); });
  w.OnFilesDropped(1, 0, W(Path("d")));
  ASSERT_TRUE(Idle());
  ASSERT_EQ(service_->RequestCount(), 0u);
  // A selection with a file below the dropped folder: its trees lie beside
  // it, as for any file outside the run's base folder.
  StartOnSelection({W(Path("x/a.htm")), W(Path("d/sub/b.htm"))});
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 0);
  EXPECT_EQ(TreeContents(Path("d/sub/翻译结果")).size(), 1u);
  EXPECT_FALSE(fs::exists(Path("d/翻译结果")));
}

TEST_F(RunEntryTest, ANewDropForgetsThePreviousDropsItems) {
  Write("d1/a.htm", "one");
  Write("d2/c.htm", "three");
  Window& w = *window_;
  w.OnFilesDropped(1, 0, W(Path("d1/a.htm")));
  ASSERT_EQ(Rows(), 1);
  w.OnFilesDropped(1, 0, W(Path("d2/c.htm")));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "c");
  EXPECT_EQ(w.文件列表.GetCount(), 1);
}

// The run's set-up drains once the folder is chosen: a sort or a close
// handled there finds the run under way.
TEST_F(RunEntryTest, ASortOrCloseInTheSetUpsDrainSeesARun) {
  for (int i = 0; i < 3; ++i) Write(NumberedFile(i), "x");
  int ends = 0;
  SetEndProcessFunction([&ends] { ++ends; });
  int closeAnswer = 0;
  SetRunFolderChooser([&](const CWString&, const CWString&) {
    PostToUiThread([&] {
      window_->SortListByColumn(0);
      closeAnswer = window_->OnCloseQuery();
    });
    return W(base_);
  });
  ClickStart();
  SetEndProcessFunction(nullptr);
  bool refused = false;
  for (const auto& r : boxes_.Requests()) refused |= r.text.ToUtf8() == "查询时不能排序！";
  EXPECT_TRUE(refused);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(closeAnswer, 1);
}

TEST_F(RunEntryTest, TheRetryQueuesOnlyTheFailedRows) {
  Write("a.htm", "<p>one</p>");
  Write("b.htm", "<p>two</p>");
  Write("c.htm", "<p>three</p>");
  RunRefusingFirst(1);
  ASSERT_EQ(FailedRows(), 1);
  // Whatever the retry sends now fails.
  service_->SetDefaultAnswer(FakeAnswer::kErrorCode);
  Retry();
  EXPECT_EQ(FailedRows(), 1);
}

TEST_F(RunEntryTest, AScheduledRunInSingleModeSwitchesToBatchMode) {
  Write("scheduled/a.htm", "one");
  SetBatch(false);
  Window& w = *window_;
  w.编辑框默认文件夹路径.SetText(W(Path("scheduled")));
  w.RunScheduledTask();
  WaitForThreads();
  EXPECT_EQ(w.Corvane按钮批量翻译.checked, 1);
  EXPECT_EQ(g_IdleStartCaption.ToUtf8(), "选择文件夹开始翻译");
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(TreeContents(Path("scheduled/翻译结果")).size(), 1u);
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(RunEntryTest, AnEmptyDefaultFolderStartsNothing) {
  Write("a.htm", "one");
  bool asked = false;
  SetRunFolderChooser([&](const CWString&, const CWString&) {
    asked = true;
    return W(base_);
  });
  window_->编辑框默认文件夹路径.SetText(u"");
  window_->RunScheduledTask();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(RunEntryTest, QueueingInSingleModeDoesNothing) {
  Write("a.htm", "one");
  SetBatch(false);
  rg_WenBenShuZuLei files;
  files.Add(W(Path("a.htm")));
  window_->QueueFiles(files, W(base_));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(window_->文件列表.GetCount(), 0);
  EXPECT_EQ(Rows(), 0);
}

}  // namespace

namespace {

// What a translated file leaves in its row and its output.
class FileOutcomeTest : public JobRunsTest {};

TEST_F(FileOutcomeTest, TheOutputLeavesTheTranslatedTitleOut) {
  Write("headline.txt", "body text");
  ClickStart();
  ASSERT_EQ(FailedRows(), 0);
  const auto out = TreeContents(Path("翻译结果"));
  ASSERT_EQ(out.size(), 1u);
  const std::string& written = out.begin()->second;
  EXPECT_NE(written.find("body text"), std::string::npos) << written;
  EXPECT_EQ(written.find("headline"), std::string::npos) << written;
  EXPECT_NE(out.begin()->first.find("headline"), std::string::npos) << out.begin()->first;
}

TEST_F(FileOutcomeTest, ScrollingToTheEndShowsTheNewRows) {
  for (int i = 0; i < 40; ++i) Write(NumberedFile(i), "x");
  rg_CorvaneChaoLieKuang& list = window_->Corvane超列框;
  ClickStart();
  ASSERT_EQ(Rows(), 40);
  EXPECT_EQ(list.FirstVisibleRow(), 0);
  window_->选择框始终滚动到末尾.SetChecked(1);
  ClickStart();
  PumpEvents();
  ASSERT_EQ(Rows(), 40);
  EXPECT_GT(list.FirstVisibleRow(), 0);
}

}  // namespace

namespace {

TEST_F(JobRunTest, OutputCharsetFollowsTheInputOrTheChosenEncoding) {
  Write("plain.txt", "one");               // UTF-8 without a BOM
  Write("marked.txt", "\xEF\xBB\xBFtwo");  // UTF-8 with one
  // Keeps the source names for the outputs, so they can be found without knowing the translated
  // title.
  window_->选择框翻译文件名.SetChecked(0);
  ClickStart();
  ASSERT_EQ(FailedRows(), 0);
  // With index 0 the output follows its own source: the unmarked file stays unmarked, and the
  // marked one keeps its three bytes.
  EXPECT_NE(ReadFileBytes(Path("翻译结果/plain.txt")).rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/marked.txt")).rfind("\xEF\xBB\xBF", 0), 0u);
  window_->组合框文件输出编码.SetSelectedIndex(3);  // UTF-16: little-endian with FF FE
  // The sources are still there, so the same files run again and replace their outputs under the
  // same names.
  ClickStart();
  ASSERT_EQ(FailedRows(), 0);
  const std::string utf16 = ReadFileBytes(Path("翻译结果/plain.txt"));
  EXPECT_EQ(utf16.rfind("\xFF\xFE", 0), 0u);
  // The decoder gets the text without the two mark bytes, hence the pointer and the length are
  // both moved by 2.
  EXPECT_EQ(
      CWString::FromUtf16LE(reinterpret_cast<const uint8_t*>(utf16.data()) + 2, utf16.size() - 2)
              .ToUtf8()
              .find("one") != std::string::npos,
      true);
}

}  // namespace

namespace {

TEST_F(JobRunTest, ABlankTranslationFailsTheRowAndWritesNothing) {
  // Spaces and a line break only: the file can be read, yet it holds nothing to translate.
  Write("blank.txt", " \r\n ");
  window_->选择框翻译文件名.SetChecked(0);
  ClickStart();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Image(0), 2);
  EXPECT_EQ(Cell(0, 1).rfind("翻译失败：", 0), 0u) << Cell(0, 1);
  EXPECT_FALSE(fs::exists(Path("翻译结果")));
  // So the retry takes it up again.
  Retry();
  // The source is still blank, so the row fails again and is not passed off as done.
  EXPECT_EQ(Image(0), 2);
}

}  // namespace

// ---------------------------------------------------------------------------
// The batch start button clicked the way a real pointer clicks it: the move
// onto the button and the press arrive in one batch of events, so the run
// starts from within the events that the hover's repaint processes.

namespace {

// Every pixel of a button's canvas, row by row.
std::vector<ColorRef> Face(const rg_CorvaneAnNiu& button) {
  std::vector<ColorRef> pixels;
  for (int32_t y = 0; y < button.canvas.GetClientHeight(); ++y)
    for (int32_t x = 0; x < button.canvas.GetClientWidth(); ++x)
      pixels.push_back(button.canvas.GetPixel(x, y));
  return pixels;
}

class BatchStartButtonTest : public JobRunTest {
 protected:
  void TearDown() override {
    released_ = true;
    JobRunTest::TearDown();
  }

  CFakeInputState input_;
  std::atomic<bool> entered_{false};
  std::atomic<bool> released_{false};
};

TEST_F(BatchStartButtonTest, AMoveAndAPressInOneBatchShowTheRunsStopCaption) {
  Window& w = *window_;
  rg_CorvaneAnNiu& start = w.Corvane按钮开始翻译;
  ASSERT_EQ(start.GetCaption(), u"选择文件夹开始翻译");
  // One worker and two files: the first request is held, so the second file
  // waits for room while the run shows its count.
  w.编辑框线程数.SetText(u"1");
  Write("a.txt", "one");
  Write("b.txt", "two");
  service_->SetTranslator(
      [this](const std::string& line, const std::string&, const std::string& to) {
        entered_ = true;
        for (int i = 0; i < 10000 && !released_; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return to + ":" + line;
      });
  struct Seen {
    CWString caption;
    int32_t state = -1;
    std::vector<ColorRef> face;
  } seen;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!entered_ || released_) return;
    seen = {start.GetCaption(), start.state, Face(start)};
    released_ = true;
  });
  probe.start(1);

  ASSERT_TRUE(QueueMouseInput(start.canvas, QueuedMouse::kMove, 60, 28));
  ASSERT_TRUE(QueueMouseInput(start.canvas, QueuedMouse::kPress, 60, 28));
  ASSERT_TRUE(QueueMouseInput(start.canvas, QueuedMouse::kRelease, 60, 28));
  ProcessUiEvents();
  WaitForThreads();
  probe.stop();

  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(FailedRows(), 0);
  ASSERT_FALSE(seen.face.empty()) << "the run never held its first request";
  EXPECT_EQ(seen.caption, u"停止翻译(1)");
  // What the run showed is what the button draws for that caption by itself.
  start.state = seen.state;
  start.SetCaption(seen.caption);
  EXPECT_TRUE(Face(start) == seen.face) << "the button did not show " << seen.caption.ToUtf8();
  start.SetCaption(g_IdleStartCaption);
}

}  // namespace

namespace {

// A run of a few thousand files whose translated titles collide, with header
// clicks during the runs, a sort between the run and the retry of its failed
// rows, and a row re-translation that a sort overtakes: every file keeps its
// own row, status and output, and the names of each title are "T", "T (2)",
// "T (3)"... in whatever order the workers finish.
class ManyFilesRunTest : public JobRunTest {
 protected:
  static constexpr int kFiles = 2000;
  static constexpr int kInSub = 400;
  static constexpr int kTitles = 40;
  static constexpr int kWorkers = 8;

  static std::string Rel(int i) {
    return (i < kInSub ? "sub/" : "") + NumberedFile(i);  // f<i>.txt
  }
  static std::string Title(int i) {
    std::string title = "T";  // appended: see NumberedFile
    title += std::to_string(i % kTitles);
    return title;
  }
  // The files whose text the service cannot translate in the first run.
  static bool FailsFirst(int i) { return i % 97 == 0; }

  // The file number of a row: its name is "f<i>".
  int FileOfRow(int row) const { return std::stoi(Cell(row, 0).substr(1)); }
  std::string OutputOf(int row) const {
    const Window& w = *window_;
    const int32_t index = w.Corvane超列框.GetRowUserValue(row);
    return w.输出文件列表[index].ToUtf8();
  }
  // Each file has exactly one row, which belongs to it.
  std::vector<int> RowsOfFiles() const {
    const Window& w = *window_;
    std::vector<int> rowOf(kFiles, -1);
    for (int r = 0; r < Rows(); ++r) {
      const int i = FileOfRow(r);
      EXPECT_EQ(rowOf[i], -1) << "two rows for " << i;
      rowOf[i] = r;
      const int32_t index = w.Corvane超列框.GetRowUserValue(r);
      EXPECT_EQ(w.文件列表[index].ToUtf8(), Path(Rel(i))) << r;
    }
    return rowOf;
  }
  // The outcome of every file's row and output; `done` says which files
  // were translated.
  void ExpectOutcomes(const std::function<bool(int)>& done) {
    const std::vector<int> rowOf = RowsOfFiles();
    std::map<std::string, std::set<std::string>> names;  // folder + title -> stems
    std::map<std::string, int> counts;
    for (int i = 0; i < kFiles; ++i) {
      const int r = rowOf[i];
      ASSERT_GE(r, 0) << i;
      if (!done(i)) {
        EXPECT_EQ(Image(r), 2) << i;
        EXPECT_EQ(Cell(r, 1).rfind("翻译失败：", 0), 0u) << Cell(r, 1);
        EXPECT_EQ(Cell(r, 2), "") << i;
        EXPECT_EQ(OutputOf(r), "") << i;
        continue;
      }
      EXPECT_EQ(Image(r), 1) << i << " " << Cell(r, 1);
      EXPECT_EQ(Cell(r, 1).rfind("100% 翻译结果：用时 ", 0), 0u) << Cell(r, 1);
      const std::string folder = Path(i < kInSub ? "翻译结果/sub/" : "翻译结果/");
      EXPECT_EQ(OutputOf(r), folder + Cell(r, 2) + ".txt") << i;
      EXPECT_EQ(ReadFileBytes(OutputOf(r)), "done text " + std::to_string(i)) << i;
      names[folder + Title(i)].insert(Cell(r, 2));
      ++counts[folder + Title(i)];
    }
    for (const auto& [group, stems] : names) {
      const std::string title = group.substr(group.rfind('/') + 1);
      std::set<std::string> expected{title};
      for (int n = 2; n <= counts[group]; ++n)
        expected.insert(title + " (" + std::to_string(n) + ")");
      EXPECT_EQ(stems, expected) << group;
    }
  }
  int RefusedSorts() const {
    int n = 0;
    for (const auto& r : boxes_.Requests()) n += r.text.ToUtf8() == "查询时不能排序！" ? 1 : 0;
    return n;
  }
};

TEST_F(ManyFilesRunTest, CollidingTitlesSortsAndRetriesKeepEveryRowAndName) {
  for (int i = 0; i < kFiles; ++i) Write(Rel(i), "text " + std::to_string(i));
  // An earlier run's output: replaced in the output tree.
  Write("翻译结果/T0.txt", "an earlier output");
  Window& w = *window_;
  w.编辑框线程数.SetText(CWString::FromInt(kWorkers));
  w.选择框遍历子目录.SetChecked(1);
  std::atomic<bool> failFirst{true};
  std::atomic<int> retitled{-1};
  service_->SetTranslator([&](const std::string& line, const std::string&, const std::string&) {
    if (line.rfind("text ", 0) == 0) {
      const int i = std::stoi(line.substr(5));
      return failFirst && FailsFirst(i) ? std::string() : "done " + line;
    }
    const int i = std::stoi(line.substr(1));  // the name line "f<i>"
    return i == retitled ? std::string("R") : Title(i);
  });

  WhenRequests(kFiles / 2, [&] { w.SortListByColumn(0); });
  ClickStart();
  ASSERT_TRUE(Idle());
  ASSERT_EQ(Rows(), kFiles);
  ExpectOutcomes([](int i) { return !FailsFirst(i); });
  EXPECT_EQ(RefusedSorts(), 1);
  // Sorted by title, then the failed rows are translated again.
  w.SortListByColumn(0);
  std::vector<std::string> sorted;
  for (int r = 0; r < Rows(); ++r) sorted.push_back(Cell(r, 0));
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()) ||
              std::is_sorted(sorted.rbegin(), sorted.rend()));
  failFirst = false;
  WhenRequests(service_->RequestCount() + 5, [&] { w.SortListByColumn(0); });
  Retry();
  ASSERT_TRUE(Idle());
  ExpectOutcomes([](int) { return true; });
  EXPECT_EQ(RefusedSorts(), 2);
  for (int r = 0; r < Rows(); ++r) EXPECT_EQ(Cell(r, 0), sorted[r]) << r;

  // A row re-translation that a sort overtakes still lands in its row.
  const int file = 5;
  const int before = RowsOfFiles()[file];
  const std::string oldOutput = OutputOf(before);
  retitled = file;
  service_->SetLatencyMs(200);
  w.Corvane超列框.EnsureVisible(before);
  SimulateCellClick(w, before);
  const size_t sent = service_->RequestCount();
  w.OnListRowRightClick();
  for (int i = 0; i < 5000 && service_->RequestCount() == sent; ++i) ProcessUiEventsOrWait(2);
  w.SortListByColumn(0);
  WaitForThreads();
  const int after = RowsOfFiles()[file];
  EXPECT_EQ(Cell(after, 0), "f5");
  EXPECT_EQ(Cell(after, 2), "R");
  EXPECT_EQ(Image(after), 1);
  EXPECT_EQ(Cell(after, 1).rfind("100% 翻译结果：", 0), 0u) << Cell(after, 1);
  EXPECT_EQ(OutputOf(after), Path("翻译结果/sub/R.txt"));
  EXPECT_EQ(ReadFileBytes(Path("翻译结果/sub/R.txt")), "done text 5");
  // Its earlier output stays; no other row changed.
  EXPECT_EQ(ReadFileBytes(oldOutput), "done text 5");
  for (int r = 0; r < Rows(); ++r) {
    if (r == after) continue;
    EXPECT_NE(Cell(r, 2), "R") << r;
    EXPECT_EQ(Cell(r, 1).rfind("100% 翻译结果：", 0), 0u) << r << " " << Cell(r, 1);
  }
}

}  // namespace
