#include "platform/os/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/wildcard.h"

namespace {

enum class Kind { kFile, kFolder, kOther };

// Classifies an entry, following a link to a folder only when asked.
Kind Classify(const std::string& dir, const dirent* e, bool folderLinks) {
  if (e->d_type == DT_DIR) return Kind::kFolder;
  if (e->d_type == DT_REG) return Kind::kFile;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return Kind::kOther;
  std::string full = dir + e->d_name;
  struct stat st;
  if (lstat(full.c_str(), &st) != 0) return Kind::kOther;
  if (S_ISDIR(st.st_mode)) return Kind::kFolder;
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  if (!S_ISLNK(st.st_mode)) return Kind::kOther;
  // A link counts as a file when it leads to one; links to folders (unless
  // asked for) and dangling links are left out.
  if (stat(full.c_str(), &st) != 0) return Kind::kOther;
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  return folderLinks && S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

template <class F>
void ForEachVisible(const CWString& folder, F&& f) {
  // An empty folder name stands for the root. The trailing "/" added below lets Classify append
  // the entry's name directly.
  std::string dir = folder.IsEmpty() ? std::string(1, '/') : folder.ToUtf8();
  if (dir.back() != '/') dir.push_back('/');
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return;
  while (const dirent* e = readdir(d.get())) {
    std::string_view name(e->d_name);
    if (name.empty() || name[0] == '.') continue;  // hidden, "." and ".."
    if (!IsValidUtf8(name)) continue;              // never mangle a name
    // The callback returns false to end the walk early.
    if (!f(dir, e, name)) return;
  }
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    uint32_t cp;
    // C0 and C1 could only begin overlong forms, and lead bytes above F4 go beyond U+10FFFF, so
    // the ranges leave them out.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + static_cast<size_t>(len) > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Well-shaped but forbidden values: E0 80 AF gives 0x2F, which is below 0x800; ED A0 80 gives
    // the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += static_cast<size_t>(len);
  }
  return true;
}

std::vector<CWString> ListFolder(const CWString& folder, std::u16string_view pattern,
                                 FolderEntryKind kind) {
  std::vector<CWString> names;
  if (pattern.empty()) return names;
  const Kind wanted = kind == FolderEntryKind::kFiles ? Kind::kFile : Kind::kFolder;
  const bool folderLinks = kind == FolderEntryKind::kFoldersAndLinks;
  ForEachVisible(folder, [&](const std::string& dir, const dirent* e, std::string_view name) {
    CWString wide = CWString::FromUtf8(name);
    if (MatchesWildcard(pattern, wide.View()) && Classify(dir, e, folderLinks) == wanted) {
      names.push_back(std::move(wide));
    }
    return true;
  });
  std::sort(names.begin(), names.end(), [](const CWString& a, const CWString& b) {
    int c = a.CompareNoCase(b);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

bool FolderHasSubfolder(const CWString& folder, FolderEntryKind kind,
                        bool (*accept)(const CWString& name)) {
  if (kind == FolderEntryKind::kFiles) return false;
  const bool folderLinks = kind == FolderEntryKind::kFoldersAndLinks;
  bool found = false;
  ForEachVisible(folder, [&](const std::string& dir, const dirent* e, std::string_view name) {
    found = Classify(dir, e, folderLinks) == Kind::kFolder &&
            (!accept || accept(CWString::FromUtf8(name)));
    return !found;
  });
  return found;
}
