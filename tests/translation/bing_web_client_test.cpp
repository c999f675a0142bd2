#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/app_values.h"
#include "services/web_fetch.h"
#include "tests/common/fake_bing_translator.h"
#include "tests/common/fake_http_server.h"
#include "tests/common/web_client_fakes.h"
#include "translation/translator.h"

namespace {

constexpr auto& kPagePath = FakeBingTranslator::kPagePath;
constexpr auto& kTranslatePath = FakeBingTranslator::kTranslatePath;

// The strings are handed to the client on each call and keep what it writes, so a test can seed,
// empty or inspect the state between calls. An empty token is what forces a page read.
class BingWebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppValues();
    ASSERT_TRUE(fake.Start());
  }
  // A stop flag left at 1 would keep a later test's call from sending anything, so it must not
  // outlive the test.
  void TearDown() override { ResetAppValues(); }

  // An empty source goes out as "auto-detect".
  void Call(const CWString& batch, const CWString& source = u"", const CWString& target = u"en") {
    tr.TranslateViaBingWeb(result, userAgent, cookie, ig, token, key, batch, source, target,
                           sources, translations);
  }
  // Copied to a plain vector so that a whole list can be compared in one expectation.
  std::vector<CWString> Translations() const {
    return std::vector<CWString>(translations.begin(), translations.end());
  }

  FakeBingTranslator fake;
  rg_CorvaneFanYiLei tr;
  CWString userAgent, cookie, ig, token, key;
  CWString result;
  rg_WenBenShuZuLei sources, translations;
};

TEST_F(BingWebClientTest, FirstBatchReadsThePageAndLaterBatchesReuseIt) {
  // The clock is read on both sides of the call, so the time stamp in the query must fall between
  // the two values.
  const long long before = std::time(nullptr);
  Call(u"你好\r\n世界");
  const long long after = std::time(nullptr);

  auto requests = fake.Server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto& page = requests[0];
  EXPECT_EQ(page.method, "GET");
  EXPECT_EQ(page.target, kPagePath);
  EXPECT_EQ(page.Header("User-Agent"), g_DefaultUserAgent.ToUtf8());
  EXPECT_FALSE(page.HasHeader("Referer"));
  EXPECT_FALSE(page.HasHeader("Cookie"));
  EXPECT_FALSE(page.HasHeader("Content-Type"));

  const auto& post = requests[1];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, kTranslatePath);
  std::smatch m;
  const std::string query = post.target.substr(post.target.find('?') + 1);
  // The double ampersand after isVertical is part of the expected query. The last digit of IID may
  // be anything from 1 to 9, and the only group captures the time stamp.
  ASSERT_TRUE(std::regex_match(query, m,
                               std::regex("isVertical=1&&IG=" + FakeBingTranslator::IgOf(1) +
                                          "&IID=translator\\.5022\\.[1-9]&_=([0-9]+)")))
      << query;
  // Unix seconds, UTC.
  EXPECT_GE(std::stoll(m[1]), before);
  EXPECT_LE(std::stoll(m[1]), after);
  EXPECT_EQ(post.body,
            "text=%E4%BD%A0%E5%A5%BD%0D%0A%E4%B8%96%E7%95%8C&fromLang=auto-detect&to=en"
            "&token=tok-1&key=" +
                FakeBingTranslator::KeyOf(1));
  EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(post.Header("Accept"), "application/json");
  EXPECT_FALSE(post.HasHeader("Referer"));
  EXPECT_FALSE(post.HasHeader("Cookie"));

  // The result keeps the line break as the four characters \r\n in escaped form, while the arrays
  // below hold the separate lines.
  EXPECT_EQ(result, u"[en]你好\\r\\n[en]世界");
  ASSERT_EQ(sources.GetCount(), 2);
  EXPECT_EQ(sources[0], u"你好");
  EXPECT_EQ(sources[1], u"世界");
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"[en]你好", u"[en]世界"}));
  EXPECT_EQ(ig.ToUtf8(), FakeBingTranslator::IgOf(1));
  EXPECT_EQ(token, u"tok-1");
  EXPECT_EQ(key.ToUtf8(), FakeBingTranslator::KeyOf(1));

  // The next batch only translates; a User-Agent and cookie given go with it.
  userAgent = u"TestAgent/1.0";
  cookie = u"MUID=abc";
  Call(u"再见", u"zh-Hans", u"ja");
  EXPECT_EQ(fake.PageReads(), 1u);
  ASSERT_EQ(fake.TranslationRequests(), 2u);
  const auto last = fake.Server().LastRequest();
  EXPECT_EQ(last.Header("User-Agent"), "TestAgent/1.0");
  EXPECT_EQ(last.Header("Cookie"), "MUID=abc");
  EXPECT_EQ(FormFieldNames(last.body),
            (std::vector<std::string>{"text", "fromLang", "to", "token", "key"}));
  EXPECT_EQ(fake.Calls().back().from, "zh-Hans");
  EXPECT_EQ(result, u"[ja]再见");

  // A fresh page read carries them too.
  token.Clear();
  // Clearing the token alone is enough to cause the read, though ig and key still hold values.
  Call(u"再见");
  requests = fake.Server().Requests();
  // The page read comes just before the post, so it is the second request from the end.
  EXPECT_EQ(requests[requests.size() - 2].Header("User-Agent"), "TestAgent/1.0");
  EXPECT_EQ(requests[requests.size() - 2].Header("Cookie"), "MUID=abc");
}

TEST_F(BingWebClientTest, PageValues) {
  using P = FakeBingTranslator::Page;
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "80");
  struct Case {
    const char* name;
    P page;
    CWString expected;  // "" for a translation; the start of a text ending in libcurl's reason
    size_t pageReads;
  };
  const CWString timedOut = CWString::FromUtf8(
      "翻译失败：连接超时 127.0.0.1:" + std::to_string(fake.Server().Port()) + "（");
  // No failure text shows the value that was found.
  const std::vector<Case> cases = {
      {"markers in any case", P::kLowerCaseMarkers, u"", 1},
      {"no parameter list", P::kNoParams, u"翻译失败：获取必应 token() 或 key() 为空", 1},
      {"no token", P::kNoToken, u"翻译失败：获取必应 token() 或 key(已获取) 为空", 1},
      {"no key", P::kNoKey, u"翻译失败：获取必应 token(已获取) 或 key() 为空", 1},
      {"empty page", P::kEmpty, u"翻译失败：获取必应 token() 或 key() 为空", 2},
      {"stalled page", P::kStall, timedOut, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Server().ClearRequests();
    fake.SetPages([p = c.page](int) { return p; });
    // An empty token makes the call read the page.
    ig = key = u"stale";
    token.Clear();
    Call(u"一");
    EXPECT_EQ(fake.PageReads(), c.pageReads);
    if (c.expected.IsEmpty()) {
      EXPECT_EQ(result, u"[en]一");
      EXPECT_TRUE(fake.Accepts(ig.ToUtf8(), token.ToUtf8(), key.ToUtf8()));
      continue;
    }
    if (c.expected.EndsWith(u"（")) {
      EXPECT_TRUE(result.StartsWith(c.expected)) << result.ToUtf8();
    } else {
      EXPECT_EQ(result, c.expected);
    }
    EXPECT_EQ(fake.TranslationRequests(), 0u);
    EXPECT_EQ(sources.GetCount(), 0);
    EXPECT_EQ(translations.GetCount(), 0);
    // The page read replaced all three values.
    EXPECT_NE(ig, u"stale");
    EXPECT_NE(key, u"stale");
  }
  // A page that could not be read leaves no value behind.
  EXPECT_TRUE(ig.IsEmpty());
  EXPECT_TRUE(token.IsEmpty());
}

TEST_F(BingWebClientTest, TokenIsTheQuotedWordAndKeyTheNumberBeforeIt) {
  Call(u"一");
  EXPECT_EQ(token, u"tok-1");
  EXPECT_EQ(key.ToUtf8(), FakeBingTranslator::KeyOf(1));
  // The key of a list without a key is empty, and its token is still read.
  fake.SetPages([](int) { return FakeBingTranslator::Page::kNoKey; });
  token.Clear();
  Call(u"一");
  // The call itself fails for want of a key, yet the token it found is stored.
  EXPECT_EQ(token, u"tok-2");
  EXPECT_TRUE(key.IsEmpty());
}

// The odd page values contain "&", "+", "=" and "%", which would split or change the form if sent
// raw. Decoding the body on the server must give them back unchanged.
TEST_F(BingWebClientTest, EveryFormValueIsPercentEncoded) {
  fake.SetPages([](int) { return FakeBingTranslator::Page::kOddValues; });
  Call(u"x & y + z = 100%?\r\nlone \xD800", u"zh-Hans", u"en");
  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 1u);
  const BingCall& c = calls[0];
  EXPECT_TRUE(c.tokenValid);
  EXPECT_EQ(c.fieldNames, (std::vector<std::string>{"text", "fromLang", "to", "token", "key"}));
  EXPECT_EQ(c.token, "a b&c+d=e%f?1");
  EXPECT_EQ(c.key, "12 34+1");
  // A lone surrogate has no UTF-8 form, so it is sent as U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(c.text, "x & y + z = 100%?\r\nlone \xEF\xBF\xBD");
  const std::string body = fake.Server().LastRequest().body;
  EXPECT_EQ(body,
            "text=x%20%26%20y%20%2B%20z%20%3D%20100%25%3F%0D%0Alone%20%EF%BF%BD&fromLang=zh-Hans"
            "&to=en&token=a%20b%26c%2Bd%3De%25f%3F1&key=12%2034%2B1");
  // The ig value goes into the query and not the body, and needs the same encoding there.
  EXPECT_NE(c.query.find("&IG=I%26G%3D1&"), std::string::npos) << c.query;
  EXPECT_EQ(result, u"[en]x & y + z = 100%?\\r\\n[en]lone \xFFFD");
}

TEST_F(BingWebClientTest, SegmentsAreTheLinesOfBatchAndTranslation) {
  Call(u"a\r\n\r\nc");
  // The empty middle line counts as a segment, which keeps sources and translations in step by
  // index.
  EXPECT_EQ(sources.GetCount(), 3);
  EXPECT_EQ(sources[1], u"");
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"[en]a", u"[en]", u"[en]c"}));

  // One line short is still a success: the caller reports the mismatch.
  fake.AlwaysAnswer(FakeBingTranslator::Answer::kOneLineShort);
  Call(u"a\r\nb\r\nc");
  // The last two lines came back joined, so three sources face two translations.
  EXPECT_EQ(result, u"[en]a\\r\\n[en]b c");
  EXPECT_EQ(sources.GetCount(), 3);
  EXPECT_EQ(translations.GetCount(), 2);
}

TEST_F(BingWebClientTest, CaptchaAnswersKeepTheStateAndAreRetriedWithoutPause) {
  using A = FakeBingTranslator::Answer;
  // Answers are numbered from 1: two captchas, then a translation, which makes three posts with
  // one page read.
  fake.SetAnswers([](int n) { return n <= 2 ? A::kCaptcha : A::kTranslate; });
  Call(u"一");
  EXPECT_EQ(result, u"[en]一");
  EXPECT_EQ(fake.PageReads(), 1u);
  ASSERT_EQ(fake.TranslationRequests(), 3u);
  for (const auto& c : fake.Calls()) EXPECT_EQ(c.token, "tok-1");
}

TEST_F(BingWebClientTest, CaptchaEveryTimeEndsAfterAThousandAttempts) {
  fake.AlwaysAnswer(FakeBingTranslator::Answer::kCaptcha);
  Call(u"一");
  EXPECT_EQ(result, u"翻译失败：必应验证码");
  // The limit counts posts. The single page read shows that a captcha does not discard the token.
  EXPECT_EQ(fake.TranslationRequests(), 1000u);
  EXPECT_EQ(fake.PageReads(), 1u);
  EXPECT_EQ(sources.GetCount(), 0);
  EXPECT_EQ(translations.GetCount(), 0);
  EXPECT_EQ(token, u"tok-1");
}

TEST_F(BingWebClientTest, StopRequest) {
  // Before the first attempt: nothing is sent and there is no failure yet.
  g_EngineStopRequested = 1;
  Call(u"一");
  EXPECT_EQ(result, u"");
  EXPECT_EQ(fake.Server().RequestCount(), 0u);

  // Between captcha answers: the loop ends at the next attempt.
  g_EngineStopRequested = 0;
  fake.AlwaysAnswer(FakeBingTranslator::Answer::kCaptcha);
  // The flag is set before the third answer leaves, so there is no fourth post. Two captcha
  // replies have been read by then, so the captcha text stands whether or not the third one is.
  fake.SetBeforeAnswer([](int n) {
    if (n == 3) g_EngineStopRequested = 1;
  });
  Call(u"一");
  EXPECT_EQ(result, u"翻译失败：必应验证码");
  EXPECT_EQ(fake.TranslationRequests(), 3u);
  EXPECT_EQ(sources.GetCount(), 0);
  EXPECT_EQ(translations.GetCount(), 0);
}

TEST_F(BingWebClientTest, RateLimitEmptiesTheTokenAndNeverShowsIt) {
  // A stop request in the pause ends it at once and the call at the next
  // attempt. It comes well after the reply was read (a stop during the
  // transfer would drop the reply) and well before the pause's 5 seconds end.
  fake.AlwaysAnswer(FakeBingTranslator::Answer::kRateLimit);
  // Waits until the post has reached the server, then half a second more, so that the stop falls
  // inside the pause.
  std::thread stopper([this] {
    while (fake.TranslationRequests() < 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    g_EngineStopRequested = 1;
  });
  const auto started = std::chrono::steady_clock::now();
  Call(u"一");
  // Far below the five seconds the pause would take without the stop.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  // The thread uses the fixture through this, so it must end before the test does.
  stopper.join();
  const std::string reply =
      std::string(R"({"ShowCaptcha":false,"statusCode":429,"token":"***",)") + R"("key":"***"})";
  // The service's reply is quoted in the failure text, with the token and key values replaced by
  // asterisks.
  EXPECT_EQ(result, u"翻译失败：你已超过允许的翻译次数。请稍后再试。" + CWString::FromUtf8(reply));
  EXPECT_FALSE(result.Contains(u"tok-1"));
  EXPECT_FALSE(result.Contains(CWString::FromUtf8(FakeBingTranslator::KeyOf(1))));
  // The token is emptied even though the stop prevents the page read that would replace it.
  EXPECT_TRUE(token.IsEmpty());
  EXPECT_EQ(fake.TranslationRequests(), 1u);
}

// Waits the service's 5 seconds once.
TEST_F(BingWebClientTest, RateLimitPausesAndReadsThePageAgain) {
  using A = FakeBingTranslator::Answer;
  fake.SetAnswers([](int n) { return n == 1 ? A::kRateLimit : A::kTranslate; });
  Call(u"一");
  EXPECT_EQ(result, u"[en]一");
  // The emptied token makes the second attempt read the page again, which gives "tok-2".
  EXPECT_EQ(fake.PageReads(), 2u);
  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].token, "tok-2");
  EXPECT_EQ(token, u"tok-2");
}

TEST_F(BingWebClientTest, StatusFailuresReadThePageAgainAndEndAtTheSixth) {
  using A = FakeBingTranslator::Answer;
  struct Case {
    const char* name;
    A answer;
    size_t translationRequests;
    CWString expected;
  };
  const std::vector<Case> cases = {
      {"status", A::kStatus, 6, u"翻译失败：错误代码(400)"},
      // An empty reply is three exchanges each time.
      {"empty body", A::kEmptyBody, 18, u"翻译失败：错误代码()"},
      {"not JSON", A::kNotJson, 6, u"翻译失败：服务回复 HTTP 状态 503"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Server().ClearRequests();
    fake.AlwaysAnswer(c.answer);
    ig = token = key = u"";
    const size_t before = fake.Calls().size();
    Call(u"一");
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(fake.PageReads(), 6u);
    EXPECT_EQ(fake.TranslationRequests(), c.translationRequests);
    EXPECT_EQ(sources.GetCount(), 0);
    EXPECT_EQ(translations.GetCount(), 0);
    // Every attempt after the first came with a fresh page read.
    const auto calls = fake.Calls();
    std::vector<std::string> tokens;
    for (size_t i = before; i < calls.size(); ++i) {
      if (tokens.empty() || tokens.back() != calls[i].token) tokens.push_back(calls[i].token);
    }
    EXPECT_EQ(tokens.size(), 6u);
    // The last one is kept.
    EXPECT_EQ(token.ToUtf8(), tokens.back());
  }
}

TEST_F(BingWebClientTest, StaleOrStalledStateHealsWithAFreshPageRead) {
  // A token the service no longer accepts.
  ig = u"old";
  // A token that is not empty is tried without a page read. The refused post is followed by one
  // page read and a second post, hence the counts of 1 and 2.
  token = u"old";
  key = u"1";
  Call(u"一");
  EXPECT_EQ(result, u"[en]一");
  EXPECT_EQ(fake.PageReads(), 1u);
  EXPECT_EQ(fake.TranslationRequests(), 2u);
  EXPECT_EQ(token, u"tok-1");

  // A translation request that stalls: its three exchanges fail, then a page
  // read and a translation.
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "80");
  using A = FakeBingTranslator::Answer;
  const int before = static_cast<int>(fake.Calls().size());
  // Two posts were made before this, so numbers 3, 4 and 5 stall and number 6 is translated. That
  // gives the total of six below.
  fake.SetAnswers([before](int n) { return n - before <= 3 ? A::kStall : A::kTranslate; });
  Call(u"二");
  EXPECT_EQ(result, u"[en]二");
  EXPECT_EQ(fake.PageReads(), 2u);
  EXPECT_EQ(fake.TranslationRequests(), 6u);
}

TEST_F(BingWebClientTest, NoNetworkWhileTheStateIsKnownEndsWithThePageFailure) {
  Call(u"一");
  ASSERT_EQ(token, u"tok-1");
  ScopedEnv closed("LUMITRA_BING_URL", "http://127.0.0.1:9");
  Call(u"一");
  EXPECT_TRUE(result.StartsWith(u"翻译失败：无法连接 127.0.0.1:9（")) << result.ToUtf8();
  EXPECT_TRUE(ig.IsEmpty());
  EXPECT_TRUE(token.IsEmpty());
  EXPECT_TRUE(key.IsEmpty());
}

TEST_F(BingWebClientTest, PipelineTranslatesAnHtmlArticleAndBack) {
  TranslationSettings.engineIndex = 4;
  // Back translation sends the output of the first pass through the engine again, so each text
  // ends up with the mark "[]" twice.
  TranslationSettings.backTranslate = 1;
  g_SourceLanguageName = u"中文简体";
  g_TargetLanguageName = u"英语";
  const CWString article =
      u"<html><head><title>茶的历史</title></head>\r\n"
      u"<body><h1 title=\"标题\">绿茶</h1>\r\n<p>他说\"好喝\"。</p>\r\n"
      u"<script>var x = \"不翻译\";</script></body></html>";
  CWString text = article;
  int32_t count = 0;
  // A start value of -1 shows that Translate itself sets the fee to 0.
  double fee = -1;
  tr.Translate(text, count, fee, -1);

  // The engine has no language codes: the source is detected, the target empty.
  EXPECT_EQ(text,
            u"<html><head><title>[][]茶的历史</title></head>\r\n"
            u"<body><h1 title=\"[][]标题\">[][]绿茶</h1>\r\n<p>[][]他说&quot;好喝&quot;。</p>\r\n"
            u"<script>var x = \"不翻译\";</script></body></html>");
  EXPECT_GT(count, 0);
  EXPECT_EQ(fee, 0);
  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& c : calls) {
    EXPECT_EQ(c.from, "auto-detect");
    EXPECT_EQ(c.to, "");
    EXPECT_TRUE(c.tokenValid);
  }
  // The attribute value goes first, then the body texts from the end of the document to its start.
  // The script text is not sent, and the quotes go out raw although they return to the document as
  // references.
  EXPECT_EQ(calls[0].text, "标题\r\n他说\"好喝\"。\r\n绿茶\r\n茶的历史");
  EXPECT_EQ(calls[1].text, "[]标题\r\n[]他说\"好喝\"。\r\n[]绿茶\r\n[]茶的历史");

  // The page values live in the object: the next document needs no page read.
  EXPECT_EQ(tr.BingToken, u"tok-1");
  EXPECT_EQ(tr.BingKey.ToUtf8(), FakeBingTranslator::KeyOf(1));
  EXPECT_EQ(tr.BingIG.ToUtf8(), FakeBingTranslator::IgOf(1));
  text = article;
  tr.Translate(text, count, fee, -1);
  EXPECT_EQ(fake.PageReads(), 1u);
  // The second document adds its two passes to the first two, and no page read.
  EXPECT_EQ(fake.TranslationRequests(), 4u);
}

// Line breaks written as references come back as they stood.
TEST_F(BingWebClientTest, PipelineKeepsLineBreakReferences) {
  TranslationSettings.engineIndex = 4;
  CWString text = u"<pre>one&#10;two</pre><p title=\"x&#10;y\">a&#xA;b</p>";
  int32_t count = 0;
  double fee = -1;
  tr.Translate(text, count, fee, -1);
  EXPECT_EQ(text, u"<pre>[]one&#10;two</pre><p title=\"[]x&#10;y\">[]a&#xA;b</p>");
  EXPECT_EQ(fake.TranslationRequests(), 1u);
}

TEST(BingWebClientThreadsTest, TwoThreadsShareOneTranslationObject) {
  ResetAppValues();
  TranslationSettings.engineIndex = 4;
  FakeBingTranslator fake(/*oneAtATime=*/true);
  // The two threads translate ten documents between them, more than one token allows, so the page
  // must be read again while both are running.
  fake.tokenUses = 3;  // the page values go stale while the threads run
  ASSERT_TRUE(fake.Start());
  rg_CorvaneFanYiLei shared;
  constexpr int kDocuments = 5;
  std::atomic<int> failures{0};
  // Each thread marks its lines with its own character and the loop number, so a result that
  // reached the wrong thread would not match.
  auto work = [&](const char16_t* who) {
    for (int i = 0; i < kDocuments; ++i) {
      const CWString line = CWString(who) + CWString::FromInt(i);
      CWString text = u"<p>" + line + u"</p>\r\n<p>" + line + u"。</p>";
      int32_t count = 0;
      double fee = 0;
      shared.Translate(text, count, fee, -1);
      // Mismatches are only counted here and are checked after both threads have joined.
      if (text != u"<p>[]" + line + u"</p>\r\n<p>[]" + line + u"。</p>") ++failures;
    }
  };
  std::thread a(work, u"甲");
  std::thread b(work, u"乙");
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GE(fake.PageReads(), 2u);
  // The object's values come from one page read, never a mix of two.
  rg_HuChiZiDongSuoLei g(shared.BingLock);
  const std::string token = shared.BingToken.ToUtf8();
  // The number after "tok-" is parsed next, so the prefix is made certain first. For "tok-2" the
  // key and ig must be those of page 2.
  ASSERT_EQ(token.rfind("tok-", 0), 0u);
  const int page = std::stoi(token.substr(4));
  EXPECT_EQ(shared.BingKey.ToUtf8(), FakeBingTranslator::KeyOf(page));
  EXPECT_EQ(shared.BingIG.ToUtf8(), FakeBingTranslator::IgOf(page));
  // This test has no fixture, so it must restore the globals itself.
  ResetAppValues();
}

}  // namespace
