#include "services/settings_store.h"

#include <cstdio>
#include <string>

#include "base/app_values.h"
#include "platform/os/data_folder.h"
#include "platform/os/ui_hooks.h"
#include "text/text_encoding.h"
#include "text/text_file.h"
#include "text/text_helpers.h"

rg_CorvaneMFCZuJianPeiZhiLei g_Settings;

namespace {

// The explicit lengths are needed: built from the pointer alone, a string_view would end at the
// first zero byte and hold just "\r".
constexpr std::string_view kCrLf("\r\0\n\0", 4);
constexpr std::string_view kCrLfBracket("\r\0\n\0[\0", 6);
constexpr std::string_view kCloseBracket("]\0", 2);
constexpr std::string_view kBom("\xFF\xFE", 2);
constexpr int32_t kMaxSectionCreations = 5;

std::string Bytes(const CWString& text) { return text.ToUtf16LE(); }

bool HasLineBreak(const CWString& text) {
  return text.FindChar(u'\r') >= 0 || text.FindChar(u'\n') >= 0;
}

// A 32-bit hash can collide, so equal hashes are a hint that WriteSettingText still checks against
// the stored text.
int32_t TextHash(const CWString& text) { return CByteBuffer(Bytes(text)).Hash(); }

// The text of bytes [from, to), whole code units only.
CWString TextAt(const CByteBuffer& content, size_t from, size_t to) {
  // Besides covering an empty value, this keeps the unsigned subtraction below from wrapping to a
  // huge length.
  if (to <= from) return CWString();
  return CWString::FromUtf16LE(content.Data() + from, (to - from) & ~size_t{1});
}

// The bytes of a file in any charset as UTF-16LE with the byte-order mark.
CByteBuffer ToUtf16WithBom(const CByteBuffer& bytes) {
  int32_t bomLength = 0;
  // The detection fills bomLength, which the conversion below takes, so the order of these calls
  // matters.
  CWString from = DetectCharset(bytes, false, bomLength);
  CWString to = u"UTF-16";
  CByteBuffer out = CharsetBom(to, false);
  CByteBuffer converted = ConvertCharset(bytes, from, to, bomLength);
  out.Append(converted.Data(), converted.Size());
  return out;
}

// One line on standard error: the store goes on from the defaults and leaves
// the file alone.
void SayWhyUnread(const CWString& path, FileReadStatus status) {
  const std::string why = status == FileReadStatus::kNotRegular ? "不是普通文件"
                          : status == FileReadStatus::kTooLarge
                              ? "超过 " + std::to_string(kMaxReadBytes) + " 字节"
                              : "无法读取";
  std::fprintf(stderr, "lumitra: 设置文件 %s %s：使用默认设置，不会覆盖该文件。\n",
               path.ToUtf8().c_str(), why.c_str());
}

}  // namespace

// ---- rg_CorvanePeiZhiJiLei ----

int32_t rg_CorvanePeiZhiJiLei::Search(std::string_view pattern, int64_t from) const {
  const std::string_view hay = content.View();
  if (from < 0) from = 0;
  // Callers may pass an odd offset. A header end of 7, the last byte of "]", becomes 8, where the
  // CR LF of the first entry starts.
  if (from % 2 != 0) ++from;
  while (static_cast<size_t>(from) <= hay.size()) {
    const size_t found = hay.find(pattern, static_cast<size_t>(from));
    if (found == std::string_view::npos) return -1;
    // A match inside a code unit is no match: text that the store did not
    // write could otherwise pose as a line break or a header.
    if (found % 2 == 0) return static_cast<int32_t>(found);
    // The rejected offset is odd, so adding 1 lands on the next code unit. Example: U+0D00 U+0A00
    // followed by a zero byte contains the bytes of CR LF at offset 1; the search resumes at 2.
    from = static_cast<int64_t>(found) + 1;
  }
  return -1;
}

// Needed after an edit that may move bytes in front of the cached header, because FindSection
// returns cached offsets without looking at the bytes again.
void rg_CorvanePeiZhiJiLei::ForgetSection() {
  cachedSection.Clear();
  cachedSectionOffset = -1;
  cachedHeaderEnd = -1;
  headerEndFromCache = 0;
}

void rg_CorvanePeiZhiJiLei::Close() {
  rg_HuChiZiDongSuoLei guard(lock);
  file.Close();
  content.Clear();
  ForgetSection();
}

// The new bytes must not point into content: the erase has already shifted or dropped them when
// the insert reads them.
void rg_CorvanePeiZhiJiLei::ReplaceBytes(size_t at, size_t count, std::string_view bytes) {
  auto& b = content.Bytes();
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
          b.begin() + static_cast<std::ptrdiff_t>(at + count));
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
}

int32_t rg_CorvanePeiZhiJiLei::Load(const CWString& filePath, int32_t mode) {
  rg_HuChiZiDongSuoLei guard(lock);
  Close();
  path = filePath;
  loadedUnreadable = 0;
  FileReadStatus status = FileReadStatus::kOk;
  CByteBuffer bytes = ReadFileContents(filePath, &status);
  if (status == FileReadStatus::kMissing && mode == kLoadTakeOverOld) {
    const CWString oldPath = DataFilePath(g_ProgramTitle + u".ini");
    FileReadStatus oldStatus = FileReadStatus::kOk;
    CByteBuffer old = ReadFileContents(oldPath, &oldStatus);
    // An old file that exists but cannot be read now is left for next time.
    if (oldStatus == FileReadStatus::kOk) {
      content = ToUtf16WithBom(old);
      WriteFileAtomically(filePath, content.View(), 0600);
    }
  } else {
    loadedUnreadable = status != FileReadStatus::kOk && status != FileReadStatus::kMissing;
    if (loadedUnreadable) SayWhyUnread(filePath, status);
    content = mode == kLoadConvert ? ToUtf16WithBom(bytes) : std::move(bytes);
  }
  // A dangling half code unit would push everything appended after it to odd
  // offsets, where no search finds it.
  if (content.Size() % 2 != 0) content.Resize(content.Size() - 1);
  if (content.IsEmpty()) content.Append(kBom);
  headerLength = content.View().substr(0, 2) == kBom ? 2 : 0;
  contentHash = content.Hash();
  return 1;
}

bool rg_CorvanePeiZhiJiLei::SaveIfChanged(const CWString& filePath) {
  rg_HuChiZiDongSuoLei guard(lock);
  const int32_t hash = content.Hash();
  if (hash == contentHash) return true;
  const CWString target = filePath.IsEmpty() ? path : filePath;
  if (target.IsEmpty()) return false;
  // A settings file that exists but could not be read is not overwritten
  // with what the defaults made of it.
  if (loadedUnreadable && target == path) return false;
  if (!WriteFileAtomically(target, content.View(), 0600)) return false;
  // Updated after a successful write only; after a failure the hashes still differ and the next
  // call tries again.
  contentHash = hash;
  return true;
}

bool rg_CorvanePeiZhiJiLei::FindSection(const CWString& section, int32_t start, bool useCache,
                                        int32_t rejectStep, int32_t& offset, int32_t& headerEnd) {
  // Both offsets are tested because a failed or unfinished search leaves one at -1. A missing
  // section is therefore searched for anew each time and is found once it has been added.
  if (useCache && section == cachedSection && cachedSectionOffset != -1 && cachedHeaderEnd != -1) {
    offset = cachedSectionOffset;
    headerEnd = cachedHeaderEnd;
    headerEndFromCache = 1;
    return true;
  }
  const std::string header = Bytes(u"[" + section + u"]");
  for (;;) {
    const int32_t match = Search(header, start);
    if (useCache) {
      cachedSection = section;
      cachedSectionOffset = match;
      cachedHeaderEnd = -1;
      headerEndFromCache = 0;
    }
    if (match == -1) return false;
    // The first test accepts a header at the very start, where no CR LF precedes it, and also
    // keeps match - 4 from going below zero. With a byte-order mark the first header is at 2, and
    // 2 < 6.
    const bool atLineStart = match < headerLength + 4 ||
                             content.View().substr(static_cast<size_t>(match) - 4, 4) == kCrLf;
    if (atLineStart) {
      offset = match;
      // The end is inclusive: "[ab]" at offset 2 takes 8 bytes and ends at 9.
      headerEnd = match + static_cast<int32_t>(header.size()) - 1;
      if (useCache) cachedHeaderEnd = headerEnd;
      return true;
    }
    // A step of 1 acts as 2, because Search rounds odd offsets up.
    start = match + rejectStep;
  }
}

int32_t rg_CorvanePeiZhiJiLei::FindNextSectionHeader(int32_t start, int32_t limit) const {
  if (start == -1) return -1;
  int32_t from = start;
  for (;;) {
    const int32_t lineStart = Search(kCrLfBracket, from);
    if (lineStart == -1 || lineStart >= limit) return -1;
    const int32_t bracket = lineStart + 4;
    const int32_t close = Search(kCloseBracket, bracket);
    // Without any "]" further on no later line can be a header either.
    if (close == -1 || close > limit) return -1;
    const int32_t lineBreak = Search(kCrLf, bracket);
    // The "]" must stand on the same line as the "[". In "[x" CR LF "[b]" the first bracket is
    // passed over, since its line ends before the "]", and the second is returned.
    if (lineBreak == -1 || lineBreak >= close) return bracket;
    from = bracket;
  }
}

bool rg_CorvanePeiZhiJiLei::FindEntry(const CWString& key, int32_t headerEnd, int32_t& valueStart,
                                      int32_t& valueEnd) const {
  // The leading CR LF and the "=" force a match of the whole key: "\r\nk=" matches neither "ak=1"
  // nor "kk=1".
  const std::string entry = Bytes(u"\r\n" + key + u"=");
  const int32_t match = Search(entry, headerEnd);
  if (match == -1) return false;
  // The first such line belongs to a later section.
  if (FindNextSectionHeader(headerEnd + 1, match + 3) != -1) return false;
  valueStart = match + static_cast<int32_t>(entry.size());
  const int32_t lineBreak = Search(kCrLf, valueStart);
  valueEnd = lineBreak == -1 ? static_cast<int32_t>(content.Size() & ~size_t{1}) : lineBreak;
  return true;
}

CWString rg_CorvanePeiZhiJiLei::ReadValue(const CWString& section, const CWString& key,
                                          const CWString& defaultValue) {
  // Events run before the lock is taken, so handlers started here finish before the lookup begins
  // and do not run while this call holds the lock.
  DoEvents();
  rg_HuChiZiDongSuoLei guard(lock);
  return ReadValueHere(section, key, defaultValue);
}

CWString rg_CorvanePeiZhiJiLei::ReadValueHere(const CWString& section, const CWString& key,
                                              const CWString& defaultValue) {
  // A name with a line break could match across lines: key "a=1\r\nb" would find the two lines
  // "a=1" and "b=" and return the value of b.
  if (HasLineBreak(section) || HasLineBreak(key)) return defaultValue;
  int32_t offset = 0, headerEnd = 0, valueStart = 0, valueEnd = 0;
  if (!FindSection(section, 0, true, 1, offset, headerEnd)) return defaultValue;
  if (!FindEntry(key, headerEnd, valueStart, valueEnd)) return defaultValue;
  return TextAt(content, static_cast<size_t>(valueStart), static_cast<size_t>(valueEnd));
}

// Unlike ReadValueHere it tells a missing entry from one that holds the default, which
// WriteSettingText needs. The caller holds the lock; value is untouched on failure.
bool rg_CorvanePeiZhiJiLei::FindValue(const CWString& section, const CWString& key,
                                      CWString& value) {
  if (HasLineBreak(section) || HasLineBreak(key)) return false;
  int32_t offset = 0, headerEnd = 0, valueStart = 0, valueEnd = 0;
  if (!FindSection(section, 0, true, 1, offset, headerEnd)) return false;
  if (!FindEntry(key, headerEnd, valueStart, valueEnd)) return false;
  value = TextAt(content, static_cast<size_t>(valueStart), static_cast<size_t>(valueEnd));
  return true;
}

// Each pass adds at most one missing piece and searches again, until the value can be spliced in.
// With just the byte-order mark, section "a", key "k" and value "1": pass one puts "[a]" at 2,
// pass two appends CR LF "k=" at 8, pass three finds the empty value at 16 and inserts "1" there.
int32_t rg_CorvanePeiZhiJiLei::WriteValue(const CWString& section, const CWString& key,
                                          const CWString& value) {
  rg_HuChiZiDongSuoLei guard(lock);
  // A line break in a name, or CR LF in a value, would write lines of its own.
  if (HasLineBreak(section) || HasLineBreak(key) || value.Contains(u"\r\n")) return -1;
  const std::string valueBytes = Bytes(value);
  int32_t created = 0;
  int32_t inserted = 0;
  int32_t start = 0;
  for (;;) {
    int32_t offset = 0, headerEnd = 0;
    if (FindSection(section, start, true, 1, offset, headerEnd)) {
      int32_t valueStart = 0, valueEnd = 0;
      if (FindEntry(key, headerEnd, valueStart, valueEnd)) {
        // This splice lies behind the cached header, so the cached offsets stay valid without
        // ForgetSection.
        ReplaceBytes(static_cast<size_t>(valueStart), static_cast<size_t>(valueEnd - valueStart),
                     valueBytes);
        return 0;
      }
      // The entry just added is always found; this only guards the loop.
      if (++inserted > 1) return -1;
      const std::string entry = Bytes(u"\r\n" + key + u"=");
      // Inserting in front of this CR LF lets it end the new line: "[a]" CR LF "[b]" becomes "[a]"
      // CR LF "k=" CR LF "[b]". Placed here, the entry precedes any later header, as FindEntry
      // demands.
      const int32_t nextLine = Search(kCrLfBracket, headerEnd);
      if (nextLine == -1) {
        content.Append(entry);
      } else {
        ReplaceBytes(static_cast<size_t>(nextLine), 0, entry);
      }
      continue;
    }
    // The next search starts at the old end, where the new header is about to be appended, instead
    // of scanning the whole buffer again.
    start = static_cast<int32_t>(content.Size());
    if (static_cast<int64_t>(content.Size()) > headerLength) content.Append(kCrLf);
    content.Append(Bytes(u"[" + section + u"]"));
    if (++created > kMaxSectionCreations) {
      ShowMessageBox(u"创建配置节出现意外！\r\n\r\n" + section, u"信息:", kMbOk);
      return -1;
    }
  }
}

// ---- rg_CorvanePeiZhiLei ----

CWString rg_CorvanePeiZhiLei::HashKey(const CWString& section, const CWString& key) {
  // Names never hold a line feed, so "a" + "bc" and "ab" + "c" stay apart.
  return section + u"\n" + key;
}

// Also runs inside Load. Hashes left from the previous file would let WriteSettingText report
// success for a value the new file lacks.
void rg_CorvanePeiZhiLei::Close() {
  rg_HuChiZiDongSuoLei guard(lock);
  rg_CorvanePeiZhiJiLei::Close();
  valueHashes.Clear();
}

int32_t rg_CorvanePeiZhiLei::ListSettingKeys(rg_WenBenShuZuLei& keys, const CWString& keyFilter,
                                             const CWString& keyExclusion, const CWString& section,
                                             const CWString& headerFilter,
                                             const CWString& headerExclusion) {
  DoEvents();
  rg_HuChiZiDongSuoLei guard(lock);
  keys.Clear();
  // Lines before the first header belong to no section and are skipped.
  bool selected = false;
  const int64_t size = static_cast<int64_t>(content.Size());
  int64_t pos = headerLength;
  while (pos < size - 1) {
    const int32_t lineBreak = Search(kCrLf, pos);
    const int64_t end = lineBreak == -1 ? size : lineBreak;
    const CWString line = TextAt(content, static_cast<size_t>(pos), static_cast<size_t>(end));
    pos = lineBreak == -1 ? size : end + 4;
    if (!line.IsEmpty() && line[0] == u'[' && line[line.Length() - 1] == u']') {
      // Both header filters see the brackets too, so "[net" can pick names that begin with "net",
      // while section is compared with the bare name.
      selected = (headerFilter.IsEmpty() || line.Contains(headerFilter)) &&
                 (headerExclusion.IsEmpty() || !line.Contains(headerExclusion)) &&
                 (section.IsEmpty() || line.Mid(1, line.Length() - 2) == section);
      continue;
    }
    if (!selected) continue;
    const int equals = line.FindChar(u'=');
    if (equals < 0) continue;
    // The key ends at the first "=", so a value may contain more. The filters see the untrimmed
    // key, and repeated keys are listed repeatedly.
    CWString key = line.Left(equals);
    if (!keyFilter.IsEmpty() && !key.Contains(keyFilter)) continue;
    if (!keyExclusion.IsEmpty() && key.Contains(keyExclusion)) continue;
    keys.Add(key.Trim());
  }
  return keys.GetCount();
}

int32_t rg_CorvanePeiZhiLei::DeleteSetting(const CWString& section, const CWString& key) {
  rg_HuChiZiDongSuoLei guard(lock);
  if (HasLineBreak(section)) return 1;
  int32_t offset = 0, headerEnd = 0;
  // The search bypasses the cache, which is dropped below anyway.
  if (!FindSection(section, 0, false, 4, offset, headerEnd)) return 1;
  if (HasLineBreak(key)) return 2;
  const int32_t size = static_cast<int32_t>(content.Size());
  // Starting 4 bytes in passes the "[" without overshooting even the shortest header, "[]", whose
  // following CR LF may already introduce the next one.
  const int32_t nextHeader = FindNextSectionHeader(offset + 4, size - 1);
  // The last byte before the next header's "[": its CR LF goes with us.
  const int32_t sectionEnd = nextHeader == -1 ? size - 1 : nextHeader - 1;
  if (key.IsEmpty()) {
    // Example: "[a]" at 2, "k=1" at 12, "[b]" at 22. Bytes 2 to 21 go and "[b]" moves to 2, still
    // at a valid header position.
    ReplaceBytes(static_cast<size_t>(offset), static_cast<size_t>(sectionEnd - offset + 1), {});
  } else {
    const int32_t line = Search(Bytes(u"\r\n" + key + u"="), offset);
    if (line == -1 || line > sectionEnd) return 2;
    const int32_t lineBreak = Search(kCrLf, line + 4);
    const int32_t end = lineBreak == -1 ? size : lineBreak;
    // The entry leaves with the CR LF before it, while the one after it stays to introduce the
    // next line.
    ReplaceBytes(static_cast<size_t>(line), static_cast<size_t>(end - line), {});
  }
  ForgetSection();
  // Necessary because WriteSettingText takes a remembered hash with no entry in the file for a
  // default that was read. Writing the deleted value back would otherwise be skipped.
  valueHashes.Clear();
  return 0;
}

CWString rg_CorvanePeiZhiLei::ReadSettingText(const CWString& key, const CWString& defaultValue) {
  DoEvents();
  rg_HuChiZiDongSuoLei guard(lock);
  CWString value = ReadValueHere(currentSection, key, defaultValue);
  value.Replace(u"\x1E", u"\r\n");
  // The hash is taken after U+001E has become CR LF, the form callers pass to WriteSettingText.
  // Names with line breaks are not remembered, so a later write reaches WriteValue and fails there
  // instead of being skipped.
  if (!HasLineBreak(currentSection) && !HasLineBreak(key)) {
    valueHashes.Set(HashKey(currentSection, key), TextHash(value));
  }
  return value;
}

int32_t rg_CorvanePeiZhiLei::WriteSettingText(const CWString& key, const CWString& value) {
  rg_HuChiZiDongSuoLei guard(lock);
  const int32_t hash = TextHash(value);
  const CWString stored = ReplaceText(value, u"\r\n", u"\x1E");
  const CWString hashKey = HashKey(currentSection, key);
  if (const int32_t* last = valueHashes.Find(hashKey); last && *last == hash) {
    // Skip only while the file still holds that value: a typed write of the
    // same key, or a hash collision, must not swallow the new value. A key
    // that is still missing was last read as this value's default.
    CWString current;
    if (!FindValue(currentSection, key, current) || current == stored) return 1;
  }
  if (WriteValue(currentSection, key, stored) != 0) {
    // Without the remembered hash, a repeated attempt goes straight to WriteValue.
    valueHashes.Remove(hashKey);
    return 0;
  }
  valueHashes.Set(hashKey, hash);
  return 1;
}

int32_t rg_CorvanePeiZhiLei::ReadSettingInt(const CWString& key, int32_t defaultValue) {
  // The default travels as text and is parsed like a stored value, so it applies when the entry is
  // missing, not when its text has no digits.
  return ReadValue(currentSection, key, CWString::FromInt(defaultValue)).ToInt();
}

bool rg_CorvanePeiZhiLei::ReadSettingBool(const CWString& key, bool defaultValue) {
  // Any other stored text, such as "1", reads as false even when the default is true.
  return ReadValue(currentSection, key, defaultValue ? u"真" : u"假") == u"真";
}

int32_t rg_CorvanePeiZhiLei::WriteSettingBool(const CWString& key, bool value) {
  // Turns WriteValue's 0 for success into 1. The typed writes leave valueHashes alone, which is
  // why WriteSettingText compares with the file.
  return WriteValue(currentSection, key, value ? u"真" : u"假") == 0 ? 1 : 0;
}

// ---- commands on g_Settings ----

int32_t ListSettingKeys(rg_WenBenShuZuLei& keys, const CWString& keyFilter,
                        const CWString& keyExclusion, const CWString& section,
                        const CWString& headerFilter, const CWString& headerExclusion) {
  // The object prefix matters: an unqualified call would reach this function again and recurse
  // without end. The same holds for the forwarders below.
  return g_Settings.ListSettingKeys(keys, keyFilter, keyExclusion, section, headerFilter,
                                    headerExclusion);
}
int32_t DeleteSetting(const CWString& section, const CWString& key) {
  // Here 0 means success, whereas the write commands below return 1 for it.
  return g_Settings.DeleteSetting(section, key);
}
CWString ReadSettingText(const CWString& key, const CWString& defaultValue) {
  return g_Settings.ReadSettingText(key, defaultValue);
}
int32_t WriteSettingText(const CWString& key, const CWString& value) {
  return g_Settings.WriteSettingText(key, value);
}
int32_t ReadSettingInt(const CWString& key, int32_t defaultValue) {
  return g_Settings.ReadSettingInt(key, defaultValue);
}
bool ReadSettingBool(const CWString& key, bool defaultValue) {
  return g_Settings.ReadSettingBool(key, defaultValue);
}
int32_t WriteSettingBool(const CWString& key, bool value) {
  return g_Settings.WriteSettingBool(key, value);
}
