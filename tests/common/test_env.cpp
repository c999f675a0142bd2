/*
 * Prepares the process environment for tests and supplies temporary folders, whole-file reads and
 * writes, and a FIFO fed from a thread. The folders made here go into one mutex-guarded list,
 * whose static owner deletes them when the process exits. The environment setters change
 * process-wide state, so they belong before threads that read it.
 */
#include "tests/common/test_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;
// The folders live in the cleanup object itself, so they outlive nothing.
struct Cleanup {
  std::vector<std::string> dirs;
  // The error_code overload keeps a folder that can't be removed from throwing out of a destructor
  // at exit.
  ~Cleanup() {
    std::error_code ec;
    for (auto& d : dirs) fs::remove_all(d, ec);
  }
};
std::vector<std::string>& Dirs() {
  static Cleanup cleanup;
  return cleanup.dirs;
}
}  // namespace

void PointEnginesAtClosedPort() {
  // Port 9 (discard) is closed on a test machine; connections are refused.
  for (const char* var : {"LUMITRA_SOGOU_URL", "LUMITRA_BAIDU_URL", "LUMITRA_YOUDAO_URL",
                          "LUMITRA_GOOGLE_URL", "LUMITRA_BING_URL"}) {
    setenv(var, "http://127.0.0.1:9", 1);
  }
  // Unlike the addresses above, a timeout already set outside the process is kept.
  if (!std::getenv("LUMITRA_HTTP_TIMEOUT_MS")) setenv("LUMITRA_HTTP_TIMEOUT_MS", "5000", 1);
}

std::string MakeTempDir(const std::string& prefix) {
  std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const char* d = mkdtemp(buf.data());
  std::string dir = d ? d : tmpl;
  std::lock_guard<std::mutex> g(g_mutex);
  Dirs().push_back(dir);
  return dir;
}

void UseTemporaryDataFolder() {
  std::string dir = MakeTempDir("lumitra-home");
  setenv("LUMITRA_HOME", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "/xdg").c_str(), 1);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  // A bare file name has no parent, and there is then nothing to create.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened reads as "", the same as an empty one.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

FifoWithWriter::FifoWithWriter(const std::string& path, std::string bytes) : path_(path) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &oldPipe_);
  if (mkfifo(path.c_str(), 0600) != 0) return;
  writer_ = std::thread([path, bytes = std::move(bytes)] {
    // Blocks until some reader opens the FIFO, which is why it runs on its own thread.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (write(fd, bytes.data(), bytes.size()) < 0) {
      // The reader left early; nothing to do.
    }
    close(fd);
  });
}

FifoWithWriter::~FifoWithWriter() {
  if (writer_.joinable()) {
    // A reader of its own lets a writer that still waits go on.
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (fd >= 0) close(fd);
  }
  sigaction(SIGPIPE, &oldPipe_, nullptr);
}
