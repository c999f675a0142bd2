#pragma once

// The stages of one translation pass, internal to translation/: the
// translator runs them in order and sends the batches between them.
//
//   ScanDocument     the "&nbsp;" rule, the angle brackets, the places of the
//                    double-quoted "alt" and "title" values
//   CollectTexts     every text cleaned and numbered once, in sending order,
//                    with the places of the document it goes to
//   MatchSegment     which text a returned source segment is
//   Reassemble       the document with each translation in its places
//
// Each text's place (start and length in the work text) is kept instead of a
// numbered placeholder written into the document: nothing is rewritten
// until the end, a text that looks like a placeholder cannot be mistaken for
// one, an equal text elsewhere in the document is never touched, and the
// result is built in one pass over the document however many texts it holds.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/arrays.h"
#include "base/unit_search.h"
#include "base/wstring.h"
#include "translation/sentence_lines.h"

namespace document_pass {

// One place in the work text that gets a translation: a body line, or the
// value of an "alt" or "title" attribute (which may hold several texts).
struct TextPlace {
  int start;
  int length;
  // The texts numbers[first, first + count) of the body lines' or the
  // attribute values' list; a body line has one.
  int first;
  int count;
  bool attribute;

  bool operator==(const TextPlace&) const = default;
};

// The distinct texts of a pass, numbered in the order they are first met.
// A text that lies in the document is kept as a view of it; a decoded one is
// copied into blocks that never move. An open-addressing table of
// (hash, number) pairs finds them: large articles hold hundreds of thousands
// of texts, and a flat table touches far less memory than a node per text.
class DistinctTexts {
 public:
  explicit DistinctTexts(size_t expected) {
    size_t cap = 64;
    while (cap < expected * 2) cap <<= 1;
    slots_.assign(cap, Slot{0, -1});
    texts_.reserve(expected);
  }
  static uint32_t HashOf(std::u16string_view s) {
    // Four code units a step.
    uint64_t h = 1469598103934665603ull ^ s.size();
    size_t i = 0;
    for (; i + 4 <= s.size(); i += 4) {
      uint64_t x;
      std::memcpy(&x, s.data() + i, sizeof x);
      h = (h ^ x) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    for (; i < s.size(); ++i) h = (h ^ s[i]) * 1099511628211ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
  }
  // Brings the slot of a hash into the cache ahead of NumberOf.
  void Prefetch(uint32_t h) const { __builtin_prefetch(&slots_[h & (slots_.size() - 1)]); }
  // The number of the text with hash h, a new one when it is new. `lasting`
  // says the text outlives this object, so a view of it is enough.
  int NumberOf(std::u16string_view text, uint32_t h, bool lasting) {
    size_t i = Probe(text, h);
    if (slots_[i].number >= 0) return slots_[i].number;
    const int number = static_cast<int>(texts_.size());
    texts_.push_back(lasting ? text : Keep(text));
    slots_[i] = Slot{h, number};
    if (texts_.size() * 2 > slots_.size()) Grow();
    return number;
  }
  // From here on text t goes by the number order[t]; order is a
  // permutation, and no text is added after it.
  void Renumber(std::vector<int> order) {
    byNumber_.assign(order.size(), 0);
    for (size_t t = 0; t < order.size(); ++t)
      byNumber_[static_cast<size_t>(order[t])] = static_cast<int>(t);
    order_ = std::move(order);
  }
  // The number of a text, or -1.
  int Find(std::u16string_view text) const {
    const int t = slots_[Probe(text, HashOf(text))].number;
    return t < 0 || order_.empty() ? t : order_[static_cast<size_t>(t)];
  }
  int Count() const { return static_cast<int>(texts_.size()); }
  std::u16string_view Text(int i) const {
    return texts_[static_cast<size_t>(byNumber_.empty() ? i : byNumber_[static_cast<size_t>(i)])];
  }

 private:
  struct Slot {
    uint32_t hash;
    int32_t number;
  };
  // The slot that holds the text, or the empty slot where it belongs.
  size_t Probe(std::u16string_view text, uint32_t h) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.number < 0 ||
          (slot.hash == h && SameUnits(texts_[static_cast<size_t>(slot.number)], text)))
        return i;
    }
  }
  std::u16string_view Keep(std::u16string_view text) {
    constexpr size_t kBlock = 1 << 15;
    if (blocks_.empty() || blockUsed_ + text.size() > blockSize_) {
      blockSize_ = std::max(kBlock, text.size());
      blocks_.push_back(std::make_unique<char16_t[]>(blockSize_));
      blockUsed_ = 0;
    }
    char16_t* at = blocks_.back().get() + blockUsed_;
    std::copy(text.begin(), text.end(), at);
    blockUsed_ += text.size();
    return std::u16string_view(at, text.size());
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{0, -1});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.number < 0) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].number >= 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::u16string_view> texts_;
  // Numbers given by Renumber: order_[t] is the number of text t, and
  // byNumber_ the inverse.
  std::vector<int> order_, byNumber_;
  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  size_t blockSize_ = 0, blockUsed_ = 0;
};

// A text as it goes into the distinct list: references decoded, except that
// a reference to a line break stays as it is written (a batch holds one text
// per line), then trimmed. The result views `raw`, or `scratch` when
// decoding changed something (`inScratch` says which).
std::u16string_view CleanText(std::u16string_view raw, CWString& scratch, bool& inScratch);

// Cleans texts and numbers them a few behind, so that the table slot of each
// is fetched while the ones before it are looked up. Numbers are handed out
// in the order the texts were added; each goes to its place in a list.
class AheadNumbering {
 public:
  explicit AheadNumbering(DistinctTexts& distinct) : distinct_(distinct) {}
  // Adds the cleaned text of `raw`, unless nothing is left of it; its number
  // will stand at the end `numbers` has now. `rawLasts` says that `raw`
  // outlives this pass.
  bool Add(std::u16string_view raw, bool rawLasts, std::vector<int>& numbers) {
    if (added_ - numbered_ == kAhead) NumberNext();
    const size_t k = added_ % kAhead;
    bool inScratch = false;
    std::u16string_view text = CleanText(raw, scratch_[k], inScratch);
    if (text.empty()) return false;
    // A trimmed view may start anywhere inside the scratch text, which is
    // reused kAhead texts later: only a view of `raw` may last.
    bool lasting = !inScratch;
    if (lasting && !rawLasts) {
      scratch_[k] = CWString(text);
      text = scratch_[k].View();
      lasting = false;
    }
    pending_[k] = {text, DistinctTexts::HashOf(text), lasting, &numbers, numbers.size()};
    numbers.push_back(-1);
    distinct_.Prefetch(pending_[k].hash);
    ++added_;
    return true;
  }
  // Numbers every text added so far.
  void Finish() {
    while (numbered_ < added_) NumberNext();
  }

 private:
  static constexpr size_t kAhead = 16;
  struct Pending {
    std::u16string_view text;
    uint32_t hash;
    bool lasting;
    std::vector<int>* numbers;
    size_t index;
  };
  void NumberNext() {
    const Pending& p = pending_[numbered_ % kAhead];
    (*p.numbers)[p.index] = distinct_.NumberOf(p.text, p.hash, p.lasting);
    ++numbered_;
  }

  DistinctTexts& distinct_;
  std::array<Pending, kAhead> pending_;
  std::array<CWString, kAhead> scratch_;
  size_t added_ = 0, numbered_ = 0;
};

// The document as a pass works on it.
struct ScannedDocument {
  // Where a double-quoted "alt" or "title" name stands, and the closing
  // quote of its value (-1 when none follows).
  struct AttributeAt {
    int start, valueEnd;
  };

  // The work text: the document, or its copy with every "&nbsp;" as U+3000
  // when it has one (that change stands in the result, translated or not).
  const CWString& Work() const { return replaced ? *replaced : *document; }

  const CWString* document = nullptr;
  std::optional<CWString> replaced;
  HtmlBrackets brackets;
  // The "alt" and then the "title" names, in document order.
  std::vector<AttributeAt> namedAt[2];
};

// One scan notes the angle brackets for the masking, where each attribute
// name and its value stand, and looks for "&nbsp;"; a document that has one
// is copied with U+3000 in its place and scanned again. `document` must
// outlive the result.
ScannedDocument ScanDocument(const CWString& document);

// The copies of the work text that keep the kept keywords (read under the
// hand-over lock) out of the texts; none without kept keywords, when the
// lines are found between the markup.
struct KeywordMasks {
  // Markup and kept keywords blanked, for the body lines.
  std::optional<CWString> body;
  // The kept keywords of each double-quoted "alt" and "title" value blanked,
  // the rest as it stands; none when no value holds one.
  std::optional<CWString> values;
};
KeywordMasks MaskKeptKeywords(const ScannedDocument& scan);

// Every text of a pass and the places it goes to. The texts are numbered in
// sending order: the "alt" values, then the "title" values, then the body
// lines from the end of the document to its start.
struct CollectedTexts {
  explicit CollectedTexts(size_t expected) : distinct(expected) {}

  DistinctTexts distinct;
  // Both in document order, apart from each other within each list; an
  // attribute value that a body line overlaps (its pattern stood outside any
  // tag) is left to that line.
  std::vector<TextPlace> attributePlaces, bodyPlaces;
  std::vector<int> attributeNumbers, bodyNumbers;
  // Where each text of attributeNumbers stands in the work text (start,
  // length): the pieces of a value lie inside its place, in order.
  std::vector<std::pair<int, int>> attributePieces;
};

// Collects the texts of the scanned work text, cut at the batch limit.
// `masked` is MaskKeptKeywords' body copy, or null to find the lines between
// the markup; `maskedValues` its values copy, or null when no value holds a
// kept keyword.
CollectedTexts CollectTexts(const ScannedDocument& scan, int limit, const CWString* masked,
                            const CWString* maskedValues = nullptr);

// The translations of a pass end to end in one buffer, with where each lies:
// a string per text would scatter hundreds of thousands of small blocks.
class PassTranslations {
 public:
  explicit PassTranslations(const DistinctTexts& distinct);
  // Takes the translation of text `number`, raw from the engine; false, and
  // nothing taken, when it is empty once decoded: a reply item without its
  // text is no translation, and the text keeps its source.
  bool Put(int number, const CWString& raw);
  bool Has(int number) const { return translated_[static_cast<size_t>(number)] != 0; }
  std::u16string_view Of(int number) const {
    const auto [at, length] = at_[static_cast<size_t>(number)];
    return std::u16string_view(text_.data() + at, length);
  }

 private:
  std::u16string text_;
  std::vector<std::pair<size_t, size_t>> at_;
  std::vector<char> translated_;
};

// The text that returned source segment j stands for, or -1. `batch` holds
// the numbers of the batch's texts in sending order. A text takes one
// translation, so a segment for a text already translated matches nothing.
int MatchSegment(const DistinctTexts& distinct, const std::vector<int>& batch,
                 const PassTranslations& translations, const rg_WenBenShuZuLei& sources, int j);

// The work text with every place whose texts were all translated replaced by
// their translations, escaped unless noHtmlEscape (attribute values always
// are); any other place keeps its own characters.
CWString Reassemble(const CWString& work, const CollectedTexts& texts,
                    const PassTranslations& translations, bool noHtmlEscape);

// A raw segment with the escapes of mode 0 decoded.
CWString DecodedSegment(const CWString& raw);

// Narrows [b, e) of d past the blanks at both ends, with the set texts are
// trimmed with and a blank written as a character reference counted as one
// (at the range's end also without its ";", as decoding the range reads it).
void TrimBlankRange(const char16_t* d, int& b, int& e);

// Appends the text with "&", the double quote, "<" and ">" written as
// references, except that a reference which the text sent for `source` (the
// stretch the text replaces) held as it is written, undecoded or a line
// break, is written as it stands; where that text also held the same
// characters from an escaped "&", each occurrence takes its source's form in
// turn.
void AppendHtmlEscaped(CWString& out, std::u16string_view s, std::u16string_view source);

}  // namespace document_pass
