#pragma once

// A small HTTP server on 127.0.0.1 with an ephemeral port, for tests that
// stand in for a web service: register handlers, Start, point the code under
// test at Url(path), then look at the requests it recorded.
//
//   FakeHttpServer server;
//   server.Post("/translate", [](const httplib::Request& req, httplib::Response& res) {
//     res.set_content("{\"ok\":1}", "application/json");
//   });
//   ASSERT_TRUE(server.Start());
//   ... FetchText(CWString::FromUtf8(server.Url("/translate")), ...) ...
//   EXPECT_EQ(server.RequestCount("/translate"), 1u);

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/wstring.h"

class FakeHttpServer {
 public:
  // A request as it arrived, recorded before its handler ran.
  struct RecordedRequest {
    std::string method;
    std::string path;    // without the query; the whole target for a proxy
    std::string target;  // as it stood in the request line
    std::string body;
    httplib::Headers headers;
    httplib::Params params;  // query and form fields

    // The first value of a header ("" when absent; names ignore case).
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    size_t HeaderCount(const std::string& name) const;
    std::string Param(const std::string& name) const;
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  FakeHttpServer();
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  // Handlers are registered before Start. Patterns are httplib's regular
  // expressions over the path; Any takes GET and POST.
  FakeHttpServer& Get(const std::string& pattern, Handler handler);
  FakeHttpServer& Post(const std::string& pattern, Handler handler);
  FakeHttpServer& Any(const std::string& pattern, Handler handler);

  // Binds an ephemeral port on 127.0.0.1 and serves on a thread of its own;
  // false when no port could be bound.
  bool Start();
  // Wakes every handler in WaitWhileRunning, stops and joins. The destructor
  // calls it.
  void Stop();

  int Port() const { return port_; }
  std::string BaseUrl() const;  // "http://127.0.0.1:<port>"
  std::string Url(const std::string& path) const;
  CWString UrlText(const std::string& path) const { return CWString::FromUtf8(Url(path)); }

  std::vector<RecordedRequest> Requests() const;
  size_t RequestCount() const;
  size_t RequestCount(const std::string& path) const;
  // The last request recorded (an empty record when there is none).
  RecordedRequest LastRequest() const;
  void ClearRequests();
  // Off: requests are no longer recorded (for runs of many thousands).
  void SetKeepRequests(bool keep);

  // For handlers that must stall: waits up to ms; true when it ended early
  // because the server is stopping.
  bool WaitWhileRunning(int ms);

  // The server itself, for settings beyond the above (before Start).
  httplib::Server& Server() { return server_; }

 private:
  Handler Recording(Handler handler);

  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;
  std::vector<RecordedRequest> requests_;
  std::atomic<bool> keepRequests_{true};
};
