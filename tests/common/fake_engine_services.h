#pragma once

// Fake keyed translation services (Sogou, Baidu, Youdao) on 127.0.0.1. Each
// behaves like its public service: it decodes the form body, checks the
// fields it requires, that the salt and time stamp are well formed and
// recent, recomputes the signature from the decoded fields with the
// credentials it was given, and answers a fault with the service's own error
// number, in the service's JSON shape, written by a real JSON encoder.
// Starting a fake points the engine's base address at it; the destructor
// points it back at the closed port.
//
//   FakeKeyedService sogou(FakeKeyedService::kSogou, "pid", "key");
//   ASSERT_TRUE(sogou.Start());
//   sogou.QueueAnswers({FakeAnswer::kEmptyBody});  // then translates
//   ... TranslateViaSogou(...) ...
//   EXPECT_EQ(sogou.Exchanges().size(), 4u);

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/fake_http_server.h"
#include "tests/common/form_decoding.h"

// What the fake does with the next request.
enum class FakeAnswer {
  kTranslate,  // check everything; answer a translation or the service's error
  kEmptyBody,  // HTTP 200 with nothing in it
  kNotJson,    // HTTP 502 with an HTML page
  kNoFields,   // JSON without translation and without error number
  kErrorCode,  // the service's error reply with the configured error number
  kRateLimit,  // the service's "too many requests" error reply
  kStall,      // no answer until long after the client gave up
  kCustom,     // the configured reply builder's text, as it stands
};

// One form field as the service decodes it ("+" is a blank, %XX a byte).
using FakeFormField = FormField;

// A request as the fake saw it, with its verdict.
struct FakeKeyedExchange {
  std::string method;
  std::string path;
  std::string query;  // the request target's query ("" for none)
  std::string contentType;
  std::string accept;
  std::string body;  // raw
  std::vector<FakeFormField> fields;
  // Filled for every request: the signature the service computes from the
  // decoded fields, and whether the fields passed each check.
  std::string expectedSign;
  bool signatureValid = false;
  bool saltWellFormed = false;
  bool timestampValid = false;  // the salt's and (Youdao) curtime's seconds
  bool saltReused = false;
  FakeAnswer answer = FakeAnswer::kTranslate;
  std::string reply;  // the body sent back

  std::string Field(const std::string& name) const;
  bool HasField(const std::string& name) const;
  std::vector<std::string> FieldNames() const;
};

class FakeKeyedService {
 public:
  enum Service { kSogou = 0, kBaidu = 1, kYoudao = 2 };  // the engine indexes

  FakeKeyedService(Service service, std::string id, std::string key);
  ~FakeKeyedService();
  FakeKeyedService(const FakeKeyedService&) = delete;
  FakeKeyedService& operator=(const FakeKeyedService&) = delete;

  // Starts serving and points the engine's base address at the fake.
  bool Start();
  // Before Start: requests are handled one at a time. Concurrent clients then
  // wait their turn; threaded tests use it because the HTTP library's own
  // worker threads are not instrumented for the thread sanitizer.
  void HandleOneAtATime();
  // Before Start: at most n requests are handled at once (others queue).
  void HandleAtMost(int n);
  // Every answer waits this long first, as a distant service would.
  void SetLatencyMs(int ms);

  // The service's endpoint path.
  std::string Path() const;

  // Translates one line (UTF-8) from a language code to another; by default
  // "<to>:" + line.
  void SetTranslator(std::function<std::string(const std::string& line, const std::string& from,
                                               const std::string& to)>
                         translator);
  // Answers after the queued ones are used up (kTranslate at first).
  void SetDefaultAnswer(FakeAnswer answer);
  // Answers for the next requests, in order.
  void QueueAnswers(std::initializer_list<FakeAnswer> answers);
  // The error number that kErrorCode sends.
  void SetErrorNumber(std::string number);
  // The reply text of kCustom, built from what was received.
  void SetCustomReply(std::function<std::string(const FakeKeyedExchange&)> builder);
  // Non-ASCII characters of the replies written as \uXXXX escapes.
  void SetAsciiReplies(bool ascii);
  // How long kStall waits before it answers nothing.
  void SetStallMs(int ms);

  std::vector<FakeKeyedExchange> Exchanges() const;
  // The requests received since the start or the last ClearExchanges.
  size_t RequestCount() const;
  void ClearExchanges();
  // Off: the requests are counted but not kept, so that a run of many
  // thousands of requests does not fill the memory with them.
  void SetKeepExchanges(bool keep);

  // The service's error numbers the fake uses.
  std::string SignErrorNumber() const;
  std::string RateLimitNumber() const;

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);
  FakeAnswer NextAnswer();
  void Record(const FakeKeyedExchange& x);  // under mutex_
  void Check(FakeKeyedExchange& x);
  std::string TranslationReply(const FakeKeyedExchange& x) const;
  std::string ErrorReply(const std::string& number) const;
  std::string CheckFailure(const FakeKeyedExchange& x) const;

  const Service service_;
  const std::string id_;
  const std::string key_;
  FakeHttpServer server_;

  mutable std::mutex mutex_;
  std::function<std::string(const std::string&, const std::string&, const std::string&)>
      translator_;
  FakeAnswer defaultAnswer_ = FakeAnswer::kTranslate;
  std::deque<FakeAnswer> queued_;
  std::string errorNumber_ = "0";
  std::function<std::string(const FakeKeyedExchange&)> customReply_;
  bool asciiReplies_ = false;
  int stallMs_ = 3000;
  int latencyMs_ = 0;
  std::set<std::string> salts_;
  std::vector<FakeKeyedExchange> exchanges_;
  size_t requests_ = 0;
  bool keepExchanges_ = true;
};

// The UTF-8 text as a JSON document's string, written by RapidJSON (for
// tests that build their own replies).
std::string JsonStringLiteral(const std::string& utf8, bool ascii = false);
