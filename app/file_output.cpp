/*
 * Turns one translated article into a file in two steps: a plan that encodes the text and picks a
 * path without writing, then a carry-out that makes folders, backs up the source and writes. An
 * empty outputPath in the plan marks failure, and the second step tests it first. MirroredPath and
 * FreePath build the output and backup paths. The chosen name is not reserved on disk between the
 * steps, so a caller working on files in parallel must hold it itself, as TranslateFileSteps does.
 */
#include "app/file_output.h"

#include <string>

#include "platform/os/file_operations.h"
#include "text/file_helpers.h"
#include "text/text_encoding.h"
#include "text/text_file.h"
#include "text/text_helpers.h"
#include "text/url_html_text.h"

namespace {

CWString WithoutTrailingSlash(const CWString& folder) {
  CWString f = folder;
  while (f.Length() > 1 && f.EndsWith(u"/")) f = f.Left(f.Length() - 1);
  return f;
}

CWString Failure(const CWString& what) { return CWString(kFailurePrefix) + what; }

// The longest file name the file systems take, in UTF-8 bytes.
constexpr size_t kMaxFileNameBytes = 255;

// `stem` + `tail` (the " (n)" and the extension, which are kept whole), with
// the stem cut so that the name fits.
CWString FittedFileName(const CWString& stem, const CWString& tail) {
  // The tail is measured first and the stem gets the rest: " (2).txt" takes 8 bytes and leaves
  // 247, so a stem of 100 three-byte characters keeps at most 82. The test avoids unsigned
  // wrap-around, and the outer cut matters only when the tail alone exceeds the limit.
  const size_t tailBytes = tail.ToUtf8().size();
  const size_t room = tailBytes < kMaxFileNameBytes ? kMaxFileNameBytes - tailBytes : 0;
  return CutToUtf8Bytes(CutToUtf8Bytes(stem, room) + tail, kMaxFileNameBytes);
}

bool NamesNoFile(const CWString& name) { return name.IsEmpty() || name == u"." || name == u".."; }

// The folder whose sub-folders a source's trees mirror: the base folder when
// it holds the source, else the source's own folder; "" for the root.
CWString MirrorBase(const CWString& source, const CWString& base) {
  CWString b = WithoutTrailingSlash(base);
  if (!IsBelowFolder(source, b)) b = DirectoryPart(source);
  // Returning "" for the root lets callers append "/" and a tree name without doubling the slash,
  // and keeps the leading "/" on what MirroredPath cuts off after it.
  return b == u"/" ? CWString() : b;
}

}  // namespace

bool IsBelowFolder(const CWString& path, const CWString& folder) {
  CWString f = WithoutTrailingSlash(folder);
  if (f.IsEmpty()) return false;
  if (f == u"/") return path.Length() > 1 && path.StartsWith(u"/");
  // The length test demands a character after the slash and keeps the index in range. Against
  // "/a/b", "/a/bcd" passes the first two tests but has 'c' at index 4, while "/a/b/" is too
  // short.
  return path.Length() > f.Length() + 1 && path.StartsWith(f) && path[f.Length()] == u'/';
}

CWString BaseFolderFor(const CWString& path, const CWString& runBase,
                       const rg_WenBenShuZuLei& droppedFolders) {
  if (IsBelowFolder(path, runBase)) return WithoutTrailingSlash(runBase);
  CWString best;
  for (const CWString& folder : droppedFolders) {
    CWString f = WithoutTrailingSlash(folder);
    if (IsBelowFolder(path, f) && f.Length() > best.Length()) best = f;
  }
  return best.IsEmpty() ? DirectoryPart(path) : best;
}

CWString NameWithSourceExtension(const CWString& name, const CWString& source) {
  CWString title = name;
  if (NamesNoFile(title)) title = FileNamePart(source);
  if (NamesNoFile(title)) title = u"未命名";
  CWString ext = FileExtension(source);
  return FittedFileName(title, ext.IsEmpty() ? CWString() : u"." + ext);
}

CWString MirroredPath(const CWString& source, const CWString& base, const CWString& treeName,
                      const CWString& name) {
  CWString fileName = NameWithSourceExtension(name, source);
  if (treeName.IsEmpty()) return DirectoryPart(source) + u"/" + fileName;
  CWString root = MirrorBase(source, base);
  // For source "/w/sub/a.htm", base "/w" and name "b", root is "/w" and the result is
  // "/w/<treeName>/sub/b.htm".
  CWString below = source.Mid(root.Length());  // "/sub/a.htm"
  return root + u"/" + treeName + DirectoryPart(below) + u"/" + fileName;
}

CWString FreePath(const CWString& path, const std::function<bool(const CWString&)>& taken) {
  if (!taken(path)) return path;
  CWString folder = DirectoryPart(path);
  CWString file = FileNamePart(path);
  CWString stem = FileNameWithoutExtension(file);
  CWString ext = FileExtension(file);
  // The stem is fitted anew for each number because the tail grows, as from " (9)" to " (10)".
  // There is no upper limit, so `taken` must accept some candidate in the end.
  for (int n = 2;; ++n) {
    CWString tail = u" (" + CWString::FromInt(n) + u")";
    if (!ext.IsEmpty()) tail += u"." + ext;
    CWString candidate = folder + u"/" + FittedFileName(stem, tail);
    if (!taken(candidate)) return candidate;
  }
}

bool IsFailedStatusText(const CWString& text) {
  int begin = 0, end = text.Length();
  while (begin < end && text[begin] <= 32) ++begin;
  while (end > begin && text[end - 1] <= 32) --end;
  return begin == end || text.StartsWith(kFailurePrefix);
}

CWString SuccessStatusText(const CWString& elapsed, int32_t chars, double fee) {
  return u"100% 翻译结果：" + elapsed + u"，字数 " + CWString::FromInt(chars) + u"，预估费用 " +
         CWString::FromDouble(fee) + u" 元";
}

CWString ReadFailureText(FileReadStatus status, int64_t size) {
  if (status == FileReadStatus::kNotRegular) return Failure(u"不是普通文件");
  if (status == FileReadStatus::kTooLarge)
    return Failure(u"文件过大（" + CWString::FromInt(size) + u" 字节，上限 " +
                   CWString::FromInt(kMaxReadBytes) + u" 字节）");
  return Failure(u"无法读取文件");
}

CWString RowProgressText(int32_t percent, const CWString& batch, const CWString& sourceName,
                         const CWString& targetName) {
  return CWString::FromInt(percent) + u"% 正在翻译（" + sourceName + u" >> " + targetName +
         u"）：" + CWString::FromInt(batch.Length()) + u"字";
}

void SplitTranslatedTitle(const CWString& translation, const CWString& fallback, CWString& title,
                          CWString& article) {
  int end = 0;
  while (end < translation.Length() && translation[end] != u'\r' && translation[end] != u'\n')
    ++end;
  // "Title\r\nBody" gives end 5 and rest 7. At most one line break is skipped, so a blank line
  // after the title stays in the article.
  int rest = end;
  if (rest < translation.Length() && translation[rest] == u'\r') ++rest;
  if (rest < translation.Length() && translation[rest] == u'\n') ++rest;
  // Set before the title is cut from `translation`, so `article` must not be the same object as
  // the input.
  article = translation.Mid(rest);
  // Trimmed again after decoding, because a reference can decode to a blank at either end.
  title = MakeValidFileName(TrimBlank(DecodeCharEscapes(TrimBlank(translation.Left(end)), 1)));
  if (title.IsEmpty() || title == u"." || title == u"..") title = fallback;
}

namespace {

bool EncodeArticle(const FileOutputRequest& r, std::string& bytes, CWString& error) {
  CharsetConversionReport report;
  CWString charset = r.charset;
  std::string body = TextToBytes(r.article, charset, &report);
  if (report.unknownCharset) {
    error = Failure(u"不认识的输出编码 " + r.charset);
    return false;
  }
  if (report.unrepresentable) {
    error = Failure(u"译文中有输出编码 " + r.charset + u" 无法表示的字符");
    return false;
  }
  CByteBuffer bom = CharsetBom(charset, r.utf8Bom);
  bytes.assign(bom.View());
  bytes += body;
  return true;
}

// An output replaces a link in its place instead of writing where it leads.
bool WriteInto(const CWString& path, const std::string& bytes, CStaleTemporarySweep* sweep,
               CWString& error) {
  if (CreateDirectoryTree(DirectoryPart(path)) &&
      WriteFileAtomically(path, bytes, -1, LinkWrite::kReplace, sweep))
    return true;
  error = Failure(u"无法写入输出文件 " + path);
  return false;
}

// Fails when a folder of the tree, from its root down to the file's folder,
// is a symbolic link: nothing is made or written where such a link leads.
bool TreeHasLink(const FileOutputRequest& r, const CWString& treeName, CWString& error) {
  const CWString root = MirrorBase(r.source, r.base) + u"/" + treeName;
  const CWString folder = DirectoryPart(MirroredPath(r.source, r.base, treeName, r.name));
  // Tests each prefix that ends at a "/" and then the whole folder. With root "/w/T" and folder
  // "/w/T/sub/x", the ends 4, 8 and 10 are tested: "/w/T", "/w/T/sub" and "/w/T/sub/x".
  for (int end = root.Length(); end <= folder.Length(); ++end) {
    if (end < folder.Length() && folder[end] != u'/') continue;
    if (IsSymbolicLink(folder.Left(end))) {
      error = Failure(u"输出目录是符号链接 " + folder.Left(end));
      return true;
    }
  }
  return false;
}

// Earlier backups are kept: when "a.txt" is already there, the next one becomes "a (2).txt".
CWString FreeBackupPath(const FileOutputRequest& r) {
  return FreePath(MirroredPath(r.source, r.base, kBackupTreeName, r.name),
                  [](const CWString& p) { return PathExists(p); });
}

}  // namespace

FileOutputPlan PlanFileOutput(const FileOutputRequest& r) {
  FileOutputPlan plan;
  if (!EncodeArticle(r, plan.bytes, plan.error)) return plan;

  CWString wanted = MirroredPath(r.source, r.base, r.newLocation ? kOutputTreeName : u"", r.title);
  // This is the case of an output beside its source under an unchanged name, such as title "a" for
  // "/w/a.txt". `claimed` is not asked here.
  if (wanted == r.source) {
    // The output takes the source's place: keep a copy first.
    plan.inPlace = true;
    plan.outputPath = r.source;
    return plan;
  }

  plan.outputPath = FreePath(wanted, [&](const CWString& p) {
    // The source is refused as a numbered candidate too: for source "/w/a (2).txt" with title "a",
    // when "/w/a.txt" exists, the search goes on to "/w/a (3).txt".
    if (p == r.source || IsFolder(p) || (r.claimed && r.claimed(p))) return true;
    // Beside the sources no other file is replaced; in the output tree an
    // earlier run's output is.
    return !r.newLocation && PathExists(p);
  });
  return plan;
}

FileOutputResult CarryOutFileOutput(const FileOutputRequest& r, const FileOutputPlan& plan) {
  FileOutputResult result;
  if (plan.outputPath.IsEmpty()) {
    result.error = plan.error;
    return result;
  }
  // Checked before the first write, so that a link in the backup tree does not stop the job
  // halfway with the output already written. The backup tree counts only when this request will
  // put a file there.
  if ((r.newLocation && TreeHasLink(r, kOutputTreeName, result.error)) ||
      ((plan.inPlace || r.removeSource) && TreeHasLink(r, kBackupTreeName, result.error)))
    return result;
  if (plan.inPlace) {
    result.backupPath = FreeBackupPath(r);
    if (!CreateDirectoryTree(DirectoryPart(result.backupPath)) ||
        !CopyFileNoReplace(r.source, result.backupPath)) {
      result.error = Failure(u"无法备份原文件到 " + result.backupPath);
      result.backupPath.Clear();
      return result;
    }
    // On failure backupPath stays set, since the copy has been made. removeSource has no effect in
    // this branch, as the source's path now holds the output.
    if (!WriteInto(r.source, plan.bytes, r.sweep, result.error)) return result;
    result.outputPath = r.source;
    result.ok = true;
    return result;
  }

  result.outputPath = plan.outputPath;
  if (!WriteInto(result.outputPath, plan.bytes, r.sweep, result.error)) {
    result.outputPath.Clear();
    return result;
  }
  if (r.removeSource) {
    result.backupPath = FreeBackupPath(r);
    if (!CreateDirectoryTree(DirectoryPart(result.backupPath)) ||
        !MoveNoReplace(r.source, result.backupPath)) {
      // The output is already on disk, so outputPath stays set although ok is false. RecordOutput
      // relies on this to list the file while marking its row as failed.
      result.error = Failure(u"译文已写入，但无法把原文件移到 " + result.backupPath);
      result.backupPath.Clear();
      return result;
    }
  }
  result.ok = true;
  return result;
}

FileOutputResult WriteFileOutput(const FileOutputRequest& r) {
  return CarryOutFileOutput(r, PlanFileOutput(r));
}
