#include "text/html_element_finder.h"

#include <algorithm>
#include <bit>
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

// Read-only view of a UTF-16LE byte buffer by code unit.
class Units {
 public:
  explicit Units(const CByteBuffer& b)
      : p_(b.Data()), n_(static_cast<int32_t>(b.Size() / 2)) {}
  int32_t Size() const { return n_; }
  char16_t operator[](int32_t i) const {
    return static_cast<char16_t>(p_[2 * i] | (p_[2 * i + 1] << 8));
  }
  // First match of `pattern` at or after `from`, or -1.
  int32_t Find(const Units& pattern, int32_t from) const {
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

CByteBuffer Utf16Bytes(const CWString& text) {
  if constexpr (std::endian::native == std::endian::little) {
    return CByteBuffer(text.Data(), static_cast<size_t>(text.Length()) * 2);
  } else {
    return CByteBuffer(text.ToUtf16LE());
  }
}

CByteBuffer LowerCasedCopy(const CByteBuffer& bytes) {
  CByteBuffer lower(bytes);
  uint8_t* b = lower.Data();
  for (size_t i = 0; i + 1 < lower.Size(); i += 2) {
    if (b[i + 1] == 0 && b[i] >= 'A' && b[i] <= 'Z') b[i] = static_cast<uint8_t>(b[i] + 32);
  }
  return lower;
}

// Where the tags of each name open and close in the lower-cased page, and for
// each opening position the closing tag that balances it. The counting search
// takes the first "</name>" after the element's "<" before which as many
// "<name" openings as closings follow the "<"; with G(x) = openings before x
// minus closings before x, that is the first closing j after p whose G(j)
// equals the openings minus closings up to p. One pass over the page groups
// the "<" positions by the tag-name characters after them, so every find runs
// in time linear in the page.
class PageIndex {
 public:
  // The closing tag that balances an element opening at p, and the counts the
  // counting search ends with (up to that closing tag, or up to the last
  // closing tag when none balances).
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

  explicit PageIndex(Units page) : page_(page) {}

  // Every "<" of the page, in order.
  const std::vector<int32_t>& LessThanPositions() {
    Scan();
    return lessThan_;
  }

  // The table of a tag name. `hint`, when not -1, is the index in
  // LessThanPositions of a "<" that the name follows, which finds the table
  // of the usual names without hashing.
  NameTable& Table(const std::u16string& name, int32_t hint = -1) {
    Scan();
    Group* hinted = nullptr;
    if (hint >= 0) {
      Group& g = groups_[static_cast<size_t>(openGroupOf_[static_cast<size_t>(hint)])];
      if (g.key == name) {
        if (g.table) return *g.table;
        hinted = &g;
      }
    }
    auto [it, added] = tables_.try_emplace(name);
    NameTable& t = it->second;
    if (hinted) hinted->table = &t;
    if (added) Build(name, t);
    return t;
  }

 private:
  // The "<" positions followed by one run of tag-name characters: as openings
  // ("<" run) and as closings ("</" run).
  struct Group {
    std::u16string key;
    std::vector<int32_t> opens;
    std::vector<int32_t> closes;
    NameTable* table = nullptr;  // the table of the name equal to the key
  };

  void Build(const std::u16string& name, NameTable& t) {
    size_t k = 0;
    while (k < name.size() && IsTagNameChar(name[k])) ++k;
    const std::u16string prefix = name.substr(0, k);
    const bool exact = prefix.size() == name.size();
    const int32_t len = static_cast<int32_t>(name.size());
    const int32_t n = page_.Size();
    // A name whose first characters are P is always followed by exactly the
    // run P, so the group of P holds every candidate.
    const auto g = groupIds_.find(prefix);
    if (name.empty()) {
      t.opens = lessThan_;
    } else if (g != groupIds_.end()) {
      for (int32_t q : groups_[static_cast<size_t>(g->second)].opens) {
        if (exact ||
            (Matches(q + 1, name) && (q + 1 + len == n || !IsTagNameChar(page_[q + 1 + len])))) {
          t.opens.push_back(q);
        }
      }
    }
    if (g != groupIds_.end()) {
      for (int32_t q : groups_[static_cast<size_t>(g->second)].closes) {
        if (q + 2 + len < n && page_[q + 2 + len] == u'>' && (exact || Matches(q + 2, name))) {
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

  int32_t GroupAt(int32_t at) {
    run_.clear();
    while (at < page_.Size() && IsTagNameChar(page_[at])) run_ += page_[at++];
    auto [it, added] = groupIds_.try_emplace(run_, static_cast<int32_t>(groups_.size()));
    if (added) groups_.push_back(Group{run_, {}, {}, nullptr});
    return it->second;
  }

  void Scan() {
    if (scanned_) return;
    scanned_ = true;
    const int32_t n = page_.Size();
    for (int32_t q = 0; q < n; ++q) {
      if (page_[q] != u'<') continue;
      const int32_t g = GroupAt(q + 1);
      lessThan_.push_back(q);
      openGroupOf_.push_back(g);
      groups_[static_cast<size_t>(g)].opens.push_back(q);
      if (q + 1 < n && page_[q + 1] == u'/') {
        groups_[static_cast<size_t>(GroupAt(q + 2))].closes.push_back(q);
      }
    }
  }

  Units page_;
  bool scanned_ = false;
  std::u16string run_;
  std::vector<int32_t> lessThan_;
  std::vector<int32_t> openGroupOf_;  // the group of each "<", by its index in lessThan_
  std::vector<Group> groups_;
  std::unordered_map<std::u16string, int32_t> groupIds_;
  std::unordered_map<std::u16string, NameTable> tables_;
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
  const bool collect = index < 0;
  CByteBuffer savedPage;
  if (!collect) {
    savedPage = std::move(PageBytes);
  } else if (!append) {
    Results.Clear();
  }
  PageBytes = Utf16Bytes(page);
  LowerPageBytes = LowerCasedCopy(PageBytes);
  PageByteLength = static_cast<int32_t>(PageBytes.Size());
  auto finish = [&](CWString result) {
    LowerPageBytes = CByteBuffer();
    if (!collect) PageBytes = std::move(savedPage);
    return result;
  };

  const Selector sel = ParseSelector(selector);
  const std::u16string& tag = sel.tag.Str();
  const bool anyTag = tag.empty();
  if (!anyTag) {
    ClosePattern = Utf16Bytes(u"</" + sel.tag + u">");
    ClosePatternLength = static_cast<int32_t>(ClosePattern.Size());
  }
  OpenPattern = Utf16Bytes(u"<" + sel.tag);
  OpenPatternLength = static_cast<int32_t>(OpenPattern.Size());
  TagEndPattern = Utf16Bytes(u">");
  if (!anyTag) {
    NestedOpenPattern = OpenPattern;
    NestedOpenPatternLength = OpenPatternLength;
  }

  const Units lower(LowerPageBytes);
  PageIndex pageIndex(lower);
  // Table references stay valid while further names are added.
  const std::vector<int32_t>& candidates =
      anyTag ? pageIndex.LessThanPositions() : pageIndex.Table(tag).opens;
  if (collect) Results.Reserve(Results.GetCount() + static_cast<int32_t>(candidates.size()));
  int32_t matches = 0;
  int32_t tagEnd = -1;  // the ">" found for the previous candidate
  PageIndex::NameTable* table = anyTag ? nullptr : &pageIndex.Table(tag);
  std::u16string name;
  std::optional<std::u16string> lastName;  // of the last element, in any-tag mode

  for (size_t i = 0; i < candidates.size(); ++i) {
    const int32_t p = candidates[i];
    DoEvents();
    if (tagEnd <= p) {
      tagEnd = -1;
      for (int32_t k = p + 1; k < lower.Size(); ++k) {
        if (lower[k] == u'>') {
          tagEnd = k;
          break;
        }
      }
      if (tagEnd < 0) break;  // no later tag can be complete
    }
    if (anyTag && lower[p + 1] == u'/') continue;
    if (!sel.wanted.IsEmpty() && !TagMatches(page.Mid(p, tagEnd - p + 1), sel.wanted)) continue;
    if (!collect && matches++ != index) continue;

    if (anyTag) {
      // TagNameOf of the tag text, lower-cased: up to the first blank or the
      // ">" that ends it, CR and LF counting as blanks and "/" left out.
      name.clear();
      for (int32_t k = p + 1; k < tagEnd; ++k) {
        const char16_t c = lower[k];
        if (c == u' ' || c == u'\r' || c == u'\n') break;
        if (c != u'/') name += c;
      }
      table = &pageIndex.Table(name, static_cast<int32_t>(i));
      lastName = name;
    }

    int32_t end = tagEnd + 1;
    if (lower[tagEnd - 1] != u'/') {
      const PageIndex::Balance b = table->Query(p);
      NestingCounts.opening = b.opening;
      NestingCounts.closing = b.closed;
      if (b.closing >= 0) end = b.closing + static_cast<int32_t>(anyTag ? name.size() : tag.size()) + 3;
    }

    if (collect) {
      rg_CorvaneWeiZhiLei record;
      record.StartOffset = p * 2;
      record.EndOffset = end * 2;
      Results.Add(std::move(record));
      continue;
    }
    SetElementPatterns(lastName);
    LastElementText = page.Mid(p, end - p);
    return finish(LastElementText);
  }
  SetElementPatterns(lastName);
  if (collect) return finish(CWString::FromInt(Results.GetCount()));
  return finish(CWString());
}

void rg_CorvaneWangYeJieXiLei::SetElementPatterns(const std::optional<std::u16string>& name) {
  // When any tag is sought, the patterns are those of the last element's name.
  if (!name) return;
  const CWString n(*name);
  ClosePattern = Utf16Bytes(u"</" + n + u">");
  ClosePatternLength = static_cast<int32_t>(ClosePattern.Size());
  NestedOpenPattern = Utf16Bytes(u"<" + n);
  NestedOpenPatternLength = static_cast<int32_t>(NestedOpenPattern.Size());
}

void rg_CorvaneWangYeJieXiLei::CollectElements(const CWString& page, const CWString& selectors) {
  rg_WenBenShuZuLei pieces = SplitText(selectors, u"|", true, true);
  if (pieces.IsEmpty()) pieces.Add(CWString());
  for (int32_t i = 0; i < pieces.GetCount(); ++i) FindElement(page, pieces[i], -1, i > 0);
  // SortPositionsByStart in place, without copying every record.
  for (int32_t i = 0; i < Results.GetCount(); ++i) DoEvents();
  auto byStart = [](const rg_CorvaneWeiZhiLei& a, const rg_CorvaneWeiZhiLei& b) {
    return a.StartOffset < b.StartOffset;
  };
  if (!std::is_sorted(Results.begin(), Results.end(), byStart)) {
    std::stable_sort(Results.begin(), Results.end(), byStart);
  }
}

CWString rg_CorvaneWangYeJieXiLei::DeleteElements(const CWString& page, const CWString& selectors,
                                                  const CWString& keepFilter) {
  std::vector<std::pair<int32_t, int32_t>> cuts;  // code-unit ranges [start, end)
  for (const CWString& selector : SplitText(selectors, u"|", true, true)) {
    CollectElements(page, selector);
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
