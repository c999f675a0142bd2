#pragma once

#include <csignal>
#include <string>
#include <thread>

// Points every engine's base address at a closed port on 127.0.0.1.
void PointEnginesAtClosedPort();
// Sets LUMITRA_HOME and XDG_CONFIG_HOME to a fresh temporary folder.
void UseTemporaryDataFolder();
// A fresh, empty temporary folder (without trailing slash); removed at exit.
std::string MakeTempDir(const std::string& prefix = "lumitra-test");
// Writes bytes to a file, creating parent folders.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// A FIFO whose writer, on a thread, waits for a reader and then writes
// `bytes` and closes: a reader that takes FIFOs reads them, one that
// refuses them leaves the writer waiting, which the destructor releases.
// SIGPIPE is ignored meanwhile, for a reader that leaves early.
class FifoWithWriter {
 public:
  FifoWithWriter(const std::string& path, std::string bytes);
  ~FifoWithWriter();
  FifoWithWriter(const FifoWithWriter&) = delete;
  FifoWithWriter& operator=(const FifoWithWriter&) = delete;

 private:
  std::string path_;
  struct sigaction oldPipe_ {};
  std::thread writer_;
};
