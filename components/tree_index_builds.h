#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The tree box's index tables, computed from a copy of its item buffer on a
// thread of their own. Every function here is pure: it reads only its
// arguments, so builders never touch the tree they serve.
//
// Levels decide the structure, whatever values they hold (negative ones,
// jumps far deeper than the item before):
// - parent: the last earlier item whose level is one less; none for an item
//   of level 0 or below;
// - previous sibling: the closest earlier item of level <= L, when its level
//   is L; the next sibling is its mirror;
// - last descendant: the end of the run of following items deeper than L.
// Per-level storage is a stack or a map, never an array indexed by level,
// so no level value makes a build reach outside its storage.

struct TreeRecordScan {
  std::vector<int64_t> starts;  // first text byte of each item
  std::vector<int32_t> levels;
};

// Reads the records of an item buffer, at most `itemCount` of them. False
// when the buffer holds fewer records than that, or when `stop` was set;
// the scan then holds what was found (nothing when the buffer is too short
// for that many records at all).
bool ScanTreeRecords(const uint8_t* data, size_t size, int32_t itemCount, int32_t headerSize,
                     TreeRecordScan& out, const std::atomic<bool>* stop = nullptr);

// One entry per item; -1 for none.
std::vector<int32_t> BuildParentTable(const std::vector<int32_t>& levels);
// -1 for none in both.
void BuildSiblingTables(const std::vector<int32_t>& levels, std::vector<int32_t>& previous,
                        std::vector<int32_t>& next);
// 0 for an item without descendants (item 0 is nobody's descendant).
std::vector<int32_t> BuildLastDescendantTable(const std::vector<int32_t>& levels);
