#include "tests/common/fake_http_server.h"

#include <chrono>

std::string FakeHttpServer::RecordedRequest::Header(const std::string& name) const {
  auto it = headers.find(name);
  // An absent header and one sent with an empty value both give ""; HasHeader tells them apart.
  return it == headers.end() ? std::string() : it->second;
}

bool FakeHttpServer::RecordedRequest::HasHeader(const std::string& name) const {
  return headers.find(name) != headers.end();
}

size_t FakeHttpServer::RecordedRequest::HeaderCount(const std::string& name) const {
  return headers.count(name);
}

std::string FakeHttpServer::RecordedRequest::Param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

FakeHttpServer::FakeHttpServer() {
  // Short waits so that stopping never hangs on an idle keep-alive connection.
  server_.set_tcp_nodelay(true);
  server_.set_keep_alive_timeout(1);
  server_.set_read_timeout(5, 0);
}

FakeHttpServer::~FakeHttpServer() { Stop(); }

FakeHttpServer::Handler FakeHttpServer::Recording(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    if (!keepRequests_.load()) return handler(req, res);
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.body = req.body;
    r.headers = req.headers;
    r.params = req.params;
    {
      std::lock_guard<std::mutex> g(mutex_);
      requests_.push_back(std::move(r));
    }
    handler(req, res);
  };
}

FakeHttpServer& FakeHttpServer::Get(const std::string& pattern, Handler handler) {
  server_.Get(pattern, Recording(std::move(handler)));
  return *this;
}

FakeHttpServer& FakeHttpServer::Post(const std::string& pattern, Handler handler) {
  server_.Post(pattern, Recording(std::move(handler)));
  return *this;
}

FakeHttpServer& FakeHttpServer::Any(const std::string& pattern, Handler handler) {
  // Get receives a copy and Post the original, so the move has to come last.
  Get(pattern, handler);
  return Post(pattern, std::move(handler));
}

bool FakeHttpServer::Start() {
  if (thread_.joinable()) return port_ > 0;
  // Binding happens before the thread starts, so the port is already known when Start returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // Stop must not race the start of the accept loop.
  for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return server_.is_running();
}

void FakeHttpServer::Stop() {
  {
    // Setting the flag under the mutex keeps a waiter from missing the wake-up between testing the
    // flag and falling asleep.
    std::lock_guard<std::mutex> g(mutex_);
    stopping_ = true;
  }
  stopCv_.notify_all();
  // After a join the thread is no longer joinable, so the destructor may follow an explicit Stop.
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

std::string FakeHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string FakeHttpServer::Url(const std::string& path) const { return BaseUrl() + path; }

std::vector<FakeHttpServer::RecordedRequest> FakeHttpServer::Requests() const {
  std::lock_guard<std::mutex> g(mutex_);
  return requests_;
}

size_t FakeHttpServer::RequestCount() const {
  std::lock_guard<std::mutex> g(mutex_);
  return requests_.size();
}

size_t FakeHttpServer::RequestCount(const std::string& path) const {
  std::lock_guard<std::mutex> g(mutex_);
  size_t n = 0;
  // Each comparison adds 0 or 1: with "/a", "/b", "/a" recorded, "/a" gives 2.
  for (const auto& r : requests_) n += r.path == path;
  return n;
}

FakeHttpServer::RecordedRequest FakeHttpServer::LastRequest() const {
  std::lock_guard<std::mutex> g(mutex_);
  return requests_.empty() ? RecordedRequest() : requests_.back();
}

void FakeHttpServer::SetKeepRequests(bool keep) { keepRequests_ = keep; }

void FakeHttpServer::ClearRequests() {
  std::lock_guard<std::mutex> g(mutex_);
  requests_.clear();
}

bool FakeHttpServer::WaitWhileRunning(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait releases the mutex, so other requests are still recorded meanwhile.
  return stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}
