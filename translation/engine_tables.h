#pragma once

#include <cstdint>
#include <string_view>

#include "base/maps.h"
#include "base/wstring.h"

// Engine indexes, as TranslationSettings.engineIndex holds them.
inline constexpr int32_t kEngineSogou = 0;
inline constexpr int32_t kEngineBaidu = 1;
inline constexpr int32_t kEngineYoudao = 2;
inline constexpr int32_t kEngineGoogle = 3;
inline constexpr int32_t kEngineBing = 4;
inline constexpr int32_t kEngineCount = 5;

// What sets one engine apart, one row per engine. The language table maps
// the Chinese language names to the engine's codes; the error table, which
// only the keyed engines have, maps error numbers to messages (both below).
struct EngineFacts {
  const char16_t* name;        // as the engine buttons name it
  int32_t batchLimit;          // characters per request
  double pricePerChar;         // the fee estimate per character sent
  const char* urlVariable;     // overrides the address (engine_hosts.h)
  const char16_t* defaultUrl;  // scheme and host of the public service
  const rg_WenBenDaoWenBenHaXiBiao* languages;
  const rg_ZhengShuDaoWenBenHaXiBiao* errors;  // nullptr: none
};

// The facts of an engine, the index clamped to the table (below 0 gives the
// first row, above 4 the last). Callers for which another index means "no
// engine" test IsEngineIndex first.
const EngineFacts& EngineFactsOf(int32_t engineIndex);
inline bool IsEngineIndex(int32_t engineIndex) {
  return engineIndex >= 0 && engineIndex < kEngineCount;
}

// Process-wide engine tables: language tables map the Chinese language name
// the user picks to the engine's code (ordered by the name's UTF-16 code
// units, the order of the language lists); error tables map the engine's
// error number to a Chinese message. They start empty, are filled once from
// the tables compiled into the program and are then only read, by any thread,
// without a lock. Read them directly only after EnsureEngineTables (or a
// builder) has run for the engine; the lookups below ensure that themselves.
// The Bing language table is never filled.
extern const rg_ZhengShuDaoWenBenHaXiBiao& g_SogouErrorTexts;
extern const rg_WenBenDaoWenBenHaXiBiao& g_SogouLanguageCodes;
extern const rg_ZhengShuDaoWenBenHaXiBiao& g_BaiduErrorTexts;
extern const rg_WenBenDaoWenBenHaXiBiao& g_BaiduLanguageCodes;
extern const rg_ZhengShuDaoWenBenHaXiBiao& g_YoudaoErrorTexts;
extern const rg_WenBenDaoWenBenHaXiBiao& g_YoudaoLanguageCodes;
extern const rg_WenBenDaoWenBenHaXiBiao& g_GoogleLanguageCodes;
extern const rg_WenBenDaoWenBenHaXiBiao& g_BingLanguageCodes;

// Fill the engine's error table and language table (Google: its language
// table only). Running a builder again leaves the same tables, and then writes
// nothing, so it is safe while other threads read them.
void BuildSogouTables();
void BuildBaiduTables();
void BuildYoudaoTables();
void BuildGoogleLanguageTable();

// Runs the builder of each selected engine whose language table is still
// empty: -1 selects Sogou, Baidu, Youdao and Google; 0 to 3 one of them. Bing
// (4) and any other index do nothing. Safe from any thread: each table is
// built once, and a caller returns only when its tables are complete.
void EnsureEngineTables(int32_t engineIndex);

// The engine's code for a Chinese language name (engines 0 to 4); the empty
// text for a name the table lacks (such as "自动") and for any other index.
// Never changes the table.
CWString LookupLanguageCode(const CWString& name, int32_t engineIndex);

// The message of an error number for the keyed engines (0 Sogou, 1 Baidu,
// 2 Youdao); the empty text for a number the table lacks and for any other
// engine.
CWString LookupErrorText(int32_t engineIndex, int32_t errorNumber);

// The engine's language table (engines 0 to 4), built if needed, for listing
// its names in table order; an empty table for any other index.
const rg_WenBenDaoWenBenHaXiBiao& EngineLanguageTable(int32_t engineIndex);

// Read a table text: UTF-8, one row per line (LF or CR LF), key, TAB, value.
// Rows and fields are trimmed of codes 0-0x20 and empty ones dropped; a row
// with fewer than two fields is ignored and further fields are not used; a
// later row replaces an earlier one of the same key. An error table's key is
// the number at the start of its field (leading blanks, an optional sign and
// decimal digits; 0 without digits).
rg_WenBenDaoWenBenHaXiBiao ReadLanguageTableText(std::string_view utf8);
rg_ZhengShuDaoWenBenHaXiBiao ReadErrorTableText(std::string_view utf8);

// Empties every table again (for tests). No other thread may use the tables
// meanwhile.
void ResetEngineTables();
