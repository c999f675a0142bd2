#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/arrays.h"
#include "base/wstring.h"
#include "text/text_file.h"

// The rules by which a batch run turns one source file into its output: the
// two mirrored trees under the run's base folder, free names, the status
// texts of a row, and the writing itself. A source is never lost: nothing is
// moved or replaced before the translation is safely on disk, and the one
// file an output may replace besides an earlier run's output is the source
// itself, after it has been copied into the backup tree.

inline constexpr const char16_t* kOutputTreeName = u"翻译结果";
inline constexpr const char16_t* kBackupTreeName = u"原文件备份";
inline constexpr const char16_t* kFailurePrefix = u"翻译失败：";

// True when `folder` is a whole leading part of `path` ("/a/b/c" is below
// "/a/b", "/a/bc" is not). The folder is given without a trailing "/".
bool IsBelowFolder(const CWString& path, const CWString& folder);

// The base folder that holds a file's trees: the run's base folder when the
// file lies below it, else the longest of the dropped folders that holds it,
// else the file's own folder.
CWString BaseFolderFor(const CWString& path, const CWString& runBase,
                       const rg_WenBenShuZuLei& droppedFolders);

// `name` plus "." and the extension of `source`'s file name; no "." when the
// source has no extension. A name that names no file ("", "." or "..")
// gives way to the source's whole file name, else to "未命名"; the name is
// cut so that the whole fits in 255 UTF-8 bytes.
CWString NameWithSourceExtension(const CWString& name, const CWString& source);

// The path of `source` mirrored into the tree `treeName` of `base` (the base
// must hold the source), with the file name `name` + the source's extension.
// An empty tree name keeps the source's own folder.
CWString MirroredPath(const CWString& source, const CWString& base, const CWString& treeName,
                      const CWString& name);

// The first of "dir/stem.ext", "dir/stem (2).ext", "dir/stem (3).ext"... that
// `taken` does not reject; the stem is cut where " (n)" would not fit.
CWString FreePath(const CWString& path, const std::function<bool(const CWString&)>& taken);

// True when the text is blank (code 32 and below at both ends) or begins with
// "翻译失败：".
bool IsFailedStatusText(const CWString& text);

// "100% 翻译结果：用时 …，字数 n，预估费用 f 元": elapsed is the stopwatch's
// elapsed text.
CWString SuccessStatusText(const CWString& elapsed, int32_t chars, double fee);

// The failure text of a source that could not be read: not a regular file,
// larger than a read takes (`size` bytes), or unreadable otherwise.
CWString ReadFailureText(FileReadStatus status, int64_t size);

// "p% 正在翻译（source >> target）：n字".
CWString RowProgressText(int32_t percent, const CWString& batch, const CWString& sourceName,
                         const CWString& targetName);

// Splits a translation whose first line was the file's name: the first line
// by position becomes the title (references decoded, made a valid file name),
// the rest the article. A blank title gives `fallback`, as do "." and "..".
void SplitTranslatedTitle(const CWString& translation, const CWString& fallback, CWString& title,
                          CWString& article);

// What one file's output step is given and decides.
struct FileOutputRequest {
  CWString source;       // the source's path
  CWString base;         // the base folder whose trees it uses
  CWString name;         // the source's name without extension
  CWString title;        // the output's name without extension
  CWString article;      // the text to write
  CWString charset;      // the output charset
  bool utf8Bom = false;  // whether a UTF-8 output starts with a BOM
  bool newLocation = false;
  bool removeSource = false;
  // Paths that no output may replace (the run's sources and other outputs);
  // the file's own earlier output is not among them.
  std::function<bool(const CWString&)> claimed;
  // The stale-temporary sweep of the run's folders; none lists the folder
  // at the write.
  CStaleTemporarySweep* sweep = nullptr;
};

struct FileOutputResult {
  bool ok = false;
  CWString outputPath;  // where the output went, when ok
  CWString backupPath;  // where the source was copied or moved, if anywhere
  CWString error;       // a status text beginning with "翻译失败：" when not ok
};

// What the output step decides before it touches the disk: the encoded
// article and the output's path, a free name that `claimed` does not hold
// (empty, with the error, when the article cannot be encoded).
struct FileOutputPlan {
  std::string bytes;
  CWString outputPath;
  bool inPlace = false;  // the output takes the source's place
  CWString error;
};

// Encodes the article and chooses the output's path: the part a batch run
// serialises with its other files' choices.
FileOutputPlan PlanFileOutput(const FileOutputRequest& request);

// Backs up or moves the source as the request says and writes the output
// where the plan says. Nothing is written or moved when the article could
// not be encoded, and a source whose place the output takes is copied into
// the backup tree before it is replaced.
FileOutputResult CarryOutFileOutput(const FileOutputRequest& request, const FileOutputPlan& plan);

// Both steps at once.
FileOutputResult WriteFileOutput(const FileOutputRequest& request);
