// The memory one worker needs for a hostile reply: the Baidu client, against
// a fake service on 127.0.0.1, gets 30 MB of JSON arrays nested 300 deep,
// 30 MB of short JSON strings, and arrays nested 300 deep just small enough
// to be read. Each call runs in a process of its own, so that its peak resident
// memory (getrusage) is its own; the fake serves from another process. The
// run prints each peak against the reply's size and exits non-zero when a
// peak passes 400 MB.
//   bench_reply_memory [benchmark options]

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "base/app_values.h"
#include "tests/common/fake_http_server.h"
#include "translation/client_support.h"
#include "translation/translator.h"

namespace {

constexpr size_t kHostileSize = 30'000'000;
constexpr int kDepth = 300;
constexpr double kLimitMb = 400;

enum Shape { kNested, kStrings };

// A Baidu-shaped reply of `size` bytes whose results are `shape`.
std::string MakeReply(Shape shape, size_t size) {
  const std::string unit = shape == kNested
                               ? std::string(kDepth, '[') + "0" + std::string(kDepth, ']')
                               : std::string("\"x\"");
  std::string reply = "{\"trans_result\":[";
  reply.reserve(size);
  while (reply.size() + unit.size() + 3 <= size) {
    if (reply.back() != '[') reply += ',';
    reply += unit;
  }
  reply.resize(size - 2, ' ');
  return reply + "]}";
}

struct Case {
  const char* name;
  Shape shape;
  size_t size;
};

const Case kCases[] = {
    {"nested", kNested, kHostileSize},
    {"strings", kStrings, kHostileSize},
    {"nested_readable", kNested, kMaxEngineReplyBytes},
};

// The fake's process: serves reply i at "/<i>/api/trans/vip/translate",
// from memory it never copies, until it is ended.
pid_t g_server = -1;
int g_port = 0;

bool StartServer() {
  int ports[2];
  if (pipe(ports) != 0) return false;
  g_server = fork();
  if (g_server < 0) return false;
  if (g_server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(ports[0]);
    static std::map<std::string, std::string> replies;
    for (size_t i = 0; i < std::size(kCases); ++i)
      replies["/" + std::to_string(i)] = MakeReply(kCases[i].shape, kCases[i].size);
    static FakeHttpServer server;
    server.Any(".*", [](const httplib::Request& req, httplib::Response& res) {
      const auto it = replies.find(req.path.substr(0, req.path.find('/', 1)));
      if (it == replies.end()) {
        res.status = 404;
        return;
      }
      const std::string& body = it->second;
      res.set_content_provider(body.size(), "application/json",
                               [&body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body.data() + offset, length);
                               });
    });
    const int port = server.Start() ? server.Port() : 0;
    if (write(ports[1], &port, sizeof port) != sizeof port || port == 0) _exit(1);
    close(ports[1]);
    for (;;) pause();
  }
  close(ports[1]);
  const bool read = ::read(ports[0], &g_port, sizeof g_port) == sizeof g_port && g_port > 0;
  close(ports[0]);
  return read;
}

void StopServer() {
  if (g_server <= 0) return;
  kill(g_server, SIGTERM);
  waitpid(g_server, nullptr, 0);
  g_server = -1;
}

struct Measured {
  long startKb = 0;  // resident at the start of the call
  long peakKb = 0;   // the peak of the whole worker process
  char result[200] = {};
};

// One Baidu call for reply i, in a child process.
bool MeasureCall(size_t i, Measured& out) {
  int results[2];
  if (pipe(results) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(results[0]);
    Measured m;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    m.startKb = usage.ru_maxrss;
    const std::string base = "http://127.0.0.1:" + std::to_string(g_port) + "/" + std::to_string(i);
    setenv("LUMITRA_BAIDU_URL", base.c_str(), 1);
    g_BaiduAppId = u"app";
    g_BaiduKey = u"secret";
    rg_CorvaneFanYiLei translator;
    CWString result;
    rg_WenBenShuZuLei sources, translations;
    translator.TranslateViaBaidu(result, u"hello", u"en", u"zh", sources, translations);
    getrusage(RUSAGE_SELF, &usage);
    m.peakKb = usage.ru_maxrss;
    std::snprintf(m.result, sizeof m.result, "%s", result.ToUtf8().c_str());
    const bool sent = write(results[1], &m, sizeof m) == sizeof m;
    _exit(sent ? 0 : 1);
  }
  close(results[1]);
  const bool read = ::read(results[0], &out, sizeof out) == sizeof out;
  close(results[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::map<std::string, Measured> g_measured;

void BM_ReplyMemory(benchmark::State& state) {
  const size_t i = static_cast<size_t>(state.range(0));
  const Case& c = kCases[i];
  state.SetLabel(c.name);
  Measured m;
  for (auto _ : state) {
    if (!MeasureCall(i, m)) state.SkipWithError("the call's process failed");
  }
  g_measured[c.name] = m;
  state.counters["reply_MB"] = static_cast<double>(c.size) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(m.peakKb) / 1024;
}
BENCHMARK(BM_ReplyMemory)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The fake's process is made before any thread starts.
  if (!StartServer()) {
    std::fprintf(stderr, "the fake service did not start\n");
    StopServer();
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    StopServer();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopServer();
  int status = 0;
  for (const Case& c : kCases) {
    const auto it = g_measured.find(c.name);
    if (it == g_measured.end()) continue;
    const Measured& m = it->second;
    const double peakMb = static_cast<double>(m.peakKb) / 1024;
    std::printf(
        "%s reply of %zu bytes: worker peak %.0f MB (%.0f MB at the start, limit %.0f): %s\n",
        c.name, c.size, peakMb, static_cast<double>(m.startKb) / 1024, kLimitMb,
        m.result[0] ? m.result : "read");
    if (peakMb > kLimitMb) status = 3;
  }
  curl_global_cleanup();
  return status;
}
