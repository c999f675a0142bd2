/*
 * Checks that ClearFreeingInBackground leaves a vector empty and usable at once and that its
 * entries are freed soon after.
 */
#include "base/background_release.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(BackgroundReleaseThreadsTest, ShortAndLongContainersAreEmptiedAndTheirEntriesFreed) {
  for (const size_t count : {size_t{10}, size_t{100000}}) {
    std::vector<std::shared_ptr<int>> items;
    std::vector<std::weak_ptr<int>> watched;
    for (size_t i = 0; i < count; ++i) {
      items.push_back(std::make_shared<int>(static_cast<int>(i)));
      // Weak pointers keep nothing alive. Sampling gives 1 for ten items and 100 for the long
      // list.
      if (i % 1000 == 0) watched.push_back(items.back());
    }
    ClearFreeingInBackground(items);
    EXPECT_TRUE(items.empty()) << count;
    items.push_back(std::make_shared<int>(1));  // still usable
    EXPECT_EQ(items.size(), 1u);
    bool freed = false;
    // Polls for 5000 rounds, since freeing may outlast the call.
    for (int i = 0; i < 5000 && !freed; ++i) {
      freed = true;
      for (const auto& w : watched) freed = freed && w.expired();
      if (!freed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(freed) << count;
  }
}

}  // namespace
