// The translation pipeline end to end through the keyed services' fakes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/app_values.h"
#include "tests/common/fake_engine_services.h"
#include "translation/engine_tables.h"
#include "translation/keyword_filter.h"
#include "translation/translator.h"

namespace {

// id and key point at the global settings, so filling them in puts the credentials where the
// pipeline reads them. The service value is stored as the engine index as well.
struct PipelineCase {
  const char* name;
  FakeKeyedService::Service service;
  CWString* id;
  CWString* key;
  const char* chineseCode;  // the engine's code for 中文简体
};

const PipelineCase kCases[] = {
    {"Sogou", FakeKeyedService::kSogou, &g_SogouPid, &g_SogouKey, "zh-CHS"},
    {"Baidu", FakeKeyedService::kBaidu, &g_BaiduAppId, &g_BaiduKey, "zh"},
    {"Youdao", FakeKeyedService::kYoudao, &g_YoudaoAppKey, &g_YoudaoAppSecret, "zh-CHS"},
};

// The blank in the id and the "&", "=" and "+" in the key all have a special meaning in
// URL-encoded data, so a mix-up of escaped and raw forms can show in the fields or the signature.
const char kId[] = "20240101 id";
const char kKey[] = "s3cr&t=+";

// The page mixes what must be translated (title, alt and title attributes, paragraphs, a nested
// tag, a repeat) with what must survive untouched (script, src, line breaks).
const char16_t kArticle[] =
    u"<html><head><title>春天来了</title><script>var s=\"不要翻译\";</script></head>\r\n"
    u"<body><p>第一段。</p><img src=\"a.png\" alt=\"一张图片\" title=\"图的标题\">\r\n"
    u"<p>第二段 <b>加粗</b></p><p>第一段。</p><p>包含&nbsp;空格</p></body></html>";

// The article with every text replaced by `prefix` + text.
CWString Translated(const CWString& prefix) {
  // The script stays as it was, both copies of the repeated paragraph get the prefix, and the
  // &nbsp; entity comes back as one U+3000 character.
  return u"<html><head><title>" + prefix +
         u"春天来了</title><script>var s=\"不要翻译\";</script>"
         u"</head>\r\n<body><p>" +
         prefix + u"第一段。</p><img src=\"a.png\" alt=\"" + prefix + u"一张图片\" title=\"" +
         prefix + u"图的标题\">\r\n<p>" + prefix + u"第二段 <b>" + prefix + u"加粗</b></p><p>" +
         prefix + u"第一段。</p><p>" + prefix + u"包含\u3000空格</p></body></html>";
}

// The shared settings are changed under g_HandOverLock, which is held until the function returns.
// Call this after ResetAppValues, as both users do, so that the reset does not come after the
// choice of engine.
void UseEngine(const PipelineCase& c, bool backTranslate) {
  rg_HuChiZiDongSuoLei hold(g_HandOverLock);
  TranslationSettings.engineIndex = c.service;
  TranslationSettings.backTranslate = backTranslate ? 1 : 0;
  TranslationSettings.intervalSeconds = 0;
  *c.id = CWString::FromUtf8(kId);
  *c.key = CWString::FromUtf8(kKey);
}

class KeyedPipelineTest : public ::testing::TestWithParam<PipelineCase> {
 protected:
  // The word list is global, so words left by another test could alter the texts sent. If the fake
  // does not start, the fatal assertion keeps the test body from running.
  void SetUp() override {
    ResetAppValues();
    g_KeywordFilter.WordList.Clear();
    fake_ = std::make_unique<FakeKeyedService>(GetParam().service, kId, kKey);
    ASSERT_TRUE(fake_->Start());
  }
  void TearDown() override {
    fake_.reset();
    ResetAppValues();
  }

  // Translate rewrites its argument, so it works on a copy and the caller's document stays as it
  // was. The count and fee land in the members for the test to check.
  CWString Run(const CWString& document) {
    CWString text = document;
    translator_.Translate(text, count_, fee_, -1);
    return text;
  }

  std::unique_ptr<FakeKeyedService> fake_;
  rg_CorvaneFanYiLei translator_;
  // Both start at -1, a value no test expects, so a count of 0 after a failure shows that
  // Translate wrote it.
  int32_t count_ = -1;
  double fee_ = -1;
};

// The expected q field shows the order of the segments: attribute values first, in page order,
// then the texts from the end of the page back to its start. The repeated paragraph keeps the
// place of its later copy.
TEST_P(KeyedPipelineTest, TranslatesAnHtmlArticleInPlace) {
  UseEngine(GetParam(), false);
  const CWString out = Run(kArticle);
  EXPECT_EQ(out, Translated(u"en:"));
  ASSERT_EQ(fake_->RequestCount(), 1u);
  const FakeKeyedExchange x = fake_->Exchanges()[0];
  EXPECT_TRUE(x.signatureValid);
  EXPECT_EQ(x.Field("from"), GetParam().chineseCode);
  EXPECT_EQ(x.Field("to"), "en");
  // The repeated paragraph went out once; script and markup not at all.
  EXPECT_EQ(x.Field("q"),
            "一张图片\r\n图的标题\r\n包含\u3000空格\r\n第一段。\r\n加粗\r\n第二段\r\n春天来了");
  // The line breaks between segments count too: 26 characters of text plus six breaks of two units
  // make 38.
  EXPECT_EQ(count_, CWString::FromUtf8(x.Field("q")).Length());
  EXPECT_GT(fee_, 0);
}

TEST_P(KeyedPipelineTest, BackTranslationRunsTheReverseDirection) {
  UseEngine(GetParam(), true);
  // Replies with every non-ASCII character escaped, for the pipeline to decode.
  fake_->SetAsciiReplies(true);
  const CWString out = Run(kArticle);
  const CWString chinese = CWString::FromUtf8(GetParam().chineseCode);
  // The fake puts the target code before each text, so two passes stack up: for Baidu the title
  // becomes "zh:en:" followed by the original.
  EXPECT_EQ(out, Translated(chinese + u":en:"));
  const auto xs = fake_->Exchanges();
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(xs[1].Field("from"), "en");
  EXPECT_EQ(xs[1].Field("to"), GetParam().chineseCode);
  EXPECT_TRUE(xs[1].signatureValid);
  EXPECT_NE(xs[0].Field("salt"), xs[1].Field("salt"));
}

// Back translation is switched on to show that an error in the first direction stops the run: one
// request goes out, not two, and the failure text replaces the whole document.
TEST_P(KeyedPipelineTest, TheServicesErrorBecomesTheTranslationsFailure) {
  UseEngine(GetParam(), true);
  fake_->SetDefaultAnswer(FakeAnswer::kRateLimit);
  const CWString out = Run(kArticle);
  EXPECT_EQ(out, u"翻译失败：" +
                     LookupErrorText(GetParam().service, std::stoi(fake_->RateLimitNumber())));
  EXPECT_EQ(fake_->RequestCount(), 1u);
  EXPECT_EQ(count_, 0);
}

// The fake does answer here, but with an empty body. The pipeline asks again and gives up after 15
// requests for this single segment.
TEST_P(KeyedPipelineTest, AnUnreachableServiceGivesAnEmptyResultFailure) {
  UseEngine(GetParam(), false);
  fake_->SetDefaultAnswer(FakeAnswer::kEmptyBody);
  EXPECT_EQ(Run(u"<p>一句话</p>"), u"翻译失败：结果为空");
  EXPECT_EQ(fake_->RequestCount(), 15u);
}

// A backslash before an n in the text is no line break of the reply.
TEST_P(KeyedPipelineTest, BackslashesInTheTextKeepTheSegmentsApart) {
  UseEngine(GetParam(), false);
  // In C++ source, '\\n' is a backslash and an n in the document. Both paragraphs travel in one
  // request, so a wrong split of the reply would shift text between them.
  EXPECT_EQ(Run(u"<p>Use '\\n' for a newline</p><p>m\\\\n</p>"),
            u"<p>en:Use '\\n' for a newline</p><p>en:m\\\\n</p>");
  EXPECT_EQ(fake_->RequestCount(), 1u);
}

// Line breaks written as references come back as they stood.
TEST_P(KeyedPipelineTest, LineBreakReferencesComeBackAsTheyStood) {
  UseEngine(GetParam(), false);
  EXPECT_EQ(Run(u"<pre>one&#10;two</pre><p title=\"x&#10;y\">a&#xA;b</p>"),
            u"<pre>en:one&#10;two</pre><p title=\"en:x&#10;y\">en:a&#xA;b</p>");
  EXPECT_EQ(fake_->RequestCount(), 1u);
}

// The engine name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Engines, KeyedPipelineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two threads share one translation object, as the batch workers do.
TEST(KeyedPipelineThreadsTest, TwoThreadsShareOneTranslationObject) {
  for (const PipelineCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ResetAppValues();
    g_KeywordFilter.WordList.Clear();
    FakeKeyedService fake(c.service, kId, kKey);
    fake.HandleOneAtATime();
    ASSERT_TRUE(fake.Start());
    UseEngine(c, true);
    rg_CorvaneFanYiLei shared;
    constexpr int kRounds = 3;
    // Each thread appends to its own vector, so no lock is needed, and the vectors are read only
    // after the joins.
    std::vector<CWString> results[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
      // t is captured by value because the loop goes on changing it. The references stay valid
      // because both threads are joined before these objects go away.
      threads.emplace_back([&shared, &results, t] {
        for (int i = 0; i < kRounds; ++i) {
          // The first sentence names the thread and round, so a reply handed to the wrong caller
          // shows up. The second is the same everywhere.
          CWString text = u"<p>线程" + CWString::FromInt(t) + u"，第" + CWString::FromInt(i) +
                          u"篇。</p>\r\n<p>共同的一句。</p>";
          int32_t count = 0;
          double fee = 0;
          shared.Translate(text, count, fee, t);
          results[t].push_back(text);
        }
      });
    }
    for (auto& th : threads) th.join();
    const CWString prefix = CWString::FromUtf8(c.chineseCode) + u":en:";
    for (int t = 0; t < 2; ++t) {
      ASSERT_EQ(results[t].size(), static_cast<size_t>(kRounds));
      for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(results[t][i], u"<p>" + prefix + u"线程" + CWString::FromInt(t) + u"，第" +
                                     CWString::FromInt(i) + u"篇。</p>\r\n<p>" + prefix +
                                     u"共同的一句。</p>");
      }
    }
    // Two threads, two directions and three rounds make 12 requests.
    EXPECT_EQ(fake.RequestCount(), 2u * 2u * kRounds);
    for (const auto& x : fake.Exchanges()) EXPECT_TRUE(x.signatureValid && !x.saltReused);
  }
  ResetAppValues();
}

}  // namespace
