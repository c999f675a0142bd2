/*
 * Each thread shares a done flag with its list entry, so a later start can join the finished ones
 * without waiting for the rest.
 */
#include "base/tracked_threads.h"

#include <system_error>

bool CTrackedThreads::Start(std::function<void()> body) {
  Join(false);
  auto done = std::make_shared<std::atomic<bool>>(false);
  // Counted before the thread exists, so a body that returns at once cannot take the count below
  // zero.
  running_.fetch_add(1);
  try {
    std::thread t([this, body = std::move(body), done] {
      body();
      running_.fetch_sub(1);
      done->store(true);
    });
    std::lock_guard<std::mutex> hold(mutex_);
    threads_.emplace_back(std::move(t), done);
  } catch (const std::system_error&) {
    running_.fetch_sub(1);
    return false;
  }
  return true;
}

void CTrackedThreads::Join(bool all) {
  std::vector<std::thread> finished;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      if (all || it->second->load()) {
        finished.push_back(std::move(it->first));
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined after the lock is released, so a long wait leaves mutex_ free.
  for (std::thread& t : finished) t.join();
}
