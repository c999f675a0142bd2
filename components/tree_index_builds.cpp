/*
 * Turns an item buffer into lookup arrays that describe a tree. ScanTreeRecords walks the records
 * in order and yields a start and a level for each; the level list alone then feeds the three
 * table builders, which do not depend on one another. They go through the items front to back, so
 * item order and level together define parents, siblings and descendants.
 */
#include "components/tree_index_builds.h"

#include <algorithm>
#include <unordered_map>

#include "components/record_marker.h"

namespace {

int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// The last item seen at each level: an array for the levels an item count
// can reach from 0, a map for any other value.
class LastSeenByLevel {
 public:
  // One slot more than there are items, so levels 0 to itemCount index directly; -1 means no item
  // seen yet.
  explicit LastSeenByLevel(size_t itemCount) : dense_(itemCount + 1, -1) {}
  int32_t Get(int64_t level) const {
    if (level >= 0 && static_cast<uint64_t>(level) < dense_.size()) return dense_[level];
    auto it = sparse_.find(level);
    return it == sparse_.end() ? -1 : it->second;
  }
  void Set(int64_t level, int32_t item) {
    if (level >= 0 && static_cast<uint64_t>(level) < dense_.size()) {
      dense_[level] = item;
    } else {
      sparse_[level] = item;
    }
  }

 private:
  std::vector<int32_t> dense_;
  std::unordered_map<int64_t, int32_t> sparse_;
};

}  // namespace

bool ScanTreeRecords(const uint8_t* data, size_t size, int32_t itemCount, int32_t headerSize,
                     TreeRecordScan& out, const std::atomic<bool>* stop) {
  out.starts.clear();
  out.levels.clear();
  if (itemCount <= 0) return itemCount == 0;
  // Each record takes at least a marker and a header: a count the bytes
  // cannot hold is refused before anything is reserved for it.
  const size_t leastRecord = kRecordMarkerLength + static_cast<size_t>(std::max(headerSize, 0));
  if (static_cast<uint64_t>(itemCount) > size / leastRecord) return false;
  out.starts.reserve(itemCount);
  out.levels.reserve(itemCount);
  size_t pos = 0;
  for (int32_t i = 0; i < itemCount; ++i) {
    // Polled at item 0 and then every 4096 items; relaxed order is enough for a flag that only
    // asks for an early end.
    if (stop && (i & 0xFFF) == 0 && stop->load(std::memory_order_relaxed)) return false;
    const int64_t m = FindRecordMarker(data, size, pos);
    if (m < 0) return false;
    const size_t header = static_cast<size_t>(m) + kRecordMarkerLength;
    if (header + headerSize > size) return false;
    out.starts.push_back(static_cast<int64_t>(pos));
    out.levels.push_back(ReadInt32(data + header));
    // The next search starts past the header, so level bytes that look like a marker are not taken
    // for one.
    pos = header + headerSize;
  }
  return true;
}

std::vector<int32_t> BuildParentTable(const std::vector<int32_t>& levels) {
  std::vector<int32_t> parent(levels.size(), -1);
  LastSeenByLevel last(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    const int64_t level = levels[i];
    // Slots are not cleared when the level drops: levels 0, 1, 0, 2 give item 3 the parent 1,
    // although item 2 lies between.
    if (level > 0) parent[i] = last.Get(level - 1);
    last.Set(level, static_cast<int32_t>(i));
  }
  return parent;
}

void BuildSiblingTables(const std::vector<int32_t>& levels, std::vector<int32_t>& previous,
                        std::vector<int32_t>& next) {
  const size_t n = levels.size();
  previous.assign(n, -1);
  next.assign(n, -1);
  // Items whose subtrees are still open, levels strictly rising.
  std::vector<int32_t> open;
  for (size_t i = 0; i < n; ++i) {
    const int32_t level = levels[i];
    while (!open.empty() && levels[open.back()] > level) open.pop_back();
    if (!open.empty() && levels[open.back()] == level) {
      previous[i] = open.back();
      next[open.back()] = static_cast<int32_t>(i);
      // The newer sibling replaces the older, keeping levels strictly rising. Levels 0, 1, 1, 0
      // give previous -1, -1, 1, 0 and next 3, 2, -1, -1.
      open.pop_back();
    }
    open.push_back(static_cast<int32_t>(i));
  }
}

std::vector<int32_t> BuildLastDescendantTable(const std::vector<int32_t>& levels) {
  const size_t n = levels.size();
  std::vector<int32_t> last(n, 0);
  std::vector<int32_t> open;
  auto close = [&](int32_t item, int32_t lastItem) {
    if (lastItem > item) last[item] = lastItem;
  };
  for (size_t i = 0; i < n; ++i) {
    // An equal level closes a subtree too. With levels 0, 1, 1, 0, item 3 closes item 2, which has
    // no descendants, then item 0 with last descendant 2.
    while (!open.empty() && levels[open.back()] >= levels[i]) {
      close(open.back(), static_cast<int32_t>(i) - 1);
      open.pop_back();
    }
    open.push_back(static_cast<int32_t>(i));
  }
  for (int32_t item : open) close(item, static_cast<int32_t>(n) - 1);
  return last;
}
