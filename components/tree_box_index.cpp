// The visible-row list and the index tables of the tree box.
#include <algorithm>
#include <cstdint>

#include "components/tree_box.h"
#include "components/tree_box_tables.h"
#include "platform/ui/ui_thread.h"

// --- Visible rows -------------------------------------------------------------

int32_t rg_CorvaneShuXingKuang::BuildVisibleRows(int32_t fromItem, std::vector<int32_t>* entries) {
  // Walks the records in pre-order, keeping the item number i and its location in step. An
  // expanded item leads to the next record, a closed one to the item after its subtree. With 0
  // expanded, 1 closed over 2 and 3, and 4 beside 1, the rows are 0, 1, 4.
  std::vector<int32_t> rows;
  int32_t i = 0, last = itemCount - 1;
  TreeItemLocation at;
  if (fromItem >= 0) {
    TreeItemLocation location;
    const int32_t d = GetSubtreeExtent(fromItem, &location, nullptr, false);
    if (d <= 0) {
      if (entries) entries->clear();
      return 0;
    }
    i = fromItem + 1;
    last = fromItem + d;
    at = location;
    // Moves from the item to its first descendant. The item's own expand state is never read,
    // which is why a closed item can be asked for its rows.
    if (!NextItem(at)) last = -1;
  } else if (!LocateItem(0, at)) {
    last = -1;
  }
  while (i <= last) {
    rows.push_back(i);
    // Expanded is worth 2 and bold 1 in this byte, so 2 and 3 both count as open while a bold
    // closed item (1) does not.
    if (HeaderByte(at, 16) >= 2) {
      if (++i > last || !NextItem(at)) break;
    } else {
      i = SkipSubtree(i, at);
    }
  }
  const int32_t count = static_cast<int32_t>(rows.size());
  if (fromItem >= 0) {
    if (entries) *entries = std::move(rows);
  } else {
    // Only a walk of the whole tree replaces the stored list and stamps it with the change number.
    // An empty tree gets an empty list that is just as current.
    visibleRows_ = std::move(rows);
    visibleBuiltFor_ = changeNumber_;
    visibleCount = count;
    if (entries) *entries = visibleRows_;
  }
  return count;
}

int64_t rg_CorvaneShuXingKuang::FindVisibleRowEntry(int32_t item) const {
  if (item < 0) return -1;
  // Rows stand in pre-order, so the list is sorted by item.
  auto it = std::lower_bound(visibleRows_.begin(), visibleRows_.end(), item);
  if (it == visibleRows_.end() || *it != item) return -1;
  // Callers work in byte offsets of 6 per entry: the fourth row gives 18, which
  // GetVisibleRowNumber turns back into 18 / 6 + 1 = 4.
  return static_cast<int64_t>(it - visibleRows_.begin()) * 6;
}

int32_t rg_CorvaneShuXingKuang::GetVisibleRowNumber(int32_t item) const {
  const int64_t entry = FindVisibleRowEntry(item);
  // The answer 1 means either the first row or no entry; FindVisibleRowEntry tells the two apart.
  return entry < 0 ? 1 : static_cast<int32_t>(entry / 6) + 1;
}

int32_t rg_CorvaneShuXingKuang::GetItemOfVisibleRow(int32_t row) const {
  if (row < 1 || row > static_cast<int32_t>(visibleRows_.size())) return -1;
  return visibleRows_[row - 1];
}

void rg_CorvaneShuXingKuang::VisibleExpandChanged(int32_t item, bool opened) {
  // A stale list is left alone, since patching it would mix rows of two buffer states.
  if (!IsVisibleRowListCurrent()) return;
  const int64_t entry = FindVisibleRowEntry(item);
  if (entry < 0) {
    visibleBuiltFor_ = 0;  // hidden: the next paint rebuilds
    return;
  }
  const auto after = visibleRows_.begin() + entry / 6 + 1;
  if (opened) {
    std::vector<int32_t> rows;
    // Asking for one item leaves visibleRows_ untouched, so the iterator `after` is still good for
    // the insert. Rows already listed are not looked for: calling this for an item whose rows are
    // showing would list them twice.
    BuildVisibleRows(item, &rows);
    visibleRows_.insert(after, rows.begin(), rows.end());
  } else {
    const int32_t d = GetSubtreeExtent(item, nullptr, nullptr, false);
    // Descendants are numbered item + 1 to item + d, so the rows to drop end before the first
    // larger number. Closing item 4 with d = 3 in rows 4, 5, 7, 8 drops 5 and 7. A d of -1 counts
    // as 0 and drops nothing.
    const auto end = std::upper_bound(after, visibleRows_.end(), item + std::max(d, 0));
    visibleRows_.erase(after, end);
  }
  visibleCount = static_cast<int32_t>(visibleRows_.size());
}

// --- Index tables ---------------------------------------------------------------

const rg_CorvaneShuXingKuang::IndexTable& rg_CorvaneShuXingKuang::Table(TableKind kind) const {
  // Dereferences without a test; call it only after TableValid has said yes for the same kind.
  return *tables_[kind];
}

bool rg_CorvaneShuXingKuang::TableValid(TableKind kind) const {
  const auto& table = tables_[kind];
  // An outdated table stays in place until another is installed, so being present is not enough:
  // its own change number must match.
  return table && table->changeNumber == changeNumber_;
}

bool rg_CorvaneShuXingKuang::IsOffsetCacheValid() const { return TableValid(kOffsetTable); }
bool rg_CorvaneShuXingKuang::IsParentCacheValid() const { return TableValid(kParentTable); }
bool rg_CorvaneShuXingKuang::IsSiblingCacheValid() const { return TableValid(kSiblingTable); }
bool rg_CorvaneShuXingKuang::IsLastDescendantCacheValid() const {
  return TableValid(kLastDescendantTable);
}

int64_t rg_CorvaneShuXingKuang::GetItemStartOffset(int32_t item) const {
  if (item < 0 || item >= itemCount || !IsOffsetCacheValid()) return -1;
  const auto& starts = Table(kOffsetTable).starts;
  return static_cast<size_t>(item) < starts.size() ? starts[item] : 0;
}

int32_t rg_CorvaneShuXingKuang::GetItemAtOffset(int64_t startOffset, int32_t hint,
                                                bool backwards) const {
  if (!IsOffsetCacheValid()) return itemCount;
  // Table offsets are 32-bit. Without this test the narrowing below would turn 4294967296 into 0
  // and find the wrong item.
  if (startOffset < 0 || startOffset > static_cast<int64_t>(UINT32_MAX)) return itemCount;
  const auto& starts = Table(kOffsetTable).starts;
  const auto wanted = static_cast<uint32_t>(startOffset);
  auto it = std::lower_bound(starts.begin(), starts.end(), wanted);
  // Only the exact start of a record matches; an offset inside one gives itemCount, the answer for
  // not found.
  if (it == starts.end() || *it != wanted) return itemCount;
  const int32_t found = static_cast<int32_t>(it - starts.begin());
  // The hint limits the side on which a match counts, itself included. With hint 5, a match at
  // item 3 is refused forwards and returned backwards.
  if (hint >= 0 && (backwards ? found > hint : found < hint)) return itemCount;
  return found;
}

int32_t rg_CorvaneShuXingKuang::GetCachedParent(int32_t item) const {
  // Here -1 also stands for a table that is not ready, so check IsParentCacheValid before reading
  // it as an answer about the item.
  if (item < 0 || item >= itemCount || !IsParentCacheValid()) return -1;
  return Table(kParentTable).parent[item];
}

namespace {

using Table = std::vector<int32_t>;

}  // namespace

void rg_CorvaneShuXingKuang::StartIndexBuilds() {
  std::shared_ptr<const std::vector<uint8_t>> copy;
  for (int kind = 0; kind < kTableKinds; ++kind) {
    // This records the change a build was last started for, not one that finished, so repeated
    // paints do not restart a build that is still running.
    if (tableBuiltFor_[kind] == changeNumber_) continue;
    tableBuiltFor_[kind] = changeNumber_;
    const uint64_t build = ++tableBuildNumber_[kind];
    // A newer build stops the older one of the same table.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if ((*it)->kind == kind) {
        (*it)->stop->store(true);
        // The wait is on the calling thread, with the stop flag already set to shorten it. A
        // result the old worker has queued carries the former build number and is refused by
        // InstallTable.
        if ((*it)->thread.joinable()) (*it)->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    if (itemCount <= 0 || itemBuffer.IsEmpty()) continue;
    // The copy is made once, when the first table needs it, and shared by the workers of this
    // call. They never read the live buffer, so the tree can be edited while they run.
    if (!copy) copy = std::make_shared<const std::vector<uint8_t>>(itemBuffer.Bytes());
    auto worker = std::make_unique<BuildWorker>();
    worker->kind = kind;
    // The thread gets these values by copy and so needs no access to the tree's members.
    const int32_t count = itemCount;
    const int32_t headerSize = headerSize_;
    const uint64_t change = changeNumber_;
    CObjectPointer self = self_.Pointer();
    auto stop = worker->stop;
    try {
      worker->thread = std::thread([=] {
        TreeRecordScan scan;
        if (!ScanTreeRecords(copy->data(), copy->size(), count, headerSize, scan, stop.get()))
          return;  // a corrupt buffer or a newer build: nothing to install
        auto table = std::make_shared<IndexTable>();
        table->changeNumber = change;
        switch (kind) {
          case kOffsetTable:
            if (copy->size() > UINT32_MAX) return;  // offsets stay 32-bit
            table->starts.assign(scan.starts.begin(), scan.starts.end());
            break;
          case kLastDescendantTable:
            table->lastDescendant = BuildLastDescendantTable(scan.levels);
            break;
          case kParentTable:
            table->parent = BuildParentTable(scan.levels);
            break;
          default: {
            std::vector<int32_t> previous, next;
            BuildSiblingTables(scan.levels, previous, next);
            table->siblings.resize(previous.size());
            for (size_t i = 0; i < previous.size(); ++i)
              table->siblings[i] = {previous[i], next[i]};
            break;
          }
        }
        if (stop->load()) return;
        // The table is handed over on the UI thread, and the tree is looked up only then, because
        // it may have gone while the call was queued.
        PostToUiThread([self, kind, build, change, table] {
          if (auto* tree = self.As<rg_CorvaneShuXingKuang>())
            tree->InstallTable(kind, build, change, table);
        });
      });
    } catch (const std::system_error&) {
      tableBuiltFor_[kind] = 0;  // the next paint tries again
      continue;
    }
    // Reached only when the thread has started. A finished worker stays listed until a newer build
    // of its table or a join removes it.
    workers_.push_back(std::move(worker));
  }
}

void rg_CorvaneShuXingKuang::InstallTable(int kind, uint64_t buildNumber, uint64_t changeNumber,
                                          std::shared_ptr<IndexTable> table) {
  // The build number refuses a superseded build; the change number refuses a table overtaken by an
  // edit before the next build began. A table made for change 40 is dropped once the tree is at
  // 41.
  if (buildNumber != tableBuildNumber_[kind] || changeNumber != changeNumber_) return;
  tables_[kind] = std::move(table);
}

void rg_CorvaneShuXingKuang::JoinIndexBuilds() {
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
  workers_.clear();
}

void rg_CorvaneShuXingKuang::StopIndexBuilds() {
  // All flags are raised before the first join, so the workers wind down together instead of one
  // after another.
  for (auto& worker : workers_) worker->stop->store(true);
  JoinIndexBuilds();
}
