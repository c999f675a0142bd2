#include "translation/engine_tables.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "base/arrays.h"

// The tables' rows, compiled in from translation/data/*.tsv (UTF-8, one row
// per line: key, TAB, value).
std::string_view EngineTableSogouErrors();
std::string_view EngineTableSogouLanguages();
std::string_view EngineTableBaiduErrors();
std::string_view EngineTableBaiduLanguages();
std::string_view EngineTableYoudaoErrors();
std::string_view EngineTableYoudaoLanguages();
std::string_view EngineTableGoogleLanguages();

namespace {

rg_ZhengShuDaoWenBenHaXiBiao sogouErrors;
rg_WenBenDaoWenBenHaXiBiao sogouLanguages;
rg_ZhengShuDaoWenBenHaXiBiao baiduErrors;
rg_WenBenDaoWenBenHaXiBiao baiduLanguages;
rg_ZhengShuDaoWenBenHaXiBiao youdaoErrors;
rg_WenBenDaoWenBenHaXiBiao youdaoLanguages;
rg_WenBenDaoWenBenHaXiBiao googleLanguages;
rg_WenBenDaoWenBenHaXiBiao bingLanguages;

// Guards every fill; readers go without it once `built` says so.
std::mutex buildLock;
// Per builder engine (0 to 3): its tables are complete. Set with release
// after the fill, so a reader that sees it also sees every entry.
std::atomic<bool> built[4];

// Key and value of each usable row: rows are lines trimmed of codes 0-0x20,
// blank ones dropped; fields are separated by TAB, trimmed, empty ones
// dropped; a row with fewer than two fields is ignored, fields after the
// second are not used.
std::vector<std::pair<CWString, CWString>> ReadRows(std::string_view utf8) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  std::vector<std::pair<CWString, CWString>> rows;
  for (const CWString& row : SplitTextByChars(CWString::FromUtf8(utf8), u"\r\n", true, true)) {
    rg_WenBenShuZuLei fields = SplitTextByChars(row, u"\t", true, true);
    if (fields.GetCount() < 2) continue;
    rows.emplace_back(fields[0], fields[1]);
  }
  return rows;
}

// Writes only what differs, so that building a filled table again is a pure
// read and cannot disturb threads reading it without the lock.
template <class K>
void Merge(COrderedMap<K, CWString>& table, const COrderedMap<K, CWString>& rows) {
  for (const auto& [key, value] : rows) {
    const CWString* old = table.Find(key);
    if (old == nullptr || !(*old == value)) table.Set(key, value);
  }
}

void FillLanguageTable(rg_WenBenDaoWenBenHaXiBiao& table, std::string_view utf8) {
  Merge(table, ReadLanguageTableText(utf8));
}

void FillErrorTable(rg_ZhengShuDaoWenBenHaXiBiao& table, std::string_view utf8) {
  Merge(table, ReadErrorTableText(utf8));
}

// The builders' bodies; the caller holds buildLock.
void BuildLocked(int32_t engineIndex) {
  switch (engineIndex) {
    case kEngineSogou:
      FillErrorTable(sogouErrors, EngineTableSogouErrors());
      FillLanguageTable(sogouLanguages, EngineTableSogouLanguages());
      break;
    case kEngineBaidu:
      FillErrorTable(baiduErrors, EngineTableBaiduErrors());
      FillLanguageTable(baiduLanguages, EngineTableBaiduLanguages());
      break;
    case kEngineYoudao:
      FillErrorTable(youdaoErrors, EngineTableYoudaoErrors());
      FillLanguageTable(youdaoLanguages, EngineTableYoudaoLanguages());
      break;
    case kEngineGoogle:
      FillLanguageTable(googleLanguages, EngineTableGoogleLanguages());
      break;
    default:
      return;
  }
  built[engineIndex].store(true, std::memory_order_release);
}

void Build(int32_t engineIndex) {
  std::lock_guard<std::mutex> guard(buildLock);
  BuildLocked(engineIndex);
}

// Sogou's API is reached over plain HTTP; the other services over HTTPS.
const EngineFacts kEngines[kEngineCount] = {
    {u"搜狗", 2000, 0.00004, "LUMITRA_SOGOU_URL", u"http://fanyi.sogou.com", &sogouLanguages,
     &sogouErrors},
    {u"百度", 2000, 0.000049, "LUMITRA_BAIDU_URL", u"https://fanyi-api.baidu.com", &baiduLanguages,
     &baiduErrors},
    {u"有道", 2000, 0.000048, "LUMITRA_YOUDAO_URL", u"https://openapi.youdao.com", &youdaoLanguages,
     &youdaoErrors},
    {u"谷歌", 2000, 0, "LUMITRA_GOOGLE_URL", u"https://translate.google.com", &googleLanguages,
     nullptr},
    {u"必应", 500, 0, "LUMITRA_BING_URL", u"https://www.bing.com", &bingLanguages, nullptr},
};

const rg_WenBenDaoWenBenHaXiBiao* LanguageTableOf(int32_t engineIndex) {
  return IsEngineIndex(engineIndex) ? EngineFactsOf(engineIndex).languages : nullptr;
}

const rg_ZhengShuDaoWenBenHaXiBiao* ErrorTableOf(int32_t engineIndex) {
  return IsEngineIndex(engineIndex) ? EngineFactsOf(engineIndex).errors : nullptr;
}

void EnsureOne(int32_t engineIndex) {
  if (built[engineIndex].load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(buildLock);
  if (LanguageTableOf(engineIndex)->IsEmpty()) {
    BuildLocked(engineIndex);
  } else {
    // Filled before by its builder; the flag only catches up.
    built[engineIndex].store(true, std::memory_order_release);
  }
}

}  // namespace

const EngineFacts& EngineFactsOf(int32_t engineIndex) {
  return kEngines[std::clamp(engineIndex, 0, kEngineCount - 1)];
}

rg_WenBenDaoWenBenHaXiBiao ReadLanguageTableText(std::string_view utf8) {
  rg_WenBenDaoWenBenHaXiBiao table;
  for (const auto& [name, code] : ReadRows(utf8)) table.Set(name, code);
  return table;
}

rg_ZhengShuDaoWenBenHaXiBiao ReadErrorTableText(std::string_view utf8) {
  rg_ZhengShuDaoWenBenHaXiBiao table;
  for (const auto& [number, message] : ReadRows(utf8)) table.Set(number.ToInt(), message);
  return table;
}

const rg_ZhengShuDaoWenBenHaXiBiao& g_SogouErrorTexts = sogouErrors;
const rg_WenBenDaoWenBenHaXiBiao& g_SogouLanguageCodes = sogouLanguages;
const rg_ZhengShuDaoWenBenHaXiBiao& g_BaiduErrorTexts = baiduErrors;
const rg_WenBenDaoWenBenHaXiBiao& g_BaiduLanguageCodes = baiduLanguages;
const rg_ZhengShuDaoWenBenHaXiBiao& g_YoudaoErrorTexts = youdaoErrors;
const rg_WenBenDaoWenBenHaXiBiao& g_YoudaoLanguageCodes = youdaoLanguages;
const rg_WenBenDaoWenBenHaXiBiao& g_GoogleLanguageCodes = googleLanguages;
const rg_WenBenDaoWenBenHaXiBiao& g_BingLanguageCodes = bingLanguages;

void BuildSogouTables() { Build(kEngineSogou); }
void BuildBaiduTables() { Build(kEngineBaidu); }
void BuildYoudaoTables() { Build(kEngineYoudao); }
void BuildGoogleLanguageTable() { Build(kEngineGoogle); }

void EnsureEngineTables(int32_t engineIndex) {
  if (engineIndex == -1) {
    for (int32_t i = kEngineSogou; i <= kEngineGoogle; ++i) EnsureOne(i);
  } else if (engineIndex >= kEngineSogou && engineIndex <= kEngineGoogle) {
    EnsureOne(engineIndex);
  }
}

CWString LookupLanguageCode(const CWString& name, int32_t engineIndex) {
  const rg_WenBenDaoWenBenHaXiBiao* table = LanguageTableOf(engineIndex);
  if (table == nullptr) return CWString();
  EnsureEngineTables(engineIndex);
  return table->Get(name);
}

CWString LookupErrorText(int32_t engineIndex, int32_t errorNumber) {
  const rg_ZhengShuDaoWenBenHaXiBiao* table = ErrorTableOf(engineIndex);
  if (table == nullptr) return CWString();
  EnsureEngineTables(engineIndex);
  return table->Get(errorNumber);
}

const rg_WenBenDaoWenBenHaXiBiao& EngineLanguageTable(int32_t engineIndex) {
  static const rg_WenBenDaoWenBenHaXiBiao kNoTable;
  const rg_WenBenDaoWenBenHaXiBiao* table = LanguageTableOf(engineIndex);
  if (table == nullptr) return kNoTable;
  EnsureEngineTables(engineIndex);
  return *table;
}

void ResetEngineTables() {
  std::lock_guard<std::mutex> guard(buildLock);
  for (auto* t : {&sogouErrors, &baiduErrors, &youdaoErrors}) t->Clear();
  for (auto* t :
       {&sogouLanguages, &baiduLanguages, &youdaoLanguages, &googleLanguages, &bingLanguages})
    t->Clear();
  for (auto& flag : built) flag.store(false, std::memory_order_release);
}
