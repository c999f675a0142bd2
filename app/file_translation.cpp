// The per-file translation of a batch run: the row, the read, the
// translation outside the window's mutex, and the output.

#include <atomic>
#include <exception>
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
  const int32_t n = list.GetRowCount();
  for (int32_t r = 0; r < n; ++r)
    if (list.GetRowUserValue(r) == fileIndex) return r;
  return -1;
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

// The outcome of a translated file: its output and backup, its row.
void FinishFile(RunLists run, int32_t row, int32_t fileIndex, const SourceRead& source,
                const FileJobSettings& settings, const TranslatedFile& done) {
  auto fail = [&](const CWString& text) {
    run.list.SetCellText(row, 1, text);
    run.list.SetRowImage(row, 2);
  };
  if (IsTranslationFailure(done.text)) return fail(done.text);
  // A partial translation must not pass for a whole one: a retry redoes it.
  if (done.failedBatches > 0)
    return fail(CWString(kFailurePrefix) + u"有 " + CWString::FromInt(done.failedBatches) +
                u" 批内容未能翻译");
  if (IsFailedStatusText(done.text)) return fail(CWString(kFailurePrefix) + u"译文为空");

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
  request.claimed = [&run, fileIndex](const CWString& p) {
    for (int32_t i = 0; i < run.files.GetCount(); ++i)
      if (i != fileIndex && (run.files[i] == p || run.outputs[i] == p)) return true;
    return false;
  };

  const FileOutputResult result = WriteFileOutput(request);
  if (!result.outputPath.IsEmpty()) {
    run.outputs[fileIndex] = result.outputPath;
    run.list.SetCellText(row, 2, FileNameWithoutExtension(result.outputPath));
  }
  if (!result.ok) return fail(result.error);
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
    if (row < 0) return;
    Corvane超列框.SetCellText(row, 1, CWString(kFailurePrefix) + what);
    Corvane超列框.SetRowImage(row, 2);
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
    if (!PathExists(source.path) || IsFolder(source.path)) {
      Corvane超列框.SetCellText(row, 1, u"文件不存在！");
      return;
    }
    stopwatch.Construct();
    source.name = Corvane超列框.GetCellText(row, 0);
    Corvane超列框.SetCellText(row, 1, u"准备翻译..");

    source.charset = settings.inputEncoding;
    FileReadStatus status = FileReadStatus::kOk;
    source.text = ReadTextFile(source.path, source.charset, source.utf8Bom, &status);
    if (status != FileReadStatus::kOk) {
      Corvane超列框.SetCellText(row, 1, ReadFailureText(status, FileSize(source.path)));
      Corvane超列框.SetRowImage(row, 2);
      return;
    }
    if (settings.inputEncoding.IsEmpty())
      source.charset = DeclaredCharsetOfAsciiPage(source.text, source.charset);
    if (!settings.outputEncoding.IsEmpty()) source.charset = settings.outputEncoding;
    if (settings.translateFileName) source.text = source.name + u"\r\n" + source.text;
  }

  // The only work that runs in parallel.
  TranslatedFile done;
  done.text = std::move(source.text);
  FileJobContext& job = CurrentFileJob();
  const FileJobContext before = job;
  job = {fileIndex, generation};
  批量翻译对象.Translate(done.text, done.chars, done.fee, row, done.failedBatches);
  job = before;
  done.elapsed = stopwatch.ElapsedText(u"");

  rg_HuChiZiDongSuoLei hold(窗口互斥锁);
  // A new run has replaced the lists: nothing here belongs to it.
  if (generation != RunGeneration()) return;
  row = FindRowOfFile(Corvane超列框, fileIndex, row);
  if (row < 0 || fileIndex >= 输出文件列表.GetCount()) return;
  总字数 += done.chars;
  总预估费用 += done.fee;
  FinishFile({Corvane超列框, 文件列表, 输出文件列表}, row, fileIndex, source, settings, done);
}
