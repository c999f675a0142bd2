/*
 * Plays the Sogou, Baidu or Youdao translation service on a local HTTP server for tests. Start
 * points the service's environment variable at that server. Each request then goes through Handle,
 * which checks its signature and time, takes the next queued or default answer, builds the reply
 * and records the exchange. All this happens under one mutex, shared with the setters that tests
 * call; the waits for latency and stalls come after it is released.
 */
#include "tests/common/fake_engine_services.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include <openssl/evp.h>
#include <rapidjson/encodings.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/wstring.h"

namespace {

// Indexed by the Service value, as are the paths and the error number tables below, so all of them
// keep the order Sogou, Baidu, Youdao.
constexpr const char* kVariables[] = {"LUMITRA_SOGOU_URL", "LUMITRA_BAIDU_URL",
                                      "LUMITRA_YOUDAO_URL"};
constexpr const char* kPaths[] = {"/reventondc/api/sogouTranslate", "/api/trans/vip/translate",
                                  "/api"};
// Where the variable points once a fake is gone: a late request fails on this machine and does not
// reach the real service.
constexpr const char* kClosedPort = "http://127.0.0.1:9";
// How far a time stamp may lie from the fake's clock.
constexpr int64_t kClockWindowSeconds = 300;

// Two lowercase digits per byte, high half first, so 0xA7 becomes "a7". An MD5 digest gives 32
// characters, a SHA-256 digest 64.
std::string DigestHex(const EVP_MD* md, const std::string& bytes) {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), value, &n, md, nullptr);
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += kDigits[value[i] >> 4];
    out += kDigits[value[i] & 15];
  }
  return out;
}

bool AllDigits(const std::string& s) {
  // An absent field arrives here as an empty text and must not pass for a number.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int64_t NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool Recent(int64_t seconds) {
  const int64_t d = seconds - NowSeconds();
  // Both ends count: 300 seconds early or late still passes, 301 does not.
  return d >= -kClockWindowSeconds && d <= kClockWindowSeconds;
}

// The service's own reading of Youdao's version-3 sign input: the text up to
// 20 UTF-16 code units, else its first 10, its length and its last 10.
std::string YoudaoInput(const std::string& q) {
  const CWString text = CWString::FromUtf8(q);
  // Counted in UTF-16 units, not UTF-8 bytes. A text of 25 units yields its first 10, "25" and its
  // last 10.
  const int n = text.Length();
  if (n <= 20) return q;
  return text.Left(10).ToUtf8() + std::to_string(n) + text.Right(10).ToUtf8();
}

// A line feed at the end opens one more, empty line: "a\r\nb\n" gives "a", "b" and "". An empty
// text gives no lines at all.
std::vector<std::string> Lines(const std::string& q) {
  std::vector<std::string> lines;
  if (q.empty()) return lines;
  size_t start = 0;
  while (true) {
    size_t end = q.find('\n', start);
    std::string line = q.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A small JSON writer over RapidJSON, with or without ASCII escapes.
class Json {
 public:
  explicit Json(bool ascii) : ascii_(ascii) {}
  template <typename F>
  std::string Object(F&& fill) {
    if (ascii_) return Write<rapidjson::ASCII<>>(fill);
    return Write<rapidjson::UTF8<>>(fill);
  }

 private:
  template <typename Target, typename F>
  std::string Write(F& fill) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, Target> writer(buffer);
    writer.StartObject();
    fill(writer);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
  }
  bool ascii_;
};

template <typename W>
void Put(W& w, const char* key, const std::string& value) {
  w.Key(key);
  w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

}  // namespace

// Returns the first field of that name and an empty text when there is none; HasField tells an
// absent field from an empty one.
std::string FakeKeyedExchange::Field(const std::string& name) const {
  for (const auto& f : fields) {
    if (f.name == name) return f.value;
  }
  return std::string();
}

bool FakeKeyedExchange::HasField(const std::string& name) const {
  for (const auto& f : fields) {
    if (f.name == name) return true;
  }
  return false;
}

std::vector<std::string> FakeKeyedExchange::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.name);
  return names;
}

// The result includes the quotation marks, so a test can look for it in a raw JSON body.
std::string JsonStringLiteral(const std::string& utf8, bool ascii) {
  auto write = [&](auto& writer) {
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  };
  rapidjson::StringBuffer buffer;
  if (ascii) {
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> w(buffer);
    write(w);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    write(w);
  }
  return std::string(buffer.GetString(), buffer.GetSize());
}

FakeKeyedService::FakeKeyedService(Service service, std::string id, std::string key)
    : service_(service), id_(std::move(id)), key_(std::move(key)) {
  // The default marks each line with its target language: "hello" into "en" becomes "en:hello".
  translator_ = [](const std::string& line, const std::string&, const std::string& to) {
    return to + ":" + line;
  };
  // Every path answers, so that a request to a wrong one is recorded too.
  server_.Any(".*",
              [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

FakeKeyedService::~FakeKeyedService() {
  // Stopped first, because the request handler uses this object's members.
  server_.Stop();
  setenv(kVariables[service_], kClosedPort, 1);
}

bool FakeKeyedService::Start() {
  if (!server_.Start()) return false;
  // Set after the server has started, so a failed start leaves the variable as it was.
  setenv(kVariables[service_], server_.BaseUrl().c_str(), 1);
  return true;
}

void FakeKeyedService::HandleOneAtATime() {
  // A pool with one thread handles requests in turn. The server creates its pool when it begins to
  // listen, so this has to be called before Start.
  server_.Server().new_task_queue = [] { return new httplib::ThreadPool(1); };
}

void FakeKeyedService::HandleAtMost(int n) {
  server_.Server().new_task_queue = [n] { return new httplib::ThreadPool(n > 0 ? n : 1); };
}

void FakeKeyedService::SetLatencyMs(int ms) {
  std::lock_guard<std::mutex> g(mutex_);
  latencyMs_ = ms;
}

std::string FakeKeyedService::Path() const { return kPaths[service_]; }

// The function runs with the mutex held and must not call methods of this object that lock it.
void FakeKeyedService::SetTranslator(
    std::function<std::string(const std::string&, const std::string&, const std::string&)>
        translator) {
  std::lock_guard<std::mutex> g(mutex_);
  translator_ = std::move(translator);
}

void FakeKeyedService::SetDefaultAnswer(FakeAnswer answer) {
  std::lock_guard<std::mutex> g(mutex_);
  defaultAnswer_ = answer;
}

void FakeKeyedService::QueueAnswers(std::initializer_list<FakeAnswer> answers) {
  std::lock_guard<std::mutex> g(mutex_);
  // Added behind those still waiting. Each request uses up one; after that the default answer
  // applies again.
  queued_.insert(queued_.end(), answers.begin(), answers.end());
}

void FakeKeyedService::SetErrorNumber(std::string number) {
  std::lock_guard<std::mutex> g(mutex_);
  errorNumber_ = std::move(number);
}

// Called under the mutex like the translator, with the checks of the exchange already filled in
// but its reply still empty.
void FakeKeyedService::SetCustomReply(std::function<std::string(const FakeKeyedExchange&)> b) {
  std::lock_guard<std::mutex> g(mutex_);
  customReply_ = std::move(b);
}

void FakeKeyedService::SetAsciiReplies(bool ascii) {
  std::lock_guard<std::mutex> g(mutex_);
  asciiReplies_ = ascii;
}

void FakeKeyedService::SetStallMs(int ms) {
  std::lock_guard<std::mutex> g(mutex_);
  stallMs_ = ms;
}

std::vector<FakeKeyedExchange> FakeKeyedService::Exchanges() const {
  std::lock_guard<std::mutex> g(mutex_);
  return exchanges_;
}

size_t FakeKeyedService::RequestCount() const {
  std::lock_guard<std::mutex> g(mutex_);
  return requests_;
}

void FakeKeyedService::ClearExchanges() {
  std::lock_guard<std::mutex> g(mutex_);
  // The salts seen so far and the queued answers stay, so a salt used before the clearing still
  // counts as reused.
  exchanges_.clear();
  requests_ = 0;
}

void FakeKeyedService::SetKeepExchanges(bool keep) {
  server_.SetKeepRequests(keep);
  std::lock_guard<std::mutex> g(mutex_);
  keepExchanges_ = keep;
}

// The caller holds the mutex. Requests are counted even when their contents are not kept.
void FakeKeyedService::Record(const FakeKeyedExchange& x) {
  ++requests_;
  if (keepExchanges_) exchanges_.push_back(x);
}

std::string FakeKeyedService::SignErrorNumber() const {
  static const char* kNumbers[] = {"1009", "54001", "202"};
  return kNumbers[service_];
}

std::string FakeKeyedService::RateLimitNumber() const {
  static const char* kNumbers[] = {"1102", "54003", "411"};
  return kNumbers[service_];
}

FakeAnswer FakeKeyedService::NextAnswer() {
  if (queued_.empty()) return defaultAnswer_;
  FakeAnswer a = queued_.front();
  queued_.pop_front();
  return a;
}

void FakeKeyedService::Check(FakeKeyedExchange& x) {
  const std::string q = x.Field("q");
  const std::string salt = x.Field("salt");
  // The first ten digits are the time in seconds and at least one more must follow: 1700000000123
  // carries the time 1700000000.
  x.saltWellFormed = AllDigits(salt) && salt.size() > 10;
  // The well-formed test comes first, because stoll would throw on a text without digits.
  bool recent = x.saltWellFormed && Recent(std::stoll(salt.substr(0, 10)));
  switch (service_) {
    case kSogou:
      x.expectedSign = DigestHex(EVP_md5(), x.Field("pid") + q + salt + key_);
      break;
    case kBaidu:
      x.expectedSign = DigestHex(EVP_md5(), x.Field("appid") + q + salt + key_);
      break;
    case kYoudao: {
      const std::string curtime = x.Field("curtime");
      // At most 18 digits, which fit in 64 bits, so stoll cannot overflow.
      recent = recent && AllDigits(curtime) && curtime.size() < 19 && Recent(std::stoll(curtime));
      x.expectedSign =
          DigestHex(EVP_sha256(), x.Field("appKey") + YoudaoInput(q) + salt + curtime + key_);
      break;
    }
  }
  x.timestampValid = recent;
  x.signatureValid = x.Field("sign") == x.expectedSign;
  // The insertion fails when the salt is already in the set. This is noted for all three services,
  // but only Youdao's checks turn it into an error.
  x.saltReused = !salts_.insert(salt).second;
}

// The service's error number for a request that fails its checks, "" when
// it passes them all.
std::string FakeKeyedService::CheckFailure(const FakeKeyedExchange& x) const {
  // An empty value counts as missing.
  auto missing = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (!x.HasField(n) || x.Field(n).empty()) return true;
    }
    return false;
  };
  // The first failed check decides the number, so the order matters: a Sogou request with a wrong
  // pid and a wrong sign gets 1003, not 1009.
  switch (service_) {
    case kSogou:
      if (missing({"q"})) return "10010";
      if (missing({"from", "to"})) return "1001";
      if (x.Field("pid") != id_) return "1003";
      if (missing({"salt"}) || !x.saltWellFormed || !x.timestampValid) return "1007";
      if (missing({"sign"})) return "1008";
      if (!x.signatureValid) return "1009";
      return "";
    case kBaidu:
      if (missing({"q", "from", "to", "appid", "salt", "sign"})) return "54000";
      if (x.Field("appid") != id_) return "52003";
      if (!x.saltWellFormed || !x.timestampValid) return "54000";
      if (!x.signatureValid) return "54001";
      return "";
    case kYoudao:
      if (missing({"q"})) return "113";
      if (missing({"from", "to", "appKey", "salt", "sign", "signType", "curtime"})) return "101";
      if (x.Field("appKey") != id_) return "108";
      if (x.Field("signType") != "v3") return "105";
      if (!x.saltWellFormed) return "101";
      if (!x.timestampValid) return "206";
      if (!x.signatureValid) return "202";
      // Reached after time and signature have passed, so a reused salt is reported for an
      // otherwise valid request.
      if (x.saltReused) return "207";
      return "";
  }
  return "";
}

std::string FakeKeyedService::TranslationReply(const FakeKeyedExchange& x) const {
  const std::string q = x.Field("q");
  const std::string from = x.Field("from");
  const std::string to = x.Field("to");
  std::vector<std::string> sources = Lines(q);
  std::vector<std::string> targets;
  // One target for each source line, which lets the Baidu reply pair them by index. The others get
  // the targets joined by line feeds, whatever line ends came in.
  for (const auto& line : sources) targets.push_back(translator_(line, from, to));
  std::string joined;
  for (size_t i = 0; i < targets.size(); ++i) joined += (i ? "\n" : "") + targets[i];

  Json json(asciiReplies_);
  switch (service_) {
    case kSogou:
      return json.Object([&](auto& w) {
        Put(w, "zly", "zly");
        Put(w, "query", q);
        Put(w, "translation", joined);
        Put(w, "errorCode", "0");
        // No detection takes place: "auto" always reports zh-CHS, and a named language is returned
        // as given.
        Put(w, "detect", from == "auto" ? std::string("zh-CHS") : from);
      });
    case kBaidu:
      return json.Object([&](auto& w) {
        Put(w, "from", from);
        Put(w, "to", to);
        w.Key("trans_result");
        w.StartArray();
        for (size_t i = 0; i < sources.size(); ++i) {
          w.StartObject();
          Put(w, "src", sources[i]);
          Put(w, "dst", targets[i]);
          w.EndObject();
        }
        w.EndArray();
      });
    case kYoudao:
      return json.Object([&](auto& w) {
        Put(w, "tSpeakUrl", "https://openapi.youdao.com/ttsapi?q=x");
        Put(w, "errorCode", "0");
        Put(w, "query", q);
        w.Key("translation");
        w.StartArray();
        // The whole text is a single array element, its line feeds inside, not one element per
        // line.
        w.String(joined.data(), static_cast<rapidjson::SizeType>(joined.size()));
        w.EndArray();
        Put(w, "l", from + "2" + to);
      });
  }
  return "{}";
}

std::string FakeKeyedService::ErrorReply(const std::string& number) const {
  Json json(asciiReplies_);
  switch (service_) {
    case kSogou:
      return json.Object([&](auto& w) {
        Put(w, "zly", "zly");
        Put(w, "errorCode", number);
      });
    case kBaidu:
      return json.Object([&](auto& w) {
        Put(w, "error_code", number);
        Put(w, "error_msg", "error");
      });
    case kYoudao:
      return json.Object([&](auto& w) {
        Put(w, "requestId", "6c2e1b4c-0000-4000-8000-000000000000");
        Put(w, "errorCode", number);
        Put(w, "l", "null2null");
      });
  }
  return "{}";
}

void FakeKeyedService::Handle(const httplib::Request& req, httplib::Response& res) {
  FakeKeyedExchange x;
  x.method = req.method;
  x.path = req.path;
  const size_t q = req.target.find('?');
  x.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
  x.contentType = req.get_header_value("Content-Type");
  x.accept = req.get_header_value("Accept");
  x.body = req.body;
  // Taken from the body alone; anything sent in the address shows up in the query.
  x.fields = FormFields(req.body);

  // Held until the exchange is recorded, so salts, queued answers and records of parallel requests
  // do not mix.
  std::unique_lock<std::mutex> lock(mutex_);
  Check(x);
  // Taken before the path is looked at, so a request to a wrong path uses up a queued answer too.
  x.answer = NextAnswer();
  // Copied under the mutex, because the waits happen after its release.
  const int stallMs = stallMs_;
  const int latencyMs = latencyMs_;
  if (x.method != "POST" || x.path != Path()) {
    x.reply = "<html><body>404 Not Found</body></html>";
    res.status = 404;
    res.set_content(x.reply, "text/html");
    Record(x);
    return;
  }
  switch (x.answer) {
    case FakeAnswer::kTranslate: {
      // The checks affect the reply just for this answer. With the others a badly signed request
      // gets the scripted reply, and its record still shows the bad signature.
      const std::string failure = CheckFailure(x);
      x.reply = failure.empty() ? TranslationReply(x) : ErrorReply(failure);
      break;
    }
    case FakeAnswer::kEmptyBody:
      // The reply stays empty and goes out with the normal status and the JSON type.
      break;
    case FakeAnswer::kNotJson:
      x.reply = "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>";
      res.status = 502;
      break;
    case FakeAnswer::kNoFields:
      x.reply = service_ == kSogou   ? "{\"zly\":\"zly\"}"
                : service_ == kBaidu ? "{\"trans_result\":[]}"
                                     : "{\"translation\":[],\"l\":\"null2null\"}";
      break;
    case FakeAnswer::kErrorCode:
      x.reply = ErrorReply(errorNumber_);
      break;
    case FakeAnswer::kRateLimit:
      x.reply = ErrorReply(RateLimitNumber());
      break;
    case FakeAnswer::kCustom:
      x.reply = customReply_ ? customReply_(x) : std::string();
      break;
    case FakeAnswer::kStall:
      break;
  }
  // Recorded before the waits, so a test can see a request that is still being held up.
  Record(x);
  const FakeAnswer answer = x.answer;
  const std::string reply = x.reply;
  // With the mutex kept through the waits, one slow request would block the others and the
  // setters.
  lock.unlock();

  if (latencyMs > 0) server_.WaitWhileRunning(latencyMs);
  // A stall comes on top of the latency: 50 ms and 200 ms make 250 ms before the empty reply.
  if (answer == FakeAnswer::kStall) server_.WaitWhileRunning(stallMs);
  const bool html = answer == FakeAnswer::kNotJson;
  res.set_content(reply, html ? "text/html" : "application/json;charset=UTF-8");
}
