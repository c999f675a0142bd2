#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "base/arrays.h"
#include "base/object_array.h"
#include "base/byte_buffer.h"
#include "base/sync.h"
#include "base/wstring.h"
#include "components/component_events.h"
#include "components/scroll_bar.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/win_container.h"
#include "services/file_drop_target.h"

// Where an item's record lies in the item buffer: the offset of its first
// text byte, the offset of the last byte of its header, and its level. An
// empty location (start -1) asks the operation to find the item itself and
// fill it in.
struct TreeItemLocation {
  int64_t start = -1;
  int64_t headerEnd = -1;
  int32_t level = -1;
  bool IsSet() const { return start >= 0 && headerEnd >= 0; }
  void Reset() { *this = TreeItemLocation(); }
};

// A byte range of the item buffer with the level below it.
struct TreeItemExtent {
  int64_t first = -1;
  int64_t last = -1;
  int64_t level = -1;
};

// The owner-drawn tree box. Every item lives in one flat byte buffer, in
// pre-order, each as a TreeItemRecord: its UTF-16LE text, the record marker,
// then a header of 26 bytes (18 with item colours off):
//   0 level (int32), 4 image, 8 selected image (-1: the image), 12 user value,
//   16 expand state (uint8: 2 expanded, 1 bold), 17 check state (uint8: 0, 1,
//   2, 3 = no box), 18 text colour, 22 background colour (-1: the tree's).
// An item is addressed by its index in pre-order; parent, children and
// siblings follow from the levels (see tree_index_builds.h for the rules
// that hold whatever the levels are).
//
// Rules:
// - A text is stored at whole code units from an even offset, and its one
//   marker look-alike (U+0201 U+0403) as U+FFFD, so no text moves a
//   boundary; markers are searched for at even offsets only.
// - Every insert, removal, replacement, text change, Clear and import raises
//   the change number. The visible-row list, the stored top-item location
//   and the four index tables hold for the change number they were made
//   for and are used only while it is current; expand and check changes
//   keep them (the visible-row list is patched in place).
// - Index tables are built on tracked threads of the tree from one copy of
//   the buffer; a newer build or the tree's destruction stops an older one,
//   which is joined before the tree goes. Results come back through the UI
//   thread's queue and are installed only for the current change number and
//   only when they found every record.
// - The selected, top, hot and edited items follow inserts and removals
//   before them. A removal holding the selected item keeps its index; one
//   holding the edited item closes the editor without committing; a top item
//   that is gone gives way to the last full page, one hidden by closing an
//   ancestor to that ancestor, and the vertical bar follows the top item
//   moved so. Clear and ImportItems show item 0 first; Clear also clears
//   the selection.
// - Everything runs on the UI thread.
class rg_CorvaneShuXingKuang : public CObjectOf<rg_CorvaneShuXingKuang, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneShuXingKuang";
  static constexpr auto Fields() {
    using T = rg_CorvaneShuXingKuang;
    using namespace fields;
    constexpr unsigned kState = kCopy | kCompareValue;  // copied and compared, not streamed
    return std::make_tuple(
        Skip(&T::fileDrop), Deep(&T::droppedPaths), Skip(&T::FilesDropped), Deep(&T::rowOffsetX),
        Identity(&T::vScroll), Identity(&T::hScroll), Identity(&T::hFiller), Identity(&T::vFiller),
        Identity(&T::labelEditor), Identity(&T::itemCanvas), Deep(&T::itemBuffer),
        Deep(&T::labelEditEnabled), Deep(&T::itemColoursOff_), Deep(&T::headerSize_),
        Deep(&T::itemCount), Deep(&T::rowsFit), Deep(&T::itemTextColour), Deep(&T::itemBackColour),
        Deep(&T::backColour), Deep(&T::rowHeightPx), Deep(&T::expandGlyphSize),
        Deep(&T::checkColumnWidth), Deep(&T::iconSize), Deep(&T::glyphBox), Deep(&T::textHeight),
        Deep(&T::images), Deep(&T::imageTransparentColours), Deep(&T::autoRedraw),
        Deep(&T::topItem), Deep(&T::checkMode), Deep(&T::vScrollShown), Deep(&T::hScrollShown),
        Deep(&T::hotItem), Deep(&T::pendingReason), Deep(&T::hoverRow), Deep(&T::notifiedHotItem),
        Deep(&T::rowItems), Deep(&T::rowGlyphX), Deep(&T::rowCheckX), Deep(&T::rowLabelStart),
        Deep(&T::rowLabelEnd), Skip(&T::ItemRightClicked), Skip(&T::LabelEditCommitted),
        Skip(&T::LabelEditStarting), Skip(&T::SelectionChanged), Skip(&T::HotItemChanged),
        Deep(&T::fullRowSelect), Deep(&T::clickEmptyClearsSelection), Deep(&T::rowHeight),
        Deep(&T::fontFace), Deep(&T::fontSize), Deep(&T::selectedItem), Deep(&T::margin),
        Deep(&T::rowGap), Deep(&T::hotTracking), Deep(&T::showLines), Deep(&T::showCheckBoxes),
        Deep(&T::visibleCount), With<kState>(&T::changeNumber_), With<kState>(&T::visibleRows_),
        With<kState>(&T::visibleBuiltFor_), With<kState>(&T::topLocationFor_),
        With<kState>(&T::topGone_), With<kState>(&T::topShifted_),
        With<kCopy | kComparePointee>(&T::tables_), Deep(&T::paintEnabled), Skip(&T::KeyDown),
        Skip(&T::ExpandToggling), Skip(&T::CheckToggling), Skip(&T::CheckToggled));
  }

  // handler(receiver, tree, user value, arguments...).
  using FilesSlot = CEventHandlerSlot<int32_t(const rg_WenBenShuZuLei& paths)>;
  using NotifySlot = CEventHandlerSlot<int32_t()>;
  using ItemSlot = CEventHandlerSlot<int32_t(int32_t item)>;
  using SelectionSlot = CEventHandlerSlot<int32_t(int32_t item, int32_t reason)>;
  using LabelCommitSlot =
      CEventHandlerSlot<int32_t(int32_t item, const CWString& oldText, const CWString& newText)>;
  using KeySlot = CEventHandlerSlot<int32_t(int32_t key, int32_t flags)>;

  enum SelectionReason : int32_t {
    kByProgram = 0,
    kByLeftClick = 1,
    kByKey = 2,
    kByRightClick = 3
  };
  enum ReplaceMode : int32_t { kReplaceWithItem = 0, kReplaceChildren = 1, kRefreshChildren = 2 };
  static constexpr int32_t kHeaderSize = 26;
  static constexpr int32_t kHeaderSizeNoColours = 18;
  static constexpr int32_t kNoX = 2147483647;
  static constexpr int32_t kVScrollId = 101, kHScrollId = 102, kHFillerId = 103, kVFillerId = 104,
                           kEditorId = 105, kCanvasId = 106;

  rg_CorvaneShuXingKuang();
  ~rg_CorvaneShuXingKuang() override;
  rg_CorvaneShuXingKuang(const rg_CorvaneShuXingKuang&) = delete;
  rg_CorvaneShuXingKuang& operator=(const rg_CorvaneShuXingKuang& other);

  int32_t GetDesignWidth() const override { return 500; }
  int32_t GetDesignHeight() const override { return 350; }
  void BuildContent() override;
  // The stream carries no change number: what was read counts as a change.
  void ReadFromStream(CDataStream* stream) override;

  // --- Addressing and structure ---------------------------------------
  // Fills the location of an item. A location already holding item
  // `fromItem` (< item) continues after it. False when there is no such
  // item.
  bool LocateItem(int32_t item, TreeItemLocation& location, int32_t fromItem = -1);
  // The number of descendants (+1 with includeSelf); -1 out of range.
  int32_t GetSubtreeExtent(int32_t item, TreeItemLocation* location, TreeItemExtent* extent,
                           bool includeSelf);
  // The number of markers that begin within [first, last].
  int32_t CountItemsInRange(int64_t first, int64_t last);
  bool HasChildren(int32_t item, TreeItemLocation* location = nullptr);
  int32_t GetParentItem(int32_t item, TreeItemLocation* location = nullptr,
                        TreeItemLocation* parentLocation = nullptr);
  int32_t GetPreviousSibling(int32_t item, TreeItemLocation* location = nullptr,
                             TreeItemLocation* siblingLocation = nullptr);
  int32_t GetNextSibling(int32_t item, TreeItemLocation* location = nullptr,
                         TreeItemLocation* siblingLocation = nullptr);
  // The item whose marker is the first at or after `offset` (an even offset
  // is searched from), with `offset` as its start. False when none follows.
  bool LocateItemAtOffset(int64_t offset, TreeItemLocation& location);

  // --- Reading items (failure values as noted) -------------------------
  CWString GetItemText(int32_t item, TreeItemLocation* location = nullptr);          // ""
  int32_t GetItemImage(int32_t item, TreeItemLocation* location = nullptr);          // -1
  int32_t GetItemSelectedImage(int32_t item, TreeItemLocation* location = nullptr);  // -1
  int32_t GetItemUserValue(int32_t item, TreeItemLocation* location = nullptr);      // 0
  int32_t GetItemExpandState(int32_t item, TreeItemLocation* location = nullptr);    // 255
  int32_t GetItemCheckState(int32_t item, TreeItemLocation* location = nullptr);     // 255
  int32_t GetItemLevel(int32_t item, TreeItemLocation* location = nullptr);          // -1
  // Item colours (-1: the tree's; also with item colours off).
  int32_t GetItemTextColour(int32_t item, TreeItemLocation* location = nullptr);
  int32_t GetItemBackColour(int32_t item, TreeItemLocation* location = nullptr);
  // The selection, stored as -1 when it names no item.
  int32_t GetSelectedItem();

  // --- Changing items ----------------------------------------------------
  void Clear();
  void AppendItem(const CWString& text, int32_t image, int32_t userValue, int32_t expandState,
                  int32_t level);
  void MakeItemRecord(CByteBuffer& buffer, const CWString& text, int32_t image,
                      int32_t selectedImage, int32_t level) const;
  int32_t InsertItem(int32_t parent, const CWString& text, int32_t image, int32_t selectedImage,
                     int32_t userValue, int32_t checkState, TreeItemLocation* location = nullptr,
                     bool noRepaint = false);
  // Mode 0 replaces the item with its subtree, any other mode the item's
  // descendants (mode 2 keeps the new first record's expand state). Returns
  // the number of items removed.
  int32_t ReplaceItemSubtree(int32_t item, int32_t mode, const CByteBuffer& newItems,
                             int32_t newCount, TreeItemLocation* location = nullptr);
  // Null text keeps the text; -1 keeps a state, -2 toggles or cycles it.
  bool SetItemFields(int32_t item, const CWString* text, int32_t expandState, int32_t checkState,
                     TreeItemLocation* location = nullptr, bool noRepaint = false);
  bool SetItemExpandState(int32_t item, int32_t state, TreeItemLocation* location = nullptr,
                          bool noRepaint = false);
  bool SetItemCheckState(int32_t item, int32_t state, bool cycle,
                         TreeItemLocation* location = nullptr, bool noRepaint = false);
  bool ExpandItem(int32_t item, bool expand, bool toggle, TreeItemLocation* location = nullptr);
  // Item colours change with the header size, only while the tree is empty.
  bool SetItemColoursOff(bool off);
  int32_t ItemColoursOff() const { return itemColoursOff_; }
  int32_t HeaderSize() const { return headerSize_; }

  // --- Lists and searches --------------------------------------------------
  int32_t ListCheckedItems(std::vector<int32_t>& items, std::vector<int64_t>& starts);
  int32_t ListItemsAtLevel(int32_t level, std::vector<int32_t>& items, std::vector<int64_t>& starts,
                           int32_t parent = -1);
  int32_t FindRootItemWithImage2();

  // --- Snapshot and images --------------------------------------------------
  // A TreeItemSnapshot: the item count and the selection (int32 each, the
  // selection -1 when it names no item), then a copy of the item buffer. It
  // carries no header size: reader and writer keep the same colour setting.
  CByteBuffer ExportItems();
  // Takes a snapshot well formed for this tree's header size (item count,
  // selection, then exactly that many records, the first of level 0, each
  // level at most one deeper than the one before); anything else changes
  // nothing and gives false.
  bool ImportItems(const CByteBuffer& bytes);
  void AddImageFromResource(int32_t resourceNumber);
  void LoadDefaultIcons();
  int32_t GetImageCount() const { return images.GetCount(); }

  // --- Visible rows and index tables ---------------------------------------
  // With -1 rebuilds the visible-row list and returns visibleCount; with an
  // item, the rows of its descendants as if it were expanded.
  int32_t BuildVisibleRows(int32_t fromItem, std::vector<int32_t>* entries = nullptr);
  // The byte offset (6 per entry) of the item's row entry, -1 without one.
  int64_t FindVisibleRowEntry(int32_t item) const;
  // Entry index + 1; 1 without an entry.
  int32_t GetVisibleRowNumber(int32_t item) const;
  // The item of display row r (1-based), -1 without one.
  int32_t GetItemOfVisibleRow(int32_t row) const;
  bool IsVisibleRowListCurrent() const { return visibleBuiltFor_ == changeNumber_; }

  bool IsOffsetCacheValid() const;
  bool IsParentCacheValid() const;
  bool IsSiblingCacheValid() const;
  bool IsLastDescendantCacheValid() const;
  int64_t GetItemStartOffset(int32_t item) const;
  int32_t GetItemAtOffset(int64_t startOffset, int32_t hint = -1, bool backwards = false) const;
  int32_t GetCachedParent(int32_t item) const;
  // Starts the builds of the tables not made for the current change number
  // (the paint calls it); results arrive through the UI thread's queue.
  void StartIndexBuilds();
  // Waits for the running builds (their results stay queued).
  void JoinIndexBuilds();
  uint64_t ChangeNumber() const { return changeNumber_; }

  // --- Selection, events, input (UI) ----------------------------------------
  void SetSelectedItem(int32_t item);
  // False when the tree was destroyed by the events it processed.
  bool EnsureItemVisible(int32_t item, TreeItemLocation* location = nullptr);
  void FireSelectionChanged(int32_t item, int32_t reason);
  bool BeginLabelEdit(int32_t item, int32_t row = -1);
  void CommitLabelEdit();
  bool IsLabelEditOpen() const { return editedItem_ >= 0; }
  int32_t EditedItem() const { return editedItem_; }

  void OnKey(int32_t key, int32_t flags);
  void OnWheel(int32_t notches);
  void OnCanvasMouseMove(const CWinControl* source, int32_t x, int32_t y);
  void OnCanvasButtonDown(const CWinControl* source, bool right, int32_t x, int32_t y);
  void OnCanvasDoubleClick(const CWinControl* source, int32_t x, int32_t y);
  void OnFilesDropped(int32_t count, int32_t index, const CWString& path);
  void OnScrollDragEnded();
  void OnResized();
  void OnScrollBarPositionChanged(const CWinControl* bar, int32_t position);

  // --- Painting -------------------------------------------------------------
  // -1 keeps topItem; another value makes that item the top item.
  void Repaint(int32_t firstItem = -1);
  bool DrawExpandGlyph(int32_t x, int32_t y, int32_t size, int32_t expandState);
  bool DrawCheckBox(int32_t x, int32_t y, int32_t size, int32_t checkState);
  // Rows painted last, with what the mouse hit-tests.
  int32_t PaintedRowCount() const { return static_cast<int32_t>(rowItems.size()); }

  void SetFilesDroppedHandler(FilesSlot::Handler h, const CObjectPointer& receiver);
  void SetItemRightClickedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetLabelEditCommittedHandler(LabelCommitSlot::Handler h, const CObjectPointer& receiver);
  void SetLabelEditStartingHandler(ItemSlot::Handler h, const CObjectPointer& receiver);
  void SetSelectionChangedHandler(SelectionSlot::Handler h, const CObjectPointer& receiver);
  void SetHotItemChangedHandler(ItemSlot::Handler h, const CObjectPointer& receiver);
  void SetKeyDownHandler(KeySlot::Handler h, const CObjectPointer& receiver);
  void SetExpandTogglingHandler(ItemSlot::Handler h, const CObjectPointer& receiver);
  void SetCheckTogglingHandler(ItemSlot::Handler h, const CObjectPointer& receiver);
  void SetCheckToggledHandler(ItemSlot::Handler h, const CObjectPointer& receiver);

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order.
  rg_CorvaneWenJianTuoFangLei fileDrop;
  rg_WenBenShuZuLei droppedPaths;
  FilesSlot FilesDropped;
  int32_t rowOffsetX = 0;
  rg_CorvaneGunDongTiao vScroll;
  rg_CorvaneGunDongTiao hScroll;
  rg_HuaBan hFiller;
  rg_HuaBan vFiller;
  rg_BianJiKuang labelEditor;
  rg_HuaBan itemCanvas;
  CByteBuffer itemBuffer;
  int32_t labelEditEnabled = 0;
  int32_t itemCount = 0;
  int32_t rowsFit = 0;
  ColorRef itemTextColour = 0;
  ColorRef itemBackColour = -1;
  ColorRef backColour = 0xFFFFFF;
  int32_t rowHeightPx = 15;
  int32_t expandGlyphSize = 15;
  int32_t checkColumnWidth = 0;
  int32_t iconSize = 0;
  int32_t glyphBox = 15;
  int32_t textHeight = 15;
  CObjectArray<rg_WeiTuDuiXiangLei> images;
  rg_ZhengShuShuZuLei imageTransparentColours;
  int32_t autoRedraw = 1;
  int32_t topItem = 0;
  int32_t checkMode = 2;
  int32_t vScrollShown = 0;
  int32_t hScrollShown = 0;
  int32_t hotItem = -1;
  int32_t pendingReason = 0;
  int32_t hoverRow = 0;
  int32_t notifiedHotItem = 0;
  std::vector<int32_t> rowItems;
  std::vector<int32_t> rowGlyphX;
  std::vector<int32_t> rowCheckX;
  std::vector<int32_t> rowLabelStart;
  std::vector<int32_t> rowLabelEnd;
  NotifySlot ItemRightClicked;
  LabelCommitSlot LabelEditCommitted;
  ItemSlot LabelEditStarting;
  SelectionSlot SelectionChanged;
  ItemSlot HotItemChanged;
  int32_t fullRowSelect = 0;
  int32_t clickEmptyClearsSelection = 0;
  int32_t rowHeight = -1;
  CWString fontFace;
  int32_t fontSize = 11;
  int32_t selectedItem = -1;
  int32_t margin = 6;
  int32_t rowGap = 3;
  int32_t hotTracking = 0;
  int32_t showLines = 1;
  int32_t showCheckBoxes = 0;
  int32_t visibleCount = 0;
  int32_t paintEnabled = 0;
  KeySlot KeyDown;
  ItemSlot ExpandToggling;
  ItemSlot CheckToggling;
  ItemSlot CheckToggled;

 private:
  struct IndexTable;
  struct BuildWorker;
  enum TableKind : int { kOffsetTable = 0, kLastDescendantTable, kParentTable, kSiblingTable };
  static constexpr int kTableKinds = 4;

  // Item records.
  bool ValidLocation(const TreeItemLocation& location) const;
  bool Resolve(int32_t item, TreeItemLocation*& location, TreeItemLocation& own);
  int64_t MarkerOf(const TreeItemLocation& location) const;
  int32_t HeaderInt(const TreeItemLocation& location, int offset) const;
  uint8_t HeaderByte(const TreeItemLocation& location, int offset) const;
  bool NextItem(TreeItemLocation& location) const;
  bool PreviousItem(TreeItemLocation& location) const;
  // The sibling after (forward) or before `item`, as GetNextSibling and
  // GetPreviousSibling answer.
  int32_t Sibling(int32_t item, TreeItemLocation* location, TreeItemLocation* siblingLocation,
                  bool forward);
  // The item after `item`'s subtree (itemCount when none) and its location.
  int32_t SkipSubtree(int32_t item, TreeItemLocation& location);
  void AppendRecord(CByteBuffer& buffer, const CWString& text, int32_t level, int32_t image,
                    int32_t selectedImage, int32_t userValue, uint8_t expandState,
                    uint8_t checkState) const;
  // After a change of the buffer's structure at item `at`: `removed` items
  // went, `inserted` came in their place.
  void ItemsChanged(int32_t at, int32_t removed, int32_t inserted);
  void MarkChanged();
  static uint64_t NewChangeNumber();
  void VisibleExpandChanged(int32_t item, bool opened);
  void RepaintIfAuto();

  // Index tables.
  const IndexTable& Table(TableKind kind) const;
  bool TableValid(TableKind kind) const;
  void InstallTable(int kind, uint64_t buildNumber, uint64_t changeNumber,
                    std::shared_ptr<IndexTable> table);
  void StopIndexBuilds();

  // Input and painting.
  int32_t RowAt(int32_t y) const;
  int32_t PaintedRowOf(int32_t item) const;
  void CloseLabelEditor();
  void PaintRows(int32_t& contentWidth);
  void PaintTreeLines();
  void LayOutScrollBars(int32_t contentWidth, bool& grew);
  // A top item hidden by closing one of its ancestors gives way to the
  // visible ancestor; true when it moved.
  bool RevealTopItem();
  // After the paint moved the top item: puts the vertical bar on its row
  // (row 1 without a bar), so that scrolling goes on from what is shown.
  void ShowTopRowOnBar();

  int32_t itemColoursOff_ = 0;
  int32_t headerSize_ = kHeaderSize;
  // Change numbers are unique in the process, so a copy's number never
  // names another buffer than the one it was made for.
  uint64_t changeNumber_;
  // The visible-row list: the items of the shown rows, in display order.
  std::vector<int32_t> visibleRows_;
  uint64_t visibleBuiltFor_ = 0;
  TreeItemLocation topLocation_;
  uint64_t topLocationFor_ = 0;
  bool topGone_ = false;
  bool topShifted_ = false;  // moved with an edit before it; the bar follows
  std::vector<std::shared_ptr<const IndexTable>> tables_ =
      std::vector<std::shared_ptr<const IndexTable>>(kTableKinds);
  uint64_t tableBuiltFor_[kTableKinds] = {0, 0, 0, 0};
  uint64_t tableBuildNumber_[kTableKinds] = {0, 0, 0, 0};
  std::vector<std::unique_ptr<BuildWorker>> workers_;
  int32_t editedItem_ = -1;
  CWString editStartText_;
  int32_t topLocationItem_ = -1;
  int32_t canvasWidth_ = 0;
  int32_t repaintDepth_ = 0;
  CSelfPointer self_{this};
};
