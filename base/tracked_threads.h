#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Threads that their owner keeps track of: each is joined at the next start
// once its body has returned, and every one of them before the owner goes,
// so that no thread outlives what it uses.
class CTrackedThreads {
 public:
  CTrackedThreads() = default;
  ~CTrackedThreads() { JoinAll(); }
  CTrackedThreads(const CTrackedThreads&) = delete;
  CTrackedThreads& operator=(const CTrackedThreads&) = delete;

  // Runs `body` on a new thread; false when no thread could start.
  bool Start(std::function<void()> body);
  // Threads whose body has not returned yet.
  int32_t Running() const { return running_.load(); }
  // Waits for every thread to end.
  void JoinAll() { Join(true); }

 private:
  void Join(bool all);

  std::atomic<int32_t> running_{0};
  std::mutex mutex_;
  std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads_;
};
