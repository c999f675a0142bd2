// The per-file translation of a batch run: the row, the read, the
// translation and the output. The window's mutex is held only for the steps
// on the row, the run's lists and the choice of the output's name; reading,
// translating and writing run beside the other files' steps.

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

#include "app/file_output.h"
#include "app/job_state.h"
#include "app/main_window.h"
#include "base/app_values.h"
#include "platform/os/file_operations.h"
#include "services/stopwatch.h"
#include "text/file_helpers.h"
#include "text/text_encoding.h"
#include "text/text_file.h"
#include "translation/translator.h"

namespace {

// The settings a file job copies at its start.
struct FileJobSettings {
  CWString inputEncoding;
  CWString outputEncoding;
  bool translateFileName = false;
  bool removeSource = false;
  bool newLocation = false;
  bool scrollToEnd = false;
};

FileJobSettings CopyFileJobSettings() {
  rg_HuChiZiDongSuoLei hold(g_HandOverLock);
  FileJobSettings s;
  s.inputEncoding = g_InputEncoding;
  s.outputEncoding = g_OutputEncoding;
  s.translateFileName = TranslationSettings.translateFileName != 0;
  s.removeSource = TranslationSettings.removeSourceFile != 0;
  s.newLocation = TranslationSettings.saveToNewLocation != 0;
  s.scrollToEnd = TranslationSettings.scrollToEnd != 0;
  return s;
}

// What the read stage hands to the translation and the output.
struct SourceRead {
  CWString path;
  CWString base;
  CWString name;
  CWString text;
  CWString charset;
  bool utf8Bom = false;
};

// The row whose user value is the file index; `hint` is tried first.
int32_t FindRowOfFile(const rg_CorvaneChaoLieKuang& list, int32_t fileIndex, int32_t hint) {
  if (hint >= 0 && hint < list.GetRowCount() && list.GetRowUserValue(hint) == fileIndex)
    return hint;
  return list.FindRowByUserValue(fileIndex);
}

// The run lists a finished file updates (under the window's mutex).
struct RunLists {
  rg_CorvaneChaoLieKuang& list;
  const rg_WenBenShuZuLei& files;
  rg_WenBenShuZuLei& outputs;
};

struct TranslatedFile {
  CWString text;
  int32_t failedBatches = 0;
  int32_t chars = 0;
  double fee = 0;
  CWString elapsed;
};

void FailRow(rg_CorvaneChaoLieKuang& list, int32_t row, const CWString& text) {
  list.SetCellText(row, 1, text);
  list.SetRowImage(row, 2);
}

// The status of a translation that must not be written; empty otherwise.
CWString FailureOf(const TranslatedFile& done) {
  if (IsTranslationFailure(done.text)) return done.text;
  // A partial translation must not pass for a whole one: a retry redoes it.
  if (done.failedBatches > 0)
    return CWString(kFailurePrefix) + u"有 " + CWString::FromInt(done.failedBatches) +
           u" 批内容未能翻译";
  if (IsFailedStatusText(done.text)) return CWString(kFailurePrefix) + u"译文为空";
  return CWString();
}

// What the output step of a translated file is given, but the paths that
// the run's other files hold.
FileOutputRequest OutputRequestOf(const SourceRead& source, const FileJobSettings& settings,
                                  const TranslatedFile& done) {
  FileOutputRequest request;
  request.source = source.path;
  request.base = source.base;
  request.name = source.name;
  request.charset = source.charset;
  request.utf8Bom = source.utf8Bom;
  request.newLocation = settings.newLocation;
  request.removeSource = settings.removeSource;
  if (settings.translateFileName) {
    SplitTranslatedTitle(done.text, source.name, request.title, request.article);
  } else {
    request.title = source.name;
    request.article = done.text;
  }
  return request;
}

// The outcome of a written (or failed) output in its row and the lists.
void RecordOutput(RunLists run, int32_t row, int32_t fileIndex, const FileOutputResult& result,
                  const TranslatedFile& done) {
  if (!result.outputPath.IsEmpty()) {
    CurrentRunPaths().ChangeOutput(fileIndex, run.outputs[fileIndex], result.outputPath);
    run.outputs[fileIndex] = result.outputPath;
    run.list.SetCellText(row, 2, FileNameWithoutExtension(result.outputPath));
  }
  if (!result.ok) return FailRow(run.list, row, result.error);
  run.list.SetCellText(row, 1, SuccessStatusText(done.elapsed, done.chars, done.fee));
  run.list.SetRowImage(row, 1);
}

}  // namespace

bool rg_ZhuChuangKouLei::IsFailedStatus(CWString& text, int32_t row) {
  if (row != -1) text = Corvane超列框.GetCellText(row, 1);
  return IsFailedStatusText(text);
}

void rg_ZhuChuangKouLei::TranslateFile(int32_t fileIndex, int32_t row, int32_t generation) {
  const int32_t chosenIn = generation;
  if (generation < 0) generation = RunGeneration();
  const FileJobContext job = CurrentFileJob();
  try {
    TranslateFileSteps(fileIndex, row, chosenIn);
  } catch (...) {
    // Whatever went wrong (memory ran out, say), the row gets its outcome.
    CurrentFileJob() = job;
    CWString what = u"意外错误";
    try {
      throw;
    } catch (const std::exception& e) {
      what += u"（" + CWString::FromUtf8(e.what()) + u"）";
    } catch (...) {
    }
    rg_HuChiZiDongSuoLei hold(窗口互斥锁);
    if (generation != RunGeneration() || fileIndex < 0) return;
    row = FindRowOfFile(Corvane超列框, fileIndex, row);
    if (row >= 0) FailRow(Corvane超列框, row, CWString(kFailurePrefix) + what);
  }
}

void rg_ZhuChuangKouLei::TranslateFileSteps(int32_t& fileIndex, int32_t& row, int32_t chosenIn) {
  // Tasks still queued after a stop are dropped here.
  if (JobStopRequested()) return;
  const FileJobSettings settings = CopyFileJobSettings();
  int32_t generation = -1;
  rg_CorvaneShiJianCeLiangLei stopwatch;
  SourceRead source;

  {
    rg_HuChiZiDongSuoLei hold(窗口互斥锁);
    // Read with the lists it belongs to: a new run may have replaced them
    // while this waited for the mutex.
    generation = RunGeneration();
    if (chosenIn >= 0 && chosenIn != generation) return;
    if (row != -1) {
      // A re-translation: the row is found again by its file, which a sort
      // may have moved.
      if (fileIndex < 0) {
        if (row >= Corvane超列框.GetRowCount()) return;
        fileIndex = Corvane超列框.GetRowUserValue(row);
      } else {
        row = FindRowOfFile(Corvane超列框, fileIndex, row);
      }
      if (row < 0 || fileIndex < 0 || fileIndex >= 文件列表.GetCount()) return;
      Corvane超列框.SetRowImage(row, 0);
    } else {
      if (fileIndex < 0 || fileIndex >= 文件列表.GetCount()) return;
      row =
          Corvane超列框.InsertRow(-1, FileNameWithoutExtension(文件列表[fileIndex]), 0, fileIndex);
    }
    source.path = 文件列表[fileIndex];
    source.base = BaseFolderFor(source.path, 基准文件夹, CurrentRunFolders());
    if (settings.scrollToEnd) Corvane超列框.EnsureVisible(row);
    source.name = Corvane超列框.GetCellText(row, 0);
  }

  // The source is looked at and read without the mutex: the other files'
  // steps go on meanwhile.
  const bool present = PathExists(source.path) && !IsFolder(source.path);
  FileReadStatus status = FileReadStatus::kOk;
  if (present) {
    stopwatch.Construct();
    source.charset = settings.inputEncoding;
    source.text = ReadTextFile(source.path, source.charset, source.utf8Bom, &status);
  }
  const CWString readFailure =
      status == FileReadStatus::kOk ? CWString() : ReadFailureText(status, FileSize(source.path));
  {
    rg_HuChiZiDongSuoLei hold(窗口互斥锁);
    // A new run has replaced the lists, or a sort has moved the row.
    if (generation != RunGeneration()) return;
    row = FindRowOfFile(Corvane超列框, fileIndex, row);
    if (row < 0) return;
    if (!present) {
      Corvane超列框.SetCellText(row, 1, u"文件不存在！");
      return;
    }
    Corvane超列框.SetCellText(row, 1, u"准备翻译..");
    if (status != FileReadStatus::kOk) {
      FailRow(Corvane超列框, row, readFailure);
      return;
    }
  }
  if (settings.inputEncoding.IsEmpty())
    source.charset = DeclaredCharsetOfAsciiPage(source.text, source.charset);
  if (!settings.outputEncoding.IsEmpty()) source.charset = settings.outputEncoding;
  if (settings.translateFileName) source.text = source.name + u"\r\n" + source.text;

  // The translation, like the read and the write, runs without the mutex.
  TranslatedFile done;
  done.text = std::move(source.text);
  FileJobContext& job = CurrentFileJob();
  const FileJobContext before = job;
  job = {fileIndex, generation};
  批量翻译对象.Translate(done.text, done.chars, done.fee, row, done.failedBatches);
  job = before;
  done.elapsed = stopwatch.ElapsedText(u"");

  const CWString failure = FailureOf(done);
  FileOutputRequest request;
  if (failure.IsEmpty()) request = OutputRequestOf(source, settings, done);
  FileOutputPlan plan;
  std::shared_ptr<CStaleTemporarySweep> sweep;
  {
    rg_HuChiZiDongSuoLei hold(窗口互斥锁);
    // A new run has replaced the lists: nothing here belongs to it.
    if (generation != RunGeneration()) return;
    row = FindRowOfFile(Corvane超列框, fileIndex, row);
    if (row < 0 || fileIndex >= 输出文件列表.GetCount()) return;
    总字数 += done.chars;
    总预估费用 += done.fee;
    if (!failure.IsEmpty()) return FailRow(Corvane超列框, row, failure);
    // The name is chosen among those the run's other files hold, and held
    // for this file until it is written.
    request.claimed = [this, fileIndex](const CWString& p) {
      return CurrentRunPaths().HeldByOther(p, fileIndex, 文件列表, 输出文件列表);
    };
    plan = PlanFileOutput(request);
    request.claimed = nullptr;
    if (plan.outputPath.IsEmpty()) return FailRow(Corvane超列框, row, plan.error);
    CurrentRunPaths().BeginWrite(fileIndex, plan.outputPath);
    sweep = CurrentRunSweep();
  }

  // Written without the mutex. Another write of the same path waits for
  // this one to be written and shown, so the last to finish wins.
  COutputPathHold writing(OutputPathLocks(), plan.outputPath);
  request.sweep = sweep.get();
  const FileOutputResult result = CarryOutFileOutput(request, plan);
  rg_HuChiZiDongSuoLei hold(窗口互斥锁);
  CurrentRunPaths().EndWrite(fileIndex, plan.outputPath);
  if (generation != RunGeneration()) return;
  row = FindRowOfFile(Corvane超列框, fileIndex, row);
  if (row < 0 || fileIndex >= 输出文件列表.GetCount()) return;
  RecordOutput({Corvane超列框, 文件列表, 输出文件列表}, row, fileIndex, result, done);
}
