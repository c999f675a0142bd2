#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/app_values.h"
#include "platform/os/ansi_codepage.h"
#include "platform/os/data_folder.h"
#include "services/web_fetch.h"
#include "tests/common/fake_google_translate.h"
#include "tests/common/fake_http_server.h"
#include "tests/common/test_env.h"
#include "tests/common/web_client_fakes.h"
#include "translation/translator.h"

namespace {

constexpr auto& kPath = FakeGoogleTranslate::kPath;
constexpr int kFirstRequestNumber = FakeGoogleTranslate::kFirstRequestNumber;
constexpr int kLastRequestNumber = FakeGoogleTranslate::kLastRequestNumber;

std::string CookieFilePath() { return DataFolder().ToUtf8() + "GoogleCookies.txt"; }

class GoogleWebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppValues();
    // A cookie file left by an earlier test would add a header that SendsTheExactRequest must not
    // see.
    std::filesystem::remove(CookieFilePath());
  }
  void TearDown() override {
    ResetAppValues();
    std::filesystem::remove(CookieFilePath());
  }
  void Call(const CWString& batch, const CWString& source = u"", const CWString& target = u"en") {
    // The first Call starts the fake and later ones reuse it. A failed start leaves only this
    // helper, before anything is translated.
    ASSERT_TRUE(started_ || (started_ = fake.Start()));
    tr.TranslateViaGoogleWeb(result, batch, source, target, sources, translations);
  }
  std::vector<CWString> Translations() const {
    return std::vector<CWString>(translations.begin(), translations.end());
  }

  FakeGoogleTranslate fake;
  rg_CorvaneFanYiLei tr;
  // Call passes the same result and lists again and again, so a client that failed to clear them
  // would show in the next call's counts.
  CWString result;
  rg_WenBenShuZuLei sources, translations;
  bool started_ = false;
};

TEST_F(GoogleWebClientTest, SendsTheExactRequest) {
  Call(u"a\"b\\c\r\n中'");

  const auto requests = fake.Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, kPath);
  // The number differs from request to request, so it is read back from the request and checked by
  // range, then put into the expected target.
  const int number = FakeGoogleTranslate::RequestNumber(r);
  EXPECT_GE(number, kFirstRequestNumber);
  EXPECT_LE(number, kLastRequestNumber);
  EXPECT_EQ(r.target, std::string(kPath) +
                          "?rpcids=MkEWBc&f.sid=-7051236980125347711"
                          "&bl=boq_translate-webserver_20210915.09_p0&sl=auto&tl=en&hl=en"
                          "&soc-app=1&soc-platform=1&soc-device=1&_reqid=" +
                          std::to_string(number) + "&rt=c");
  // The quote is escaped twice (three backslashes), the backslash too (four),
  // CR LF becomes \\r\\n, and the rest is percent-encoded UTF-8.
  EXPECT_EQ(r.body,
            "f.req=%5B%5B%5B%22MkEWBc%22%2C%22%5B%5B%5C%22"
            R"(a\\\"b\\\\c\\r\\n%E4%B8%AD')"
            "%5C%22%2C%5C%22auto%5C%22%2C%5C%22en%5C%22%2Ctrue%5D%2C%5Bnull%5D%5D%22%2Cnull%2C"
            "%22generic%22%5D%5D%5D&");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Header("Accept"), "application/json");
  EXPECT_EQ(r.Header("User-Agent"), g_DefaultUserAgent.ToUtf8());
  EXPECT_FALSE(r.HasHeader("Referer"));
  EXPECT_FALSE(r.HasHeader("Cookie"));

  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].validJson);
  EXPECT_EQ(calls[0].text, "a\"b\\c\r\n中'");
  EXPECT_EQ(calls[0].source, "auto");
  EXPECT_EQ(calls[0].target, "en");

  // The lists: the batch's lines, and the raw JSON texts of the chunks.
  EXPECT_EQ(result, u"[en]a\\\"b\\\\c\\r\\n[en]中'");
  ASSERT_EQ(sources.GetCount(), 2);
  EXPECT_EQ(sources[0], u"a\"b\\c");
  EXPECT_EQ(sources[1], u"中'");
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"[en]a\\\"b\\\\c", u"[en]中'"}));
}

TEST_F(GoogleWebClientTest, AnyTextReachesTheServiceAsValidJson) {
  struct Case {
    CWString text;
    std::string received;
  };
  // The lone surrogate cannot be written in UTF-8, so U+FFFD (EF BF BD) must arrive in its place;
  // the pair D83D DE00 must arrive as one four-byte character.
  const std::vector<Case> cases = {
      {u"it's", "it's"},
      {u"ctl\x01\x08\x0c\x1f\x7f end", "ctl\x01\x08\x0c\x1f\x7f end"},
      {u"tab\there", "tab\there"},
      {u"/ & + = % ? # ; </script>", "/ & + = % ? # ; </script>"},
      {u"\\u0041 %u4E2D \\n", "\\u0041 %u4E2D \\n"},
      {u"emoji \xD83D\xDE00", "emoji \xF0\x9F\x98\x80"},
      {u"lone \xD800 surrogate", "lone \xEF\xBF\xBD surrogate"},
  };
  // The reply plays no part here: with {} each Call fails after five attempts, and only what the
  // service received counts.
  fake.Always(FakeGoogleTranslate::Answer::kEmptyObject);
  for (const auto& c : cases) {
    fake.Server().ClearRequests();
    Call(c.text, u"zh-CN", u"en");
    const auto calls = fake.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().validJson) << c.text.ToUtf8();
    EXPECT_EQ(calls.back().text, c.received);
    EXPECT_EQ(calls.back().source, "zh-CN");
  }
}

TEST_F(GoogleWebClientTest, ChunksAreJoinedAndSplitAtTheirLineBreaks) {
  // Three lines in two chunks that hold the two line breaks between them.
  fake.twoChunks = true;
  Call(u"one\r\ntwo\r\nthree");
  EXPECT_EQ(result, u"[en]one\\r\\n[en]two\\r\\n[en]three");
  EXPECT_EQ(sources.GetCount(), 3);
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"[en]one", u"[en]two", u"[en]three"}));

  // A null chunk is left out.
  fake.twoChunks = false;
  fake.nullChunkInTheMiddle = true;
  Call(u"one\r\ntwo");
  EXPECT_EQ(result, u"[en]one\\r\\n[en]two");
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"[en]one", u"[en]two"}));
}

TEST_F(GoogleWebClientTest, AChunkOfTheTextNullIsNoNullChunk) {
  // Without the [en] prefix the second line comes back as the string null, which must stay a
  // translation and not be mistaken for a JSON null.
  fake.echo = true;
  Call(u"x\r\nnull");
  EXPECT_EQ(result, u"x\\r\\nnull");
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"x", u"null"}));
}

// One kind of answer given to every exchange, with the number of requests the call must make and
// the state it must leave behind. The counts of sources and translations can be non-zero after a
// failure, since an attempt with unequal line counts fills the lists before it is rejected.
struct ErrorCase {
  const char* name;
  FakeGoogleTranslate::Answer answer;
  size_t requests;
  CWString expected;  // the failure text, or its start when startOnly
  bool startOnly;
  int sourceCount, translationCount;
};

TEST_F(GoogleWebClientTest, EveryClassOfErrorAndItsRetries) {
  using A = FakeGoogleTranslate::Answer;
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "80");
  ASSERT_TRUE(started_ || (started_ = fake.Start()));
  const CWString timedOut = CWString::FromUtf8(
      "翻译失败：连接超时 127.0.0.1:" + std::to_string(fake.Server().Port()) + "（");
  const std::vector<ErrorCase> cases = {
      // Every exchange fails: 5 attempts of 3 exchanges each.
      {"empty body", A::kEmptyBody, 15, u"翻译失败：", false, 0, 0},
      // A body that is no JSON is no reply of the service: all 5 attempts,
      // then the status it came with.
      {"blocked page", A::kBlockedPage, 5, u"翻译失败：服务回复 HTTP 状态 429", false, 0, 0},
      {"inner {}", A::kEmptyObject, 5, u"翻译失败：{}", false, 0, 0},
      // Another answer ends the call at once, with the raw inner text.
      {"error structure", A::kErrorStructure, 1, u"翻译失败：[null,[3,\\\"quota\\\"]]", false, 0,
       0},
      // Unequal line counts: 5 attempts, and the lists keep the last split.
      {"one line short", A::kOneLineShort, 5, u"翻译失败：[[null,null,\\\"zh-CN\\\"]", true, 3, 2},
      // Only null chunks: no segment at all, so every attempt is repeated.
      {"all null", A::kAllNull, 5, u"翻译失败：[[null,null,\\\"zh-CN\\\"]", true, 3, 0},
      // A stalled exchange fails like one without a body (last: its handlers
      // may still be finishing when the next case starts).
      {"stall", A::kStall, 15, timedOut, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Always(c.answer);
    fake.Server().ClearRequests();
    Call(u"l1\r\nl2\r\nl3");
    EXPECT_EQ(fake.Server().RequestCount(kPath), c.requests);
    if (c.startOnly) {
      EXPECT_TRUE(result.StartsWith(c.expected)) << result.ToUtf8();
    } else {
      EXPECT_EQ(result, c.expected) << result.ToUtf8();
    }
    EXPECT_EQ(sources.GetCount(), c.sourceCount);
    EXPECT_EQ(translations.GetCount(), c.translationCount);
  }
}

TEST_F(GoogleWebClientTest, AFailedAttemptIsRepeatedUntilOneSucceeds) {
  // The first two answers each spend a whole attempt on one exchange, so the third request is also
  // the third attempt.
  fake.SetScript([](int n) {
    return n == 1   ? FakeGoogleTranslate::Answer::kBlockedPage
           : n == 2 ? FakeGoogleTranslate::Answer::kOneLineShort
                    : FakeGoogleTranslate::Answer::kTranslate;
  });
  Call(u"a\r\nb\r\nc");
  EXPECT_EQ(fake.Server().RequestCount(kPath), 3u);
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"[en]a", u"[en]b", u"[en]c"}));
  // Each attempt has a request number of its own.
  std::set<int> numbers;
  for (const auto& r : fake.Server().Requests())
    numbers.insert(FakeGoogleTranslate::RequestNumber(r));
  EXPECT_EQ(numbers.size(), 3u);
}

TEST_F(GoogleWebClientTest, StopRequest) {
  // Before the first attempt: nothing is sent.
  g_EngineStopRequested = 1;
  Call(u"a\r\nb");
  EXPECT_EQ(result, u"翻译失败：");
  EXPECT_EQ(fake.Server().RequestCount(), 0u);
  EXPECT_EQ(sources.GetCount(), 0);
  EXPECT_EQ(translations.GetCount(), 0);

  // During the first attempt: that transfer ends, its reply unread, and the
  // second is never made.
  g_EngineStopRequested = 0;
  fake.SetBeforeAnswer([](int) { g_EngineStopRequested = 1; });
  // This answer would otherwise be asked for five times and leave inner text in result, so one
  // request and a bare prefix show that the stop took effect.
  fake.Always(FakeGoogleTranslate::Answer::kOneLineShort);
  Call(u"a\r\nb");
  EXPECT_EQ(fake.Server().RequestCount(), 1u);
  EXPECT_EQ(result, u"翻译失败：") << result.ToUtf8();
  EXPECT_EQ(sources.GetCount(), 0);
  EXPECT_EQ(translations.GetCount(), 0);
}

TEST_F(GoogleWebClientTest, CookieFileIsSentWithoutLineBreaksAndReadForEveryAttempt) {
  Call(u"a");
  EXPECT_FALSE(fake.Server().LastRequest().HasHeader("Cookie"));

  // Read in the ANSI code page; its line breaks never reach the header.
  WriteFileBytes(CookieFilePath(), TextToAnsiBytes(u"NID=511; 名=值;\r\n SID=x\r\n"));
  fake.Server().ClearRequests();
  Call(u"a");
  EXPECT_EQ(fake.Server().LastRequest().Header("Cookie"),
            TextToAnsiBytes(u"NID=511; 名=值; SID=x"));

  // The first attempt fails (three empty exchanges); the file changes meanwhile.
  fake.Server().ClearRequests();
  // Subtracting the calls made so far makes n - before run 1, 2, 3, 4 within the next Call.
  const int before = static_cast<int>(fake.Calls().size());
  fake.SetBeforeAnswer([before](int n) {
    // The file is rewritten before the third answer goes out, hence after the first attempt's last
    // request was sent and before the second attempt reads the file.
    if (n - before == 3) WriteFileBytes(CookieFilePath(), "fresh=1\n");
  });
  fake.SetScript([before](int n) {
    return n - before <= 3 ? FakeGoogleTranslate::Answer::kEmptyBody
                           : FakeGoogleTranslate::Answer::kTranslate;
  });
  Call(u"a");
  const auto requests = fake.Server().Requests();
  ASSERT_EQ(requests.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].Header("Cookie"), TextToAnsiBytes(u"NID=511; 名=值; SID=x"));
  }
  EXPECT_EQ(requests[3].Header("Cookie"), "fresh=1");
  EXPECT_EQ(result, u"[en]a");
}

TEST_F(GoogleWebClientTest, PipelineTranslatesAnHtmlArticleAndBack) {
  // Translate is called directly, not through Call, so the fake has to be started here.
  ASSERT_TRUE(started_ = fake.Start());
  TranslationSettings.engineIndex = 3;
  // Back translation makes a second pass from the target language to the source, which is why the
  // result carries [zh-CN][en].
  TranslationSettings.backTranslate = 1;
  g_SourceLanguageName = u"中文简体";
  g_TargetLanguageName = u"英语";
  CWString text =
      u"<html><head><title>茶的历史</title><style>p { color: red; }</style></head>\r\n"
      u"<body><h1>绿茶</h1>\r\n<p>他说\"好喝\"。</p>\r\n<img src=\"a.png\" alt=\"一杯茶\">\r\n"
      u"<script>var x = \"不翻译\";</script><p>绿茶</p></body></html>";
  int32_t count = 0;
  // A start value other than 0 shows that Translate itself wrote the fee.
  double fee = -1;
  tr.Translate(text, count, fee, -1);

  // 绿茶 is sent once but put back in both places; the style and script contents stay as they were,
  // and the quotes around 好喝 return as entities.
  EXPECT_EQ(text,
            u"<html><head><title>[zh-CN][en]茶的历史</title><style>p { color: red; }</style>"
            u"</head>\r\n<body><h1>[zh-CN][en]绿茶</h1>\r\n"
            u"<p>[zh-CN][en]他说&quot;好喝&quot;。</p>\r\n"
            u"<img src=\"a.png\" alt=\"[zh-CN][en]一杯茶\">\r\n"
            u"<script>var x = \"不翻译\";</script><p>[zh-CN][en]绿茶</p></body></html>");
  EXPECT_GT(count, 0);
  EXPECT_EQ(fee, 0);
  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].source, "zh-CN");
  EXPECT_EQ(calls[0].target, "en");
  EXPECT_EQ(calls[1].source, "en");
  EXPECT_EQ(calls[1].target, "zh-CN");
  // Each distinct text once; the quote arrives as a quote in both passes.
  EXPECT_EQ(calls[0].text, "一杯茶\r\n绿茶\r\n他说\"好喝\"。\r\n茶的历史");
  // The second batch is the first pass's output, line for line and in the same order.
  EXPECT_EQ(calls[1].text, "[en]一杯茶\r\n[en]绿茶\r\n[en]他说\"好喝\"。\r\n[en]茶的历史");
}

// Line breaks written as references come back as they stood.
TEST_F(GoogleWebClientTest, PipelineKeepsLineBreakReferences) {
  ASSERT_TRUE(started_ = fake.Start());
  TranslationSettings.engineIndex = 3;
  g_TargetLanguageName = u"英语";
  CWString text = u"<pre>one&#10;two</pre><p title=\"x&#10;y\">a&#xA;b</p>";
  int32_t count = 0;
  double fee = -1;
  tr.Translate(text, count, fee, -1);
  EXPECT_EQ(text, u"<pre>[en]one&#10;two</pre><p title=\"[en]x&#10;y\">[en]a&#xA;b</p>");
  EXPECT_EQ(fake.Calls().size(), 1u);
}

TEST(GoogleWebClientThreadsTest, RequestNumbersAreUniqueAcrossThreads) {
  ResetAppValues();
  FakeGoogleTranslate fake(/*oneAtATime=*/true);
  ASSERT_TRUE(fake.Start());
  // The translator is shared by both threads, while result and the two lists belong to a single
  // call.
  rg_CorvaneFanYiLei shared;
  constexpr int kCalls = 8;
  std::atomic<int> succeeded{0};
  auto work = [&](const char16_t* word) {
    for (int i = 0; i < kCalls; ++i) {
      CWString result;
      rg_WenBenShuZuLei s, t;
      shared.TranslateViaGoogleWeb(result, CWString(word) + CWString::FromInt(i), u"zh-CN", u"en",
                                   s, t);
      // A reply handed to the wrong thread would show the other word or number and not be counted.
      if (result == u"[en]" + CWString(word) + CWString::FromInt(i) && t.GetCount() == 1)
        ++succeeded;
    }
  };
  std::thread a(work, u"甲");
  std::thread b(work, u"乙");
  a.join();
  b.join();
  EXPECT_EQ(succeeded.load(), 2 * kCalls);
  std::set<int> numbers;
  for (const auto& r : fake.Server().Requests()) {
    const int n = FakeGoogleTranslate::RequestNumber(r);
    EXPECT_GE(n, kFirstRequestNumber);
    EXPECT_LE(n, kLastRequestNumber);
    numbers.insert(n);
  }
  // Sixteen calls must give sixteen numbers: a number used twice would make the set smaller, a
  // repeated attempt would make it larger.
  EXPECT_EQ(numbers.size(), static_cast<size_t>(2 * kCalls));
}

}  // namespace
