/*
 * Exercises the global tables that turn a language name into an engine's code and an error number
 * into its text. The tables start empty and are filled by a builder, by EnsureEngineTables, where
 * -1 asks for all engines, or by the first lookup. ExpectBuiltTablesComplete is the yardstick the
 * tests come back to after different ways of filling. Because the tables are globals, a test has
 * to reset them before it looks at what gets built.
 */
#include "translation/engine_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The first and last rows are those of the iteration order, which is sorted by name; a new row
// that sorts to either end changes this data as well as the count.
struct LanguageTableCase {
  const char* label;
  const rg_WenBenDaoWenBenHaXiBiao* table;
  int count;
  const char16_t* firstName;
  const char16_t* firstCode;
  const char16_t* lastName;
  const char16_t* lastCode;
};

// Same idea as LanguageTableCase, with the rows in numeric order: Youdao runs from 101 to 17005.
// Google and Bing have no row because no error table belongs to them.
struct ErrorTableCase {
  const char* label;
  const rg_ZhengShuDaoWenBenHaXiBiao* table;
  int count;
  int32_t firstNumber;
  const char16_t* firstText;
  int32_t lastNumber;
  const char16_t* lastText;
};

const LanguageTableCase kLanguageTables[] = {
    {"Sogou", &g_SogouLanguageCodes, 61, u"中文简体", u"zh-CHS", u"马耳他语", u"mt"},
    {"Baidu", &g_BaiduLanguageCodes, 199, u"下索布语", u"los", u"齐切瓦语", u"nya"},
    {"Youdao", &g_YoudaoLanguageCodes, 111, u"世界语", u"eo", u"齐切瓦语", u"ny"},
    {"Google", &g_GoogleLanguageCodes, 109, u"世界语", u"eo", u"齐切瓦语", u"ny"},
};

const ErrorTableCase kErrorTables[] = {
    {"Sogou", &g_SogouErrorTexts, 14, 0, u"成功", 10041, u"pid小语种限额已满"},
    {"Baidu", &g_BaiduErrorTexts, 13, 52000, u"成功", 90107, u"认证未通过或未生效"},
    {"Youdao", &g_YoudaoErrorTexts, 130, 101,
     u"缺少必填的参数,首先确保必填参数齐全，然后确认参数书写是否正确。", 17005, u"服务调用失败"},
};

void ExpectBuiltTablesComplete() {
  for (const auto& c : kLanguageTables) {
    SCOPED_TRACE(c.label);
    // ASSERT_EQ leaves this function on a wrong count, so begin() and rbegin() below are reached
    // only with a non-empty table. It does not stop the calling test.
    ASSERT_EQ(c.table->GetCount(), c.count);
    EXPECT_EQ(c.table->begin()->first, c.firstName);
    EXPECT_EQ(c.table->begin()->second, c.firstCode);
    EXPECT_EQ(c.table->Items().rbegin()->first, c.lastName);
    EXPECT_EQ(c.table->Items().rbegin()->second, c.lastCode);
  }
  for (const auto& c : kErrorTables) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(c.table->GetCount(), c.count);
    EXPECT_EQ(c.table->begin()->first, c.firstNumber);
    EXPECT_EQ(c.table->begin()->second, c.firstText);
    EXPECT_EQ(c.table->Items().rbegin()->first, c.lastNumber);
    EXPECT_EQ(c.table->Items().rbegin()->second, c.lastText);
  }
  EXPECT_TRUE(g_BingLanguageCodes.IsEmpty());
}

class EngineTablesTest : public ::testing::Test {
 protected:
  // The tables outlive a test, so without the reset a later test would find them filled and could
  // not tell which call built them.
  void SetUp() override { ResetEngineTables(); }
};

TEST_F(EngineTablesTest, EveryTableHasItsRowsInCodeUnitOrder) {
  EnsureEngineTables(-1);
  ExpectBuiltTablesComplete();

  // Code-unit order of the names, which the language lists show.
  std::vector<CWString> names;
  for (const auto& [name, code] : g_SogouLanguageCodes) names.push_back(name);
  // The third characters decide the order of the first three names: 简 is U+7B80, 粤 U+7CA4 and 繁
  // U+7E41. Then 丹 (U+4E39) follows 中 (U+4E2D).
  const std::vector<CWString> head = {u"中文简体", u"中文粤语", u"中文繁体", u"丹麦语"};
  const std::vector<CWString> tail = {u"马尔加什语", u"马来语", u"马耳他语"};
  EXPECT_EQ(std::vector<CWString>(names.begin(), names.begin() + 4), head);
  EXPECT_EQ(std::vector<CWString>(names.end() - 3, names.end()), tail);

  // No key or value picked up a separator or a blank at its ends.
  auto clean = [](const CWString& t) {
    return !t.IsEmpty() && t.Trimmed() == t && t.FindChar(u'\t') < 0;
  };
  for (const auto& c : kLanguageTables)
    for (const auto& [name, code] : *c.table) {
      EXPECT_TRUE(clean(name)) << c.label << " " << name;
      EXPECT_TRUE(clean(code)) << c.label << " " << code;
      // An error text may hold inner blanks, as Youdao's 202 does, but a code may not.
      EXPECT_LT(code.FindChar(u' '), 0) << c.label << " " << code;
    }
  for (const auto& c : kErrorTables)
    for (const auto& [number, text] : *c.table)
      EXPECT_TRUE(clean(text)) << c.label << " " << number;
}

TEST_F(EngineTablesTest, LookupLanguageCodeByEngine) {
  struct Case {
    const char16_t* name;
    const char16_t* codes[5];  // Sogou, Baidu, Youdao, Google, Bing
  };
  const Case cases[] = {
      {u"日语", {u"ja", u"jp", u"ja", u"ja", u""}},
      {u"中文繁体", {u"zh-CHT", u"cht", u"", u"zh-TW", u""}},
      {u"中文简体", {u"zh-CHS", u"zh", u"zh-CHS", u"zh-CN", u""}},
      {u"英语", {u"en", u"en", u"en", u"en", u""}},
      {u"克林贡语(piqaD)", {u"tlh-Qaak", u"", u"", u"", u""}},
      {u"塞尔维亚语(拉丁)", {u"sr-Latn", u"", u"sr-Latn", u"", u""}},
      {u"塞尔维亚-克罗地亚语", {u"", u"sec", u"", u"", u""}},
      {u"布尔语(南非荷兰语)", {u"", u"", u"", u"af", u""}},
      {u"中文文言文", {u"", u"wyw", u"", u"", u""}},
      // Names are matched exactly: no trimming, no case folding.
      {u" 日语", {u"", u"", u"", u"", u""}},
      {u"", {u"", u"", u"", u"", u""}},
  };
  for (const auto& c : cases)
    for (int32_t engine = 0; engine <= 4; ++engine)
      EXPECT_EQ(LookupLanguageCode(c.name, engine), c.codes[engine])
          << CWString(c.name) << " engine " << engine;
}

TEST_F(EngineTablesTest, DetectNameAndOtherEnginesGiveEmptyCode) {
  for (int32_t engine : {-2, -1, 0, 1, 2, 3, 4, 5, 100}) {
    // EngineLanguageTable already builds the table, so a count that differs after the lookup could
    // only come from 自动 having been inserted by it.
    const int before = EngineLanguageTable(engine).GetCount();
    EXPECT_EQ(LookupLanguageCode(u"自动", engine), u"") << engine;
    EXPECT_EQ(EngineLanguageTable(engine).GetCount(), before) << engine;
  }
  for (int32_t engine : {-1, 5, 100}) {
    EXPECT_EQ(LookupLanguageCode(u"日语", engine), u"") << engine;
    EXPECT_TRUE(EngineLanguageTable(engine).IsEmpty()) << engine;
  }
  EXPECT_TRUE(EngineLanguageTable(kEngineBing).IsEmpty());
  // Comparing addresses shows that the accessor hands out the global table itself, not a copy.
  EXPECT_EQ(&EngineLanguageTable(kEngineBaidu), &g_BaiduLanguageCodes);
}

TEST_F(EngineTablesTest, LookupErrorText) {
  struct Case {
    int32_t engine;
    int32_t number;
    const char16_t* text;
  };
  const Case cases[] = {
      {kEngineSogou, 10041, u"pid小语种限额已满"},
      {kEngineSogou, 0, u"成功"},
      {kEngineSogou, 1003, u"无效PID"},
      {kEngineBaidu, 54005, u"长query请求频繁"},
      {kEngineBaidu, 52000, u"成功"},
      {kEngineYoudao, 202,
       u"签名检验失败,如果确认应用ID和应用密钥的正确性，仍返回202，一般是编码问题。请确保翻译文本 "
       u"q "
       u"为UTF-8编码."},
      {kEngineYoudao, 9005, u"不支持的语音识别 Language类型"},
      {kEngineYoudao, 11007, u"识别音频时长过长，最大支持30s"},
      // Numbers a table lacks, and engines without an error table.
      {kEngineSogou, 1006, u""},
      {kEngineBaidu, 0, u""},
      {kEngineYoudao, -1, u""},
      {kEngineGoogle, 0, u""},
      {kEngineBing, 0, u""},
      {-1, 10041, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LookupErrorText(c.engine, c.number), c.text) << c.engine << " " << c.number;
  // The misses for 1006 and 0 above must not have inserted their numbers, or these counts would be
  // 15 and 14.
  EXPECT_EQ(g_SogouErrorTexts.GetCount(), 14);
  EXPECT_EQ(g_BaiduErrorTexts.GetCount(), 13);
}

TEST_F(EngineTablesTest, EnsureBuildsOnlyTheSelectedEngines) {
  // Bing has nothing to build, and 5 and -2 are no engines; only -1 stands for all of them.
  for (int32_t engine : {4, 5, -2}) EnsureEngineTables(engine);
  EXPECT_TRUE(g_SogouLanguageCodes.IsEmpty());
  EXPECT_TRUE(g_BaiduLanguageCodes.IsEmpty());
  EXPECT_TRUE(g_YoudaoLanguageCodes.IsEmpty());
  EXPECT_TRUE(g_GoogleLanguageCodes.IsEmpty());
  EXPECT_TRUE(g_SogouErrorTexts.IsEmpty());

  EnsureEngineTables(kEngineBaidu);
  EXPECT_EQ(g_BaiduLanguageCodes.GetCount(), 199);
  EXPECT_EQ(g_BaiduErrorTexts.GetCount(), 13);
  EXPECT_TRUE(g_SogouLanguageCodes.IsEmpty());
  EXPECT_TRUE(g_YoudaoErrorTexts.IsEmpty());
  EXPECT_TRUE(g_GoogleLanguageCodes.IsEmpty());

  EnsureEngineTables(-1);
  ExpectBuiltTablesComplete();
}

TEST_F(EngineTablesTest, BuildersFillTheirOwnTablesAndRepeatIdentically) {
  BuildGoogleLanguageTable();
  EXPECT_EQ(g_GoogleLanguageCodes.GetCount(), 109);
  EXPECT_TRUE(g_SogouLanguageCodes.IsEmpty());
  EXPECT_TRUE(g_SogouErrorTexts.IsEmpty());

  BuildSogouTables();
  BuildBaiduTables();
  BuildYoudaoTables();
  ExpectBuiltTablesComplete();

  // Copies by value, taken before the rebuild, hold the old contents for the comparison below.
  const rg_WenBenDaoWenBenHaXiBiao sogou = g_SogouLanguageCodes;
  const rg_ZhengShuDaoWenBenHaXiBiao youdaoErrors = g_YoudaoErrorTexts;
  const rg_WenBenDaoWenBenHaXiBiao google = g_GoogleLanguageCodes;
  BuildSogouTables();
  BuildYoudaoTables();
  BuildGoogleLanguageTable();
  EnsureEngineTables(-1);
  EXPECT_EQ(g_SogouLanguageCodes.Items(), sogou.Items());
  EXPECT_EQ(g_YoudaoErrorTexts.Items(), youdaoErrors.Items());
  EXPECT_EQ(g_GoogleLanguageCodes.Items(), google.Items());
  ExpectBuiltTablesComplete();
}

TEST_F(EngineTablesTest, LookupsBuildTheirTableOnFirstUse) {
  EXPECT_EQ(LookupLanguageCode(u"日语", kEngineBaidu), u"jp");
  EXPECT_EQ(g_BaiduLanguageCodes.GetCount(), 199);
  EXPECT_TRUE(g_YoudaoLanguageCodes.IsEmpty());
  EXPECT_EQ(LookupErrorText(kEngineYoudao, 17005), u"服务调用失败");
  EXPECT_EQ(EngineLanguageTable(kEngineGoogle).GetCount(), 109);
}

TEST(EngineTableTextTest, RowsAndFieldsAreTrimmedAndShortRowsIgnored) {
  // A byte-order mark, CR LF and LF rows, blank rows, blanks and doubled TABs
  // around fields, a row without a value, a third field.
  const std::string text =
      "\xEF\xBB\xBF"
      "英语\ten\r\n"
      "\r\n"
      "  日语 \t\t ja \n"
      "孤行\n"
      "\t法语\tfr\tFrench\n"
      "英语\ten-GB\n";
  // Four rows have a name and a code, but 英语 occurs twice, which leaves three entries. 孤行 has no
  // code and is dropped, and French is a third field, which is ignored.
  rg_WenBenDaoWenBenHaXiBiao languages = ReadLanguageTableText(text);
  ASSERT_EQ(languages.GetCount(), 3);
  EXPECT_EQ(languages.Get(u"英语"), u"en-GB");  // the later row wins
  EXPECT_EQ(languages.Get(u"日语"), u"ja");
  EXPECT_EQ(languages.Get(u"法语"), u"fr");
  EXPECT_FALSE(languages.Contains(u"孤行"));

  const std::string errors =
      "1001 Translate API\t不支持的语言类型\n"
      " -7\t负数\n"
      "+12\t正号\n"
      "x9\t没有数字\n"
      "99999999999\t太大\n"
      "5\n";
  rg_ZhengShuDaoWenBenHaXiBiao numbers = ReadErrorTableText(errors);
  // Six rows give five entries, since the row 5 has no text. The number is read from the start of
  // the first field: 1001 Translate API gives 1001, x9 gives 0, and 99999999999 stops at INT32_MAX
  // instead of wrapping.
  ASSERT_EQ(numbers.GetCount(), 5);
  EXPECT_EQ(numbers.Get(1001), u"不支持的语言类型");
  EXPECT_EQ(numbers.Get(-7), u"负数");
  EXPECT_EQ(numbers.Get(12), u"正号");
  EXPECT_EQ(numbers.Get(0), u"没有数字");
  EXPECT_EQ(numbers.Get(INT32_MAX), u"太大");

  EXPECT_TRUE(ReadLanguageTableText("").IsEmpty());
  EXPECT_TRUE(ReadErrorTableText("\r\n \n").IsEmpty());
}

// Passes on their own threads build and read the tables at the same time; the
// application may run a builder again meanwhile.
TEST(EngineTablesThreadsTest, ConcurrentFirstUseBuildsOnceAndReadsSafely) {
  // No fixture resets the tables here, and the threads must meet them unbuilt to compete for the
  // first build.
  ResetEngineTables();
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so the counters need no lock; they are read after the
  // joins.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      // Threads 0 to 7 share the four engines in pairs, so 1 and 5 both ask for Baidu.
      const int32_t engine = t % 4;
      for (int i = 0; i < 200; ++i) {
        EnsureEngineTables(t == 7 ? -1 : engine);
        const CWString code = LookupLanguageCode(u"日语", engine);
        if (code != CWString(engine == kEngineBaidu ? u"jp" : u"ja")) ++failures[t];
        if (LookupErrorText(kEngineSogou, 10041) != u"pid小语种限额已满") ++failures[t];
        if (EngineLanguageTable(engine).IsEmpty()) ++failures[t];
        // Thread 6 rebuilds Youdao ten times (i = 0, 20, up to 180) while it and thread 2 look
        // codes up in the same table; no lookup may find it empty or half filled.
        if (t == 6 && i % 20 == 0) BuildYoudaoTables();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  ExpectBuiltTablesComplete();
}

}  // namespace

TEST(EngineFactsTest, OneRowPerEngineReadWithTheIndexClamped) {
  const struct {
    int32_t index;
    int32_t row;
    int32_t batchLimit;
    double price;
  } cases[] = {{-5, 0, 2000, 0.00004}, {0, 0, 2000, 0.00004}, {1, 1, 2000, 0.000049},
               {2, 2, 2000, 0.000048}, {3, 3, 2000, 0},       {4, 4, 500, 0},
               {9, 4, 500, 0}};
  for (const auto& c : cases) {
    const EngineFacts& facts = EngineFactsOf(c.index);
    // Equal addresses prove that -5 lands on row 0 and 9 on row 4, rather than on rows that merely
    // hold the same values; rows 0 to 3 share the limit 2000.
    EXPECT_EQ(&facts, &EngineFactsOf(c.row)) << c.index;
    EXPECT_EQ(facts.batchLimit, c.batchLimit) << c.index;
    EXPECT_DOUBLE_EQ(facts.pricePerChar, c.price) << c.index;
  }
  // Only the keyed engines have error tables; every engine a language table.
  for (int32_t i = 0; i < kEngineCount; ++i) {
    // The indices up to kEngineYoudao are the engines that sign with a key. Bing's languages
    // pointer is set too, though its table has no rows.
    EXPECT_EQ(EngineFactsOf(i).errors != nullptr, i <= kEngineYoudao) << i;
    EXPECT_NE(EngineFactsOf(i).languages, nullptr) << i;
  }
  EXPECT_FALSE(IsEngineIndex(-1));
  EXPECT_FALSE(IsEngineIndex(kEngineCount));
}
