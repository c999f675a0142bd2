#include <gtest/gtest.h>

#ifdef LUMITRA_HAVE_HTTPLIB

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
#include "tests/common/fake_http_server.h"
#include "tests/common/test_env.h"
#include "tests/translation/web_client_fakes.h"
#include "translation/translator.h"

namespace {

constexpr char kPath[] = "/_/TranslateWebserverUi/data/batchexecute";
constexpr int kFirstRequestNumber = 1851224;
constexpr int kLastRequestNumber = 1883991;

// What the fake read out of one request's "f.req".
struct GoogleCall {
  bool validJson = false;
  std::string text, source, target;
};

// The Google Translate web endpoint: reads f.req as the web page sends it
// (a JSON array whose second element is a JSON string holding the request),
// and answers in its nested shape: a short non-JSON prefix, then an array
// whose [0][2] is a JSON string holding the inner document, where
// [1][0][0][5] lists the translated chunks.
class FakeGoogleTranslate {
 public:
  enum class Answer {
    kTranslate,
    kEmptyBody,
    kBlockedPage,     // the "unusual traffic" page, status 429
    kErrorStructure,  // an inner document without chunks
    kEmptyObject,     // an inner text of exactly "{}"
    kOneLineShort,    // the last two lines come back as one
    kAllNull,         // every chunk's text is null
    kStall,
  };

  explicit FakeGoogleTranslate(bool oneAtATime = false) {
    if (oneAtATime) ServeOneRequestAtATime(server_.Server());
    // Headers and body go out at once, not held back for a delayed ACK.
    server_.Server().set_tcp_nodelay(true);
    server_.Post(kPath,
                 [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
  }

  bool Start() {
    if (!server_.Start()) return false;
    env_ = std::make_unique<ScopedEnv>("LUMITRA_GOOGLE_URL", server_.BaseUrl());
    return true;
  }

  // Handlers still running must not outlive what they use.
  ~FakeGoogleTranslate() { server_.Stop(); }

  // The answer to request n (counted from 1 since the fake started).
  void SetScript(std::function<Answer(int n)> script) {
    std::lock_guard<std::mutex> g(mutex_);
    script_ = std::move(script);
  }
  void Always(Answer answer) {
    SetScript([answer](int) { return answer; });
  }
  // Runs before request n is answered.
  void SetBeforeAnswer(std::function<void(int n)> hook) {
    std::lock_guard<std::mutex> g(mutex_);
    beforeAnswer_ = std::move(hook);
  }

  // Set before the client runs.
  bool twoChunks = false;             // all lines but the last in one chunk
  bool nullChunkInTheMiddle = false;  // an extra chunk whose text is null
  bool echo = false;                  // each line comes back as it went

  FakeHttpServer& Server() { return server_; }
  std::vector<GoogleCall> Calls() {
    std::lock_guard<std::mutex> g(mutex_);
    return calls_;
  }

  // The request number of a recorded request's query.
  static int RequestNumber(const FakeHttpServer::RecordedRequest& r) {
    return std::stoi(r.Param("_reqid"));
  }

 private:
  static GoogleCall ReadRequest(const std::string& body) {
    GoogleCall call;
    std::string freq;
    for (const auto& [name, value] : FormFields(body)) {
      if (name == "f.req") freq = value;
    }
    rapidjson::Document outer;
    outer.Parse<rapidjson::kParseValidateEncodingFlag>(freq.c_str(), freq.size());
    if (outer.HasParseError() || !outer.IsArray() || outer.Size() != 1 || !outer[0].IsArray() ||
        outer[0].Size() != 1 || !outer[0][0].IsArray() || outer[0][0].Size() != 4)
      return call;
    const auto& rpc = outer[0][0];
    if (!rpc[0].IsString() || std::string(rpc[0].GetString()) != "MkEWBc" || !rpc[1].IsString() ||
        !rpc[2].IsNull() || !rpc[3].IsString() || std::string(rpc[3].GetString()) != "generic")
      return call;
    rapidjson::Document inner;
    inner.Parse<rapidjson::kParseValidateEncodingFlag>(rpc[1].GetString(),
                                                       rpc[1].GetStringLength());
    if (inner.HasParseError() || !inner.IsArray() || inner.Size() != 2 || !inner[0].IsArray() ||
        inner[0].Size() != 4 || !inner[1].IsArray() || inner[1].Size() != 1 ||
        !inner[1][0].IsNull())
      return call;
    const auto& q = inner[0];
    if (!q[0].IsString() || !q[1].IsString() || !q[2].IsString() || !q[3].IsBool() ||
        !q[3].GetBool())
      return call;
    call.text.assign(q[0].GetString(), q[0].GetStringLength());
    call.source = q[1].GetString();
    call.target = q[2].GetString();
    call.validJson = true;
    return call;
  }

  static void String(rapidjson::Writer<rapidjson::StringBuffer>& w, const std::string& s) {
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
  }

  std::string InnerDocument(const GoogleCall& call, Answer answer) const {
    std::vector<std::string> lines = SplitAt(call.text, "\r\n");
    if (!echo) {
      for (auto& line : lines) line = "[" + call.target + "]" + line;
    }
    if (answer == Answer::kOneLineShort && lines.size() > 1) {
      lines[lines.size() - 2] += " " + lines.back();
      lines.pop_back();
    }
    // Each chunk carries the line break that follows its text.
    std::vector<std::string> chunks;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string piece = lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
      if (twoChunks && !chunks.empty() && i + 1 < lines.size()) {
        chunks.back() += piece;
      } else {
        chunks.push_back(piece);
      }
    }
    const std::string& sl = call.source;
    return WriteJson([&](auto& w) {
      w.StartArray();
      w.StartArray();  // [0]: the source as the service read it
      w.Null();
      w.Null();
      String(w, sl == "auto" ? "zh-CN" : sl);
      w.EndArray();
      w.StartArray();  // [1]
      w.StartArray();
      w.StartArray();
      for (int k = 0; k < 5; ++k) w.Null();
      w.StartArray();  // [1][0][0][5]: the chunks
      for (size_t i = 0; i < chunks.size(); ++i) {
        if (nullChunkInTheMiddle && i == 1) {
          w.StartArray();
          w.Null();
          w.EndArray();
        }
        w.StartArray();
        if (answer == Answer::kAllNull) {
          w.Null();
        } else {
          String(w, chunks[i]);
        }
        w.Null();
        w.Null();
        w.Null();
        w.StartArray();
        w.EndArray();
        w.EndArray();
      }
      w.EndArray();
      w.EndArray();
      w.EndArray();
      String(w, call.target);
      w.Int(1);
      String(w, sl);
      w.EndArray();
      String(w, sl);
      w.EndArray();
    });
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    GoogleCall call = ReadRequest(req.body);
    int n;
    std::function<Answer(int)> script;
    std::function<void(int)> beforeAnswer;
    {
      std::lock_guard<std::mutex> g(mutex_);
      calls_.push_back(call);
      n = static_cast<int>(calls_.size());
      script = script_;
      beforeAnswer = beforeAnswer_;
    }
    if (beforeAnswer) beforeAnswer(n);
    const Answer answer = script ? script(n) : Answer::kTranslate;
    std::string innerText;
    switch (answer) {
      case Answer::kEmptyBody:
        return;
      case Answer::kBlockedPage:
        res.status = 429;
        res.set_content("<html><body>Our systems have detected unusual traffic.</body></html>",
                        "text/html");
        return;
      case Answer::kStall:
        // Longer than the client waits, short enough to keep few handlers busy.
        server_.WaitWhileRunning(300);
        innerText = "{}";
        break;
      case Answer::kErrorStructure:
        innerText = R"([null,[3,"quota"]])";
        break;
      case Answer::kEmptyObject:
        innerText = "{}";
        break;
      default:
        if (!call.validJson) {
          res.status = 400;
          return;
        }
        innerText = InnerDocument(call, answer);
        break;
    }
    const std::string outer = WriteJson([&](auto& w) {
      w.StartArray();
      w.StartArray();
      w.String("wrb.fr");
      w.String("MkEWBc");
      String(w, innerText);
      w.Null();
      w.Null();
      w.Null();
      w.String("generic");
      w.EndArray();
      w.StartArray();
      w.String("di");
      w.Int(42);
      w.EndArray();
      w.EndArray();
    });
    res.set_content(")]}'\n\n" + std::to_string(outer.size()) + "\n" + outer +
                        "\n25\n[[\"e\",4,null,null,139]]\n",
                    "application/json; charset=utf-8");
  }

  FakeHttpServer server_;
  std::unique_ptr<ScopedEnv> env_;
  std::mutex mutex_;
  std::vector<GoogleCall> calls_;
  std::function<Answer(int)> script_;
  std::function<void(int)> beforeAnswer_;
};

std::string CookieFilePath() { return DataFolder().ToUtf8() + "GoogleCookies.txt"; }

class GoogleWebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppValues();
    std::filesystem::remove(CookieFilePath());
  }
  void TearDown() override {
    ResetAppValues();
    std::filesystem::remove(CookieFilePath());
  }
  void Call(const CWString& batch, const CWString& source = u"", const CWString& target = u"en") {
    ASSERT_TRUE(started_ || (started_ = fake.Start()));
    tr.TranslateViaGoogleWeb(result, batch, source, target, sources, translations);
  }
  std::vector<CWString> Translations() const {
    return std::vector<CWString>(translations.begin(), translations.end());
  }

  FakeGoogleTranslate fake;
  rg_CorvaneFanYiLei tr;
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
  const std::vector<Case> cases = {
      {u"it's", "it's"},
      {u"ctl\x01\x08\x0c\x1f\x7f end", "ctl\x01\x08\x0c\x1f\x7f end"},
      {u"tab\there", "tab\there"},
      {u"/ & + = % ? # ; </script>", "/ & + = % ? # ; </script>"},
      {u"\\u0041 %u4E2D \\n", "\\u0041 %u4E2D \\n"},
      {u"emoji \xD83D\xDE00", "emoji \xF0\x9F\x98\x80"},
      {u"lone \xD800 surrogate", "lone \xEF\xBF\xBD surrogate"},
  };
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
  fake.echo = true;
  Call(u"x\r\nnull");
  EXPECT_EQ(result, u"x\\r\\nnull");
  EXPECT_EQ(Translations(), (std::vector<CWString>{u"x", u"null"}));
}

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
  const std::vector<ErrorCase> cases = {
      // Every exchange fails: 5 attempts of 3 exchanges each.
      {"empty body", A::kEmptyBody, 15, u"翻译失败：", false, 0, 0},
      // A body that is no JSON is no reply of the service: all 5 attempts.
      {"blocked page", A::kBlockedPage, 5, u"翻译失败：", false, 0, 0},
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
      {"stall", A::kStall, 15, u"翻译失败：", false, 0, 0},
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
  const int before = static_cast<int>(fake.Calls().size());
  fake.SetBeforeAnswer([before](int n) {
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
  ASSERT_TRUE(started_ = fake.Start());
  TranslationSettings.engineIndex = 3;
  TranslationSettings.backTranslate = 1;
  g_SourceLanguageName = u"中文简体";
  g_TargetLanguageName = u"英语";
  CWString text =
      u"<html><head><title>茶的历史</title><style>p { color: red; }</style></head>\r\n"
      u"<body><h1>绿茶</h1>\r\n<p>他说\"好喝\"。</p>\r\n<img src=\"a.png\" alt=\"一杯茶\">\r\n"
      u"<script>var x = \"不翻译\";</script><p>绿茶</p></body></html>";
  int32_t count = 0;
  double fee = -1;
  tr.Translate(text, count, fee, -1);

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
  EXPECT_EQ(calls[1].text, "[en]一杯茶\r\n[en]绿茶\r\n[en]他说\"好喝\"。\r\n[en]茶的历史");
}

TEST(GoogleWebClientThreadsTest, RequestNumbersAreUniqueAcrossThreads) {
  ResetAppValues();
  FakeGoogleTranslate fake(/*oneAtATime=*/true);
  ASSERT_TRUE(fake.Start());
  rg_CorvaneFanYiLei shared;
  constexpr int kCalls = 8;
  std::atomic<int> succeeded{0};
  auto work = [&](const char16_t* word) {
    for (int i = 0; i < kCalls; ++i) {
      CWString result;
      rg_WenBenShuZuLei s, t;
      shared.TranslateViaGoogleWeb(result, CWString(word) + CWString::FromInt(i), u"zh-CN", u"en",
                                   s, t);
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
  EXPECT_EQ(numbers.size(), static_cast<size_t>(2 * kCalls));
}

}  // namespace

#endif  // LUMITRA_HAVE_HTTPLIB
