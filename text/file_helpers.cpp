#include "text/file_helpers.h"

#include <set>
#include <string>
#include <vector>

#include "platform/os/desktop_shell.h"
#include "platform/os/folder_listing.h"
#include "platform/os/mount_points.h"
#include "platform/os/system.h"

namespace {

constexpr int kMaxNameUnits = 200;
// Leaves room for an extension; a whole file name is fitted where it is made.
constexpr size_t kMaxNameBytes = 240;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-8 bytes of the code point starting at i, and its width in code units.
// A lone surrogate is written as U+FFFD (3 bytes).
size_t CodePointBytes(const std::u16string& s, size_t i, size_t& units) {
  char16_t c = s[i];
  units = 1;
  if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
    units = 2;
    return 4;
  }
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  return 3;
}

// How many code units of `s` fit in `maxUnits` units and `maxBytes` UTF-8
// bytes, never ending inside a code point.
size_t FittingUnits(const std::u16string& s, size_t maxUnits, size_t maxBytes) {
  size_t units = 0;
  size_t bytes = 0;
  while (units < s.size()) {
    size_t width = 0;
    size_t b = CodePointBytes(s, units, width);
    if (units + width > maxUnits || bytes + b > maxBytes) break;
    units += width;
    bytes += b;
  }
  return units;
}

}  // namespace

CWString MakeValidFileName(const CWString& text) {
  static const char16_t kForbidden[] = u"\\/:*?|<>\"";
  std::u16string out;
  out.reserve(text.Str().size());
  for (char16_t c : text.Str()) {
    if (c == u'\r' || c == u'\n' || c == u'\t' || c == 0) continue;
    bool forbidden = false;
    for (const char16_t* f = kForbidden; *f; ++f) forbidden = forbidden || *f == c;
    out += forbidden ? static_cast<char16_t>(c + 0xFEE0) : c;
  }
  out.resize(FittingUnits(out, kMaxNameUnits, kMaxNameBytes));
  return CWString(std::move(out));
}

CWString CutToUtf8Bytes(const CWString& text, size_t maxBytes) {
  return text.Left(static_cast<int>(FittingUnits(text.Str(), text.Str().size(), maxBytes)));
}

rg_WenBenShuZuLei ListDrives() { return rg_WenBenShuZuLei(ListDriveRoots()); }

int32_t ListFolderEntries(const CWString& folder, const CWString& patterns,
                          rg_WenBenShuZuLei& result, bool subfolders) {
  CWString dir = folder;
  // An empty folder becomes "/", the root.
  if (!dir.EndsWith(u"/")) dir += u'/';
  rg_WenBenShuZuLei list = SplitText(patterns, u"|", true, true);
  result.Clear();
  const FolderEntryKind kind = subfolders ? FolderEntryKind::kFolders : FolderEntryKind::kFiles;
  // An entry matched by several patterns is listed once, under its first.
  std::set<std::u16string> seen;
  for (const CWString& pattern : list) {
    for (CWString& name : ListFolder(dir, pattern.View(), kind)) {
      // A single pattern skips the set; with more, insert reports false for a name that an earlier
      // pattern has already listed.
      if (list.GetCount() > 1 && !seen.insert(name.Str()).second) continue;
      result.Add(dir + name);
    }
  }
  return result.GetCount();
}

CWString StripTrailingBackslash(const CWString& path) {
  if (path.Length() > 1 && path.EndsWith(u"/")) return path.Left(path.Length() - 1);
  return path;
}

bool HasSubfolder(const CWString& folder) { return FolderHasSubfolder(folder); }

void WaitForFlag(const std::atomic<bool>& flag, int64_t timeoutMs) {
  if (timeoutMs <= 0) return;
  int64_t elapsed = 0;
  // The flag is read before the first sleep, so one already set costs no wait. The time-out is
  // effectively rounded up to 10 ms steps: 25 ms means three sleeps. Event handlers can run inside
  // this call, so the caller's state may change before it returns.
  while (!flag.load()) {
    SleepMs(10);
    DoEvents();
    elapsed += 10;
    if (elapsed >= timeoutMs) return;
  }
}

bool ShellOpen(const CWString& target, const CWString& parameters) {
  return OpenWithDesktop(target);
}

void SetBufferByte(CByteBuffer& buffer, int64_t index, uint8_t value) {
  if (index < 0 || static_cast<uint64_t>(index) >= buffer.Size()) return;
  buffer.Data()[index] = value;
}

CWString UrlHostPart(const CWString& url, bool withScheme) {
  int slashes = url.Find(u"//");
  int hostStart = slashes < 0 ? 0 : slashes + 2;
  int hostEnd = url.FindChar(u'/', hostStart);
  if (hostEnd < 0) hostEnd = url.Length();
  CWString host = url.Mid(hostStart, hostEnd - hostStart);
  if (withScheme) {
    int scheme = url.Find(u"://");
    if (scheme >= 0) return url.Left(scheme + 3) + host;
  }
  return host;
}

CWString MakeAbsoluteUrl(const CWString& base, const CWString& link) {
  CWString l = link.Trimmed();
  if (l.StartsWith(u"//")) return u"https:" + l;
  if (l.Contains(u"://")) return l;
  // The page's query and fragment are no part of its folder.
  CWString page = base;
  int cut = -1;
  for (int i = 0; i < page.Length(); ++i) {
    if (page[i] == u'?' || page[i] == u'#') {
      cut = i;
      break;
    }
  }
  // Must come before the folder is cut: a "/" inside the query would otherwise be taken for the
  // last one of the path.
  if (cut >= 0) page = page.Left(cut);
  if (l.StartsWith(u"/")) return UrlHostPart(page, true) + l;
  // A base that is only a scheme and host stands for its root folder.
  int scheme = page.Find(u"://");
  if (scheme >= 0 && page.FindChar(u'/', scheme + 3) < 0) return page + u"/" + l;
  return DirectoryPart(page, true) + u"/" + l;
}

CWString DirectoryPart(const CWString& path, bool slash) {
  int last = path.ReverseFind(u"/");
  // An entry directly under the root, such as "/a", also gives "", since its last "/" is at 0.
  return last < 0 ? CWString() : path.Left(last);
}

CWString FileNamePart(const CWString& path) {
  int last = path.ReverseFind(u"/");
  return last < 0 ? path : path.Mid(last + 1);
}

CWString FileNameWithoutExtension(const CWString& path) {
  CWString name = FileNamePart(path);
  int dot = name.ReverseFind(u".");
  // Just the last extension goes: "a.tar.gz" gives "a.tar". A name such as ".profile" gives "".
  return dot < 0 ? name : name.Left(dot);
}

CWString FileExtension(const CWString& path) {
  CWString name = FileNamePart(path);
  int dot = name.ReverseFind(u".");
  // A name ending in "." gives "" as well, so the result does not tell it from a name without a
  // dot.
  return dot < 0 ? CWString() : name.Mid(dot + 1);
}

bool ShowInExplorer(const CWString& path) { return ShowItemInFileManager(path); }
