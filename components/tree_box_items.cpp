// The item buffer of the tree box and the operations on its items.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "components/record_marker.h"
#include "components/tree_box.h"
#include "components/tree_box_tables.h"
#include "platform/ui/application.h"

namespace {

// Stores the lowest byte first, whatever the machine's byte order: 258 becomes 2, 1, 0, 0.
// Shifting an unsigned copy keeps negative values well defined.
void PutInt32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// Reads byte by byte, so p needs no alignment. The caller must make sure that four bytes are
// there.
int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// A signed copy of the length, because offsets are signed and use -1 for "none".
constexpr int64_t kMarker = static_cast<int64_t>(kRecordMarkerLength);

// Shared by all trees in the process and atomic, so two trees do not draw the same number.
std::atomic<uint64_t> g_lastChangeNumber{0};

// The last marker at an even offset that ends at or before `end`, or -1.
int64_t FindLastEvenMarker(const CByteBuffer& buffer, int64_t end) {
  while (end >= kMarker) {
    const int64_t hit =
        buffer.FindLast(kRecordMarker, kRecordMarkerLength, static_cast<size_t>(end));
    if (hit < 0) return -1;
    if (hit % 2 == 0) return hit;
    // An odd hit is no record boundary. The next search ends one byte before this hit does, which
    // excludes it but still allows an earlier match that overlaps it.
    end = hit + kMarker - 1;
  }
  return -1;
}

// Whether a marker at an even offset begins after `from` and before `to`.
bool HasEvenMarkerBetween(const CByteBuffer& buffer, int64_t from, int64_t to) {
  const uint8_t* data = buffer.Data();
  for (int64_t p = std::max<int64_t>(from + 1 + ((from + 1) & 1), 0); p < to; p += 2) {
    if (std::memcmp(data + p, kRecordMarker, kRecordMarkerLength) == 0) return true;
  }
  return false;
}

// The marker of the record before the one whose marker is at `m`, or -1 for
// the first record. A header may hold the marker's bytes (a value 0x04030201,
// or its last bytes with the next text's first), so a hit found backwards is
// a record's only when no marker begins in the marker and header's length
// before it: a look-alike lies that close behind its own record's marker.
// From such a sure marker the records are stepped through forwards.
int64_t FindPreviousRecordMarker(const CByteBuffer& buffer, int64_t m, int64_t headerSize) {
  int64_t sure = FindLastEvenMarker(buffer, m);
  if (sure < 0) return -1;
  const int64_t span = kMarker + headerSize;
  while (HasEvenMarkerBetween(buffer, sure - span, sure)) {
    sure = FindLastEvenMarker(buffer, sure + kMarker - 1);
    if (sure < 0) return -1;
  }
  for (;;) {
    const int64_t next = FindRecordMarker(buffer, static_cast<size_t>(sure + span));
    if (next < 0 || next >= m) return sure;
    sure = next;
  }
}

// Swaps 0 with 2 and 1 with 3. Values from 2 up count as open, and the low bit, which ExpandItem
// treats as bold, survives the change. Unknown values come back as they are.
uint8_t ToggledExpandState(uint8_t e) {
  switch (e) {
    case 0:
      return 2;
    case 2:
      return 0;
    case 1:
      return 3;
    case 3:
      return 1;
    default:
      return e;
  }
}

}  // namespace

// --- Records -----------------------------------------------------------------

int64_t rg_CorvaneShuXingKuang::MarkerOf(const TreeItemLocation& location) const {
  // A record is its text, then the marker, then the header, and headerEnd is the header's last
  // byte. With headerEnd 59 and a 26-byte header, the header starts at 34 and the marker ends
  // right before it.
  return location.headerEnd + 1 - headerSize_ - kMarker;
}

bool rg_CorvaneShuXingKuang::ValidLocation(const TreeItemLocation& location) const {
  if (!location.IsSet() || location.start % 2 != 0) return false;
  if (location.headerEnd >= static_cast<int64_t>(itemBuffer.Size())) return false;
  const int64_t m = MarkerOf(location);
  if (m < location.start) return false;
  // The first marker found from start must be the one computed from headerEnd, which exposes most
  // stale locations. The index is not checked: a location of some other item passes as well.
  return FindRecordMarker(itemBuffer, static_cast<size_t>(location.start),
                          static_cast<size_t>(m + kMarker)) == m;
}

// The integers lie at 0 for the level, 4 and 8 for the images, 12 for the user value, and 18 and
// 22 for the text and back colours. There is no bounds check, so the location must have been
// resolved first.
int32_t rg_CorvaneShuXingKuang::HeaderInt(const TreeItemLocation& location, int offset) const {
  return GetInt32(itemBuffer.Data() + MarkerOf(location) + kMarker + offset);
}

uint8_t rg_CorvaneShuXingKuang::HeaderByte(const TreeItemLocation& location, int offset) const {
  return itemBuffer.Data()[MarkerOf(location) + kMarker + offset];
}

bool rg_CorvaneShuXingKuang::NextItem(TreeItemLocation& location) const {
  // Only headerEnd is used to go on, so a fresh location with headerEnd -1 leads to the first
  // item.
  const int64_t from = location.headerEnd + 1;
  const int64_t m = FindRecordMarker(itemBuffer, static_cast<size_t>(from));
  // A last record whose header is cut short counts as the end. The location is changed only on
  // success.
  if (m < 0 || m + kMarker + headerSize_ > static_cast<int64_t>(itemBuffer.Size())) return false;
  location.start = from;
  location.headerEnd = m + kMarker + headerSize_ - 1;
  location.level = GetInt32(itemBuffer.Data() + m + kMarker);
  return true;
}

bool rg_CorvaneShuXingKuang::PreviousItem(TreeItemLocation& location) const {
  if (location.start <= 0) return false;
  const int64_t headerEnd = location.start - 1;
  const int64_t m = headerEnd + 1 - headerSize_ - kMarker;
  if (m < 0) return false;
  const int64_t before = FindPreviousRecordMarker(itemBuffer, m, headerSize_);
  location.start = before < 0 ? 0 : before + kMarker + headerSize_;
  location.headerEnd = headerEnd;
  location.level = GetInt32(itemBuffer.Data() + m + kMarker);
  return location.start <= m;
}

// Common entry check of the item methods. A null location is redirected to the caller's own one,
// so it can be used afterwards either way. A location that is already filled is checked and its
// level read afresh, but the caller must make sure it belongs to this item.
bool rg_CorvaneShuXingKuang::Resolve(int32_t item, TreeItemLocation*& location,
                                     TreeItemLocation& own) {
  if (item < 0 || item >= itemCount) return false;
  if (!location) location = &own;
  if (location->IsSet()) {
    if (!ValidLocation(*location)) return false;
    location->level = HeaderInt(*location, 0);
    return true;
  }
  return LocateItem(item, *location);
}

void rg_CorvaneShuXingKuang::AppendRecord(CByteBuffer& buffer, const CWString& text, int32_t level,
                                          int32_t image, int32_t selectedImage, int32_t userValue,
                                          uint8_t expandState, uint8_t checkState) const {
  AppendRecordText(buffer, text);
  buffer.Append(kRecordMarker, kRecordMarkerLength);
  uint8_t header[kHeaderSize];
  PutInt32(header + 0, level);
  PutInt32(header + 4, image);
  PutInt32(header + 8, selectedImage);
  PutInt32(header + 12, userValue);
  header[16] = expandState;
  header[17] = checkState;
  // -1 stands for no colour of its own, the same value the colour getters return when colours are
  // off.
  PutInt32(header + 18, -1);
  PutInt32(header + 22, -1);
  // The colours come last, so the shorter header simply leaves them off.
  buffer.Append(header, static_cast<size_t>(headerSize_));
}

// --- Addressing ----------------------------------------------------------------

bool rg_CorvaneShuXingKuang::LocateItem(int32_t item, TreeItemLocation& location,
                                        int32_t fromItem) {
  if (item < 0 || item >= itemCount) return false;
  TreeItemLocation at;
  int32_t counter = -1;
  // If the caller already knows the location of an earlier item, the walk starts there and not at
  // the beginning.
  if (fromItem >= 0 && fromItem < item && ValidLocation(location)) {
    at = location;
    counter = fromItem;
  } else if (IsOffsetCacheValid()) {
    const int64_t start = GetItemStartOffset(item);
    // The cursor is put right before the item, so one NextItem call reads it. Item 0 has offset 0
    // and is one step from the fresh cursor anyway.
    if (start > 0) {
      at.headerEnd = start - 1;
      counter = item - 1;
    }
  }
  for (; counter < item; ++counter) {
    if (!NextItem(at)) return false;
  }
  location = at;
  return true;
}

// Returns the first item after the whole subtree and moves the location there: item 3 with 4
// descendants gives 8. The result is itemCount when nothing follows, and the location then does
// not name a next item.
int32_t rg_CorvaneShuXingKuang::SkipSubtree(int32_t item, TreeItemLocation& location) {
  TreeItemExtent extent;
  const int32_t d = GetSubtreeExtent(item, &location, &extent, false);
  if (d < 0) return itemCount;
  const int32_t next = item + d + 1;
  if (next >= itemCount) return itemCount;
  TreeItemLocation after;
  // Without descendants extent.last is -1, so the item's own header end is used.
  after.headerEnd = d > 0 ? extent.last : location.headerEnd;
  if (!NextItem(after)) return itemCount;
  location = after;
  return next;
}

// Returns the number of descendants, plus one with includeSelf, or -1 if the item cannot be
// resolved. Items lie depth first, so a subtree is one unbroken run of bytes and its extent can be
// cut or copied as a block.
int32_t rg_CorvaneShuXingKuang::GetSubtreeExtent(int32_t item, TreeItemLocation* location,
                                                 TreeItemExtent* extent, bool includeSelf) {
  TreeItemLocation own;
  if (!Resolve(item, location, own)) return -1;
  int32_t last = item;
  int64_t lastByte = location->headerEnd;
  // Both tables are needed: one names the last descendant, the other turns that index into a byte
  // offset.
  if (TableValid(kLastDescendantTable) && IsOffsetCacheValid()) {
    const int32_t d = Table(kLastDescendantTable).lastDescendant[item];
    if (d > item) {
      last = d;
      if (extent)  // a count alone needs no offset
        lastByte = d + 1 < itemCount ? GetItemStartOffset(d + 1) - 1
                                     : static_cast<int64_t>(itemBuffer.Size()) - 1;
    }
  } else {
    // Without tables, the walk goes on while items are deeper than this one. Levels 0, 1, 2, 1, 0
    // give 3 descendants for the first item.
    TreeItemLocation walk = *location;
    while (last + 1 < itemCount) {
      TreeItemLocation next = walk;
      if (!NextItem(next) || next.level <= location->level) break;
      walk = next;
      ++last;
    }
    lastByte = walk.headerEnd;
  }
  const int32_t count = last - item;
  if (extent) {
    // This is the level of the children, not of the item, held in 64 bits so that adding one
    // cannot overflow.
    extent->level = static_cast<int64_t>(location->level) + 1;
    if (includeSelf) {
      extent->first = location->start;
      extent->last = lastByte;
    } else {
      // With no descendants, first is still the place where a child would go, and last is -1.
      extent->first = location->headerEnd + 1;
      extent->last = count > 0 ? lastByte : -1;
    }
  }
  return count + (includeSelf ? 1 : 0);
}

// Counts the records whose marker starts between first and last, both included. A record whose
// text begins in the range but whose marker lies behind it is not counted.
int32_t rg_CorvaneShuXingKuang::CountItemsInRange(int64_t first, int64_t last) {
  if (first < 0) first = 0;
  last = std::min<int64_t>(last, static_cast<int64_t>(itemBuffer.Size()) - 1);
  if (last < first) return 0;
  if (IsOffsetCacheValid()) {
    // Item k's marker ends right before item k + 1's start.
    const auto& starts = Table(kOffsetTable).starts;
    auto markerOf = [&](int32_t k) {
      // The last item has no successor, so the end of the buffer takes the place of the next
      // start.
      const int64_t next = k + 1 < itemCount ? static_cast<int64_t>(starts[k + 1])
                                             : static_cast<int64_t>(itemBuffer.Size());
      return next - headerSize_ - kMarker;
    };
    int32_t lo = 0, hi = itemCount;  // first k with marker >= first
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (markerOf(mid) < first)
        lo = mid + 1;
      else
        hi = mid;
    }
    // Starts from the first result, since no earlier marker can lie beyond last. The difference of
    // the two indexes is the count.
    int32_t lo2 = lo, hi2 = itemCount;  // first k with marker > last
    while (lo2 < hi2) {
      const int32_t mid = lo2 + (hi2 - lo2) / 2;
      if (markerOf(mid) <= last)
        lo2 = mid + 1;
      else
        hi2 = mid;
    }
    return lo2 - lo;
  }
  int32_t count = 0;
  // Records begin at even offsets, so an odd start is rounded up: 7 becomes 8.
  int64_t pos = first + (first % 2);
  for (;;) {
    const int64_t m = FindRecordMarker(itemBuffer, static_cast<size_t>(pos));
    if (m < 0 || m > last) break;
    ++count;
    // Jumps over the header, so header bytes that happen to look like a marker are not taken for
    // one.
    pos = m + kMarker + headerSize_;
  }
  return count;
}

bool rg_CorvaneShuXingKuang::HasChildren(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  if (!Resolve(item, location, own) || item + 1 >= itemCount) return false;
  // Looking at the next item is enough, because a first child directly follows its parent. It must
  // be exactly one level deeper.
  TreeItemLocation next = *location;
  return NextItem(next) &&
         static_cast<int64_t>(next.level) == static_cast<int64_t>(location->level) + 1;
}

int32_t rg_CorvaneShuXingKuang::GetParentItem(int32_t item, TreeItemLocation* location,
                                              TreeItemLocation* parentLocation) {
  TreeItemLocation own, ownParent;
  // Without a place to put it, the table form need not locate the parent.
  const bool wantLocation = parentLocation != nullptr;
  if (!parentLocation) parentLocation = &ownParent;
  // Cleared up front, so a caller that gets -1 back does not keep an older parent's location.
  parentLocation->start = parentLocation->headerEnd = parentLocation->level = -1;
  if (!Resolve(item, location, own)) return -1;
  if (location->level <= 0) return -1;
  int32_t parent = -1;
  if (IsParentCacheValid()) {
    parent = Table(kParentTable).parent[item];
    if (parent >= 0 && wantLocation && !LocateItem(parent, *parentLocation)) parent = -1;
  } else {
    // Walks back to the nearest item exactly one level up. With levels 0, 1, 2, 2 the last item
    // passes its sibling and finds item 1.
    const int64_t wanted = static_cast<int64_t>(location->level) - 1;
    TreeItemLocation walk = *location;
    for (int32_t k = item - 1; k >= 0; --k) {
      if (!PreviousItem(walk)) break;
      if (walk.level == wanted) {
        parent = k;
        *parentLocation = walk;
        break;
      }
    }
  }
  if (parent < 0) parentLocation->start = parentLocation->headerEnd = parentLocation->level = -1;
  return parent;
}

int32_t rg_CorvaneShuXingKuang::GetPreviousSibling(int32_t item, TreeItemLocation* location,
                                                   TreeItemLocation* siblingLocation) {
  return Sibling(item, location, siblingLocation, false);
}

int32_t rg_CorvaneShuXingKuang::GetNextSibling(int32_t item, TreeItemLocation* location,
                                               TreeItemLocation* siblingLocation) {
  return Sibling(item, location, siblingLocation, true);
}

// Finds the neighbour on the same level under the same parent, or -1. Unlike GetParentItem, it
// leaves siblingLocation as it was when there is none.
int32_t rg_CorvaneShuXingKuang::Sibling(int32_t item, TreeItemLocation* location,
                                        TreeItemLocation* siblingLocation, bool forward) {
  TreeItemLocation own, ownSibling;
  const bool wantLocation = siblingLocation != nullptr;
  if (!siblingLocation) siblingLocation = &ownSibling;
  if (!Resolve(item, location, own)) return -1;
  if (IsSiblingCacheValid()) {
    const auto& links = Table(kSiblingTable).siblings[item];
    const int32_t sibling = forward ? links.second : links.first;
    // A next link counts only if it points past the item; for a previous link, any index from 0 up
    // will do.
    const bool exists = forward ? sibling > item : sibling >= 0;
    if (exists && (!wantLocation || LocateItem(sibling, *siblingLocation))) return sibling;
    return -1;
  }
  const int32_t step = forward ? 1 : -1;
  TreeItemLocation walk = *location;
  for (int32_t k = item + step; k >= 0 && k < itemCount; k += step) {
    if (!(forward ? NextItem(walk) : PreviousItem(walk))) break;
    // Deeper items belong to a neighbour's subtree and are skipped; a shallower one ends the
    // group. Levels 1, 2, 2, 1 lead from the first item straight to the fourth.
    if (walk.level <= location->level) {
      if (walk.level != location->level) break;
      *siblingLocation = walk;
      return k;
    }
  }
  return -1;
}

// The offset has to be the start of a record. One inside a text would be taken as the start and
// give a shortened text.
bool rg_CorvaneShuXingKuang::LocateItemAtOffset(int64_t offset, TreeItemLocation& location) {
  if (offset < 0) return false;
  TreeItemLocation at;
  at.headerEnd = offset - 1;
  if (!NextItem(at)) return false;
  location = at;
  return true;
}

// --- Reading -------------------------------------------------------------------

CWString rg_CorvaneShuXingKuang::GetItemText(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  if (!Resolve(item, location, own)) return CWString();
  // The text is whatever lies between the record's start and its marker, possibly nothing.
  const int64_t m = MarkerOf(*location);
  return RecordTextFromBytes(itemBuffer.Data() + location->start,
                             static_cast<size_t>(m - location->start));
}

int32_t rg_CorvaneShuXingKuang::GetItemImage(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  return Resolve(item, location, own) ? HeaderInt(*location, 4) : -1;
}

int32_t rg_CorvaneShuXingKuang::GetItemSelectedImage(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  // -1 can also be the stored value, as it is for items made by AppendItem, so it does not prove
  // that the lookup failed.
  return Resolve(item, location, own) ? HeaderInt(*location, 8) : -1;
}

int32_t rg_CorvaneShuXingKuang::GetItemUserValue(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  return Resolve(item, location, own) ? HeaderInt(*location, 12) : 0;
}

int32_t rg_CorvaneShuXingKuang::GetItemExpandState(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  // 255 is none of the states 0 to 3. It also counts as open in tests for 2 or more, so a failed
  // lookup is not taken for a closed item.
  return Resolve(item, location, own) ? HeaderByte(*location, 16) : 255;
}

int32_t rg_CorvaneShuXingKuang::GetItemCheckState(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  return Resolve(item, location, own) ? HeaderByte(*location, 17) : 255;
}

int32_t rg_CorvaneShuXingKuang::GetItemLevel(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  return Resolve(item, location, own) ? location->level : -1;
}

int32_t rg_CorvaneShuXingKuang::GetItemTextColour(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  // With colours off the header has no such bytes, so the method must return before reading them.
  if (itemColoursOff_ || !Resolve(item, location, own)) return -1;
  return HeaderInt(*location, 18);
}

int32_t rg_CorvaneShuXingKuang::GetItemBackColour(int32_t item, TreeItemLocation* location) {
  TreeItemLocation own;
  if (itemColoursOff_ || !Resolve(item, location, own)) return -1;
  return HeaderInt(*location, 22);
}

int32_t rg_CorvaneShuXingKuang::GetSelectedItem() {
  // Corrects the field as well as the result, so code that reads selectedItem directly afterwards
  // gets a usable value.
  if (selectedItem < -1 || selectedItem >= itemCount) selectedItem = -1;
  return selectedItem;
}

// --- Changing --------------------------------------------------------------------

uint64_t rg_CorvaneShuXingKuang::NewChangeNumber() { return ++g_lastChangeNumber; }

// Must follow each change of texts or item order. The painted row lists are emptied because their
// indexes may name other items now.
void rg_CorvaneShuXingKuang::MarkChanged() {
  changeNumber_ = NewChangeNumber();
  rowItems.clear();
  rowGlyphX.clear();
  rowCheckX.clear();
  rowLabelStart.clear();
  rowLabelEnd.clear();
}

// Call it after itemCount has its new value, since the old count is worked out from that. Removing
// 3 of 10 items and inserting 1 leaves 8, and 8 - 1 + 3 gives 10 again.
void rg_CorvaneShuXingKuang::ItemsChanged(int32_t at, int32_t removed, int32_t inserted) {
  MarkChanged();
  const int32_t end = at + removed;
  const int32_t oldCount = itemCount - inserted + removed;
  // Only indexes that named items move; -1 and stale ones stay as they are.
  auto follow = [&](int32_t& index) {
    // Items behind the removed range move by the difference. With at 2, 3 removed and 1 inserted,
    // index 7 becomes 5.
    if (index >= end && index < oldCount) index += inserted - removed;
  };
  auto inRemoved = [&](int32_t index) { return removed > 0 && index >= at && index < end; };
  // A selection inside the removed range keeps its number. GetSelectedItem turns it into -1 if it
  // now lies past the end.
  follow(selectedItem);
  if (inRemoved(hotItem)) hotItem = -1;
  follow(hotItem);
  if (inRemoved(notifiedHotItem)) notifiedHotItem = -1;
  follow(notifiedHotItem);
  if (editedItem_ >= 0) {
    if (inRemoved(editedItem_)) {
      // The edited item no longer exists, so the edit is dropped without a commit.
      CloseLabelEditor();
    } else {
      follow(editedItem_);
    }
  }
  const int32_t topBefore = topItem;
  follow(topItem);
  if (topItem != topBefore) topShifted_ = true;
  if (topItem >= itemCount) topGone_ = true;
}

void rg_CorvaneShuXingKuang::RepaintIfAuto() {
  if (autoRedraw == 1) Repaint(-1);
}

bool rg_CorvaneShuXingKuang::SetItemColoursOff(bool off) {
  // One header size applies to the whole buffer, so it can change only while there are no records
  // to misread.
  if (!itemBuffer.IsEmpty() || itemCount != 0) return false;
  itemColoursOff_ = off ? 1 : 0;
  headerSize_ = off ? kHeaderSizeNoColours : kHeaderSize;
  return true;
}

void rg_CorvaneShuXingKuang::Clear() {
  itemBuffer.Clear();
  itemCount = 0;
  // Every index is reset by hand below, so the shifting done by ItemsChanged is not needed here.
  // Neither a repaint nor an event follows.
  MarkChanged();
  CloseLabelEditor();
  selectedItem = -1;
  hotItem = -1;
  notifiedHotItem = -1;
  topItem = 0;
  topGone_ = false;
  topShifted_ = true;
}

void rg_CorvaneShuXingKuang::AppendItem(const CWString& text, int32_t image, int32_t userValue,
                                        int32_t expandState, int32_t level) {
  // The level is stored as given and not compared with the item before. The caller has to append
  // in depth-first order.
  AppendRecord(itemBuffer, text, level, image, -1, userValue, static_cast<uint8_t>(expandState), 0);
  ++itemCount;
  ItemsChanged(itemCount - 1, 0, 1);
}

void rg_CorvaneShuXingKuang::MakeItemRecord(CByteBuffer& buffer, const CWString& text,
                                            int32_t image, int32_t selectedImage,
                                            int32_t level) const {
  // The record uses this tree's current header size, so the buffer suits only trees with the same
  // colour setting.
  AppendRecord(buffer, text, level, image, selectedImage, 0, 0, 0);
}

// Adds the item as the last child of parent, or at the end of the list as a root when parent is
// negative. Returns the new index, or -1 if parent does not exist. A location passed in describes
// the parent, before and after the call.
int32_t rg_CorvaneShuXingKuang::InsertItem(int32_t parent, const CWString& text, int32_t image,
                                           int32_t selectedImage, int32_t userValue,
                                           int32_t checkState, TreeItemLocation* location,
                                           bool noRepaint) {
  int64_t offset = static_cast<int64_t>(itemBuffer.Size());
  int32_t level = 0;
  int32_t index = itemCount;
  if (parent >= 0) {
    TreeItemLocation own;
    if (!location) location = &own;
    TreeItemExtent extent;
    const int32_t d = GetSubtreeExtent(parent, location, &extent, false);
    if (d < 0) return -1;
    // Behind the whole subtree and not just behind the parent: parent 2 with 3 descendants puts
    // the new item at index 6.
    offset = d > 0 ? extent.last + 1 : location->headerEnd + 1;
    level = static_cast<int32_t>(std::clamp<int64_t>(extent.level, INT32_MIN, INT32_MAX));
    index = parent + d + 1;
  }
  CByteBuffer record;
  AppendRecord(record, text, level, image, selectedImage, userValue, 0,
               static_cast<uint8_t>(checkState));
  auto& bytes = itemBuffer.Bytes();
  bytes.insert(bytes.begin() + offset, record.Bytes().begin(), record.Bytes().end());
  ++itemCount;
  ItemsChanged(index, 0, 1);
  if (!noRepaint) RepaintIfAuto();
  return index;
}

int32_t rg_CorvaneShuXingKuang::ReplaceItemSubtree(int32_t item, int32_t mode,
                                                   const CByteBuffer& newItems, int32_t newCount,
                                                   TreeItemLocation* location) {
  TreeItemLocation own;
  if (!Resolve(item, location, own)) return 0;
  // Read now, because the bytes it comes from may be erased further down.
  const uint8_t expandState = HeaderByte(*location, 16);
  TreeItemExtent extent;
  const int32_t r = GetSubtreeExtent(item, location, &extent, mode == kReplaceWithItem);
  if (r < 0) return 0;
  auto& bytes = itemBuffer.Bytes();
  const int32_t at = mode == kReplaceWithItem ? item : item + 1;
  // newCount is taken on trust and has to match the records in newItems; otherwise itemCount no
  // longer fits the buffer.
  const int32_t added = newItems.IsEmpty() ? 0 : std::max(newCount, 0);
  // Possible only when the item itself stays and has no descendants. The new records go right
  // behind it, and the method returns without a repaint or an event.
  if (r == 0) {
    if (!newItems.IsEmpty()) {
      const int64_t offset = location->headerEnd + 1;
      bytes.insert(bytes.begin() + offset, newItems.Bytes().begin(), newItems.Bytes().end());
      itemCount += added;
      ItemsChanged(at, 0, added);
    }
    return 0;
  }
  // Worked on as a copy, because one byte in it is changed before it goes in.
  CByteBuffer replacement = newItems;
  if (!replacement.IsEmpty() && mode != kRefreshChildren) {
    const int64_t m = FindRecordMarker(replacement, 0);
    // The first new record takes over the old item's expand state at header byte 16, provided the
    // buffer reaches that far.
    if (m >= 0 && m + kMarker + 17 <= static_cast<int64_t>(replacement.Size()))
      replacement.Data()[m + kMarker + 16] = expandState;
  }
  // extent.last is inclusive, while erase wants the position after it.
  bytes.erase(bytes.begin() + extent.first, bytes.begin() + extent.last + 1);
  bytes.insert(bytes.begin() + extent.first, replacement.Bytes().begin(),
               replacement.Bytes().end());
  itemCount += added - r;
  if (itemCount < 0) itemCount = 0;
  ItemsChanged(at, r, added);
  CObjectPointer self = self_.Pointer();
  RepaintIfAuto();
  // The repaint may have destroyed the box. The removed count is a local and can still be
  // returned.
  if (!self.IsSet()) return r;
  FireSelectionChanged(GetSelectedItem(), kByProgram);
  return r;
}

// Changes text, expand state and check state in one go. A null text and a state of -1 leave the
// value alone; -2 toggles or advances it. As bytes these codes are 255 and 254, so neither can be
// stored as a state.
bool rg_CorvaneShuXingKuang::SetItemFields(int32_t item, const CWString* text, int32_t expandState,
                                           int32_t checkState, TreeItemLocation* location,
                                           bool noRepaint) {
  TreeItemLocation own;
  if (!Resolve(item, location, own)) return false;
  if (text) {
    const std::string newText = RecordTextBytes(*text);
    const int64_t m = MarkerOf(*location);
    auto& bytes = itemBuffer.Bytes();
    bytes.erase(bytes.begin() + location->start, bytes.begin() + m);
    bytes.insert(bytes.begin() + location->start, newText.begin(), newText.end());
    // Keeps the caller's location usable: replacing 10 bytes of text by 14 moves headerEnd up by
    // 4.
    location->headerEnd += static_cast<int64_t>(newText.size()) - (m - location->start);
    // No index moves with zero counts, but the change number is renewed and the row lists are
    // emptied.
    ItemsChanged(item, 0, 0);
  }
  // Taken only after the text is in place, since inserting may move the whole buffer.
  uint8_t* header = itemBuffer.Data() + MarkerOf(*location) + kMarker;
  const uint8_t before = header[16];
  const uint8_t e = static_cast<uint8_t>(expandState);
  if (e == 254) {
    header[16] = ToggledExpandState(before);
  } else if (e != 255) {
    header[16] = e;
  }
  const uint8_t c = static_cast<uint8_t>(checkState);
  if (c == 254) {
    // Check state 3 does not take part in the cycle. In mode 2 the others go 0, 1, 0; in other
    // modes 0, 1, 2, 0.
    if (header[17] != 3) {
      const int top = checkMode == 2 ? 1 : 2;
      header[17] = header[17] + 1 > top ? 0 : header[17] + 1;
    }
  } else if (c != 255) {
    header[17] = c;
  }
  // Reported only when the item crosses between closed and open. A change from 0 to 1 is only a
  // bold change.
  if ((before >= 2) != (header[16] >= 2)) VisibleExpandChanged(item, header[16] >= 2);
  if (!noRepaint) RepaintIfAuto();
  return true;
}

bool rg_CorvaneShuXingKuang::SetItemExpandState(int32_t item, int32_t state,
                                                TreeItemLocation* location, bool noRepaint) {
  return SetItemFields(item, nullptr, state, -1, location, noRepaint);
}

bool rg_CorvaneShuXingKuang::SetItemCheckState(int32_t item, int32_t state, bool cycle,
                                               TreeItemLocation* location, bool noRepaint) {
  // With cycle set, the state argument is ignored.
  return SetItemFields(item, nullptr, -1, cycle ? -2 : state, location, noRepaint);
}

bool rg_CorvaneShuXingKuang::ExpandItem(int32_t item, bool expand, bool toggle,
                                        TreeItemLocation* location) {
  TreeItemLocation own;
  if (!Resolve(item, location, own)) return false;
  uint8_t& state = itemBuffer.Data()[MarkerOf(*location) + kMarker + 16];
  const uint8_t before = state;
  const bool bold = before == 1 || before == 3;
  if (toggle) {
    state = ToggledExpandState(before);
  } else {
    // Keeps the bold bit: opening turns 1 into 3 and 0 into 2, and closing reverses that.
    state = expand ? (bold ? 3 : 2) : (bold ? 1 : 0);
  }
  if ((before >= 2) != (state >= 2)) VisibleExpandChanged(item, state >= 2);
  RepaintIfAuto();
  return true;
}

// --- Lists -------------------------------------------------------------------------

int32_t rg_CorvaneShuXingKuang::ListCheckedItems(std::vector<int32_t>& items,
                                                 std::vector<int64_t>& starts) {
  items.clear();
  starts.clear();
  TreeItemLocation at;
  for (int32_t i = 0; i < itemCount && NextItem(at); ++i) {
    // Only state 1 counts as checked; 2 and 3 are left out. The two lists run in parallel, item
    // and start offset.
    if (HeaderByte(at, 17) == 1) {
      items.push_back(i);
      starts.push_back(at.start);
    }
  }
  return static_cast<int32_t>(items.size());
}

int32_t rg_CorvaneShuXingKuang::ListItemsAtLevel(int32_t level, std::vector<int32_t>& items,
                                                 std::vector<int64_t>& starts, int32_t parent) {
  items.clear();
  starts.clear();
  int32_t first = 0, last = itemCount - 1;
  int64_t wanted = level;
  TreeItemLocation at;
  if (parent >= 0) {
    TreeItemLocation location;
    const int32_t d = GetSubtreeExtent(parent, &location, nullptr, false);
    if (d < 0) return 0;
    // Level -1 together with a parent asks for its direct children.
    if (level == -1) wanted = static_cast<int64_t>(location.level) + 1;
    first = parent + 1;
    last = parent + d;
    // The cursor starts on the parent, so the first NextItem call reads item parent + 1, in step
    // with i. Parent 4 with 3 descendants covers items 5 to 7.
    at = location;
  }
  for (int32_t i = first; i <= last && NextItem(at); ++i) {
    if (at.level == wanted) {
      items.push_back(i);
      starts.push_back(at.start);
    }
  }
  return static_cast<int32_t>(items.size());
}

int32_t rg_CorvaneShuXingKuang::FindRootItemWithImage2() {
  TreeItemLocation at;
  for (int32_t i = 0; i < itemCount && NextItem(at); ++i) {
    if (at.level == 0 && HeaderInt(at, 4) == 2) return i;
  }
  return -1;
}

// --- Snapshot and images -------------------------------------------------------------

CByteBuffer rg_CorvaneShuXingKuang::ExportItems() {
  CByteBuffer out;
  uint8_t head[8];
  // Eight bytes come first, the count and the selection, followed by the records as they are in
  // memory. The colour setting is not stored, so the importing tree must use the same header size.
  PutInt32(head, itemCount);
  PutInt32(head + 4, GetSelectedItem());
  out.Append(head, 8);
  out.Append(itemBuffer.Data(), itemBuffer.Size());
  return out;
}

// All checks come before the first change, so a refused buffer leaves the tree as it was.
bool rg_CorvaneShuXingKuang::ImportItems(const CByteBuffer& bytes) {
  if (bytes.Size() < 8) return false;
  const int32_t count = GetInt32(bytes.Data());
  int32_t selection = GetInt32(bytes.Data() + 4);
  if (count < 0) return false;
  const uint8_t* records = bytes.Data() + 8;
  const size_t size = bytes.Size() - 8;
  TreeRecordScan scan;
  if (!ScanTreeRecords(records, size, count, headerSize_, scan)) return false;
  // Whole records, nothing after the last one.
  const size_t end =
      count == 0 ? 0
                 : static_cast<size_t>(FindRecordMarker(records, size, scan.starts.back())) +
                       kMarker + headerSize_;
  if (end != size) return false;
  for (int32_t i = 0; i < count; ++i) {
    // The first item must be at level 0, and later ones at most one deeper than the item before.
    // Levels 0, 1, 2, 0 are accepted; 0, 1, 3 are refused.
    const int64_t previous = i == 0 ? -1 : scan.levels[i - 1];
    if (scan.levels[i] < 0 || scan.levels[i] > previous + 1) return false;
  }
  // A selection out of range does not refuse the import; it just means none.
  if (selection < -1 || selection >= count) selection = -1;
  itemBuffer = CByteBuffer(records, size);
  itemCount = count;
  MarkChanged();
  CloseLabelEditor();
  selectedItem = selection;
  hotItem = -1;
  notifiedHotItem = -1;
  topItem = 0;
  topGone_ = false;
  topShifted_ = true;
  CObjectPointer self = self_.Pointer();
  RepaintIfAuto();
  // An event is fired only if something is selected after the import.
  if (self.IsSet() && selectedItem != -1) FireSelectionChanged(selectedItem, kByProgram);
  return true;
}

void rg_CorvaneShuXingKuang::AddImageFromResource(int32_t resourceNumber) {
  rg_WeiTuDuiXiangLei picture = CAppInstance::LoadPictureResource(resourceNumber);
  images.Add(picture);
  imageTransparentColours.Add(0xFFFFFF);
  // The icon size follows the image added last. A height of 0 drops the whole image list,
  // including earlier images.
  iconSize = picture.GetHeight();
  if (iconSize == 0) {
    images.Clear();
    imageTransparentColours.Clear();
  }
  RepaintIfAuto();
}

void rg_CorvaneShuXingKuang::LoadDefaultIcons() {
  const rg_WeiTuDuiXiangLei strip = CAppInstance::LoadPictureResource(529);
  const int32_t h = strip.GetHeight();
  // Left before anything is cleared, so a failed load keeps the present icons and avoids dividing
  // by zero below.
  if (h == 0) return;
  iconSize = h;
  images.Clear();
  imageTransparentColours.Clear();
  // The strip is cut into squares as wide as it is high: 64 by 16 gives 4 icons. Columns left over
  // at the right are dropped.
  for (int32_t k = 0; k < strip.GetWidth() / h; ++k) {
    images.Add(strip.Crop(k * h, 0, h, h));
    imageTransparentColours.Add(-1);
  }
  if (images.GetCount() < 1) iconSize = 0;
}
