/*
 * Serves two routes from one local HTTP server. The page route numbers its reads, issues a token,
 * key and IG value for each and stores them in tokens_; the translation route looks up what the
 * client sends back and picks the reply. Tests steer both with functions of the request number,
 * set before or between requests. Handlers run on the server's threads, so the scripts, issued
 * values and recorded calls are guarded by mutex_, while waits and the before-answer hook happen
 * after it is released.
 */
#pragma once

// The Bing Translator web interface as a fake on 127.0.0.1, for the tests of
// the Bing web client and the pipelines that use it. Start() points
// LUMITRA_BING_URL at it until the fake is destroyed.

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/fake_http_server.h"
#include "tests/common/web_client_fakes.h"

// What the fake read out of one translation request.
struct BingCall {
  std::string query;  // the whole query text
  std::vector<std::string> fieldNames;
  std::string text, from, to, token, key;
  // True when token, key and IG all matched one stored page read at the time the request came in.
  bool tokenValid = false;
};

// The Bing Translator web interface: its translator page carries the IG
// value and «params_RichTranslateHelper = [key,"token",…]», and its
// translation endpoint takes the text with that token and key. Page read n
// hands out the token "tok-n", whose translations are accepted until it
// expires; a stale token is answered with status 205, as the service does.
class FakeBingTranslator {
 public:
  static constexpr char kPagePath[] = "/translator/";
  static constexpr char kTranslatePath[] = "/ttranslatev3";

  // kLowerCaseMarkers alters the case of the names a client searches for, kNoParams drops the
  // whole params line, kNoToken and kNoKey drop one value from it, and kOddValues issues values
  // that need percent-encoding. kEmpty and kStall send no page text.
  enum class Page {
    kNormal,
    kLowerCaseMarkers,
    kNoParams,
    kNoToken,
    kNoKey,
    kOddValues,
    kEmpty,
    kStall
  };
  // These take effect only for a request with valid values; a stale one gets the 205 reply
  // whatever the script chose.
  enum class Answer {
    kTranslate,
    kCaptcha,
    kRateLimit,
    kStatus,
    kEmptyBody,
    kNotJson,
    kOneLineShort,
    kStall
  };

  explicit FakeBingTranslator(bool oneAtATime = false) {
    if (oneAtATime) ServeOneRequestAtATime(server_.Server());
    server_.Server().set_tcp_nodelay(true);
    server_.Get(kPagePath,
                [this](const httplib::Request&, httplib::Response& res) { ServePage(res); });
    server_.Post(kTranslatePath, [this](const httplib::Request& req, httplib::Response& res) {
      ServeTranslation(req, res);
    });
  }
  // Stopping comes first because the handlers use the mutex, maps and scripts, which are destroyed
  // before server_.
  ~FakeBingTranslator() { server_.Stop(); }

  bool Start() {
    if (!server_.Start()) return false;
    // The variable is set only after a successful start, so a failed one leaves the environment as
    // it was.
    env_ = std::make_unique<ScopedEnv>("LUMITRA_BING_URL", server_.BaseUrl());
    return true;
  }

  void SetPages(std::function<Page(int n)> script) {
    // The script is later called with mutex_ held, so it must not call Calls(), Accepts() or a
    // setter of this fake.
    std::lock_guard<std::mutex> g(mutex_);
    pageScript_ = std::move(script);
  }
  void SetAnswers(std::function<Answer(int n)> script) {
    std::lock_guard<std::mutex> g(mutex_);
    answerScript_ = std::move(script);
  }
  void AlwaysAnswer(Answer a) {
    SetAnswers([a](int) { return a; });
  }
  // Runs before translation request n (from 1) is answered.
  void SetBeforeAnswer(std::function<void(int n)> hook) {
    std::lock_guard<std::mutex> g(mutex_);
    beforeAnswer_ = std::move(hook);
  }
  // A token expires after this many translations (0: never). Before Start.
  int tokenUses = 0;

  // Tests can work out the values of a page read in advance: read 2 gives "tok-2", "1700000000002"
  // and "5E4F2C0FFEE". Pages of kind kOddValues do not follow these.
  static std::string TokenOf(int page) { return "tok-" + std::to_string(page); }
  static std::string KeyOf(int page) { return std::to_string(1700000000000LL + page); }
  static std::string IgOf(int page) { return "5E4F" + std::to_string(page) + "C0FFEE"; }

  FakeHttpServer& Server() { return server_; }
  size_t PageReads() const { return server_.RequestCount(kPagePath); }
  size_t TranslationRequests() const { return server_.RequestCount(kTranslatePath); }
  std::vector<BingCall> Calls() {
    std::lock_guard<std::mutex> g(mutex_);
    return calls_;
  }
  // Whether the values belong to one page read that is still accepted.
  bool Accepts(const std::string& ig, const std::string& token, const std::string& key) {
    // The three values must come from the same read: the token of read 2 with the key of read 1 is
    // refused.
    std::lock_guard<std::mutex> g(mutex_);
    auto it = tokens_.find(token);
    return it != tokens_.end() && it->second.key == key && it->second.ig == ig;
  }

 private:
  struct Issued {
    std::string key, ig;
    // -1 means no limit, since the countdown only touches values above 0.
    int usesLeft;
  };

  void ServePage(httplib::Response& res) {
    Page page;
    std::string ig, key, token;
    {
      // The number, the script's choice and the stored values are settled in one locked step, so
      // two page reads at once cannot get the same token.
      std::lock_guard<std::mutex> g(mutex_);
      const int n = ++pageReads_;
      page = pageScript_ ? pageScript_(n) : Page::kNormal;
      ig = IgOf(n);
      key = KeyOf(n);
      token = TokenOf(n);
      if (page == Page::kOddValues) {
        // Unless the client encodes '&', '=', '+', '%' and the blank, the form or query is split
        // or decoded differently and the lookup fails.
        ig = "I&G=" + std::to_string(n);
        key = "12 34+" + std::to_string(n);
        token = "a b&c+d=e%f?" + std::to_string(n);
      }
      if (page == Page::kNoKey) key.clear();
      // The entry is stored even when the page then leaves the token out or sends nothing.
      tokens_[token] = Issued{key, ig, tokenUses > 0 ? tokenUses : -1};
    }
    std::string params = key + ",\"" + token + "\",3600000,true,null,false,\"必应翻译\",false";
    if (page == Page::kNoToken) params = key + ",3600000,true";
    std::string html =
        "<!DOCTYPE html><html lang=\"zh\"><head><meta charset=\"utf-8\"><title>必应翻译</title>"
        "<script type=\"text/javascript\">//<![CDATA[\n"
        "_G={Region:\"CN\",Lang:\"zh-CN\",Mkt:\"zh-CN\",RTL:false,Ver:\"33\",IG:\"" +
        ig + "\",EventID:\"63ab\",V:\"web\",P:\"TRANSLATOR\",DA:\"HKBE01\"};\n";
    if (page != Page::kNoParams) {
      html += "var params_RichTranslateHelper = [" + params + "];\n";
    }
    html += "//]]></script></head><body><div id=\"tta_srccont\"></div></body></html>";
    if (page == Page::kLowerCaseMarkers) {
      html.replace(html.find("IG:\""), 3, "ig:");
      const size_t at = html.find("params_RichTranslateHelper");
      // 26 is the length of the name being replaced, and the replacement is just as long.
      html.replace(at, 26, "PARAMS_RICHTRANSLATEHELPER");
    }
    switch (page) {
      case Page::kEmpty:
        return;
      case Page::kStall:
        server_.WaitWhileRunning(300);
        return;
      default:
        res.set_content(html, "text/html; charset=utf-8");
    }
  }

  void ServeTranslation(const httplib::Request& req, httplib::Response& res) {
    BingCall call;
    const size_t q = req.target.find('?');
    // The raw request target is used, so the recorded query is still percent-encoded.
    call.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    // Plain searches: regular expressions compiled on the server's threads
    // trip ThreadSanitizer over the C++ library's locale caches.
    std::string ig;
    // The leading '&' means IG is not found as the first parameter. In "a=1&IG=5E4F1C0FFEE&b=2"
    // the value starts 4 units after the match and ends before the next '&', or at the end of the
    // query.
    if (const size_t at = call.query.find("&IG="); at != std::string::npos) {
      const size_t end = call.query.find('&', at + 4);
      ig = FormDecode(call.query.substr(at + 4, end == std::string::npos ? end : end - at - 4));
    }
    for (const auto& [name, value] : FormFields(req.body)) {
      call.fieldNames.push_back(name);
      // When a field is repeated its last value counts, while fieldNames lists both.
      if (name == "text") call.text = value;
      if (name == "fromLang") call.from = value;
      if (name == "to") call.to = value;
      if (name == "token") call.token = value;
      if (name == "key") call.key = value;
    }
    int n;
    Answer answer;
    std::function<void(int)> before;
    {
      std::lock_guard<std::mutex> g(mutex_);
      auto it = tokens_.find(call.token);
      call.tokenValid = it != tokens_.end() && it->second.key == call.key && it->second.ig == ig;
      calls_.push_back(call);
      // Refused requests are recorded too, so n counts them as well.
      n = static_cast<int>(calls_.size());
      answer = answerScript_ ? answerScript_(n) : Answer::kTranslate;
      before = beforeAnswer_;
      // With tokenUses at 2, the first translation leaves 1 and the second removes the token, so
      // the third request gets 205. Validity was settled above, so the last permitted use is still
      // translated. Other answers use nothing up.
      if (call.tokenValid && answer == Answer::kTranslate && it->second.usesLeft > 0 &&
          --it->second.usesLeft == 0) {
        tokens_.erase(it);
      }
    }
    // The lock is free here, so the hook may call the fake's own methods. The answer is already
    // chosen, so a script set by the hook applies from the next request on.
    if (before) before(n);
    if (!call.tokenValid) {
      res.set_content(R"({"statusCode":205})", "application/json; charset=utf-8");
      return;
    }
    std::string json;
    switch (answer) {
      case Answer::kTranslate:
      case Answer::kOneLineShort: {
        std::vector<std::string> lines = SplitAt(call.text, "\r\n");
        if (answer == Answer::kOneLineShort && lines.size() > 1) {
          // The last line is joined to the one before: "a", "b", "c" becomes "a", "b c". A single
          // line stays as it is.
          lines[lines.size() - 2] += " " + lines.back();
          lines.pop_back();
        }
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
          // Each line is marked with the target language, as in "[en]text", so that a test can
          // tell it from the source.
          text += (i ? "\r\n" : "") + ("[" + call.to + "]") + lines[i];
        }
        json = WriteJson([&](auto& w) {
          w.StartArray();
          w.StartObject();
          w.Key("detectedLanguage");
          w.StartObject();
          w.Key("language");
          w.String("zh-Hans");
          w.Key("score");
          w.Double(1.0);
          w.EndObject();
          w.Key("translations");
          w.StartArray();
          w.StartObject();
          w.Key("text");
          w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
          w.Key("to");
          w.String(call.to.c_str());
          w.EndObject();
          w.EndArray();
          w.EndObject();
          w.EndArray();
        });
        break;
      }
      case Answer::kCaptcha:
        json = R"({"ShowCaptcha":true})";
        break;
      case Answer::kRateLimit:
        // Echoes the token, so that a failure text quoting the reply would show it.
        json = WriteJson([&](auto& w) {
          w.StartObject();
          w.Key("ShowCaptcha");
          w.Bool(false);
          w.Key("statusCode");
          w.Int(429);
          w.Key("token");
          w.String(call.token.c_str());
          w.Key("key");
          w.String(call.key.c_str());
          w.EndObject();
        });
        break;
      case Answer::kStatus:
        json = R"({"statusCode":400,"errorMessage":""})";
        break;
      case Answer::kEmptyBody:
        return;
      case Answer::kNotJson:
        res.status = 503;
        res.set_content("<html><body>Service Unavailable</body></html>", "text/html");
        return;
      case Answer::kStall:
        server_.WaitWhileRunning(300);
        return;
    }
    res.set_content(json, "application/json; charset=utf-8");
  }

  FakeHttpServer server_;
  std::unique_ptr<ScopedEnv> env_;
  std::mutex mutex_;
  int pageReads_ = 0;
  std::map<std::string, Issued> tokens_;
  std::vector<BingCall> calls_;
  std::function<Page(int)> pageScript_;
  std::function<Answer(int)> answerScript_;
  std::function<void(int)> beforeAnswer_;
};
