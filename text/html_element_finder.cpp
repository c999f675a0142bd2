#include "text/html_element_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
bool IsPlainName(const std::u16string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsTagNameChar);
}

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
  // The code unit at i, or 0 beyond the page.
  char16_t At(int32_t i) const { return i < n_ ? (*this)[i] : char16_t{0}; }
  // The first `ch` (an ASCII character) at or after `from`, or -1.
  int32_t Next(char ch, int32_t from) const {
    size_t at = static_cast<size_t>(from) * 2;
    const size_t size = static_cast<size_t>(n_) * 2;
    while (at < size) {
      const void* hit = std::memchr(p_ + at, ch, size - at);
      if (!hit) return -1;
      const size_t off = static_cast<size_t>(static_cast<const uint8_t*>(hit) - p_);
      if (off % 2 == 0 && p_[off + 1] == 0) return static_cast<int32_t>(off / 2);
      at = off + 1;
    }
    return -1;
  }
  // Whether `text` stands at `at`.
  bool Matches(int32_t at, std::u16string_view text) const {
    if (at + static_cast<int64_t>(text.size()) > n_) return false;
    for (size_t k = 0; k < text.size(); ++k) {
      if ((*this)[at + static_cast<int32_t>(k)] != text[k]) return false;
    }
    return true;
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

// Whether the "<" at q opens the name: "<" name, then a code unit that is not
// 0-9 or a-z (or the end of the page); for the empty name every "<" does.
bool OpensName(const FoldedUnits& page, int32_t q, std::u16string_view name) {
  if (name.empty()) return true;
  const auto end = q + 1 + static_cast<int32_t>(name.size());
  return page.Matches(q + 1, name) && (end >= page.Size() || !IsTagNameChar(page[end]));
}
// Whether the "<" at q starts "</" name ">".
bool ClosesName(const FoldedUnits& page, int32_t q, std::u16string_view name) {
  const auto end = q + 2 + static_cast<int32_t>(name.size());
  return page.At(q + 1) == u'/' && page.Matches(q + 2, name) && page.At(end) == u'>';
}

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
// case folded, so no lower-cased copy is made) and returns how many "<" not
// followed by "/" it holds (at most that many elements), counted block by
// block while each block is still in the cache.
size_t TakePage(rg_CorvaneWangYeJieXiLei& f, const CWString& page) {
  f.LowerPageBytes = CByteBuffer();
  const size_t size = static_cast<size_t>(page.Length()) * 2;
  f.PageByteLength = static_cast<int32_t>(size);
  if constexpr (std::endian::native != std::endian::little) {
    f.PageBytes = Utf16Bytes(page);
    size_t count = 0;
    for (int i = 0; i < page.Length(); ++i) count += page[i] == u'<' && page.At(i + 1) != u'/';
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
    const uint8_t* end = bytes.data() + at + n;
    for (const uint8_t* p = bytes.data() + at;
         (p = static_cast<const uint8_t*>(std::memchr(p, '<', static_cast<size_t>(end - p))));
         ++p) {
      // The unit after a "<" may lie in the next block: read it from the source.
      const auto off = static_cast<size_t>(p - bytes.data());
      if (off % 2 == 0 && p[1] == 0 &&
          !(off + 3 < size && from[off + 2] == '/' && from[off + 3] == 0)) {
        ++count;
      }
    }
  }
  return count;
}

// Openings minus closings of one name met so far, and the elements of that
// name waiting for their closing tag. The counting search gives an element at
// p the first "</name>" j after p before which as many openings as closings
// follow p: the first closing at which this count (before j) is again what it
// was just after p. Waiting depths never exceed the count and grow from the
// bottom of the stack to the top, so a closing tag settles the elements at
// the top whose depth it meets.
struct Tracker {
  int32_t depth = 0;
  std::vector<std::pair<int32_t, int32_t>> waiting;  // (depth, element)
};

// One pass over the page for one selector, in page order: every "<" updates
// the counts of the names it opens or closes, candidates become elements that
// wait for their closing tag, and closing tags settle them. Names made of
// tag-name characters (nearly all) are counted as the pass goes; other names
// ("<!--x-->") are settled after it, and only when the page holds a closing
// tag of theirs at all. The whole find is thus linear in the page.
class PageStream {
 public:
  PageStream(rg_CorvaneWangYeJieXiLei& f, const CWString& page, const CWString& selector,
             int32_t index)
      : f_(f),
        page_(page),
        lower_(f.PageBytes),
        sel_(ParseSelector(selector)),
        tag_(sel_.tag.Str()),
        anyTag_(tag_.empty()),
        index_(index),
        collect_(index < 0) {}

  // Collecting: appends the elements to Results. Indexed: the text of the
  // index-th element, or "".
  // `openings`: how many "<" not followed by "/" the page holds.
  CWString Run(size_t openings) {
    SetSelectorPatterns();
    // At most one element per opening: sized once, the large records are
    // allocated once (later selectors of a collect append to the same room).
    if (collect_ && f_.Results.IsEmpty()) f_.Results.Reserve(static_cast<int32_t>(openings));
    Pass();
    SettleOtherNames();
    FinishState();
    if (collect_ || foundStart_ < 0) return CWString();
    f_.LastElementText = page_.Mid(foundStart_, foundEnd_ - foundStart_);
    return f_.LastElementText;
  }

 private:
  struct Group {
    std::u16string key;
    Tracker tracker;
  };
  struct Slot {
    uint64_t hash = 0;
    Group* group = nullptr;
  };
  struct Waiting {
    int32_t start;
    int32_t element;
  };
  static uint64_t HashStep(uint64_t h, char16_t c) { return (h ^ c) * 1099511628211ull; }
  static constexpr uint64_t kHashSeed = 1469598103934665603ull;

  void SetSelectorPatterns() {
    if (!anyTag_) {
      f_.ClosePattern = Utf16Bytes(u"</" + sel_.tag + u">");
      f_.ClosePatternLength = static_cast<int32_t>(f_.ClosePattern.Size());
      f_.NestedOpenPattern = Utf16Bytes(u"<" + sel_.tag);
      f_.NestedOpenPatternLength = static_cast<int32_t>(f_.NestedOpenPattern.Size());
    }
    f_.OpenPattern = Utf16Bytes(u"<" + sel_.tag);
    f_.OpenPatternLength = static_cast<int32_t>(f_.OpenPattern.Size());
    f_.TagEndPattern = Utf16Bytes(u">");
  }

  // The group of the run of tag-name characters at `at` (`end`: after it).
  Group& GroupAt(int32_t at, int32_t& end) {
    uint64_t h = kHashSeed;
    end = at;
    while (end < lower_.Size() && IsTagNameChar(lower_[end])) h = HashStep(h, lower_[end++]);
    const std::u16string_view none;
    return Lookup(h, at, end, none);
  }
  Group& GroupFor(const std::u16string& name) {
    uint64_t h = kHashSeed;
    for (char16_t c : name) h = HashStep(h, c);
    return Lookup(h, 0, 0, name);
  }
  // The group whose key is the page's text [at, end) or, when given, `key`.
  Group& Lookup(uint64_t h, int32_t at, int32_t end, std::u16string_view key) {
    if (slots_.empty()) slots_.assign(64, Slot{});
    const auto len = key.empty() ? static_cast<size_t>(end - at) : key.size();
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.group) {
        groups_.push_back(Group{});
        Group& g = groups_.back();
        if (key.empty()) {
          for (int32_t k = at; k < end; ++k) g.key += lower_[k];
        } else {
          g.key = key;
        }
        s = Slot{h, &g};
        if (groups_.size() * 2 > slots_.size()) Rehash();
        return g;
      }
      if (s.hash == h && s.group->key.size() == len &&
          (key.empty() ? lower_.Matches(at, s.group->key) : s.group->key == key)) {
        return *s.group;
      }
    }
  }
  void Rehash() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (!s.group) continue;
      size_t i = s.hash & (slots_.size() - 1);
      while (slots_[i].group) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }

  void Open(Tracker& t) { ++t.depth; }
  // A closing tag of `nameLength` characters at q.
  void Close(Tracker& t, int32_t q, int32_t nameLength) {
    while (!t.waiting.empty() && t.waiting.back().first == t.depth) {
      Settle(t.waiting.back().second, q, q + nameLength + 3);
      t.waiting.pop_back();
    }
    --t.depth;
  }
  void Settle(int32_t element, int32_t closing, int32_t end) {
    if (element == countedElement_) countedClosing_ = closing;
    if (collect_) {
      f_.Results[element].EndOffset = end * 2;
    } else {
      foundEnd_ = end;
      settled_ = true;
    }
  }

  void Pass() {
    Tracker tagTracker;  // named selectors: the tag's counts
    int32_t gt = -1;     // the first ">" after the current "<"
    int32_t matches = 0;
    for (int32_t q = lower_.Next('<', 0); q >= 0; q = lower_.Next('<', q + 1)) {
      const bool slash = lower_.At(q + 1) == u'/';
      int32_t runEnd = q + 1;
      Group* open = nullptr;
      if (anyTag_) {
        open = &GroupAt(q + 1, runEnd);
        if (slash) {
          int32_t closeEnd = 0;
          Group& close = GroupAt(q + 2, closeEnd);
          if (lower_.At(closeEnd) == u'>') {
            if (closeEnd > q + 2) Close(close.tracker, q, closeEnd - q - 2);
            if (closeEnd == q + 2 && emptyName_) Close(*emptyName_, q, 0);
          } else if (const int32_t end = lower_.Next('>', closeEnd); end >= 0) {
            std::u16string name;
            for (int32_t k = q + 2; k < end; ++k) name += lower_[k];
            closable_.insert(std::move(name));
          }
        }
        if (runEnd > q + 1) Open(open->tracker);
        if (emptyName_) Open(*emptyName_);
      } else {
        if (slash && ClosesName(lower_, q, tag_)) {
          Close(tagTracker, q, static_cast<int32_t>(tag_.size()));
        }
        if (settled_) return;
        if (!OpensName(lower_, q, tag_)) continue;
        Open(tagTracker);
      }
      if (settled_) return;  // indexed: the element and its end are known
      if (done_) continue;

      // q as a candidate.
      DoEvents();
      // Each candidate's own end: one inside a quoted value of the tag
      // before it may end elsewhere.
      gt = HtmlTagEnd(page_.View(), q);
      if (gt < 0) {
        if (lower_.Next('>', q + 1) < 0) return;  // no later tag can be complete, nor closed
        continue;
      }
      if (anyTag_ && slash) continue;
      if (!sel_.wanted.IsEmpty() && !TagMatches(page_.Mid(q, gt - q + 1), sel_.wanted)) continue;
      if (!collect_ && matches++ != index_) continue;

      lastStart_ = q;
      lastTagEnd_ = gt;
      int32_t element = 0;
      if (collect_) {
        rg_CorvaneWeiZhiLei record;
        record.StartOffset = q * 2;
        record.EndOffset = (gt + 1) * 2;
        f_.Results.Add(std::move(record));
        element = f_.Results.GetCount() - 1;
      } else {
        foundStart_ = q;
        foundEnd_ = gt + 1;
        done_ = true;
      }
      if (lower_[gt - 1] == u'/') {
        if (done_) return;  // the element is its tag
        continue;
      }
      countedStart_ = q;
      countedTagEnd_ = gt;
      countedElement_ = element;
      countedClosing_ = -1;
      if (!anyTag_) {
        tagTracker.waiting.emplace_back(tagTracker.depth, element);
        continue;
      }
      // Mostly the element's name is the run after its "<" ("/" skipped).
      int32_t k = runEnd;
      while (k < gt && lower_[k] == u'/') ++k;
      if (runEnd > q + 1 && EndsTagName(lower_[k])) {
        open->tracker.waiting.emplace_back(open->tracker.depth, element);
        continue;
      }
      std::u16string name = TagNameAt(lower_, q, gt);
      if (name.empty()) {
        if (!emptyName_) {
          emptyName_.emplace();
          emptyName_->depth = 1;  // counting from this "<", which opens the empty name
        }
        emptyName_->waiting.emplace_back(emptyName_->depth, element);
      } else if (IsPlainName(name)) {
        // Counted from the start of the page like every run.
        Tracker& t = GroupFor(name).tracker;
        t.waiting.emplace_back(t.depth, element);
      } else {
        auto& list = otherNames_[std::move(name)];
        list.push_back(Waiting{q, element});
        if (done_) return;  // settled after the pass
      }
    }
  }

  // Names that are no run of tag-name characters: settled by going over the
  // page again from their first element, when a closing tag of theirs exists.
  void SettleOtherNames() {
    for (auto& [name, list] : otherNames_) {
      if (collect_ && !closable_.count(name)) continue;  // no closing tag: each is its tag
      Tracker t;
      size_t next = 0;
      for (int32_t q = list.front().start; q >= 0; q = lower_.Next('<', q + 1)) {
        if (ClosesName(lower_, q, name)) Close(t, q, static_cast<int32_t>(name.size()));
        if (OpensName(lower_, q, name)) Open(t);
        if (next < list.size() && list[next].start == q) {
          t.waiting.emplace_back(t.depth, list[next].element);
          ++next;
        }
        if (next == list.size() && t.waiting.empty()) break;
      }
    }
  }

  // What the counting search leaves behind: the patterns of the last
  // element's name, and the counts of the last element whose closing tag it
  // sought (up to that closing tag, or up to the last closing tag of the name
  // when none balances).
  void FinishState() {
    if (anyTag_ && lastStart_ >= 0) {
      const CWString name(TagNameAt(lower_, lastStart_, lastTagEnd_));
      f_.ClosePattern = Utf16Bytes(u"</" + name + u">");
      f_.ClosePatternLength = static_cast<int32_t>(f_.ClosePattern.Size());
      f_.NestedOpenPattern = Utf16Bytes(u"<" + name);
      f_.NestedOpenPatternLength = static_cast<int32_t>(f_.NestedOpenPattern.Size());
    }
    if (countedStart_ < 0) return;
    const std::u16string name = anyTag_ ? TagNameAt(lower_, countedStart_, countedTagEnd_) : tag_;
    int32_t opened = 0, closed = 0;
    CNestingCounts atLastClose;
    for (int32_t q = lower_.Next('<', countedStart_ + 1);
         q >= 0 && (countedClosing_ < 0 || q < countedClosing_); q = lower_.Next('<', q + 1)) {
      if (ClosesName(lower_, q, name)) {
        atLastClose.opening = opened;
        atLastClose.closing = closed;
        ++closed;
      }
      if (OpensName(lower_, q, name)) ++opened;
    }
    if (countedClosing_ >= 0) {
      f_.NestingCounts.opening = opened;
      f_.NestingCounts.closing = closed;
    } else {
      f_.NestingCounts.opening = atLastClose.opening;
      f_.NestingCounts.closing = atLastClose.closing;
    }
  }

  rg_CorvaneWangYeJieXiLei& f_;
  const CWString& page_;
  const FoldedUnits lower_;
  const Selector sel_;
  const std::u16string tag_;
  const bool anyTag_;
  const int32_t index_;
  const bool collect_;

  std::deque<Group> groups_;  // stable addresses for the slots
  std::vector<Slot> slots_;
  std::optional<Tracker> emptyName_;
  std::unordered_map<std::u16string, std::vector<Waiting>> otherNames_;
  std::unordered_set<std::u16string> closable_;  // names X of every "</X>" that is no run

  bool done_ = false;  // indexed: the element is found
  bool settled_ = false;
  int32_t foundStart_ = -1;
  int32_t foundEnd_ = -1;
  int32_t lastStart_ = -1;  // the last element, for the patterns it leaves
  int32_t lastTagEnd_ = -1;
  int32_t countedStart_ = -1;  // the last element whose closing tag was sought
  int32_t countedTagEnd_ = -1;
  int32_t countedElement_ = -1;
  int32_t countedClosing_ = -1;
};

// The records of all elements matching any of the "|"-separated selectors,
// ordered by start (SortPositionsByStart, in place).
void CollectRecords(rg_CorvaneWangYeJieXiLei& f, const CWString& page, size_t openings,
                    const CWString& selectors) {
  rg_WenBenShuZuLei pieces = SplitText(selectors, u"|", true, true);
  if (pieces.IsEmpty()) pieces.Add(CWString());
  f.Results.Clear();
  for (const CWString& selector : pieces) PageStream(f, page, selector, -1).Run(openings);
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
    const size_t openings = TakePage(*this, page);
    PageStream(*this, page, selector, -1).Run(openings);
    return CWString::FromInt(Results.GetCount());
  }
  CByteBuffer savedPage = std::move(PageBytes);
  const size_t openings = TakePage(*this, page);
  const CWString result = PageStream(*this, page, selector, index).Run(openings);
  PageBytes = std::move(savedPage);
  return result;
}

void rg_CorvaneWangYeJieXiLei::CollectElements(const CWString& page, const CWString& selectors) {
  const size_t openings = TakePage(*this, page);
  CollectRecords(*this, page, openings, selectors);
}

CWString rg_CorvaneWangYeJieXiLei::DeleteElements(const CWString& page, const CWString& selectors,
                                                  const CWString& keepFilter) {
  const size_t openings = TakePage(*this, page);
  std::vector<std::pair<int32_t, int32_t>> cuts;  // code-unit ranges [start, end)
  for (const CWString& selector : SplitText(selectors, u"|", true, true)) {
    CollectRecords(*this, page, openings, selector);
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
        const int32_t close = HtmlTagEnd(page.View(), start);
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

int32_t QuotedValueEnd(std::u16string_view text, int32_t lt, int32_t quote) {
  int32_t k = quote;
  while (k > lt + 1 && IsAsciiBlank(text[static_cast<size_t>(k) - 1])) --k;
  if (k <= lt + 1 || text[static_cast<size_t>(k) - 1] != u'=') return -1;
  const size_t from = static_cast<size_t>(quote) + 1;
  const size_t to = std::min(text.size(), from + kQuotedValueReach);
  const char16_t* d = text.data();
  const char16_t* close = FindUnit(d + from, d + to, text[static_cast<size_t>(quote)]);
  return close ? static_cast<int32_t>(close - d) : -1;
}

int32_t HtmlTagEnd(std::u16string_view text, int32_t lt) {
  const char16_t* d = text.data();
  const char16_t* e = d + text.size();
  for (const char16_t* p = d + lt + 1;;) {
    const char16_t* gt = FindUnit(p, e, u'>');
    if (!gt) return -1;
    const char16_t* q = FindAnyUnit(p, gt, u'"', u'\'', u'\'');
    if (!q) return static_cast<int32_t>(gt - d);
    const int32_t close = QuotedValueEnd(text, lt, static_cast<int32_t>(q - d));
    p = close >= 0 ? d + close + 1 : q + 1;
  }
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
