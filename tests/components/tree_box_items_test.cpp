#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "base/data_stream.h"
#include "components/tree_box.h"
#include "components/tree_index_builds.h"
#include "platform/ui/ui_thread.h"

namespace {

using Tree = rg_CorvaneShuXingKuang;

// Lowest byte first, so 1 gives 01 00 00 00. The cast to unsigned makes the shifts well defined
// for negative values too; -1 gives four FF bytes.
std::vector<uint8_t> Le32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

void Put(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A record as the tree stores it, written out by hand.
std::vector<uint8_t> Record(const std::u16string& text, int32_t level, int32_t image,
                            int32_t selectedImage, int32_t user, uint8_t expand, uint8_t check,
                            bool colours, int32_t textColour = -1, int32_t backColour = -1) {
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  Put(out, {1, 2, 3, 4});
  Put(out, Le32(level));
  Put(out, Le32(image));
  Put(out, Le32(selectedImage));
  Put(out, Le32(user));
  out.push_back(expand);
  out.push_back(check);
  if (colours) {
    Put(out, Le32(textColour));
    Put(out, Le32(backColour));
  }
  return out;
}

// A snapshot is eight bytes, the item count and then the selected index, followed by the records
// with nothing between them. It holds no flag for the header size.
CByteBuffer Snapshot(int32_t count, int32_t selected, const std::vector<uint8_t>& records) {
  std::vector<uint8_t> out = Le32(count);
  Put(out, Le32(selected));
  Put(out, records);
  return CByteBuffer(out);
}

// Builds the tables of the current buffer and installs them.
void InstallTables(Tree& tree) {
  // The order matters: joining waits until the builds have ended and posted their results, and
  // only the pending UI calls put those results into the tree. Running the calls before the join
  // could find nothing to install.
  tree.StartIndexBuilds();
  tree.JoinIndexBuilds();
  RunPendingUiCalls();
}

// Holds calls posted to the UI thread until a test runs them, so a test decides when a finished
// build reaches its tree. The mode outlives a single test, so it is switched back at the end.
class ManualUiCalls : public ::testing::Test {
 protected:
  void SetUp() override { SetManualUiCalls(true); }
  void TearDown() override {
    // Runs what is still queued before the mode changes, so no call from this test is left for the
    // next one.
    RunPendingUiCalls();
    SetManualUiCalls(false);
  }
};

// --- Records and snapshots ------------------------------------------------------

TEST(TreeBoxItemsTest, RecordAndSnapshotBytesForBothHeaderSizes) {
  // Both header sizes go through the same steps; the setter takes the opposite of `colours`.
  for (bool colours : {true, false}) {
    Tree tree;
    ASSERT_TRUE(tree.SetItemColoursOff(!colours));
    EXPECT_EQ(tree.HeaderSize(), colours ? 26 : 18);
    tree.AppendItem(u"Ab", 4, 77, 2, 0);
    // An empty text adds no bytes, so this record begins directly with its marker.
    tree.AppendItem(u"", -1, 0, 0, 1);
    std::vector<uint8_t> records = Record(u"Ab", 0, 4, -1, 77, 2, 0, colours);
    Put(records, Record(u"", 1, -1, -1, 0, 0, 0, colours));
    EXPECT_EQ(tree.itemBuffer.Bytes(), records);
    tree.selectedItem = 1;
    EXPECT_EQ(tree.ExportItems(), Snapshot(2, 1, records));

    Tree copy;
    // The copy needs the same header size before the import, since the snapshot does not say which
    // one its records use.
    copy.SetItemColoursOff(!colours);
    ASSERT_TRUE(copy.ImportItems(tree.ExportItems()));
    EXPECT_EQ(copy.itemCount, 2);
    EXPECT_EQ(copy.GetSelectedItem(), 1);
    EXPECT_EQ(copy.GetItemText(0).Str(), u"Ab");
    EXPECT_EQ(copy.GetItemUserValue(0), 77);
    EXPECT_EQ(copy.GetItemLevel(1), 1);
  }
  // Colours switch only while the tree is empty.
  Tree tree;
  tree.AppendItem(u"x", 0, 0, 0, 0);
  EXPECT_FALSE(tree.SetItemColoursOff(true));
  EXPECT_EQ(tree.HeaderSize(), 26);
}

TEST(TreeBoxItemsTest, EmptyTree) {
  Tree tree;
  EXPECT_EQ(tree.GetSelectedItem(), -1);
  // Even an empty tree exports eight bytes: count 0 and selection -1.
  EXPECT_EQ(tree.ExportItems(), Snapshot(0, -1, {}));
  EXPECT_EQ(tree.GetItemText(0).Str(), u"");
  // A missing item reads as 255 here, which no expand state used in these tests equals; its level
  // reads as -1.
  EXPECT_EQ(tree.GetItemExpandState(0), 255);
  EXPECT_EQ(tree.GetItemLevel(-1), -1);
  // Item 0 does not exist yet, so it cannot be a parent and nothing is added. Parent -1 means the
  // top level and works on an empty tree.
  EXPECT_EQ(tree.InsertItem(0, u"a", 0, 0, 0, 0), -1);
  EXPECT_EQ(tree.itemCount, 0);
  EXPECT_EQ(tree.InsertItem(-1, u"a", 0, 0, 0, 0), 0);
  EXPECT_EQ(tree.itemCount, 1);
}

TEST(TreeBoxItemsTest, ExportNormalisesTheSelection) {
  Tree tree;
  for (int i = 0; i < 5; ++i) tree.AppendItem(u"i", 0, 0, 0, 0);
  // Only indexes 0 to 4 exist, so 7 names no item. The export writes -1 in its place and also
  // stores -1 in the tree itself.
  tree.selectedItem = 7;
  const CByteBuffer snapshot = tree.ExportItems();
  // Bytes 4 to 7 hold the selection, after the four bytes of the count.
  EXPECT_EQ(std::vector<uint8_t>(snapshot.Bytes().begin() + 4, snapshot.Bytes().begin() + 8),
            Le32(-1));
  EXPECT_EQ(tree.selectedItem, -1);
}

TEST(TreeBoxItemsTest, ImportTakesOnlyWellFormedSnapshots) {
  const bool colours = false;
  std::vector<uint8_t> two = Record(u"a", 0, 0, -1, 0, 0, 0, colours);
  Put(two, Record(u"b", 1, 0, -1, 0, 0, 0, colours));
  // Level 2 directly after level 0 would leave the second item without a parent.
  std::vector<uint8_t> jump = Record(u"a", 0, 0, -1, 0, 0, 0, colours);
  Put(jump, Record(u"b", 2, 0, -1, 0, 0, 0, colours));
  std::vector<uint8_t> truncated = two;
  // Takes away the check byte of the last record, so its header is one byte short.
  truncated.resize(truncated.size() - 1);
  std::vector<uint8_t> trailing = two;
  // Two bytes make one whole UTF-16 unit, so the tail could pass for the start of another text,
  // but no marker follows it.
  trailing.push_back(0);
  trailing.push_back(0);
  struct Case {
    const char* what;
    CByteBuffer bytes;
    bool taken;
  } cases[] = {
      {"seven bytes", CByteBuffer(std::vector<uint8_t>(7, 0)), false},
      {"empty snapshot", Snapshot(0, -1, {}), true},
      {"well formed", Snapshot(2, 1, two), true},
      {"count above the records", Snapshot(3, -1, two), false},
      {"count below the records", Snapshot(1, -1, two), false},
      {"negative count", Snapshot(-1, -1, {}), false},
      {"cut header", Snapshot(2, -1, truncated), false},
      {"bytes after the last record", Snapshot(2, -1, trailing), false},
      {"level jump", Snapshot(2, -1, jump), false},
      {"first level not 0", Snapshot(1, -1, Record(u"a", 1, 0, -1, 0, 0, 0, colours)), false},
      {"26-byte headers", Snapshot(1, -1, Record(u"a", 0, 0, -1, 0, 0, 0, true)), false},
  };
  for (const Case& c : cases) {
    Tree tree;
    // With 18-byte headers set, a 26-byte record leaves eight bytes over after the item, which is
    // why that case is refused.
    tree.SetItemColoursOff(true);
    tree.AppendItem(u"kept", 0, 0, 0, 0);
    // The tree starts with one selected item, so a refused import can be seen to leave count, text
    // and selection as they were.
    tree.selectedItem = 0;
    EXPECT_EQ(tree.ImportItems(c.bytes), c.taken) << c.what;
    if (c.taken) {
      // Exporting again must give the same bytes, which shows that nothing was dropped or
      // rewritten on the way in.
      EXPECT_EQ(tree.ExportItems(), c.bytes) << c.what;
    } else {
      EXPECT_EQ(tree.itemCount, 1) << c.what;
      EXPECT_EQ(tree.GetItemText(0).Str(), u"kept") << c.what;
      EXPECT_EQ(tree.selectedItem, 0) << c.what;
    }
  }
  // A selection naming no item reads -1; the view starts at item 0.
  Tree tree;
  tree.SetItemColoursOff(true);
  tree.topItem = 5;
  ASSERT_TRUE(tree.ImportItems(Snapshot(2, 9, two)));
  EXPECT_EQ(tree.selectedItem, -1);
  EXPECT_EQ(tree.topItem, 0);
}

TEST(TreeBoxItemsTest, MarkerLookingTextsShiftNoLaterItem) {
  Tree tree;
  // U+0201 U+0403 is the marker at an even offset; U+0100 U+0302 U+0004
  // holds it at an odd one.
  tree.AppendItem(u"a\u0201\u0403", 1, 0, 0, 0);
  // In bytes this text is 00 01 02 03 04 00, with the marker starting at offset 1. Texts are made
  // of two-byte units, so a marker at an odd offset does not end one and the text is kept
  // unchanged.
  tree.AppendItem(u"\u0100\u0302\u0004", 2, 0, 0, 1);
  tree.AppendItem(u"last", 3, 0, 0, 1);
  // The two units that spell the marker become one U+FFFD, so the stored text is two units long
  // instead of three. Left as they were, they would end the text early and shift every later
  // record.
  EXPECT_EQ(tree.GetItemText(0).Str(), u"a\uFFFD");
  EXPECT_EQ(tree.GetItemText(1).Str(), u"\u0100\u0302\u0004");
  EXPECT_EQ(tree.GetItemImage(2), 3);
  EXPECT_EQ(tree.GetParentItem(2), 0);
  // Two markers in a row, each replaced by its own U+FFFD: four units in, two stored.
  const CWString edited(u"\u0201\u0403\u0201\u0403");
  EXPECT_TRUE(tree.SetItemFields(1, &edited, -1, -1));
  EXPECT_EQ(tree.GetItemText(1).Str(), u"\uFFFD\uFFFD");
  EXPECT_EQ(tree.GetItemText(2).Str(), u"last");
  // The end offset is inclusive, so the last byte of the buffer is its size less one.
  EXPECT_EQ(tree.CountItemsInRange(0, static_cast<int64_t>(tree.itemBuffer.Size()) - 1), 3);
}

// --- Operations -------------------------------------------------------------------

// root(0) [a(1) [a1(2)] b(3)] other(4)
void FillSample(Tree& tree) {
  // The third argument is the image, set here to the item's own index, and the last one is the
  // level. Items are stored parent first, so the levels alone give the tree its shape.
  tree.AppendItem(u"root", 0, 0, 0, 0);
  tree.AppendItem(u"a", 1, 0, 0, 1);
  tree.AppendItem(u"a1", 2, 0, 0, 2);
  tree.AppendItem(u"b", 3, 0, 0, 1);
  tree.AppendItem(u"other", 4, 0, 0, 0);
}

TEST(TreeBoxItemsTest, InsertAddsTheLastChild) {
  Tree tree;
  FillSample(tree);
  // The subtree of root covers items 0 to 3, so its new last child becomes item 4 and "other"
  // moves on to 5.
  EXPECT_EQ(tree.InsertItem(0, u"c", 5, -1, 9, 1), 4);
  EXPECT_EQ(tree.GetItemLevel(4), 1);
  EXPECT_EQ(tree.GetItemCheckState(4), 1);
  EXPECT_EQ(tree.GetItemText(5).Str(), u"other");
  // Item 2 has no children, so its first child comes directly after it, one level deeper.
  EXPECT_EQ(tree.InsertItem(2, u"deep", 0, 0, 0, 0), 3);
  EXPECT_EQ(tree.GetItemLevel(3), 3);
  // The count is one past the last index, so it names no parent. Five sample items and two
  // successful inserts leave seven.
  EXPECT_EQ(tree.InsertItem(tree.itemCount, u"x", 0, 0, 0, 0), -1);
  EXPECT_EQ(tree.itemCount, 7);
}

TEST(TreeBoxItemsTest, StructureQueries) {
  Tree tree;
  FillSample(tree);
  // The last argument says whether the item itself counts: root has three descendants (a, a1, b),
  // or four items with itself.
  EXPECT_EQ(tree.GetSubtreeExtent(0, nullptr, nullptr, false), 3);
  EXPECT_EQ(tree.GetSubtreeExtent(0, nullptr, nullptr, true), 4);
  EXPECT_EQ(tree.GetSubtreeExtent(9, nullptr, nullptr, true), -1);
  TreeItemExtent extent;
  TreeItemLocation location;
  EXPECT_EQ(tree.GetSubtreeExtent(2, &location, &extent, false), 0);
  // An item without descendants gives an empty byte range: it would begin right after the item's
  // header, and -1 marks that it has no end.
  EXPECT_EQ(extent.first, location.headerEnd + 1);
  EXPECT_EQ(extent.last, -1);
  EXPECT_EQ(tree.GetSubtreeExtent(2, &location, &extent, true), 1);
  // With the item included the range ends on the last byte of its own header, so `headerEnd` is
  // inclusive.
  EXPECT_EQ(extent.last, location.headerEnd);
  EXPECT_TRUE(tree.HasChildren(1));
  EXPECT_FALSE(tree.HasChildren(2));
  EXPECT_EQ(tree.GetParentItem(2), 1);
  EXPECT_EQ(tree.GetParentItem(4), -1);
  EXPECT_EQ(tree.GetPreviousSibling(3), 1);
  EXPECT_EQ(tree.GetPreviousSibling(1), -1);
  EXPECT_EQ(tree.GetNextSibling(1), 3);
  // The last child of a parent has no next sibling, even when a later
  // item of the same level stands under another parent.
  tree.InsertItem(4, u"o1", 0, 0, 0, 0);
  // "o1" is item 5 and has the same level as "b", but "other" at level 0 stands between them and
  // ends the search.
  EXPECT_EQ(tree.GetNextSibling(3), -1);
  EXPECT_EQ(tree.GetNextSibling(0), 4);
  std::vector<int32_t> items;
  std::vector<int64_t> starts;
  EXPECT_EQ(tree.ListItemsAtLevel(1, items, starts), 3);
  EXPECT_EQ(items, (std::vector<int32_t>{1, 3, 5}));
  // With level -1 the parent in the last argument decides: only the children of item 0 are listed,
  // so "o1" under "other" drops out.
  EXPECT_EQ(tree.ListItemsAtLevel(-1, items, starts, 0), 2);
  EXPECT_EQ(items, (std::vector<int32_t>{1, 3}));
  TreeItemLocation at;
  // The second list still holds the byte offset where item 3 starts, and looking that offset up
  // must lead back to the same record.
  ASSERT_TRUE(tree.LocateItemAtOffset(starts[1], at));
  EXPECT_EQ(at.start, starts[1]);
  EXPECT_EQ(tree.GetItemText(3).Str(), u"b");
}

TEST(TreeBoxItemsTest, ReplaceSubtreeModes) {
  {  // Mode 0 with nothing removes the item and its descendants.
    Tree tree;
    FillSample(tree);
    // Root, a, a1 and b go, and the result is the number of items removed.
    EXPECT_EQ(tree.ReplaceItemSubtree(0, Tree::kReplaceWithItem, CByteBuffer(), 0), 4);
    EXPECT_EQ(tree.itemCount, 1);
    EXPECT_EQ(tree.GetItemText(0).Str(), u"other");
  }
  {  // Mode 0 passes the replaced item's expand state on.
    Tree tree;
    FillSample(tree);
    tree.SetItemExpandState(1, 3);
    CByteBuffer records;
    tree.MakeItemRecord(records, u"new", 7, -1, 1);
    // Removes "a" and its child "a1" and puts one record in their place: 5 - 2 + 1 leaves four
    // items. The last argument is the number of records in the buffer.
    EXPECT_EQ(tree.ReplaceItemSubtree(1, Tree::kReplaceWithItem, records, 1), 2);
    EXPECT_EQ(tree.GetItemText(1).Str(), u"new");
    EXPECT_EQ(tree.GetItemExpandState(1), 3);
    EXPECT_EQ(tree.itemCount, 4);
  }
  {  // Mode 2 keeps the new record's own state; without children it only
     // inserts after the item.
    Tree tree;
    FillSample(tree);
    tree.SetItemExpandState(3, 2);
    CByteBuffer records;
    tree.MakeItemRecord(records, u"b1", 0, -1, 2);
    tree.MakeItemRecord(records, u"b2", 0, -1, 2);
    // Item 3 has no children, so nothing is removed and the result is 0. The two records land at 4
    // and 5, and the state 2 of "b" is not passed on to them.
    EXPECT_EQ(tree.ReplaceItemSubtree(3, Tree::kRefreshChildren, records, 2), 0);
    EXPECT_EQ(tree.itemCount, 7);
    EXPECT_EQ(tree.GetItemText(4).Str(), u"b1");
    EXPECT_EQ(tree.GetItemExpandState(4), 0);
    EXPECT_EQ(tree.GetParentItem(5), 3);
  }
}

TEST(TreeBoxItemsTest, FieldsStatesAndCycles) {
  Tree tree;
  FillSample(tree);
  const CWString longer(u"a much longer text");
  // The -1 leaves the expand state alone while text and check state change. The longer text moves
  // every later record, which is why items 2 and 4 are read again below.
  EXPECT_TRUE(tree.SetItemFields(1, &longer, -1, 1));
  EXPECT_EQ(tree.GetItemText(1).Str(), longer.Str());
  EXPECT_EQ(tree.GetItemCheckState(1), 1);
  EXPECT_EQ(tree.GetItemText(4).Str(), u"other");
  EXPECT_EQ(tree.GetItemLevel(2), 2);

  // In mode 2 the check state alternates between 0 and 1, in mode 3 it runs 0, 1, 2 and back to 0.
  // A state of 3 in mode 2 does not move.
  struct Cycle {
    int32_t mode;
    uint8_t start;
    std::vector<int32_t> states;
  } cycles[] = {{2, 0, {1, 0, 1}}, {3, 0, {1, 2, 0}}, {2, 3, {3, 3}}};
  for (const Cycle& c : cycles) {
    tree.checkMode = c.mode;
    tree.SetItemCheckState(0, c.start, false);
    for (int32_t expected : c.states) {
      // With the last argument true the state steps on from the stored one, and the 0 passed as
      // value is not stored.
      tree.SetItemCheckState(0, 0, true);
      EXPECT_EQ(tree.GetItemCheckState(0), expected) << "mode " << c.mode;
    }
  }
  // The value -2 toggles between closed and open: 0 and 2 swap, 1 and 3 swap, and a state of 5
  // stays as it is.
  struct Toggle {
    int32_t from, to;
  } toggles[] = {{0, 2}, {2, 0}, {1, 3}, {3, 1}, {5, 5}};
  for (const Toggle& t : toggles) {
    tree.SetItemExpandState(0, t.from);
    tree.SetItemExpandState(0, -2);
    EXPECT_EQ(tree.GetItemExpandState(0), t.to) << t.from;
  }
  // States 1 and 3 are the closed and open forms of one pair, so opening and closing again must
  // come back to 1 and not to 0.
  tree.SetItemExpandState(0, 1);
  tree.ExpandItem(0, true, false);
  EXPECT_EQ(tree.GetItemExpandState(0), 3);
  tree.ExpandItem(0, false, false);
  EXPECT_EQ(tree.GetItemExpandState(0), 1);
  std::vector<int32_t> items;
  std::vector<int64_t> starts;
  tree.SetItemCheckState(3, 1, false);
  // Item 1 was checked together with its text above. Item 0 still has state 3 from the last cycle
  // and is not listed, so only state 1 counts as checked.
  EXPECT_EQ(tree.ListCheckedItems(items, starts), 2);
  EXPECT_EQ(items, (std::vector<int32_t>{1, 3}));
}

TEST(TreeBoxItemsTest, StaleLocationsFail) {
  Tree tree;
  FillSample(tree);
  TreeItemLocation location;
  ASSERT_TRUE(tree.LocateItem(3, location));
  const CWString text(u"longer text for a");
  // The text of item 1 grows from 1 to 17 units, so item 3 moves 32 bytes on while `location`
  // keeps its old offsets.
  tree.SetItemFields(1, &text, -1, -1);
  // The old location now lies inside a text: no marker ends it.
  for (int shift : {-2, 2, 1}) {
    // A location passed in is tested against the buffer before use. A wrong one makes the read
    // give an empty text and the write fail, instead of reading or changing bytes of another
    // record.
    TreeItemLocation stale = location;
    stale.headerEnd += shift;
    EXPECT_EQ(tree.GetItemText(3, &stale).Str(), u"") << shift;
    EXPECT_FALSE(tree.SetItemFields(3, &text, -1, -1, &stale)) << shift;
  }
  // Without a location the item is found by its index, so it still reads correctly after the
  // refused writes.
  EXPECT_EQ(tree.GetItemText(3).Str(), u"b");
}

TEST(TreeBoxItemsTest, SelectionTopAndHotFollowEdits) {
  Tree tree;
  FillSample(tree);
  // Selection, top and hot item start on "b", "other" and "a1", so one insert or removal can fall
  // before, on or after each of them.
  tree.selectedItem = 3;
  tree.topItem = 4;
  tree.hotItem = 2;
  tree.InsertItem(-1, u"end", 0, 0, 0, 0);  // after all: nothing moves
  EXPECT_EQ(tree.selectedItem, 3);
  tree.InsertItem(1, u"a2", 0, 0, 0, 0);  // index 3, before "b"
  EXPECT_EQ(tree.selectedItem, 4);
  EXPECT_EQ(tree.topItem, 5);
  EXPECT_EQ(tree.hotItem, 2);
  // Removing "a" and its two children moves the later ones back.
  EXPECT_EQ(tree.ReplaceItemSubtree(1, Tree::kReplaceWithItem, CByteBuffer(), 0), 3);
  // Items 1 to 3 are gone, so the selection goes from 4 to 1 and the top item from 5 to 2. The hot
  // item was "a1", one of those removed, and becomes -1.
  EXPECT_EQ(tree.selectedItem, 1);
  EXPECT_EQ(tree.GetItemText(1).Str(), u"b");
  EXPECT_EQ(tree.hotItem, -1);
  EXPECT_EQ(tree.topItem, 2);
  // A removal holding the selection keeps its index.
  EXPECT_EQ(tree.ReplaceItemSubtree(0, Tree::kReplaceWithItem, CByteBuffer(), 0), 2);
  // Root and "b" are removed and the selection was on "b". Index 1 stays and now names "end".
  EXPECT_EQ(tree.selectedItem, 1);
  EXPECT_EQ(tree.GetItemText(1).Str(), u"end");
  tree.Clear();
  EXPECT_EQ(tree.selectedItem, -1);
  EXPECT_EQ(tree.topItem, 0);
}

TEST(TreeBoxItemsTest, VisibleRowsPatchedOnExpandAndRebuiltWhenStale) {
  Tree tree;
  FillSample(tree);
  tree.InsertItem(2, u"a1x", 0, 0, 0, 0);  // root [a [a1 [a1x]] b] other
  // With every item closed only root and "other" show. Row numbers start at 1, while item indexes
  // start at 0.
  EXPECT_EQ(tree.BuildVisibleRows(-1), 2);
  EXPECT_EQ(tree.GetVisibleRowNumber(5), 2);
  EXPECT_EQ(tree.GetVisibleRowNumber(2), 1);  // hidden
  EXPECT_EQ(tree.GetVisibleRowNumber(-1), 1);
  tree.SetItemExpandState(2, 2);  // hidden: the list goes stale
  EXPECT_FALSE(tree.IsVisibleRowListCurrent());
  tree.BuildVisibleRows(-1);
  tree.SetItemExpandState(1, 2);  // hidden again
  tree.BuildVisibleRows(-1);
  // Items 1 and 2 are already open, so opening root adds a, a1, a1x and b at once: the list grows
  // from 2 to 6 rows and stays current without a rebuild.
  tree.ExpandItem(0, true, false);  // partly expanded children
  ASSERT_TRUE(tree.IsVisibleRowListCurrent());
  EXPECT_EQ(tree.visibleCount, 6);
  std::vector<int32_t> rows;
  for (int r = 1; r <= tree.visibleCount; ++r) rows.push_back(tree.GetItemOfVisibleRow(r));
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  tree.ExpandItem(0, false, false);
  EXPECT_EQ(tree.visibleCount, 2);
  EXPECT_EQ(tree.GetItemOfVisibleRow(2), 5);
  // A row past the end names no item and gives -1.
  EXPECT_EQ(tree.GetItemOfVisibleRow(3), -1);
  // Equal-length text changes still make the list stale.
  const CWString same(u"ROOT");
  tree.SetItemFields(0, &same, -1, -1);
  EXPECT_FALSE(tree.IsVisibleRowListCurrent());
}

// --- The property test: random trees and edits against a plain model ----------

struct ModelItem {
  std::u16string text;
  int32_t level = 0, image = 0, selectedImage = -1, user = 0;
  uint8_t expand = 0, check = 0;
};

// A plain list that finds each answer by scanning the levels. It keeps no tables and no byte
// offsets, so it cannot share a caching mistake with the tree it is compared with.
struct Model {
  std::vector<ModelItem> items;
  int32_t selected = -1;
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  // Returned as 64 bits so that adding or taking away 1 cannot overflow when a level is INT_MAX or
  // INT_MIN.
  int64_t Level(int32_t i) const { return items[i].level; }
  // The parent is the nearest earlier item exactly one level up, even past shallower ones: with
  // levels 1, 0, 2 the last item has item 0 as its parent. With levels 0, 3 there is none.
  int32_t Parent(int32_t i) const {
    if (Level(i) <= 0) return -1;
    for (int32_t j = i - 1; j >= 0; --j)
      if (Level(j) == Level(i) - 1) return j;
    return -1;
  }
  // Deeper items are skipped, and the first one at the same or a shallower level decides. A
  // shallower one means that the parent's children begin here, so the answer is -1.
  int32_t Previous(int32_t i) const {
    for (int32_t j = i - 1; j >= 0; --j)
      if (Level(j) <= Level(i)) return Level(j) == Level(i) ? j : -1;
    return -1;
  }
  int32_t Next(int32_t i) const {
    for (int32_t j = i + 1; j < Count(); ++j)
      if (Level(j) <= Level(i)) return Level(j) == Level(i) ? j : -1;
    return -1;
  }
  // The descendants are the unbroken run of deeper items that follows, whatever the size of the
  // level steps between them.
  int32_t Descendants(int32_t i) const {
    int32_t j = i + 1;
    while (j < Count() && Level(j) > Level(i)) ++j;
    return j - i - 1;
  }
  // An open item (state 2 or more) leads on to the next item, a closed one jumps over its
  // descendants. The sample tree with all items closed goes 0, then 0 + 3 + 1 = 4.
  std::vector<int32_t> Visible() const {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < Count();) {
      rows.push_back(i);
      i += items[i].expand >= 2 ? 1 : Descendants(i) + 1;
    }
    return rows;
  }
  void Replace(int32_t at, int32_t removed, const std::vector<ModelItem>& added) {
    items.erase(items.begin() + at, items.begin() + at + removed);
    items.insert(items.begin() + at, added.begin(), added.end());
    // A selection behind the removed range moves by the change in length: removing three items at
    // 1 takes it from 4 to 1. One inside the range keeps its index, even if that now lies past the
    // end.
    if (selected >= at + removed) selected += static_cast<int32_t>(added.size()) - removed;
  }
};

class TreeIndexThreadsTest : public ManualUiCalls {};

// A header value whose bytes are the record marker's.
constexpr int32_t kMarkerValue = 0x04030201;

class TreeBoxPropertyThreadsTest : public ManualUiCalls {
 protected:
  // The fixed seed makes every run perform the same edits, so the step number in a failure message
  // can be reached again.
  std::mt19937 rng_{12345};
  // Gives 0 to n - 1. `n` must be above 0, as the remainder by zero is undefined.
  int Random(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  std::u16string RandomText() {
    static const char16_t kUnits[] = {u'a',      u'b',      u'\u4E2D', u'\u0201', u'\u0403',
                                      u'\u0100', u'\u0302', u'\u0004', u'\u0001'};
    std::u16string text;
    const int n = Random(5);
    // The units include both halves of the marker and the three that hold it at an odd offset, so
    // short random texts meet both cases by chance. The 9 must match the number of units above.
    for (int i = 0; i < n; ++i) text += kUnits[Random(9)];
    return text;
  }
  // The text the tree is expected to keep: each U+0201 U+0403 pair becomes one U+FFFD, and the
  // extra step skips the second half of the pair.
  static std::u16string Stored(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\u0201' && i + 1 < text.size() && text[i + 1] == u'\u0403') {
        out += u'\uFFFD';
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  void Check(Tree& tree, Model& model, const std::string& step) {
    ASSERT_EQ(tree.itemCount, model.Count()) << step;
    // Reading the selection stores -1 when it names no item.
    if (model.selected >= model.Count()) model.selected = -1;
    EXPECT_EQ(tree.GetSelectedItem(), model.selected) << step;
    TreeItemLocation walk;
    for (int32_t i = 0; i < model.Count(); ++i) {
      const ModelItem& m = model.items[i];
      ASSERT_TRUE(tree.LocateItem(i, walk, i - 1)) << step << " item " << i;
      TreeItemLocation at = walk;
      EXPECT_EQ(tree.GetItemText(i, &at).Str(), m.text) << step << " item " << i;
      EXPECT_EQ(tree.GetItemLevel(i, &at), m.level) << step;
      EXPECT_EQ(tree.GetItemImage(i, &at), m.image) << step;
      EXPECT_EQ(tree.GetItemUserValue(i, &at), m.user) << step;
      EXPECT_EQ(tree.GetItemExpandState(i, &at), m.expand) << step << " item " << i;
      EXPECT_EQ(tree.GetItemCheckState(i, &at), m.check) << step;
      EXPECT_EQ(tree.GetParentItem(i), model.Parent(i)) << step << " item " << i;
      EXPECT_EQ(tree.GetPreviousSibling(i), model.Previous(i)) << step << " item " << i;
      if (model.Parent(i) >= 0) {
        TreeItemLocation parent, located;
        tree.GetParentItem(i, nullptr, &parent);
        ASSERT_TRUE(tree.LocateItem(model.Parent(i), located)) << step;
        EXPECT_EQ(parent.start, located.start) << step << " item " << i;
      }
      EXPECT_EQ(tree.GetNextSibling(i), model.Next(i)) << step << " item " << i;
      EXPECT_EQ(tree.GetSubtreeExtent(i, nullptr, nullptr, false), model.Descendants(i))
          << step << " item " << i;
      const bool children = i + 1 < model.Count() && model.Level(i + 1) == model.Level(i) + 1;
      EXPECT_EQ(tree.HasChildren(i), children) << step;
      if (tree.IsOffsetCacheValid()) {
        EXPECT_EQ(tree.GetItemStartOffset(i), walk.start) << step;
        EXPECT_EQ(tree.GetItemAtOffset(walk.start), i) << step;
        // Inside a record, also one that another follows: no item starts.
        EXPECT_EQ(tree.GetItemAtOffset(walk.headerEnd), tree.itemCount) << step << " item " << i;
        EXPECT_EQ(tree.GetItemAtOffset(walk.start + 1), tree.itemCount) << step << " item " << i;
      }
      if (tree.IsParentCacheValid()) {
        EXPECT_EQ(tree.GetCachedParent(i), model.Parent(i)) << step;
      }
    }
    if (tree.IsOffsetCacheValid() && model.Count() > 0) {
      EXPECT_EQ(tree.GetItemAtOffset(walk.start + 2), tree.itemCount) << step;
    }
    if (tree.IsVisibleRowListCurrent()) {
      const std::vector<int32_t> rows = model.Visible();
      ASSERT_EQ(tree.visibleCount, static_cast<int32_t>(rows.size())) << step;
      for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(tree.GetItemOfVisibleRow(static_cast<int32_t>(r) + 1), rows[r]) << step;
    }
  }

  // A subtree of random shape whose first record has `level`.
  std::vector<ModelItem> RandomSubtree(int32_t level, int maxItems) {
    std::vector<ModelItem> out;
    const int n = 1 + Random(maxItems);
    int32_t previous = level;
    for (int i = 0; i < n; ++i) {
      ModelItem m;
      m.text = Stored(RandomText());
      m.level = i == 0 ? level : level + 1 + Random(previous - level + 1);
      m.image = Random(4) == 0 ? kMarkerValue : Random(12);
      previous = m.level;
      out.push_back(m);
    }
    return out;
  }

  void Edit(Tree& tree, Model& model, bool wellFormed) {
    const int32_t n = model.Count();
    switch (Random(8)) {
      case 0: {  // append
        ModelItem m;
        const std::u16string text = RandomText();
        m.text = Stored(text);
        const int32_t previous = n > 0 ? model.items.back().level : -1;
        m.level = wellFormed ? Random(previous + 2)
                             : std::vector<int32_t>{INT_MIN, -3, 0, 7, INT_MAX}[Random(5)];
        m.image = Random(12);
        m.user = Random(4) == 0 ? kMarkerValue : Random(1000);
        m.expand = static_cast<uint8_t>(Random(4));
        tree.AppendItem(CWString(text), m.image, m.user, m.expand, m.level);
        model.items.push_back(m);
        break;
      }
      case 1: {  // insert a child
        const int32_t parent = n > 0 ? Random(n + 1) - 1 : -1;
        ModelItem m;
        const std::u16string text = RandomText();
        m.text = Stored(text);
        m.image = Random(4) == 0 ? kMarkerValue : Random(12);
        m.check = static_cast<uint8_t>(Random(4));
        int32_t at = n;
        if (parent >= 0) {
          if (model.Level(parent) >= INT_MAX) return;
          m.level = model.items[parent].level + 1;
          at = parent + model.Descendants(parent) + 1;
        }
        EXPECT_EQ(tree.InsertItem(parent, CWString(text), m.image, -1, 0, m.check), at);
        model.Replace(at, 0, {m});
        break;
      }
      case 2:
      case 3: {  // replace a subtree or a folder's children
        if (n == 0) return;
        const int32_t item = Random(n);
        const int32_t mode = Random(3);
        if (model.Level(item) >= INT_MAX - 8) return;
        const int32_t level = mode == 0 ? model.items[item].level : model.items[item].level + 1;
        std::vector<ModelItem> added;
        if (Random(3) != 0) added = RandomSubtree(level, 4);
        CByteBuffer records;
        for (const ModelItem& m : added)
          tree.MakeItemRecord(records, CWString(m.text), m.image, -1, m.level);
        const int32_t d = model.Descendants(item);
        const int32_t at = mode == 0 ? item : item + 1;
        const int32_t removed = mode == 0 ? d + 1 : d;
        if (removed > 0 && !added.empty() && mode != 2) added[0].expand = model.items[item].expand;
        EXPECT_EQ(tree.ReplaceItemSubtree(item, mode, records, static_cast<int32_t>(added.size())),
                  removed);
        model.Replace(at, removed, added);
        if (removed > 0 && model.selected >= model.Count()) model.selected = -1;
        break;
      }
      case 4: {  // text and states; texts of the same length too
        if (n == 0) return;
        const int32_t item = Random(n);
        std::u16string text = RandomText();
        if (Random(2) == 0) text.assign(model.items[item].text.size(), u'z');
        const CWString wide(text);
        const bool withText = Random(3) != 0;
        const int32_t expand = std::vector<int32_t>{-1, -2, 0, 2, 3}[Random(5)];
        const int32_t check = std::vector<int32_t>{-1, -2, 0, 1, 3}[Random(5)];
        ModelItem& m = model.items[item];
        if (withText) m.text = Stored(text);
        if (expand == -2) {
          static const uint8_t kToggled[] = {2, 3, 0, 1};
          if (m.expand < 4) m.expand = kToggled[m.expand];
        } else if (expand != -1) {
          m.expand = static_cast<uint8_t>(expand);
        }
        if (check == -2) {
          if (m.check != 3) m.check = m.check + 1 > 1 ? 0 : m.check + 1;
        } else if (check != -1) {
          m.check = static_cast<uint8_t>(check);
        }
        EXPECT_TRUE(tree.SetItemFields(item, withText ? &wide : nullptr, expand, check));
        break;
      }
      case 5: {  // open or close
        if (n == 0) return;
        const int32_t item = Random(n);
        const bool expand = Random(2) == 0;
        ModelItem& m = model.items[item];
        const bool bold = m.expand == 1 || m.expand == 3;
        m.expand = expand ? (bold ? 3 : 2) : (bold ? 1 : 0);
        tree.ExpandItem(item, expand, false);
        break;
      }
      case 6:
        tree.BuildVisibleRows(-1);
        break;
      default:
        if (Random(20) == 0) {
          tree.Clear();
          model.items.clear();
          model.selected = -1;
        } else if (n > 0) {
          model.selected = Random(n);
          tree.selectedItem = model.selected;
        }
        break;
    }
  }

  // Makes `steps` random edits, some with valid tables, some while a build is running and the rest
  // with the tables as they happen to be, and compares tree and model after each.
  void Run(bool wellFormed, int steps) {
    Tree tree;
    Model model;
    for (int step = 0; step < steps; ++step) {
      const int mode = Random(4);
      if (mode == 0) {
        InstallTables(tree);  // tables valid for the edit's reads
      } else if (mode == 1) {
        tree.StartIndexBuilds();  // an edit made while a build runs
      }
      // Taken after the build was started and before the edit, so a different number later means
      // that the build read an older buffer.
      const uint64_t before = tree.ChangeNumber();
      Edit(tree, model, wellFormed);
      if (mode == 1) {
        tree.JoinIndexBuilds();
        RunPendingUiCalls();
        // Some edits change only states or nothing at all and leave the number alone; the results
        // of the build may then be installed.
        if (tree.ChangeNumber() != before) {
          EXPECT_FALSE(tree.IsOffsetCacheValid()) << "step " << step;
          EXPECT_FALSE(tree.IsParentCacheValid()) << "step " << step;
        }
      }
      Check(tree, model, "step " + std::to_string(step));
      // Stops at the first mismatch, since tree and model have parted and later steps would only
      // report the same error again.
      if (::testing::Test::HasFailure()) return;
      if (Random(3) == 0) {
        // The same tree is checked a second time with fresh tables, so answers read from tables
        // and answers found by scanning must both match the model.
        InstallTables(tree);
        if (tree.itemCount > 0) {
          EXPECT_TRUE(tree.IsOffsetCacheValid());
          EXPECT_TRUE(tree.IsSiblingCacheValid());
        }
        Check(tree, model, "tables after step " + std::to_string(step));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
};

TEST_F(TreeBoxPropertyThreadsTest, WellFormedTreesMatchThePlainModel) { Run(true, 600); }

// Appended items take levels such as INT_MIN and INT_MAX, so the scans and tables cannot rely on a
// parent standing before each item.
TEST_F(TreeBoxPropertyThreadsTest, AnyStoredLevelStaysInBounds) { Run(false, 300); }

TEST_F(TreeIndexThreadsTest, ResultsForAnOlderBufferAreDropped) {
  Tree tree;
  FillSample(tree);
  tree.StartIndexBuilds();
  const CWString same(u"ROOT");  // the same length: only the change number tells
  tree.SetItemFields(0, &same, -1, -1);
  // The build is finished and its result queued before the calls run, so the result really is
  // offered to the tree and turned down there.
  tree.JoinIndexBuilds();
  RunPendingUiCalls();
  EXPECT_FALSE(tree.IsOffsetCacheValid());
  InstallTables(tree);
  EXPECT_TRUE(tree.IsOffsetCacheValid());
  EXPECT_TRUE(tree.IsParentCacheValid());
  EXPECT_TRUE(tree.IsSiblingCacheValid());
  EXPECT_TRUE(tree.IsLastDescendantCacheValid());
  // Expand and check changes keep the tables.
  tree.SetItemFields(0, nullptr, 2, 1);
  EXPECT_TRUE(tree.IsOffsetCacheValid());
}

TEST_F(TreeIndexThreadsTest, CopiesShareTheInstalledTables) {
  Tree tree;
  FillSample(tree);
  InstallTables(tree);
  // The clone comes back as a pointer to the base class and is owned here; the cast only gives
  // access to the tree's own methods.
  std::unique_ptr<CBaseObject> clone(tree.Clone());
  auto* copy = static_cast<Tree*>(clone.get());
  EXPECT_TRUE(copy->IsOffsetCacheValid());
  EXPECT_EQ(copy->GetItemText(4).Str(), u"other");
  // No build was started on the copy, so this answer comes from the table taken over from the
  // original.
  EXPECT_EQ(copy->GetCachedParent(2), 1);
  Tree other;
  EXPECT_TRUE(other.CopyFrom(tree));
  EXPECT_TRUE(other.IsSiblingCacheValid());
  EXPECT_EQ(other.GetNextSibling(1), 3);
}

TEST_F(TreeIndexThreadsTest, StreamedOrCopiedBuffersNeverTakeAnotherBuffersTables) {
  Tree source;
  FillSample(source);
  source.AppendItem(u"extra", 0, 0, 0, 1);
  // A build of the target's own buffer is running while a copy comes in;
  // both trees saw as many changes.
  Tree target;
  for (int i = 0; i < 6; ++i) target.AppendItem(u"flat", 0, 0, 0, 0);
  target.StartIndexBuilds();
  ASSERT_TRUE(target.CopyFrom(source));
  target.JoinIndexBuilds();
  RunPendingUiCalls();
  EXPECT_FALSE(target.IsParentCacheValid());
  EXPECT_EQ(target.GetParentItem(5), 4);
  InstallTables(target);
  EXPECT_EQ(target.GetCachedParent(5), 4);
  // Streamed in: the tables of the old buffer no longer count.
  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    Tree flat;
    for (int i = 0; i < 6; ++i) flat.AppendItem(u"flat", 0, 0, 0, 0);
    flat.WriteToStream(&out);
    out.Flush();
  }
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  target.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_EQ(target.itemCount, 6);
  EXPECT_FALSE(target.IsParentCacheValid());
  EXPECT_EQ(target.GetParentItem(5), -1);
  EXPECT_EQ(target.GetItemText(5).Str(), u"flat");
}

TEST_F(TreeIndexThreadsTest, DestroyedTreeGetsNoResult) {
  auto tree = std::make_unique<Tree>();
  // Levels repeat as 0, 1, 1, and the number of items gives the builds enough work that the tree
  // may be destroyed while they still run.
  for (int i = 0; i < 20000; ++i) tree->AppendItem(u"item", 0, 0, 0, i % 3 == 0 ? 0 : 1);
  tree->StartIndexBuilds();
  tree.reset();         // stops and joins its builds
  RunPendingUiCalls();  // a result that was posted finds no tree
  SUCCEED();
}

TEST_F(TreeIndexThreadsTest, CorruptCountInstallsNoTable) {
  Tree tree;
  FillSample(tree);
  // Five records are held but seven are claimed. The builds must reject that, and item 6 lies
  // within the count but has no record, so it reads as empty and without a parent.
  tree.itemCount = 7;  // more than the records held
  InstallTables(tree);
  EXPECT_FALSE(tree.IsOffsetCacheValid());
  EXPECT_FALSE(tree.IsParentCacheValid());
  EXPECT_EQ(tree.GetItemText(6).Str(), u"");
  EXPECT_EQ(tree.GetParentItem(6), -1);
}

// root [a [a1] b], with the marker's bytes inside one header: walking back
// finds records only where they start, with the tables and without.
TEST_F(TreeIndexThreadsTest, HeaderBytesLikeTheMarkerAreNoRecord) {
  struct Case {
    const char* what;
    bool colours;
    std::vector<uint8_t> root, a;
    std::u16string a1Text;
  } cases[] = {
      {"user value", false, Record(u"root", 0, 0, -1, kMarkerValue, 0, 0, false),
       Record(u"a", 1, 0, -1, 0, 0, 0, false), u"a1"},
      {"user value, colours", true, Record(u"root", 0, 0, -1, kMarkerValue, 0, 0, true),
       Record(u"a", 1, 0, -1, 0, 0, 0, true), u"a1"},
      {"image", false, Record(u"root", 0, kMarkerValue, -1, 0, 0, 0, false),
       Record(u"a", 1, 0, -1, 0, 0, 0, false), u"a1"},
      {"selected image", true, Record(u"root", 0, 0, kMarkerValue, 0, 0, 0, true),
       Record(u"a", 1, kMarkerValue, -1, 0, 0, 0, true), u"a1"},
      {"text colour", true, Record(u"root", 0, 0, -1, 0, 0, 0, true, kMarkerValue),
       Record(u"a", 1, 0, -1, 0, 0, 0, true, -1, kMarkerValue), u"a1"},
      // Bold and partly checked (01 02), then a text that begins with U+0403.
      {"states and the next text", false, Record(u"root", 0, 0, -1, 0, 1, 2, false),
       Record(u"a", 1, 0, -1, 0, 1, 2, false), u"\u0403a1"},
      {"colour and the next text", true, Record(u"root", 0, 0, -1, 0, 0, 0, true, -1, 0x0201FFFF),
       Record(u"a", 1, 0, -1, 0, 0, 0, true, -1, 0x0201FFFF), u"\u0403a1"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> records = c.root;
    Put(records, c.a);
    Put(records, Record(c.a1Text, 2, 0, -1, 0, 0, 0, c.colours));
    Put(records, Record(u"b", 1, 0, -1, 0, 0, 0, c.colours));
    Tree tree;
    ASSERT_TRUE(tree.SetItemColoursOff(!c.colours));
    ASSERT_TRUE(tree.ImportItems(Snapshot(4, -1, records))) << c.what;
    for (bool tables : {false, true}) {
      const std::string what = std::string(c.what) + (tables ? ", tables" : "");
      if (tables) InstallTables(tree);
      ASSERT_EQ(tree.IsParentCacheValid(), tables) << what;
      std::vector<TreeItemLocation> at(4);
      for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(tree.LocateItem(i, at[i])) << what;
      struct Link {
        int32_t item, parent, previous, next;
      } links[] = {{0, -1, -1, -1}, {1, 0, -1, 3}, {2, 1, -1, -1}, {3, 0, 1, -1}};
      for (const Link& l : links) {
        TreeItemLocation parent, previous, next;
        EXPECT_EQ(tree.GetParentItem(l.item, nullptr, &parent), l.parent) << what << " " << l.item;
        EXPECT_EQ(tree.GetPreviousSibling(l.item, nullptr, &previous), l.previous)
            << what << " " << l.item;
        EXPECT_EQ(tree.GetNextSibling(l.item, nullptr, &next), l.next) << what << " " << l.item;
        if (l.parent >= 0) {
          EXPECT_EQ(parent.start, at[l.parent].start) << what << " " << l.item;
          EXPECT_EQ(parent.headerEnd, at[l.parent].headerEnd) << what << " " << l.item;
        }
        if (l.previous >= 0) {
          EXPECT_EQ(previous.start, at[l.previous].start) << what << " " << l.item;
          EXPECT_EQ(previous.level, 1) << what;
        }
      }
      EXPECT_EQ(tree.GetItemText(2).Str(), c.a1Text) << what;
    }
  }
}

// A count that the bytes cannot hold is refused before anything is reserved.
TEST(TreeIndexBuildsTest, ACountTheBytesCannotHoldReservesNothing) {
  const std::vector<uint8_t> one = Record(u"a", 0, 0, -1, 0, 0, 0, false);
  TreeRecordScan scan;
  EXPECT_FALSE(ScanTreeRecords(one.data(), one.size(), 1 << 30, 18, scan));
  EXPECT_EQ(scan.starts.capacity(), 0u);
  EXPECT_EQ(scan.levels.capacity(), 0u);
  EXPECT_FALSE(ScanTreeRecords(one.data(), one.size(), 2, 18, scan));
  EXPECT_EQ(scan.starts.capacity(), 0u);
  EXPECT_TRUE(ScanTreeRecords(one.data(), one.size(), 1, 18, scan));
  EXPECT_EQ(scan.starts, std::vector<int64_t>{0});
  // The settings' stored list: 9 bytes that declare 2^30 items.
  std::vector<uint8_t> nine = Le32(1 << 30);
  Put(nine, Le32(-1));
  nine.push_back(0);
  Tree tree;
  tree.SetItemColoursOff(true);
  tree.AppendItem(u"kept", 0, 0, 0, 0);
  EXPECT_FALSE(tree.ImportItems(CByteBuffer(nine)));
  EXPECT_EQ(tree.itemCount, 1);
  EXPECT_EQ(tree.GetItemText(0).Str(), u"kept");
}

TEST(TreeIndexBuildsTest, LevelJumpsAndExtremes) {
  // Level 0 then 3: no item of level 2 stands before, so no parent.
  EXPECT_EQ(BuildParentTable({0, 3}), (std::vector<int32_t>{-1, -1}));
  // INT_MAX would need a parent at INT_MAX - 1, and there is none. Only the last item, at level 1,
  // finds one: item 2 at level 0.
  EXPECT_EQ(BuildParentTable({INT_MIN, INT_MAX, 0, 1}), (std::vector<int32_t>{-1, -1, -1, 2}));
  std::vector<int32_t> previous, next;
  // Items 1 and 3 share level 2, but item 2 at level 1 stands between them, so they are not
  // siblings.
  BuildSiblingTables({0, 2, 1, 2}, previous, next);
  EXPECT_EQ(previous, (std::vector<int32_t>{-1, -1, -1, -1}));
  // Items 1 and 2 are siblings, and so are 0 and 3. Item 4 has level 1 again, but under item 3, so
  // it has no previous sibling.
  BuildSiblingTables({0, 1, 1, 0, 1}, previous, next);
  EXPECT_EQ(previous, (std::vector<int32_t>{-1, -1, 1, 0, -1}));
  EXPECT_EQ(next, (std::vector<int32_t>{3, 2, -1, -1, -1}));
  // A stale level slot never makes an item its last descendant's owner.
  EXPECT_EQ(BuildLastDescendantTable({0, 1, 0, 2, 1}), (std::vector<int32_t>{1, 0, 4, 0, 0}));
  // A 0 in the result means no descendants, which is unambiguous because item 0 comes first and
  // can never be one. Here only item 0 has a deeper item after it.
  EXPECT_EQ(BuildLastDescendantTable({INT_MIN, INT_MAX, INT_MIN}), (std::vector<int32_t>{1, 0, 0}));
}

}  // namespace

namespace {

// Loads the twelve default pictures, adds one more from a resource, and then shows that a failed
// load costs the tree all its pictures and sets the icon size back to 0.
TEST(TreeBoxItemsTest, DefaultIconsAndFailedImageLoads) {
  rg_CorvaneShuXingKuang tree;
  tree.LoadDefaultIcons();
  EXPECT_EQ(tree.GetImageCount(), 12);
  EXPECT_EQ(tree.iconSize, 21);
  EXPECT_EQ(tree.images[5].GetWidth(), 21);
  tree.AddImageFromResource(500);
  EXPECT_EQ(tree.GetImageCount(), 13);
  // A number without a picture empties the whole list.
  tree.AddImageFromResource(12345);
  EXPECT_EQ(tree.GetImageCount(), 0);
  EXPECT_EQ(tree.iconSize, 0);
}

}  // namespace
