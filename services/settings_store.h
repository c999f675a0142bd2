#pragma once

#include <cstdint>
#include <string_view>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/maps.h"
#include "base/object.h"
#include "base/sync.h"
#include "base/wstring.h"
#include "services/file_object.h"

// The settings file, held in memory as its UTF-16LE bytes and edited in place.
//
// Format: UTF-16LE with the byte-order mark FF FE, lines ending in CR LF. A
// header line "[name]" opens a section; it counts where CR LF stands right
// before its "[" or where the "[" lies within the first four bytes after the
// byte-order mark. An entry is a line key=value; the value runs to the next
// CR LF. Names, keys and values are taken exactly (no trimming, case
// sensitive). Searches run over whole UTF-16 code units only.
//
// What the store adds: a new section is CR LF "[name]" at the end (without the
// CR LF right after the byte-order mark); a new entry is CR LF key=value,
// placed right before the first line after its header that begins with "[",
// or at the end.
//
// Every operation holds `lock` (shared by copies); reads drain the UI
// thread's pending events before they take it.
class rg_CorvanePeiZhiJiLei : public CObjectOf<rg_CorvanePeiZhiJiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvanePeiZhiJiLei";
  static constexpr auto Fields() {
    using T = rg_CorvanePeiZhiJiLei;
    return std::make_tuple(fields::Deep(&T::content), fields::Deep(&T::file),
                           fields::Deep(&T::path), fields::Deep(&T::cachedSection),
                           fields::Deep(&T::cachedSectionOffset), fields::Deep(&T::cachedHeaderEnd),
                           fields::Deep(&T::headerEndFromCache), fields::Deep(&T::headerLength),
                           fields::Deep(&T::contentHash), fields::Deep(&T::lock),
                           fields::DeepNoStream(&T::loadedUnreadable));
  }

  // Load modes.
  static constexpr int32_t kLoadAsIs = 0;         // the bytes as they are
  static constexpr int32_t kLoadConvert = 1;      // detect the charset, convert to UTF-16LE
  static constexpr int32_t kLoadTakeOverOld = 2;  // as is; a missing file takes over the old one

  // Fills `content` from a file. In mode 2 a missing file is replaced by the
  // older settings file of the data folder (`g_ProgramTitle` + ".ini") in any
  // charset, converted to UTF-16LE and saved under `filePath`. An empty or
  // missing file gives the byte-order mark alone. Returns 1.
  int32_t Load(const CWString& filePath, int32_t mode);
  // Writes `content` to `filePath` (empty: the path of the last Load) when it
  // changed since the last load or successful save, through a temporary file
  // renamed into place, with mode 0600. True when nothing had to be written or
  // the write succeeded; a failed write is tried again next time. False
  // without writing when the last Load found this file but could not read it.
  bool SaveIfChanged(const CWString& filePath = CWString());
  // The value of `key` in `section`, or `defaultValue` when either is missing
  // (or when a name holds CR or LF). Drains pending UI events first.
  CWString ReadValue(const CWString& section, const CWString& key, const CWString& defaultValue);
  // Stores the value, replacing the entry or adding entry and section. 0 when
  // it is in place; -1 when the section could not be created, or when the
  // section name or key holds CR or LF, or the value CR LF (the file's line
  // structure would break).
  int32_t WriteValue(const CWString& section, const CWString& key, const CWString& value);
  // The byte offset of the "[" of the first header line at or after `start`
  // whose CR LF lies before `limit`; -1 when there is none.
  int32_t FindNextSectionHeader(int32_t start, int32_t limit) const;
  // Closes `file`, empties `content` and forgets what was remembered.
  virtual void Close();

  CWString path;
  CByteBuffer content;
  rg_CorvaneWenJianDouXieLei file;  // never opened by the store
  CWString cachedSection;
  int32_t cachedSectionOffset = -1;  // its "[", -1 when missing or none
  int32_t cachedHeaderEnd = -1;      // the last byte of its "]"
  int32_t headerEndFromCache = 0;
  int32_t headerLength = 0;  // 2 with a byte-order mark
  int32_t contentHash = 0;   // at the last load or successful save
  rg_HuChiSuoLei lock;
  // The last Load found the file but could not read it; saving over it is
  // refused, so a passing read error does not reset the user's settings.
  int32_t loadedUnreadable = 0;

 protected:
  // A search for the UTF-16LE bytes of `pattern` from byte `from`, matching at
  // even offsets only; -1 when absent.
  int32_t Search(std::string_view pattern, int64_t from) const;
  // Offsets of the section's "[" and of its header's last byte, searched
  // from `start`; with `useCache` through the remembered section, which is
  // updated. A rejected match moves on by `rejectStep` bytes.
  bool FindSection(const CWString& section, int32_t start, bool useCache, int32_t rejectStep,
                   int32_t& offset, int32_t& headerEnd);
  // Where the value of `key` lies in the section whose header ends at
  // `headerEnd`: [valueStart, valueEnd). False when the key is not there.
  bool FindEntry(const CWString& key, int32_t headerEnd, int32_t& valueStart,
                 int32_t& valueEnd) const;
  // ReadValue without draining events; the caller holds `lock`.
  CWString ReadValueHere(const CWString& section, const CWString& key,
                         const CWString& defaultValue);
  // The stored value of `key` in `section`; false when either is missing.
  bool FindValue(const CWString& section, const CWString& key, CWString& value);
  void ForgetSection();
  void ReplaceBytes(size_t at, size_t count, std::string_view bytes);
};

// The typed settings commands over the store, each in `currentSection`.
class rg_CorvanePeiZhiLei : public CObjectOf<rg_CorvanePeiZhiLei, rg_CorvanePeiZhiJiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvanePeiZhiLei";
  static constexpr auto Fields() {
    using T = rg_CorvanePeiZhiLei;
    return std::make_tuple(fields::Deep(&T::currentSection), fields::Deep(&T::valueHashes));
  }

  // Fills `keys` with the keys (trimmed of U+0000-U+0020) of the selected
  // sections and returns their number. A header line selects its section
  // when it contains `headerFilter`, does not contain `headerExclusion` and
  // its name equals `section` (each test only when its text is not empty); a
  // key is kept when it contains `keyFilter` and not `keyExclusion` (likewise).
  int32_t ListSettingKeys(rg_WenBenShuZuLei& keys, const CWString& keyFilter,
                          const CWString& keyExclusion, const CWString& section,
                          const CWString& headerFilter, const CWString& headerExclusion);
  // Removes one entry, or the whole section when `key` is empty. 0 when done,
  // 1 when the section is missing, 2 when the key is missing in it.
  int32_t DeleteSetting(const CWString& section, const CWString& key);

  // Text with CR LF kept as U+001E in the file.
  CWString ReadSettingText(const CWString& key, const CWString& defaultValue = CWString());
  // 1 when the value is in place (written, or skipped because it is what was
  // last read or written and still stands in the file), 0 when writing failed.
  int32_t WriteSettingText(const CWString& key, const CWString& value);
  // A decimal value; a text without digits reads as 0.
  int32_t ReadSettingInt(const CWString& key, int32_t defaultValue = 0);
  // True exactly when the stored value is "真".
  bool ReadSettingBool(const CWString& key, bool defaultValue = false);
  // Stores "真" or "假"; 1 when written, 0 when writing failed.
  int32_t WriteSettingBool(const CWString& key, bool value);

  void Close() override;

  CWString currentSection;
  // Section, a line feed and key, to the hash of the value last read or
  // written through the text commands.
  rg_WenBenDaoZhengShuHaXiBiao valueHashes;

 private:
  static CWString HashKey(const CWString& section, const CWString& key);
};

// The store behind the program's settings file.
class rg_CorvaneMFCZuJianPeiZhiLei
    : public CObjectOf<rg_CorvaneMFCZuJianPeiZhiLei, rg_CorvanePeiZhiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneMFCZuJianPeiZhiLei";
  static constexpr auto Fields() { return std::make_tuple(); }
};

// The one settings store of the process.
extern rg_CorvaneMFCZuJianPeiZhiLei g_Settings;

// The name of the settings file in the data folder.
inline constexpr const char16_t* kSettingsFileName = u"软件配置.ini";

// The commands on g_Settings (the typed ones in its currentSection).
int32_t ListSettingKeys(rg_WenBenShuZuLei& keys, const CWString& keyFilter,
                        const CWString& keyExclusion, const CWString& section,
                        const CWString& headerFilter, const CWString& headerExclusion);
int32_t DeleteSetting(const CWString& section, const CWString& key);
CWString ReadSettingText(const CWString& key, const CWString& defaultValue = CWString());
int32_t WriteSettingText(const CWString& key, const CWString& value);
int32_t ReadSettingInt(const CWString& key, int32_t defaultValue = 0);
bool ReadSettingBool(const CWString& key, bool defaultValue = false);
int32_t WriteSettingBool(const CWString& key, bool value);
