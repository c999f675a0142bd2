#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/app_values.h"
#include "services/digests.h"
#include "tests/common/fake_engine_services.h"
#include "tests/common/scoped_env.h"
#include "translation/engine_tables.h"
#include "translation/keyed_engine.h"
#include "translation/translator.h"

namespace {

using Client = void (rg_CorvaneFanYiLei::*)(CWString&, const CWString&, const CWString&,
                                            const CWString&, rg_WenBenShuZuLei&,
                                            rg_WenBenShuZuLei&);

// Credentials that break a form whose values are not all encoded.
const char kId[] = "id &+=1";
// The encoded form of kId: a blank becomes %20, not a plus sign, and &, + and = become %26, %2B
// and %3D, so none of them can end or split the field.
const char kIdEncoded[] = "id%20%26%2B%3D1";
const char kKey[] = "k&e+y= =9";

// One engine as the shared tests see it. id and key point at the global settings the client reads,
// and client is a member pointer, so one test body serves three engines.
struct EngineCase {
  const char* name;
  FakeKeyedService::Service service;
  Client client;
  CWString* id;
  CWString* key;
  const char* idField;
  // Compared as an ordered list, so the order of the form fields counts too.
  std::vector<std::string> fieldNames;
  int32_t tableErrorNumber;  // an error number in the engine's table
};

const EngineCase kEngines[] = {
    {"Sogou",
     FakeKeyedService::kSogou,
     &rg_CorvaneFanYiLei::TranslateViaSogou,
     &g_SogouPid,
     &g_SogouKey,
     "pid",
     {"q", "from", "to", "pid", "salt", "sign"},
     1001},
    {"Baidu",
     FakeKeyedService::kBaidu,
     &rg_CorvaneFanYiLei::TranslateViaBaidu,
     &g_BaiduAppId,
     &g_BaiduKey,
     "appid",
     {"q", "from", "to", "appid", "salt", "sign"},
     52001},
    {"Youdao",
     FakeKeyedService::kYoudao,
     &rg_CorvaneFanYiLei::TranslateViaYoudao,
     &g_YoudaoAppKey,
     &g_YoudaoAppSecret,
     "appKey",
     {"q", "from", "to", "appKey", "salt", "sign", "signType", "curtime"},
     108},
};

struct Outcome {
  CWString result;
  rg_WenBenShuZuLei sources;
  rg_WenBenShuZuLei translations;
};

std::vector<std::string> Texts(const rg_WenBenShuZuLei& list) {
  std::vector<std::string> out;
  for (const CWString& s : list) out.push_back(s.ToUtf8());
  return out;
}

class KeyedClientTest : public ::testing::TestWithParam<EngineCase> {
 protected:
  void SetUp() override {
    ResetAppValues();
    SetCredentials(kId, kKey);
    // The fake gets the same pair as the client, so it can recompute the signature of each
    // request.
    fake_ = std::make_unique<FakeKeyedService>(GetParam().service, kId, kKey);
    ASSERT_TRUE(fake_->Start());
  }
  void TearDown() override {
    fake_.reset();
    ResetAppValues();
  }

  void SetCredentials(const std::string& id, const std::string& key) {
    // Both strings change under one hold of g_HandOverLock, because a reply handler of the fake
    // calls this while a client call is under way.
    rg_HuChiZiDongSuoLei hold(g_HandOverLock);
    *GetParam().id = CWString::FromUtf8(id);
    *GetParam().key = CWString::FromUtf8(key);
  }

  Outcome Call(const CWString& batch, const CWString& from = u"", const CWString& to = u"en") {
    Outcome o;
    // Old contents in all three outputs show whether the client clears them, on failure as well as
    // on success.
    o.result = u"stale";
    o.sources.Add(u"stale");
    o.translations.Add(u"stale");
    (translator_.*GetParam().client)(o.result, batch, from, to, o.sources, o.translations);
    return o;
  }

  // The failure of a call: the prefix, and nothing from the request.
  void ExpectFailure(const Outcome& o, const CWString& reason) {
    EXPECT_EQ(o.result, u"翻译失败：" + reason);
    EXPECT_EQ(o.sources.GetCount(), 0);
    EXPECT_EQ(o.translations.GetCount(), 0);
    // Each exchange had its own signature, so the failure text is searched for all of them, then
    // for the key and the id.
    for (const FakeKeyedExchange& x : fake_->Exchanges()) {
      EXPECT_FALSE(o.result.Contains(CWString::FromUtf8(x.Field("sign"))));
    }
    EXPECT_FALSE(o.result.Contains(CWString::FromUtf8(kKey)));
    EXPECT_FALSE(o.result.Contains(CWString::FromUtf8(kId)));
  }

  std::unique_ptr<FakeKeyedService> fake_;
  rg_CorvaneFanYiLei translator_;
};

TEST_P(KeyedClientTest, SendsOneSignedFormPostWithEveryValueEncoded) {
  const CWString batch = u"中 a&b+c=d%\r\nx?";
  const Outcome o = Call(batch, u"", u"zh-CHS");
  const auto exchanges = fake_->Exchanges();
  ASSERT_EQ(exchanges.size(), 1u);
  const FakeKeyedExchange& x = exchanges[0];
  EXPECT_EQ(x.method, "POST");
  EXPECT_EQ(x.path, fake_->Path());
  EXPECT_EQ(x.query, "");
  EXPECT_EQ(x.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(x.accept, "application/json");
  EXPECT_EQ(x.FieldNames(), GetParam().fieldNames);
  // Salt, signature and time cannot be known beforehand: the fake judges them here, and the
  // expected body below borrows them from the request.
  EXPECT_TRUE(x.saltWellFormed) << x.Field("salt");
  EXPECT_TRUE(x.timestampValid) << x.Field("salt");
  EXPECT_TRUE(x.signatureValid) << x.body;
  EXPECT_EQ(x.Field("q"), batch.ToUtf8());
  EXPECT_EQ(x.Field(GetParam().idField), kId);
  // The exact bytes: the empty source code goes out as "auto"; digits and hex
  // stand as they are.
  std::string expected = "q=%E4%B8%AD%20a%26b%2Bc%3Dd%25%0D%0Ax%3F&from=auto&to=zh-CHS&" +
                         std::string(GetParam().idField) + "=" + kIdEncoded +
                         "&salt=" + x.Field("salt") + "&sign=" + x.Field("sign");
  if (GetParam().service == FakeKeyedService::kYoudao) {
    expected += "&signType=v3&curtime=" + x.Field("curtime");
  }
  EXPECT_EQ(x.body, expected);
  // The key or secret itself is never sent.
  EXPECT_EQ(x.body.find("k&e"), std::string::npos);
  EXPECT_EQ(x.body.find("k%26e"), std::string::npos);
  EXPECT_EQ(Texts(o.translations), (std::vector<std::string>{"zh-CHS:中 a&b+c=d%", "zh-CHS:x?"}));
}

TEST_P(KeyedClientTest, LoneSurrogateIsSentAndSignedAsReplacementCharacter) {
  const CWString batch = CWString(u"a") + char16_t(0xD800) + u"b";
  const Outcome o = Call(batch);
  ASSERT_EQ(fake_->RequestCount(), 1u);
  const FakeKeyedExchange x = fake_->Exchanges()[0];
  // Thirteen bytes: q= and a are three, the encoded U+FFFD is nine, b is one. The signature has to
  // cover the same replacement character that was sent.
  EXPECT_EQ(x.body.substr(0, 13), "q=a%EF%BF%BDb");
  EXPECT_TRUE(x.signatureValid);
  EXPECT_EQ(o.translations.GetCount(), 1);
}

TEST_P(KeyedClientTest, EveryExchangeHasItsOwnSaltAndSign) {
  // Three empty bodies use up the first attempt's exchanges.
  fake_->QueueAnswers({FakeAnswer::kEmptyBody, FakeAnswer::kEmptyBody, FakeAnswer::kEmptyBody,
                       FakeAnswer::kNoFields});
  // Attempt one takes the three empty bodies, attempt two the reply without fields, and attempt
  // three gets the default translation: 3 + 1 + 1 = 5 exchanges.
  const Outcome o = Call(u"hello");
  const auto xs = fake_->Exchanges();
  ASSERT_EQ(xs.size(), 5u);
  // Every exchange, a retry within an attempt too, is signed afresh.
  std::set<std::string> salts;
  for (const auto& x : xs) salts.insert(x.Field("salt"));
  EXPECT_EQ(salts.size(), 5u);
  for (const auto& x : xs) EXPECT_TRUE(x.signatureValid && x.timestampValid);
  EXPECT_EQ(Texts(o.translations), (std::vector<std::string>{"en:hello"}));
}

TEST_P(KeyedClientTest, RepliesWithoutAnErrorNumberAreRetriedFiveTimes) {
  struct Row {
    FakeAnswer answer;
    size_t exchanges;
    CWString reason;
  };
  // Empty bodies also use up the fetch's two retries of each attempt. An
  // error page says what status it came with.
  const Row rows[] = {{FakeAnswer::kEmptyBody, 15, u""},
                      {FakeAnswer::kNotJson, 5, u"服务回复 HTTP 状态 502"},
                      {FakeAnswer::kNoFields, 5, u""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.answer));
    fake_->ClearExchanges();
    fake_->SetDefaultAnswer(r.answer);
    const Outcome o = Call(u"hello");
    EXPECT_EQ(fake_->RequestCount(), r.exchanges);
    ExpectFailure(o, r.reason);
  }
}

TEST_P(KeyedClientTest, TheFailureTextIsThatOfTheLastAttempt) {
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "100");
  fake_->SetStallMs(1000);
  // The first attempt's three exchanges time out; the four others get error pages.
  fake_->QueueAnswers({FakeAnswer::kStall, FakeAnswer::kStall, FakeAnswer::kStall});
  fake_->SetDefaultAnswer(FakeAnswer::kNotJson);
  ExpectFailure(Call(u"hello"), u"服务回复 HTTP 状态 502");
  EXPECT_EQ(fake_->RequestCount(), 7u);

  // An error page first, then empty replies: nothing says more than that.
  fake_->ClearExchanges();
  fake_->QueueAnswers({FakeAnswer::kNotJson});
  fake_->SetDefaultAnswer(FakeAnswer::kEmptyBody);
  ExpectFailure(Call(u"hello"), u"");
  EXPECT_EQ(fake_->RequestCount(), 13u);
}

TEST_P(KeyedClientTest, TheServicesErrorNumberEndsTheCallAtOnce) {
  struct Row {
    FakeAnswer answer;
    std::string number;
  };
  const Row rows[] = {
      {FakeAnswer::kErrorCode, std::to_string(GetParam().tableErrorNumber)},
      {FakeAnswer::kRateLimit, fake_->RateLimitNumber()},
      {FakeAnswer::kErrorCode, "9999"},  // not in the table: no reason
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    fake_->ClearExchanges();
    fake_->SetErrorNumber(r.number);
    fake_->SetDefaultAnswer(r.answer);
    const Outcome o = Call(u"hello");
    EXPECT_EQ(fake_->RequestCount(), 1u);
    // The service value doubles as the engine index here, so the two numberings have to agree.
    const CWString reason = LookupErrorText(GetParam().service, std::stoi(r.number));
    // Guards the test itself: a table number with no text would let ExpectFailure pass on a bare
    // prefix.
    EXPECT_EQ(reason.IsEmpty(), r.number == "9999");
    ExpectFailure(o, reason);
  }
  // The lookup did not add the unknown number.
  EXPECT_EQ(LookupErrorText(GetParam().service, 9999), u"");
}

TEST_P(KeyedClientTest, AWrongKeyGetsTheServicesSignError) {
  // Only the client's key changes; the fake still holds kKey and so sees a wrong signature.
  SetCredentials(kId, "another key");
  const Outcome o = Call(u"hello");
  ASSERT_EQ(fake_->RequestCount(), 1u);
  EXPECT_FALSE(fake_->Exchanges()[0].signatureValid);
  ExpectFailure(o, LookupErrorText(GetParam().service, std::stoi(fake_->SignErrorNumber())));
  EXPECT_FALSE(o.result.Contains(u"another key"));
}

TEST_P(KeyedClientTest, AStalledExchangeIsRetried) {
  ScopedEnv timeout("LUMITRA_HTTP_TIMEOUT_MS", "200");
  // The stall lasts fifteen times the 200 ms timeout, so the client gives up first and the second
  // exchange gets the normal answer.
  fake_->SetStallMs(3000);
  fake_->QueueAnswers({FakeAnswer::kStall});
  const Outcome o = Call(u"hello");
  EXPECT_EQ(fake_->RequestCount(), 2u);
  EXPECT_EQ(Texts(o.translations), (std::vector<std::string>{"en:hello"}));
}

TEST_P(KeyedClientTest, AStopRequestIsSeenBeforeEveryAttempt) {
  g_EngineStopRequested = 1;
  Outcome o = Call(u"hello");
  EXPECT_EQ(fake_->RequestCount(), 0u);
  ExpectFailure(o, u"");

  // A stop that arrives during the first attempt ends the call before the
  // second.
  g_EngineStopRequested = 0;
  // A reply of {} would otherwise be asked for five times, so a single request shows that the flag
  // ended the call.
  fake_->SetCustomReply([](const FakeKeyedExchange&) {
    g_EngineStopRequested = 1;
    return std::string("{}");
  });
  fake_->SetDefaultAnswer(FakeAnswer::kCustom);
  o = Call(u"hello");
  EXPECT_EQ(fake_->RequestCount(), 1u);
  ExpectFailure(o, u"");
}

TEST_P(KeyedClientTest, AStopEndsAStalledExchangeWithoutARetry) {
  fake_->SetStallMs(3000);
  fake_->SetDefaultAnswer(FakeAnswer::kStall);
  // The stop must come while the exchange is pending: set earlier, it would end the call before
  // anything was sent, so the thread first waits for the request to arrive.
  std::thread stopper([this] {
    while (fake_->RequestCount() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_EngineStopRequested = 1;
  });
  const Outcome o = Call(u"hello");
  stopper.join();
  // A timed-out exchange would be retried; one request shows that a stopped one is not.
  EXPECT_EQ(fake_->RequestCount(), 1u);
  ExpectFailure(o, u"");
}

TEST_P(KeyedClientTest, CredentialsAreCopiedAgainForEveryAttempt) {
  // The hand-over changes the credentials while the first attempt waits.
  fake_->QueueAnswers({FakeAnswer::kCustom});
  // The reply without fields forces a second attempt. The new pair is set from the fake's handler,
  // after the first request was built.
  fake_->SetCustomReply([this](const FakeKeyedExchange&) {
    SetCredentials("other id", "other key");
    return std::string("{}");
  });
  Call(u"hello");
  const auto xs = fake_->Exchanges();
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(xs[0].Field(GetParam().idField), kId);
  EXPECT_EQ(xs[1].Field(GetParam().idField), "other id");
}

// The engine name becomes the suffix of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engines, KeyedClientTest, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Engine specifics --------------------------------------------------

class SpecificClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAppValues(); }
  void TearDown() override { ResetAppValues(); }

  // Starts a fake that answers every request with `reply`.
  void Serve(FakeKeyedService::Service service, const std::string& reply) {
    // A separate reset runs the old destructor before the new fake is constructed; the assignment
    // alone would construct first.
    fake_.reset();  // its destructor points the engine back at the closed port
    fake_ = std::make_unique<FakeKeyedService>(service, "", "");
    ASSERT_TRUE(fake_->Start());
    fake_->SetDefaultAnswer(FakeAnswer::kCustom);
    // The reply is captured by copy, since the handler outlives this function's argument.
    fake_->SetCustomReply([reply](const FakeKeyedExchange&) { return reply; });
  }

  Outcome Call(Client client, const CWString& batch) {
    Outcome o;
    (translator_.*client)(o.result, batch, u"en", u"zh-CHS", o.sources, o.translations);
    return o;
  }

  std::unique_ptr<FakeKeyedService> fake_;
  rg_CorvaneFanYiLei translator_;
};

TEST_F(SpecificClientTest, SogouSplitsAtEscapedLineBreaksAndKeepsTheRawTranslation) {
  struct Row {
    std::string query, translation;
    std::vector<std::string> sources, translations;
  };
  const Row rows[] = {
      {"a\r\nb", "x\ny", {"a", "b"}, {"x", "y"}},
      // A trailing line break gives a last, empty piece.
      {"a\r\nb", "x\ny\n", {"a", "b"}, {"x", "y", ""}},
      // Source pieces keep their blanks, translated pieces lose them (the
      // JSON document trims a value's two ends itself).
      {"a\r\n b \r\nc", "x\n y \n\tz", {"a", " b ", "c"}, {"x", "y", "\\tz"}},
      // Escapes other than the line breaks stay for the pipeline to decode.
      {"\"q\"", "\"\xE4\xB8\xAD\"", {"\\\"q\\\""}, {"\\\"\\u4E2D\\\""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.translation);
    const std::string translation = JsonStringLiteral(r.translation, true);
    Serve(FakeKeyedService::kSogou, "{\"query\":" + JsonStringLiteral(r.query, true) +
                                        ",\"translation\":" + translation +
                                        ",\"errorCode\":\"0\"}");
    // The batch has the same two lines in all rows, though the third row expects three sources:
    // Sogou's sources come from the reply's query, not from the batch.
    const Outcome o = Call(&rg_CorvaneFanYiLei::TranslateViaSogou, u"a\r\nb");
    EXPECT_EQ(Texts(o.sources), r.sources);
    EXPECT_EQ(Texts(o.translations), r.translations);
    // Dropping the literal's two quotes leaves the raw escaped text, which result must equal, a
    // trailing line break included.
    EXPECT_EQ(o.result.ToUtf8(), translation.substr(1, translation.size() - 2));
    EXPECT_EQ(fake_->RequestCount(), 1u);
  }
}

TEST_F(SpecificClientTest, SogouSuccessWithoutTextsIsAnEmptySuccess) {
  // The error number 0 counts as success even without texts, so there is no retry and no failure
  // prefix.
  Serve(FakeKeyedService::kSogou, "{\"errorCode\":\"0\"}");
  const Outcome o = Call(&rg_CorvaneFanYiLei::TranslateViaSogou, u"a");
  EXPECT_EQ(fake_->RequestCount(), 1u);
  EXPECT_EQ(o.result, u"");
  EXPECT_EQ(o.sources.GetCount(), 0);
  EXPECT_EQ(o.translations.GetCount(), 0);
}

TEST_F(SpecificClientTest, BaiduReadsEachResultAndJoinsTheNonEmptyOnes) {
  Serve(FakeKeyedService::kBaidu, R"({"from":"en","to":"zh","trans_result":[{"src":"a","dst":"x"},)"
                                  R"({"src":"b","dst":""},{"src":"c"},{"src":"d\n","dst":"y"}]})");
  const Outcome o = Call(&rg_CorvaneFanYiLei::TranslateViaBaidu, u"a\r\nb\r\nc\r\nd");
  // Four results keep four places in both lists, with an empty text for the empty and the missing
  // dst, so sources and translations stay aligned; only the joined result skips them.
  EXPECT_EQ(Texts(o.sources), (std::vector<std::string>{"a", "b", "c", "d\\n"}));
  EXPECT_EQ(Texts(o.translations), (std::vector<std::string>{"x", "", "", "y"}));
  EXPECT_EQ(o.result, u"x\r\ny");
}

TEST_F(SpecificClientTest, YoudaoTakesSourcesFromTheBatchAndSplitsEveryTranslation) {
  Serve(FakeKeyedService::kYoudao,
        R"({"errorCode":"0","translation":[" x \n y\n","z"],"l":"en2zh-CHS"})");
  const Outcome o = Call(&rg_CorvaneFanYiLei::TranslateViaYoudao, u" a \r\nb\r\n\r\nc");
  EXPECT_EQ(Texts(o.sources), (std::vector<std::string>{" a ", "b", "", "c"}));
  // The first item splits at its two line breaks into x, y and an empty piece, and the second adds
  // z; that makes four translations for the four batch lines. The joined result leaves the empty
  // one out.
  EXPECT_EQ(Texts(o.translations), (std::vector<std::string>{"x", "y", "", "z"}));
  EXPECT_EQ(o.result, u"x\r\ny\r\nz");
}

// An item without its text, or a container in its place, gives an empty
// translation (or none), never the container's text.
TEST_F(SpecificClientTest, ItemsWithoutATextGiveEmptyTranslations) {
  const struct {
    FakeKeyedService::Service service;
    Client client;
    const char* reply;
  } cases[] = {
      {FakeKeyedService::kBaidu, &rg_CorvaneFanYiLei::TranslateViaBaidu,
       R"({"trans_result":[{}]})"},
      {FakeKeyedService::kBaidu, &rg_CorvaneFanYiLei::TranslateViaBaidu,
       R"({"trans_result":[{"src":"a","dst":{}}]})"},
      {FakeKeyedService::kBaidu, &rg_CorvaneFanYiLei::TranslateViaBaidu,
       R"({"trans_result":[{"src":"a","dst":)"},
      {FakeKeyedService::kYoudao, &rg_CorvaneFanYiLei::TranslateViaYoudao,
       R"({"errorCode":"0","translation":[{}]})"},
      {FakeKeyedService::kSogou, &rg_CorvaneFanYiLei::TranslateViaSogou,
       R"({"errorCode":"0","query":"a","translation":[]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    Serve(c.service, c.reply);
    const Outcome o = Call(c.client, u"a");
    // The clients may differ here: an empty translation and no translation at all are both
    // accepted.
    EXPECT_LE(o.translations.GetCount(), 1);
    for (const CWString& t : o.translations) EXPECT_EQ(t, u"");
    EXPECT_FALSE(o.result.Contains(u"{}") || o.result.Contains(u"[]")) << o.result;
  }
}

TEST_F(SpecificClientTest, YoudaoErrorZeroWithoutTranslationStopsAtOnce) {
  Serve(FakeKeyedService::kYoudao, R"({"errorCode":"0","l":"en2zh-CHS"})");
  const Outcome o = Call(&rg_CorvaneFanYiLei::TranslateViaYoudao, u"a");
  // The reply is not asked for again, as one without an error number would be, yet it is a
  // failure, unlike Sogou's reply without texts.
  EXPECT_EQ(fake_->RequestCount(), 1u);
  EXPECT_EQ(o.result, u"翻译失败：");
}

TEST_F(SpecificClientTest, YoudaoSignsAShortenedInputAndTheSecondClockReading) {
  g_YoudaoAppKey = u"app";
  g_YoudaoAppSecret = u"secret";
  fake_ = std::make_unique<FakeKeyedService>(FakeKeyedService::kYoudao, "app", "secret");
  ASSERT_TRUE(fake_->Start());
  const char16_t emoji[] = {0xD83D, 0xDE00, 0};  // two code units
  // Lengths are 20, 21, 32 and 32 code units, so only the first is signed whole. In the third, the
  // first ten units are nine c and the high half of the emoji, and the last ten are the low half
  // and nine e.
  const CWString batches[] = {
      CWString(20, u'a'), CWString(21, u'b'),
      // The length test and both cuts count code units; a cut through a
      // surrogate pair leaves half of it in the input.
      CWString(9, u'c') + emoji + CWString(10, u'd') + emoji + CWString(9, u'e'),
      u"中文" + CWString(30, u'中')};
  for (const CWString& batch : batches) {
    fake_->ClearExchanges();
    const Outcome o = Call(&rg_CorvaneFanYiLei::TranslateViaYoudao, batch);
    ASSERT_EQ(fake_->RequestCount(), 1u);
    const FakeKeyedExchange x = fake_->Exchanges()[0];
    EXPECT_TRUE(x.signatureValid) << batch.ToUtf8();
    EXPECT_EQ(o.translations.GetCount(), 1);
    const std::string salt = x.Field("salt");
    const long long curtime = std::stoll(x.Field("curtime"));
    const long long saltSeconds = std::stoll(salt.substr(0, 10));
    // The clock is read for the salt first and for curtime afterwards, so curtime may be one
    // second ahead but not behind.
    EXPECT_TRUE(curtime == saltSeconds || curtime == saltSeconds + 1);
    const std::string tail = "&signType=v3&curtime=" + x.Field("curtime");
    EXPECT_EQ(x.body.substr(x.body.size() - tail.size()), tail);
  }
}

TEST(KeyedSignTest, YoudaoInputShortening) {
  // 25 letters become the first ten, the length 25, and the last ten from P to Y.
  EXPECT_EQ(YoudaoSignInput(u"ABCDEFGHIJKLMNOPQRSTUVWXY"), u"ABCDEFGHIJ25PQRSTUVWXY");
  EXPECT_EQ(YoudaoSignInput(CWString(20, u'x')), CWString(20, u'x'));
  // At 21 the cut drops only K and the input grows to 22 characters; 20 is the longest text left
  // whole.
  EXPECT_EQ(YoudaoSignInput(u"ABCDEFGHIJKLMNOPQRSTU"), u"ABCDEFGHIJ21LMNOPQRSTU");
  EXPECT_EQ(YoudaoSignInput(u""), u"");
  const CWString pair = CWString(u"\U0001F600");
  EXPECT_EQ(YoudaoSignInput(CWString(9, u'a') + pair + CWString(11, u'b')).Left(12),
            CWString(9, u'a') + pair.Left(1) + u"22");
}

TEST(KeyedSignTest, SignsConcatenateWithoutSeparators) {
  // md5("appid" "q" "salt" "key") and sha256 of the v3 text, computed apart.
  EXPECT_EQ(BaiduSign(u"2015063000000001", u"apple", u"1435660288", u"12345678"),
            u"f89f9594663708c1605f3d736d01d2d4");
  EXPECT_EQ(SogouSign(u"2015063000000001", u"apple", u"1435660288", u"12345678"),
            u"f89f9594663708c1605f3d736d01d2d4");
  EXPECT_EQ(YoudaoSign(u"a", u"q", u"s", u"1", u"k"),
            Sha256Hex(CByteBuffer(std::string_view("aqs1k"))));
}

TEST(KeyedSaltTest, SaltIsUtcSecondsThenANumber) {
  const int64_t before = CurrentUnixSeconds();
  const CWString salt = MakeKeyedSalt();
  const int64_t after = CurrentUnixSeconds();
  // Unix seconds have ten digits until the year 2286, so the first ten characters are the time.
  const int64_t seconds = salt.Left(10).ToInt64();
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  EXPECT_GT(salt.Length(), 10);
  for (char16_t c : salt.View()) EXPECT_TRUE(c >= u'0' && c <= u'9');
  // True UTC: the same count as time().
  EXPECT_LE(std::abs(static_cast<long long>(std::time(nullptr)) - seconds), 1);
}

TEST(KeyedSaltThreadsTest, SaltsAreUniqueAcrossThreads) {
  constexpr int kThreads = 8, kPerThread = 2000;
  std::vector<std::vector<std::u16string>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      // The outer vector has its full size before the threads start, and each thread appends to
      // its own element, so no lock is needed.
      for (int i = 0; i < kPerThread; ++i) drawn[t].push_back(MakeKeyedSalt().Str());
    });
  }
  for (auto& th : threads) th.join();
  std::set<std::u16string> all;
  for (const auto& d : drawn) all.insert(d.begin(), d.end());
  // Many of the 16,000 salts share a second, so the digits after the seconds must tell them apart.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
}

// Several workers translate through one client at once: every request is
// well formed and signed, and the service (which refuses a replayed salt)
// accepts them all.
TEST(KeyedClientThreadsTest, ConcurrentCallsShareNothingButTheService) {
  ResetAppValues();
  g_YoudaoAppKey = u"app";
  g_YoudaoAppSecret = u"secret";
  FakeKeyedService fake(FakeKeyedService::kYoudao, "app", "secret");
  fake.HandleOneAtATime();
  ASSERT_TRUE(fake.Start());
  rg_CorvaneFanYiLei shared;
  constexpr int kThreads = 4, kCalls = 10;
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        CWString result;
        rg_WenBenShuZuLei s, tr;
        // The texts from t0-0 to t3-9 are all different, so a reply that reached the wrong call is
        // caught.
        const CWString batch = u"t" + CWString::FromInt(t) + u"-" + CWString::FromInt(i);
        shared.TranslateViaYoudao(result, batch, u"en", u"zh-CHS", s, tr);
        if (tr.GetCount() == 1 && tr[0] == u"zh-CHS:" + batch) ++succeeded;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(succeeded.load(), kThreads * kCalls);
  std::set<std::string> salts;
  for (const auto& x : fake.Exchanges()) {
    EXPECT_TRUE(x.signatureValid && x.timestampValid && !x.saltReused);
    salts.insert(x.Field("salt"));
  }
  // 40 calls and 40 salts also mean that no exchange was retried, since a retry draws a new salt.
  EXPECT_EQ(salts.size(), static_cast<size_t>(kThreads * kCalls));
  // No fixture clears the credentials set above, so the test does it.
  ResetAppValues();
}

}  // namespace
