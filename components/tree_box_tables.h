#pragma once

// The tree box's index tables as the tree holds them (private to the tree
// box's sources).

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "components/tree_box.h"
#include "components/tree_index_builds.h"

// One installed table; immutable once installed, so copies of the tree
// share it.
struct rg_CorvaneShuXingKuang::IndexTable {
  uint64_t changeNumber = 0;
  std::vector<int64_t> starts;          // offset table
  std::vector<int32_t> lastDescendant;  // 0 = none
  std::vector<int32_t> parent;          // -1 = root
  std::vector<int32_t> previous;        // -1 = none
  std::vector<int32_t> next;            // -1 = none
};

// A running build: its thread and the flag that stops it early.
struct rg_CorvaneShuXingKuang::BuildWorker {
  int kind = 0;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
};
