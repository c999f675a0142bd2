#pragma once

// The Google Translate web endpoint as a fake on 127.0.0.1, for the tests of
// the Google web client and the pipelines that use it. Start() points
// LUMITRA_GOOGLE_URL at it until the fake is destroyed.

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/fake_http_server.h"
#include "tests/common/web_client_fakes.h"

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
  static constexpr char kPath[] = "/_/TranslateWebserverUi/data/batchexecute";
  // The range the web page draws its first request number from.
  static constexpr int kFirstRequestNumber = 1851224;
  static constexpr int kLastRequestNumber = 1883991;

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
