// What a translation says when its service cannot be reached or answers with
// an error status: each engine client through the pipeline, against peers on
// 127.0.0.1 that fail in each way.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/app_values.h"
#include "tests/common/fake_engine_services.h"
#include "tests/common/fake_http_server.h"
#include "tests/common/scoped_env.h"
#include "translation/client_support.h"
#include "translation/engine_hosts.h"
#include "translation/engine_tables.h"
#include "translation/keyword_filter.h"
#include "translation/translator.h"

namespace {

// A socket on an ephemeral port of 127.0.0.1, held until the end so that no
// other test takes the port. Listening, it never accepts: the kernel
// completes the connections, and nothing ever answers. Not listening, it
// refuses every connection.
class LocalSocket {
 public:
  explicit LocalSocket(bool listening) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0 ||
        (listening && listen(fd_, 64) != 0)) {
      return;
    }
    port_ = ntohs(a.sin_port);
  }
  ~LocalSocket() {
    if (fd_ >= 0) close(fd_);
  }
  LocalSocket(const LocalSocket&) = delete;
  LocalSocket& operator=(const LocalSocket&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct EngineCase {
  const char* name;
  int32_t index;
  // A reply carrying the service's own error (sent with status 500), and the
  // failure text it keeps.
  std::string ownError;
  CWString ownErrorText;
};

const std::string kUnresolvable = std::string(64, 'a') + ".invalid";

const char kBingPage[] =
    "<script>_G={IG:\"ig\"};var params_RichTranslateHelper = [1,\"tok\",5];</script>";

std::vector<EngineCase> Engines() {
  EnsureEngineTables(0);
  return {
      {"Sogou", kEngineSogou, R"({"errorCode":"1001"})",
       u"翻译失败：" + LookupErrorText(kEngineSogou, 1001)},
      {"Baidu", kEngineBaidu, R"({"error_code":"52001"})",
       u"翻译失败：" + LookupErrorText(kEngineBaidu, 52001)},
      {"Youdao", kEngineYoudao, R"({"errorCode":"108"})",
       u"翻译失败：" + LookupErrorText(kEngineYoudao, 108)},
      {"Google", kEngineGoogle,
       ")]}'\n\n[[\"wrb.fr\",\"MkEWBc\",\"[null,[3,\\\"quota\\\"]]\",null,null,null,\"generic\"]]",
       u"翻译失败：[null,[3,\\\"quota\\\"]]"},
      {"Bing", kEngineBing, R"({"statusCode":429})", u"翻译失败：错误代码(429)"},
  };
}

// A peer and what the translation must say facing it: the whole text, or
// its start when libcurl's own reason and "）" follow.
struct Peer {
  std::string name;
  std::string baseUrl;
  CWString expected;
  bool reasonFollows;
  bool neverAnswers = false;  // waited for with a short time-out
};

class TransferFailureTest : public ::testing::TestWithParam<EngineCase> {
 protected:
  void SetUp() override {
    ResetAppValues();
    g_KeywordFilter.WordList.Clear();
    rg_HuChiZiDongSuoLei hold(g_HandOverLock);
    TranslationSettings.engineIndex = GetParam().index;
    TranslationSettings.intervalSeconds = 0;
    for (CWString* credential : {&g_SogouPid, &g_SogouKey, &g_BaiduAppId, &g_BaiduKey,
                                 &g_YoudaoAppKey, &g_YoudaoAppSecret})
      *credential = u"id";
  }
  void TearDown() override { ResetAppValues(); }

  // The pipeline's result for a small page against the service at baseUrl.
  CWString Translate(const std::string& baseUrl) {
    ScopedEnv service(EngineBaseUrlVariable(GetParam().index), baseUrl);
    rg_CorvaneFanYiLei translator;
    CWString text = u"<p>hello</p>";
    int32_t count = 0;
    double fee = 0;
    translator.Translate(text, count, fee, -1);
    return text;
  }

  // A server answering every request with `status` and `body`; Bing's
  // translator page too when servePage is set.
  static std::unique_ptr<FakeHttpServer> Answering(int status, std::string body,
                                                   bool servePage = false) {
    auto server = std::make_unique<FakeHttpServer>();
    server->Any(".*", [=](const httplib::Request& req, httplib::Response& res) {
      if (servePage && req.path == "/translator/") {
        res.set_content(kBingPage, "text/html");
        return;
      }
      res.status = status;
      res.set_content(body, "text/html");
    });
    return server;
  }
};

TEST_P(TransferFailureTest, EachFailureOfTheTransferSaysWhatFailedAndWhere) {
  const LocalSocket closed(false);
  const LocalSocket silent(true);
  ASSERT_GT(closed.Port(), 0);
  ASSERT_GT(silent.Port(), 0);
  const auto plain = Answering(200, "ok");
  const auto broken = Answering(500, "<html>internal error</html>");
  const auto forbidden = Answering(403, "");
  const auto huge = Answering(200, std::string(kMaxEngineReplyBytes + 1, ' '));
  const auto ownError = Answering(500, GetParam().ownError, true);
  for (FakeHttpServer* s : {plain.get(), broken.get(), forbidden.get(), huge.get(), ownError.get()})
    ASSERT_TRUE(s->Start());

  auto at = [](int port) { return "127.0.0.1:" + std::to_string(port); };
  const std::vector<Peer> peers = {
      {"closed port", "http://" + at(closed.Port()),
       CWString::FromUtf8("翻译失败：无法连接 " + at(closed.Port()) + "（"), true},
      {"no answer", "http://" + at(silent.Port()),
       CWString::FromUtf8("翻译失败：连接超时 " + at(silent.Port()) + "（"), true, true},
      // A label longer than 63 letters fails in the resolver itself, so no
      // name server is asked.
      {"unknown host", "http://" + kUnresolvable,
       u"翻译失败：找不到主机 " + CWString::FromUtf8(kUnresolvable) + u"（", true},
      {"plain HTTP spoken to with https", "https://" + at(plain->Port()),
       CWString::FromUtf8("翻译失败：安全连接失败 " + at(plain->Port()) + "（"), true},
      {"status 500", broken->BaseUrl(), u"翻译失败：服务回复 HTTP 状态 500", false},
      {"status 403", forbidden->BaseUrl(), u"翻译失败：服务回复 HTTP 状态 403", false},
      {"reply too large", huge->BaseUrl(),
       u"翻译失败：回复过大（" + CWString::FromInt(kMaxEngineReplyBytes + 1) + u" 字节）", false},
      // The service's own error number says more than the status.
      {"own error with status 500", ownError->BaseUrl(), GetParam().ownErrorText, false},
  };
  for (const Peer& peer : peers) {
    SCOPED_TRACE(peer.name);
    // Every other peer fails at once.
    ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", peer.neverAnswers ? "100" : "20000");
    const CWString result = Translate(peer.baseUrl);
    if (peer.reasonFollows) {
      EXPECT_TRUE(result.StartsWith(peer.expected)) << result.ToUtf8();
      EXPECT_TRUE(result.EndsWith(u"）")) << result.ToUtf8();
      EXPECT_GT(result.Length(), peer.expected.Length() + 1) << "libcurl's reason is missing";
    } else {
      EXPECT_EQ(result, peer.expected) << result.ToUtf8();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferFailureTest, ::testing::ValuesIn(Engines()),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply of the largest size read is read: only a larger one is refused.
TEST(ReplySizeLimitTest, AReplyOfTheLimitIsReadAndOneByteMoreIsNot) {
  ResetAppValues();
  g_KeywordFilter.WordList.Clear();
  FakeKeyedService baidu(FakeKeyedService::kBaidu, "id", "key");
  ASSERT_TRUE(baidu.Start());
  {
    rg_HuChiZiDongSuoLei hold(g_HandOverLock);
    TranslationSettings.engineIndex = kEngineBaidu;
    g_BaiduAppId = u"id";
    g_BaiduKey = u"key";
  }
  for (const size_t size : {kMaxEngineReplyBytes, kMaxEngineReplyBytes + 1}) {
    SCOPED_TRACE(size);
    baidu.SetDefaultAnswer(FakeAnswer::kCustom);
    baidu.SetCustomReply([size](const FakeKeyedExchange& x) {
      std::string reply = R"({"trans_result":[{"src":")" + x.Field("q") + R"(","dst":"译文"}]})";
      reply.resize(size, ' ');
      return reply;
    });
    rg_CorvaneFanYiLei translator;
    CWString text = u"<p>hello</p>";
    int32_t count = 0;
    double fee = 0;
    translator.Translate(text, count, fee, -1);
    EXPECT_EQ(text, size == kMaxEngineReplyBytes
                        ? CWString(u"<p>译文</p>")
                        : u"翻译失败：回复过大（" + CWString::FromInt(size) + u" 字节）");
  }
  ResetAppValues();
}

}  // namespace
