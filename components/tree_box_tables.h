#pragma once

// The tree box's index tables as the tree holds them (private to the tree
// box's sources).

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "components/tree_box.h"
#include "components/tree_index_builds.h"

// One installed table; immutable once installed, so copies of the tree
// share it.
struct rg_CorvaneShuXingKuang::IndexTable {
  uint64_t changeNumber = 0;
  std::vector<uint32_t> starts;         // offset table (buffers below 4 GB)
  std::vector<int32_t> lastDescendant;  // 0 = none
  std::vector<int32_t> parent;          // -1 = root
  // Previous and next sibling side by side, read together; -1 = none.
  std::vector<std::pair<int32_t, int32_t>> siblings;
};

// A running build: its thread and the flag that stops it early.
struct rg_CorvaneShuXingKuang::BuildWorker {
  int kind = 0;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
};
