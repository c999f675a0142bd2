#include "text/html_element_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/arrays.h"
#include "platform/os/ui_hooks.h"
#include "text/attribute_scanner.h"
#include "text/length_sorted_ranges.h"
#include "text/text_helpers.h"

namespace {

using Records = CObjectArray<rg_CorvaneWeiZhiLei>;
using Attributes = CObjectArray<rg_CorvaneJianZhiLei>;

bool IsTagNameChar(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); }
bool EndsTagName(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'>'; }

// Read-only view of a UTF-16LE byte buffer by code unit; with `Fold`, A-Z
// read as a-z, which is how the searches see the page.
template <bool Fold>
class UnitView {
 public:
  explicit UnitView(const CByteBuffer& b) : p_(b.Data()), n_(static_cast<int32_t>(b.Size() / 2)) {}
  int32_t Size() const { return n_; }
  char16_t operator[](int32_t i) const {
    const auto c = static_cast<char16_t>(p_[2 * i] | (p_[2 * i + 1] << 8));
    if constexpr (Fold) {
      return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    } else {
      return c;
    }
  }
  // The first "<" at or after `from`, or -1 (a byte search, then alignment).
  int32_t NextLessThan(int32_t from) const {
    size_t at = static_cast<size_t>(from) * 2;
    const size_t size = static_cast<size_t>(n_) * 2;
    while (at < size) {
      const void* hit = std::memchr(p_ + at, '<', size - at);
      if (!hit) return -1;
      const size_t off = static_cast<size_t>(static_cast<const uint8_t*>(hit) - p_);
      if (off % 2 == 0 && p_[off + 1] == 0) return static_cast<int32_t>(off / 2);
      at = off + 1;
    }
    return -1;
  }
  // The first ">" at or after `from`, or -1.
  int32_t NextGreaterThan(int32_t from) const {
    size_t at = static_cast<size_t>(from) * 2;
    const size_t size = static_cast<size_t>(n_) * 2;
    while (at < size) {
      const void* hit = std::memchr(p_ + at, '>', size - at);
      if (!hit) return -1;
      const size_t off = static_cast<size_t>(static_cast<const uint8_t*>(hit) - p_);
      if (off % 2 == 0 && p_[off + 1] == 0) return static_cast<int32_t>(off / 2);
      at = off + 1;
    }
    return -1;
  }
  // First match of `pattern` at or after `from`, or -1.
  template <class Pattern>
  int32_t Find(const Pattern& pattern, int32_t from) const {
    const int32_t m = pattern.Size();
    if (m == 0) return from <= n_ ? from : -1;
    const char16_t first = pattern[0];
    for (int32_t i = std::max(from, 0); i + m <= n_; ++i) {
      if ((*this)[i] != first) continue;
      int32_t k = 1;
      while (k < m && (*this)[i + k] == pattern[k]) ++k;
      if (k == m) return i;
    }
    return -1;
  }

 private:
  const uint8_t* p_;
  int32_t n_;
};
using Units = UnitView<false>;
using FoldedUnits = UnitView<true>;

CByteBuffer Utf16Bytes(const CWString& text) {
  if constexpr (std::endian::native == std::endian::little) {
    return CByteBuffer(text.Data(), static_cast<size_t>(text.Length()) * 2);
  } else {
    return CByteBuffer(text.ToUtf16LE());
  }
}

// TagNameOf of the tag text from p through tagEnd (its only ">"), lower-cased:
// up to the first blank or the ">", CR and LF counting as blanks, "/" left out.
std::u16string TagNameAt(const FoldedUnits& page, int32_t p, int32_t tagEnd) {
  std::u16string name;
  for (int32_t k = p + 1; k < tagEnd; ++k) {
    const char16_t c = page[k];
    if (EndsTagName(c)) break;
    if (c != u'/') name += c;
  }
  return name;
}

// Where the tags of each name open and close in the page (ASCII case folded),
// and for each element the closing tag that balances it. The counting search
// takes the first "</name>" after the element's "<" before which as many
// "<name" openings as closings follow the "<". For an element that is itself
// one of the openings counted, that is the closing tag that pops it from a
// stack of the name's openings, which one pass over the page gives for every
// name made of tag-name characters alone. For other names (and for an
// element whose own "<" is not among the openings of its name) a table per
// name answers the same question: with G(x) = openings before x minus
// closings before x, the first closing j after p whose G(j) equals the
// openings minus closings up to p. Either way a find takes time linear in
// the page.
class PageIndex {
 public:
  // The balancing closing tag of an element opening at p (-1 for none), and
  // the counts the counting search ends with: up to that closing tag, or up
  // to the last closing tag when none balances.
  struct Balance {
    int32_t closing = -1;
    int32_t opening = 0;
    int32_t closed = 0;
  };

  struct NameTable {
    struct DepthList {
      std::vector<int32_t> closeIndexes;  // into `closes`, ascending
      size_t cursor = 0;
    };
    std::vector<int32_t> opens;
    std::vector<int32_t> closes;
    std::unordered_map<int32_t, DepthList> closesByDepth;
    int32_t opensBeforeLastClose = 0;
    // Queries come in page order within a find, so the cursors only move on.
    size_t openCursor = 0;
    size_t closeCursor = 0;
    int32_t lastQuery = -1;

    Balance Query(int32_t p) {
      if (p < lastQuery) {
        openCursor = closeCursor = 0;
        for (auto& [depth, list] : closesByDepth) list.cursor = 0;
      }
      lastQuery = p;
      while (openCursor < opens.size() && opens[openCursor] <= p) ++openCursor;
      while (closeCursor < closes.size() && closes[closeCursor] <= p) ++closeCursor;
      const auto opened = static_cast<int32_t>(openCursor);
      const auto closed = static_cast<int32_t>(closeCursor);
      Balance b;
      if (auto d = closesByDepth.find(opened - closed); d != closesByDepth.end()) {
        DepthList& list = d->second;
        while (list.cursor < list.closeIndexes.size() &&
               closes[static_cast<size_t>(list.closeIndexes[list.cursor])] <= p) {
          ++list.cursor;
        }
        if (list.cursor < list.closeIndexes.size()) {
          const int32_t index = list.closeIndexes[list.cursor];
          b.closing = closes[static_cast<size_t>(index)];
          b.closed = index - closed;
          b.opening = b.closed;  // balanced
          return b;
        }
      }
      if (closeCursor < closes.size()) {
        b.closed = static_cast<int32_t>(closes.size()) - 1 - closed;
        b.opening = opensBeforeLastClose - opened;
      }
      return b;
    }
  };

  // `lessThanCount`: how many "<" the page holds, to size the index once.
  PageIndex(const CByteBuffer& pageBytes, size_t lessThanCount) : page_(pageBytes) {
    Scan(lessThanCount);
  }

  const FoldedUnits& Page() const { return page_; }
  // The "<" of the page, in order.
  size_t LessThanCount() const { return lessThan_.size(); }
  int32_t PositionOf(size_t i) const { return lessThan_[i].position; }
  // The length of the run of tag-name characters after the i-th "<", when
  // it is the tag's name (NameIsRun).
  int32_t RunLength(size_t i) const { return static_cast<int32_t>(lessThan_[i].info); }
  // For the i-th "<" followed by a non-empty run: the "</run>" that balances
  // it, or -1.
  int32_t RunClosing(size_t i) const { return lessThan_[i].runClosing; }
  // The first ">" after the i-th "<", or -1.
  int32_t TagEndOf(size_t i) const { return lessThan_[i].tagEnd; }
  // Whether the i-th "<" is followed by "/"; whether its tag text ends in
  // "/>"; whether its tag name (TagNameOf) is exactly the run after it.
  bool StartsWithSlash(size_t i) const { return (lessThan_[i].flags & kSlashAfter) != 0; }
  bool EndsWithSlash(size_t i) const { return (lessThan_[i].flags & kSelfClosing) != 0; }
  bool NameIsRun(size_t i) const { return (lessThan_[i].flags & kNameIsRun) != 0; }
  // For a "<" whose tag name is not the run after it (and that opens a
  // complete tag not ending in "/>"): the table of that name and its length.
  bool HasOtherName(size_t i) const { return (lessThan_[i].flags & kOtherName) != 0; }
  NameTable& OtherNameTable(size_t i) {
    const auto id = lessThan_[i].info;
    if (!otherNameTables_[static_cast<size_t>(id)]) {
      otherNameTables_[static_cast<size_t>(id)] = &Table(otherNames_[static_cast<size_t>(id)]);
    }
    return *otherNameTables_[static_cast<size_t>(id)];
  }
  int32_t OtherNameLength(size_t i) const {
    return static_cast<int32_t>(otherNames_[lessThan_[i].info].size());
  }
  // The indexes of the "<" followed by exactly this run; null when none is.
  const std::vector<int32_t>* RunOpenings(const std::u16string& run) const {
    const Group* g = FindGroup(run);
    return g ? &g->opens : nullptr;
  }
  // For an element at p that is one of the openings of the plain name `run`:
  // its Balance, from the scan's lists; nothing when p is not such an opening.
  std::optional<Balance> RunBalance(const std::u16string& run, int32_t p) const {
    const Group* g = FindGroup(run);
    if (!g) return std::nullopt;
    // How many of the listed "<" lie before x (or up to x).
    auto countTo = [this](const std::vector<int32_t>& list, int32_t x, bool inclusive) {
      auto it = std::partition_point(list.begin(), list.end(), [&](int32_t i) {
        const int32_t q = PositionOf(static_cast<size_t>(i));
        return inclusive ? q <= x : q < x;
      });
      return static_cast<int32_t>(it - list.begin());
    };
    const int32_t openedTo = countTo(g->opens, p, true);
    if (openedTo == 0) return std::nullopt;
    const auto self = static_cast<size_t>(g->opens[static_cast<size_t>(openedTo) - 1]);
    if (PositionOf(self) != p) return std::nullopt;
    const int32_t closedTo = countTo(g->closesToGt, p, true);
    Balance b;
    b.closing = RunClosing(self);
    int32_t countedTo = b.closing;
    if (countedTo < 0 && closedTo < static_cast<int32_t>(g->closesToGt.size())) {
      countedTo = PositionOf(static_cast<size_t>(g->closesToGt.back()));
    }
    if (countedTo >= 0) {
      b.opening = countTo(g->opens, countedTo, false) - openedTo;
      b.closed = countTo(g->closesToGt, countedTo, false) - closedTo;
    }
    return b;
  }

  // Whether a name is a non-empty run of tag-name characters.
  static bool IsPlainName(const std::u16string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), IsTagNameChar);
  }

  // The table of any tag name, built on first use.
  NameTable& Table(const std::u16string& name) {
    auto [it, added] = tables_.try_emplace(name);
    if (added) Build(name, it->second);
    return it->second;
  }

 private:
  enum : uint8_t { kSlashAfter = 1, kSelfClosing = 2, kNameIsRun = 4, kOtherName = 8 };
  static constexpr uint32_t kMaxInfo = (1u << 24) - 1;
  struct LessThan {
    int32_t position;
    int32_t tagEnd;      // see TagEndOf
    int32_t runClosing;  // see RunClosing
    uint32_t info : 24;  // the run's length (kNameIsRun) or the name's id (kOtherName)
    uint32_t flags : 8;
  };
  // The "<" followed by one run of tag-name characters, as openings ("<" run)
  // and as closings ("</" run), by their index in lessThan_.
  struct Group {
    std::u16string key;
    std::vector<int32_t> opens;
    std::vector<int32_t> opensOther;   // the run followed by none of "/", blank, ">", CR, LF
    std::vector<int32_t> closesToGt;   // "</" run ">"
    std::vector<int32_t> closesOther;  // "</" run, then anything but ">"
    std::vector<int32_t> stack;        // openings not yet closed, during the scan
  };
  struct Slot {
    uint64_t hash = 0;
    int32_t group = -1;
  };

  static uint64_t HashStep(uint64_t h, char16_t c) { return (h ^ c) * 1099511628211ull; }
  static constexpr uint64_t kHashSeed = 1469598103934665603ull;

  void Build(const std::u16string& name, NameTable& t) {
    size_t k = 0;
    while (k < name.size() && IsTagNameChar(name[k])) ++k;
    const std::u16string prefix = name.substr(0, k);
    const int32_t len = static_cast<int32_t>(name.size());
    const int32_t n = page_.Size();
    auto positions = [this](const std::vector<int32_t>& indexes, std::vector<int32_t>& out) {
      out.reserve(indexes.size());
      for (int32_t i : indexes) out.push_back(PositionOf(static_cast<size_t>(i)));
    };
    // A name starting with the tag-name characters P is always followed by
    // exactly the run P, so the group of P holds every candidate; what follows
    // the run, noted by the scan, leaves most of them without a second look.
    const Group* g = FindGroup(prefix);
    if (name.empty()) {
      t.opens.reserve(lessThan_.size());
      for (const LessThan& lt : lessThan_) t.opens.push_back(lt.position);
      if (g) positions(g->closesToGt, t.closes);
    } else if (g && prefix.size() == name.size()) {
      positions(g->opens, t.opens);
      positions(g->closesToGt, t.closes);
    } else if (g) {
      const char16_t next = name[prefix.size()];
      const bool common = next == u'/' || next == u' ' || next == u'>' || next == u'\r' ||
                          next == u'\n';
      for (int32_t i : common ? g->opens : g->opensOther) {
        const int32_t q = PositionOf(static_cast<size_t>(i));
        if (Matches(q + 1, name) && (q + 1 + len == n || !IsTagNameChar(page_[q + 1 + len]))) {
          t.opens.push_back(q);
        }
      }
      for (int32_t i : next == u'>' ? g->closesToGt : g->closesOther) {
        const int32_t q = PositionOf(static_cast<size_t>(i));
        if (q + 2 + len < n && page_[q + 2 + len] == u'>' && Matches(q + 2, name)) {
          t.closes.push_back(q);
        }
      }
    }
    size_t opensBefore = 0;
    for (size_t c = 0; c < t.closes.size(); ++c) {
      const int32_t j = t.closes[c];
      while (opensBefore < t.opens.size() && t.opens[opensBefore] < j) ++opensBefore;
      const int32_t depth = static_cast<int32_t>(opensBefore) - static_cast<int32_t>(c);
      t.closesByDepth[depth].closeIndexes.push_back(static_cast<int32_t>(c));
    }
    t.opensBeforeLastClose = static_cast<int32_t>(opensBefore);
  }

  bool Matches(int32_t at, const std::u16string& text) const {
    if (at + static_cast<int32_t>(text.size()) > page_.Size()) return false;
    for (size_t k = 0; k < text.size(); ++k) {
      if (page_[at + static_cast<int32_t>(k)] != text[k]) return false;
    }
    return true;
  }

  const Group* FindGroup(const std::u16string& key) const {
    uint64_t h = kHashSeed;
    for (char16_t c : key) h = HashStep(h, c);
    for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.group < 0) return nullptr;
      if (s.hash == h && groups_[static_cast<size_t>(s.group)].key == key) {
        return &groups_[static_cast<size_t>(s.group)];
      }
    }
  }

  // The group of the run of tag-name characters at `at`; `end` is set to
  // the index after the run.
  int32_t GroupAt(int32_t at, int32_t& end) {
    uint64_t h = kHashSeed;
    end = at;
    while (end < page_.Size() && IsTagNameChar(page_[end])) h = HashStep(h, page_[end++]);
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.group < 0) {
        Group g;
        for (int32_t k = at; k < end; ++k) g.key += page_[k];
        s = Slot{h, static_cast<int32_t>(groups_.size())};
        groups_.push_back(std::move(g));
        if (groups_.size() * 2 > slots_.size()) Rehash();
        return static_cast<int32_t>(groups_.size()) - 1;
      }
      const Group& g = groups_[static_cast<size_t>(s.group)];
      if (s.hash == h && static_cast<int32_t>(g.key.size()) == end - at && Matches(at, g.key)) {
        return s.group;
      }
    }
  }

  void Rehash() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.group < 0) continue;
      size_t i = s.hash & (slots_.size() - 1);
      while (slots_[i].group >= 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }

  void Scan(size_t lessThanCount) {
    slots_.assign(64, Slot{});
    const int32_t n = page_.Size();
    lessThan_.reserve(lessThanCount);
    int32_t gt = -1;  // the first ">" after the current "<"
    for (int32_t q = page_.NextLessThan(0); q >= 0; q = page_.NextLessThan(q + 1)) {
      const auto index = static_cast<int32_t>(lessThan_.size());
      int32_t end = 0;
      const int32_t g = GroupAt(q + 1, end);
      if (gt != -2 && gt <= q) {
        gt = page_.NextGreaterThan(q + 1);
        if (gt < 0) gt = -2;  // none left in the page
      }
      uint32_t flags = 0;
      uint32_t info = 0;
      if (q + 1 < n && page_[q + 1] == u'/') flags |= kSlashAfter;
      if (gt >= 0) {
        if (page_[gt - 1] == u'/') flags |= kSelfClosing;
        int32_t k = end;
        while (k < gt && page_[k] == u'/') ++k;
        const auto runLength = static_cast<uint32_t>(end - q - 1);
        if (runLength > 0 && runLength <= kMaxInfo && EndsTagName(page_[k])) {
          flags |= kNameIsRun;
          info = runLength;
        }
      }
      if (gt >= 0 && !(flags & (kNameIsRun | kSlashAfter | kSelfClosing)) &&
          otherNames_.size() < kMaxInfo) {
        // Named while the page is at hand: later reads would miss the cache.
        auto [it, added] = otherNameIds_.try_emplace(TagNameAt(page_, q, gt),
                                                     static_cast<uint32_t>(otherNames_.size()));
        if (added) {
          otherNames_.push_back(it->first);
          otherNameTables_.push_back(nullptr);
        }
        flags |= kOtherName;
        info = it->second;
      }
      lessThan_.push_back(LessThan{q, gt >= 0 ? gt : -1, -1, info, flags});
      Group& open = groups_[static_cast<size_t>(g)];
      open.opens.push_back(index);
      if (end > q + 1) open.stack.push_back(index);
      const char16_t next = end < n ? page_[end] : u'>';
      if (next == u'/' && end == q + 1) {
        int32_t closeEnd = 0;
        Group& close = groups_[static_cast<size_t>(GroupAt(q + 2, closeEnd))];
        if (closeEnd < n && page_[closeEnd] == u'>') {
          close.closesToGt.push_back(index);
          if (closeEnd > q + 2 && !close.stack.empty()) {
            lessThan_[static_cast<size_t>(close.stack.back())].runClosing = q;
            close.stack.pop_back();
          }
        } else {
          close.closesOther.push_back(index);
        }
      } else if (next != u'/' && next != u' ' && next != u'>' && next != u'\r' && next != u'\n') {
        open.opensOther.push_back(index);
      }
    }
    for (Group& g : groups_) std::vector<int32_t>().swap(g.stack);
  }

  FoldedUnits page_;
  std::vector<LessThan> lessThan_;
  std::vector<Group> groups_;
  std::vector<Slot> slots_;
  std::unordered_map<std::u16string, NameTable> tables_;
  std::unordered_map<std::u16string, uint32_t> otherNameIds_;
  std::vector<std::u16string> otherNames_;
  std::vector<NameTable*> otherNameTables_;
};

struct Selector {
  CWString tag;
  Attributes wanted;
};

Selector ParseSelector(const CWString& selector) {
  Selector s;
  if (selector.FindChar(u'<') < 0) {
    const rg_WenBenShuZuLei pieces = SplitText(selector.LowerAscii(), u",", true, false);
    if (!pieces.IsEmpty()) s.tag = pieces[0];
    for (int32_t k = 1; k < pieces.GetCount(); ++k) {
      const rg_WenBenShuZuLei parts = SplitText(pieces[k], u"=", true, false);
      const CWString name = parts.GetCount() > 0 ? parts[0] : CWString();
      const CWString value = parts.GetCount() > 1 ? parts[1] : CWString();
      AddAttributeRecords(name, value, s.wanted);
    }
  } else {
    rg_CorvaneWeiZhiLei unused;
    ScanTagAttributes(selector, s.wanted, CWString(), unused);
    s.tag = TagNameOf(selector).LowerAscii();
  }
  return s;
}

bool TagMatches(const CWString& tagText, const Attributes& wanted) {
  if (wanted.IsEmpty()) return true;
  Attributes attributes;
  rg_CorvaneWeiZhiLei unused;
  ScanTagAttributes(tagText, attributes, CWString(), unused);
  for (const auto& w : wanted) {
    for (const auto& a : attributes) {
      if ((w.Key.IsEmpty() || w.Key == a.Key) && (w.Value.IsEmpty() || w.Value == a.Value)) {
        return true;
      }
    }
  }
  return false;
}

// Puts the page into the finder (PageBytes; the searches read it with ASCII
// case folded, so no lower-cased copy is made) and returns how many "<" it
// holds, counted block by block while each block is still in the cache.
size_t TakePage(rg_CorvaneWangYeJieXiLei& f, const CWString& page) {
  f.LowerPageBytes = CByteBuffer();
  const size_t size = static_cast<size_t>(page.Length()) * 2;
  f.PageByteLength = static_cast<int32_t>(size);
  if constexpr (std::endian::native != std::endian::little) {
    f.PageBytes = Utf16Bytes(page);
    size_t count = 0;
    for (char16_t c : page.View()) count += c == u'<';
    return count;
  }
  // Into the buffer the finder already has, when it is large enough.
  std::vector<uint8_t>& bytes = f.PageBytes.Bytes();
  bytes.resize(size);
  const auto* from = reinterpret_cast<const uint8_t*>(page.Data());
  constexpr size_t kBlock = 64 * 1024;
  size_t count = 0;
  for (size_t at = 0; at < size; at += kBlock) {
    const size_t n = std::min(kBlock, size - at);
    std::memcpy(bytes.data() + at, from + at, n);
    for (const uint8_t* p = bytes.data() + at; (p = static_cast<const uint8_t*>(
                                                    std::memchr(p, '<', bytes.data() + at + n - p)));
         ++p) {
      if ((p - bytes.data()) % 2 == 0 && p + 1 < bytes.data() + size && p[1] == 0) ++count;
    }
  }
  return count;
}

using Spans = std::vector<std::pair<int32_t, int32_t>>;  // elements [start, end), code units

// One find of a selector in the page the finder holds, indexed by `pageIndex`:
// with index >= 0 the text of the index-th matching element, else "" with
// the elements appended to `spans`.
CWString FindInPage(rg_CorvaneWangYeJieXiLei& f, const CWString& page, PageIndex& pageIndex,
                    const CWString& selector, int32_t index, Spans& spans) {
  const bool collect = index < 0;
  const Selector sel = ParseSelector(selector);
  const std::u16string& tag = sel.tag.Str();
  const bool anyTag = tag.empty();
  if (!anyTag) {
    f.ClosePattern = Utf16Bytes(u"</" + sel.tag + u">");
    f.ClosePatternLength = static_cast<int32_t>(f.ClosePattern.Size());
    f.NestedOpenPattern = Utf16Bytes(u"<" + sel.tag);
    f.NestedOpenPatternLength = static_cast<int32_t>(f.NestedOpenPattern.Size());
  }
  f.OpenPattern = Utf16Bytes(u"<" + sel.tag);
  f.OpenPatternLength = static_cast<int32_t>(f.OpenPattern.Size());
  f.TagEndPattern = Utf16Bytes(u">");
  const FoldedUnits& lower = pageIndex.Page();

  // Candidates: every "<" for any tag; else the openings of the tag, by their
  // index among the "<" when the tag is a plain name, by position otherwise.
  const bool plainTag = PageIndex::IsPlainName(tag);
  const std::vector<int32_t>* listed = nullptr;
  if (plainTag) {
    listed = pageIndex.RunOpenings(tag);
  } else if (!anyTag) {
    listed = &pageIndex.Table(tag).opens;
  }
  const size_t count = anyTag ? pageIndex.LessThanCount() : (listed ? listed->size() : 0);

  int32_t matches = 0;
  int32_t tagEnd = -1;        // the ">" found for the previous candidate
  int32_t lastStart = -1;     // the last element, for the patterns it leaves
  int32_t lastTagEnd = -1;
  int32_t countedStart = -1;  // the last element whose closing tag was sought
  int32_t countedTagEnd = -1;
  // What the counting search leaves behind: the patterns of the last
  // element's name, and the counts of the last element whose closing tag it
  // sought.
  auto finishState = [&] {
    if (anyTag && lastStart >= 0) {
      const CWString name(TagNameAt(lower, lastStart, lastTagEnd));
      f.ClosePattern = Utf16Bytes(u"</" + name + u">");
      f.ClosePatternLength = static_cast<int32_t>(f.ClosePattern.Size());
      f.NestedOpenPattern = Utf16Bytes(u"<" + name);
      f.NestedOpenPatternLength = static_cast<int32_t>(f.NestedOpenPattern.Size());
    }
    if (countedStart < 0) return;
    const std::u16string name = anyTag ? TagNameAt(lower, countedStart, countedTagEnd) : tag;
    std::optional<PageIndex::Balance> b;
    if (PageIndex::IsPlainName(name)) b = pageIndex.RunBalance(name, countedStart);
    if (!b) b = pageIndex.Table(name).Query(countedStart);
    f.NestingCounts.opening = b->opening;
    f.NestingCounts.closing = b->closed;
  };

  for (size_t c = 0; c < count; ++c) {
    // i: the candidate's index among the "<", when known.
    const int32_t i = anyTag ? static_cast<int32_t>(c) : (plainTag ? (*listed)[c] : -1);
    const int32_t p = i >= 0 ? pageIndex.PositionOf(static_cast<size_t>(i)) : (*listed)[c];
    DoEvents();
    const auto at = static_cast<size_t>(i);
    if (i >= 0) {
      tagEnd = pageIndex.TagEndOf(at);
      if (tagEnd < 0) break;  // no later tag can be complete
      if (anyTag && pageIndex.StartsWithSlash(at)) continue;
    } else if (tagEnd <= p) {
      tagEnd = lower.NextGreaterThan(p + 1);
      if (tagEnd < 0) break;
    }
    if (!sel.wanted.IsEmpty() && !TagMatches(page.Mid(p, tagEnd - p + 1), sel.wanted)) continue;
    if (!collect && matches++ != index) continue;

    lastStart = p;
    lastTagEnd = tagEnd;
    int32_t end = tagEnd + 1;
    const bool selfClosing = i >= 0 ? pageIndex.EndsWithSlash(at) : lower[tagEnd - 1] == u'/';
    if (!selfClosing) {
      countedStart = p;
      countedTagEnd = tagEnd;
      // The element's name is mostly the run of tag-name characters after
      // its "<": then the scan has already found its closing tag.
      const bool runName = plainTag || (anyTag && pageIndex.NameIsRun(at));
      int32_t closing = -1;
      auto nameLength = static_cast<int32_t>(tag.size());
      if (runName) {
        closing = pageIndex.RunClosing(at);
        if (anyTag) nameLength = pageIndex.RunLength(at);
      } else if (anyTag && pageIndex.HasOtherName(at)) {
        nameLength = pageIndex.OtherNameLength(at);
        closing = pageIndex.OtherNameTable(at).Query(p).closing;
      } else if (anyTag) {
        const std::u16string name = TagNameAt(lower, p, tagEnd);
        nameLength = static_cast<int32_t>(name.size());
        closing = pageIndex.Table(name).Query(p).closing;
      } else {
        closing = pageIndex.Table(tag).Query(p).closing;
      }
      if (closing >= 0) end = closing + nameLength + 3;
    }

    if (collect) {
      spans.emplace_back(p, end);
      continue;
    }
    finishState();
    f.LastElementText = page.Mid(p, end - p);
    return f.LastElementText;
  }
  finishState();
  return CWString();
}

// Appends position records for the spans. The records are large, so the
// array is sized once, after the page index has been let go.
void AppendRecords(Records& results, const Spans& spans) {
  results.Reserve(results.GetCount() + static_cast<int32_t>(spans.size()));
  for (const auto& [start, end] : spans) {
    rg_CorvaneWeiZhiLei record;
    record.StartOffset = start * 2;
    record.EndOffset = end * 2;
    results.Add(std::move(record));
  }
}

// The records of all elements matching any of the "|"-separated selectors,
// ordered by start (SortPositionsByStart, in place).
void CollectRecords(rg_CorvaneWangYeJieXiLei& f, const CWString& page, size_t lessThanCount,
                    const CWString& selectors) {
  rg_WenBenShuZuLei pieces = SplitText(selectors, u"|", true, true);
  if (pieces.IsEmpty()) pieces.Add(CWString());
  Spans spans;
  {
    PageIndex pageIndex(f.PageBytes, lessThanCount);
    for (const CWString& selector : pieces) FindInPage(f, page, pageIndex, selector, -1, spans);
  }
  f.Results.Clear();
  AppendRecords(f.Results, spans);
  for (int32_t i = 0; i < f.Results.GetCount(); ++i) DoEvents();
  // One selector's records already come in page order.
  if (pieces.GetCount() > 1) {
    std::stable_sort(f.Results.begin(), f.Results.end(),
                     [](const rg_CorvaneWeiZhiLei& a, const rg_CorvaneWeiZhiLei& b) {
                       return a.StartOffset < b.StartOffset;
                     });
  }
}

}  // namespace

bool rg_CorvaneWangYeJieXiLei::FindOpeningTag(const CByteBuffer& pattern, int32_t length,
                                              int32_t& position) {
  const Units page(LowerPageBytes);
  const Units pat(pattern);
  for (;;) {
    DoEvents();
    const int32_t from = position < 0 ? 0 : position / 2 + 1;
    const int32_t at = page.Find(pat, from);
    if (at < 0) {
      position = -1;
      return false;
    }
    position = at * 2;
    const int32_t after = at + pat.Size();
    if (length == 2 || after >= page.Size() || !IsTagNameChar(page[after])) return true;
  }
}

bool rg_CorvaneWangYeJieXiLei::IsNestingBalanced(int32_t& countStart, int32_t j) {
  int32_t lastOpening = 0;
  int32_t position = countStart;
  while (FindOpeningTag(NestedOpenPattern, NestedOpenPatternLength, position) && position < j) {
    ++NestingCounts.opening;
    lastOpening = position;
  }
  int32_t lastClosing = 0;
  const Units page(LowerPageBytes);
  const Units close(ClosePattern);
  position = countStart;
  for (;;) {
    DoEvents();
    const int32_t at = page.Find(close, position < 0 ? 0 : position / 2 + 1);
    if (at < 0 || at * 2 >= j) break;
    position = at * 2;
    ++NestingCounts.closing;
    lastClosing = position;
  }
  countStart = std::max(lastOpening, lastClosing);
  return NestingCounts.opening == NestingCounts.closing;
}

CWString rg_CorvaneWangYeJieXiLei::FindElement(const CWString& page, const CWString& selector,
                                               int32_t index, bool append) {
  if (index < 0) {
    if (!append) Results.Clear();
    const size_t lessThanCount = TakePage(*this, page);
    Spans spans;
    {
      PageIndex pageIndex(PageBytes, lessThanCount);
      FindInPage(*this, page, pageIndex, selector, -1, spans);
    }
    AppendRecords(Results, spans);
    return CWString::FromInt(Results.GetCount());
  }
  CByteBuffer savedPage = std::move(PageBytes);
  const size_t lessThanCount = TakePage(*this, page);
  CWString result;
  {
    PageIndex pageIndex(PageBytes, lessThanCount);
    Spans unused;
    result = FindInPage(*this, page, pageIndex, selector, index, unused);
  }
  PageBytes = std::move(savedPage);
  return result;
}

void rg_CorvaneWangYeJieXiLei::CollectElements(const CWString& page, const CWString& selectors) {
  const size_t lessThanCount = TakePage(*this, page);
  CollectRecords(*this, page, lessThanCount, selectors);
}

CWString rg_CorvaneWangYeJieXiLei::DeleteElements(const CWString& page, const CWString& selectors,
                                                  const CWString& keepFilter) {
  const size_t lessThanCount = TakePage(*this, page);
  std::vector<std::pair<int32_t, int32_t>> cuts;  // code-unit ranges [start, end)
  for (const CWString& selector : SplitText(selectors, u"|", true, true)) {
    CollectRecords(*this, page, lessThanCount, selector);
    // Longest first, and of equally long ones the later first: the order in
    // which outer elements go before the elements inside them.
    std::vector<rg_CorvaneWeiZhiLei> ordered(Results.Items().rbegin(), Results.Items().rend());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const rg_CorvaneWeiZhiLei& a, const rg_CorvaneWeiZhiLei& b) {
                       return RangeLength(a) > RangeLength(b);
                     });
    Results.Items() = std::move(ordered);
    for (const rg_CorvaneWeiZhiLei& r : Results) {
      const int32_t start = r.StartOffset / 2;
      const int32_t end = std::min(r.EndOffset / 2, page.Length());
      if (start < 0 || start >= end) continue;
      if (!keepFilter.IsEmpty()) {
        const int32_t close = page.FindChar(u'>', start + 1);
        const CWString inside =
            page.Mid(start + 1, (close < 0 || close >= end ? end : close) - start - 1);
        if (ContainsKeyword(inside, keepFilter)) continue;
      }
      cuts.emplace_back(start, end);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  std::u16string out;
  out.reserve(static_cast<size_t>(page.Length()));
  int32_t copied = 0;
  for (const auto& [start, end] : cuts) {
    if (start > copied) out.append(page.View().substr(copied, start - copied));
    copied = std::max(copied, end);
  }
  if (copied < page.Length()) out.append(page.View().substr(copied));
  return CWString(std::move(out));
}

CWString rg_CorvaneWangYeJieXiLei::ElementText(int32_t index) const {
  if (index < 0 || index >= Results.GetCount()) return CWString();
  const int64_t size = static_cast<int64_t>(PageBytes.Size());
  const int64_t start = std::clamp<int64_t>(Results[index].StartOffset, 0, size) & ~int64_t{1};
  const int64_t end = std::clamp<int64_t>(Results[index].EndOffset, 0, size);
  if (end <= start) return CWString();
  return CWString::FromUtf16LE(PageBytes.Data() + start, static_cast<size_t>((end - start) & ~1));
}

CWString TagNameOf(const CWString& tagText) {
  CWString t;
  t.Reserve(tagText.Length());
  for (char16_t c : tagText.View()) {
    if (c == u'/') continue;
    t += (c == u'\r' || c == u'\n') ? u' ' : c;
  }
  const int32_t c = t.FindChar(u'<');
  int32_t e = t.FindChar(u' ');
  if (e < 0) e = t.FindChar(u'>');
  if (e < 0) e = t.Length() + 1;
  const int32_t count = e - c - 1;
  return count > 0 ? t.Mid(c + 1, count) : CWString();
}

CWString TagAttribute(const CWString& tagText, const CWString& name,
                      const std::optional<CWString>& value) {
  Attributes scratch;
  rg_CorvaneWeiZhiLei span;
  span.StartOffset = -1;
  const CWString found = ScanTagAttributes(tagText, scratch, name, span);
  if (!value) return found.Trimmed();
  const CWString pair = name + u"=\"" + *value + u"\"";
  if (span.StartOffset == -1) {
    const CWString opening = u"<" + TagNameOf(tagText);
    return ReplaceText(tagText, opening, opening + u" " + pair, 0, 1);
  }
  return tagText.Left(span.StartOffset) + pair + tagText.Mid(span.EndOffset + 1);
}

Records SortPositionsByStart(const Records& records) {
  Records sorted;
  sorted.Reserve(records.GetCount());
  for (const auto& r : records) {
    DoEvents();
    sorted.Add(r);
  }
  auto byStart = [](const rg_CorvaneWeiZhiLei& a, const rg_CorvaneWeiZhiLei& b) {
    return a.StartOffset < b.StartOffset;
  };
  // One selector's records already come in page order.
  if (!std::is_sorted(sorted.begin(), sorted.end(), byStart)) {
    std::stable_sort(sorted.begin(), sorted.end(), byStart);
  }
  return sorted;
}
