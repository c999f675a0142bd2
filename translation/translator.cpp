#include "translation/translator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/app_values.h"
#include "base/unit_search.h"
#include "platform/os/system.h"
#include "platform/os/ui_hooks.h"
#include "text/file_helpers.h"
#include "text/url_html_text.h"
#include "text/text_helpers.h"
#include "translation/engine_tables.h"
#include "translation/keyword_filter.h"
#include "translation/sentence_lines.h"

namespace {

constexpr char16_t kFailurePrefix[] = u"翻译失败：";
constexpr std::u16string_view kNbsp = u"&nbsp;";
constexpr int32_t kBatchLimits[] = {2000, 2000, 2000, 2000, 500};
constexpr double kPrices[] = {0.00004, 0.000049, 0.000048, 0, 0};

std::atomic<TranslationProgressEvent::Handler> g_progressHandler{nullptr};

int32_t ClampEngine(int32_t i) { return std::clamp(i, 0, 4); }

std::u16string_view TrimmedView(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimBlank(s[b])) ++b;
  while (e > b && IsTrimBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A text as it goes into the distinct list: references decoded, a line break
// that decoding produced turned into a blank (a batch holds one text per
// line), then trimmed. The result views `raw`, or `scratch` when decoding
// changed something (`inScratch` says which).
std::u16string_view CleanText(std::u16string_view raw, CWString& scratch, bool& inScratch) {
  // Only a "&" can begin a reference; without one, trimming is all.
  inScratch = FindUnit(raw.data(), raw.data() + raw.size(), u'&') != nullptr;
  if (!inScratch) return TrimmedView(raw);
  scratch = DecodeCharEscapes(CWString(raw), 1);
  for (char16_t& c : scratch.Str()) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return TrimmedView(scratch.View());
}

// The longest character reference taken for a blank at a range's end, "&"
// and ";" included ("&#x000A0;").
constexpr int kLongestBlankReference = 10;

// Whether the reference r (from its "&" to its ";") stands for one blank of
// TrimBlank's set.
bool IsBlankReference(std::u16string_view r) {
  const CWString decoded = DecodeCharEscapes(CWString(r), 1);
  return decoded.Length() == 1 && IsTrimBlank(decoded[0]);
}

// Narrows [b, e) of d past the blanks at both ends, with the set the texts
// are trimmed with and a blank written as a reference counted as one: the
// range a translation replaces then holds the text and nothing around it.
void TrimBlankRange(const char16_t* d, int& b, int& e) {
  while (b < e) {
    b = static_cast<int>(SkipSpaceRun(d + b, d + e) - d);
    if (b == e) break;
    if (IsTrimBlank(d[b])) {
      ++b;
      continue;
    }
    if (d[b] != u'&') break;
    const char16_t* semi = FindUnit(d + b + 1, d + std::min(e, b + kLongestBlankReference), u';');
    if (!semi || !IsBlankReference(std::u16string_view(d + b, static_cast<size_t>(semi + 1 - d - b))))
      break;
    b = static_cast<int>(semi + 1 - d);
  }
  while (e > b) {
    if (IsTrimBlank(d[e - 1])) {
      --e;
      continue;
    }
    if (d[e - 1] != u';') break;
    int a = e - 2;
    const int stop = std::max(b, e - kLongestBlankReference);
    while (a >= stop && d[a] != u'&') --a;
    if (a < stop || !IsBlankReference(std::u16string_view(d + a, static_cast<size_t>(e - a)))) break;
    e = a;
  }
}

// Appends the text with "&", the double quote, "<" and ">" written as
// references. The texts were sent decoded, so an "&" in a translation is a
// character: written raw, "&lt;" would show as "<".
void AppendHtmlEscaped(CWString& out, std::u16string_view s) {
  const char16_t* p = s.data();
  const char16_t* e = p + s.size();
  static constexpr char16_t kSpecial[] = {u'&', u'"', u'<', u'>'};
  ForEachUnitOf(p, e, kSpecial, [&](const char16_t* q) {
    out.Str().append(p, static_cast<size_t>(q - p));
    out += *q == u'&' ? u"&amp;" : *q == u'"' ? u"&quot;" : *q == u'<' ? u"&lt;" : u"&gt;";
    p = q + 1;
    return true;
  });
  out.Str().append(p, static_cast<size_t>(e - p));
}

// One place in the document that gets a translation: a body line, or the
// value of an "alt" or "title" attribute (which may hold several texts).
struct Place {
  int start;
  int length;
  // The texts numbers[first, first + count) of the body lines' or the
  // attribute values' list; a body line has one.
  int first;
  int count;
  bool attribute;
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

// Mode 0 escapes begin with a backslash or a percent sign.
bool HasEscapes(const CWString& s) {
  return FindAnyUnit(s.Data(), s.Data() + s.Length(), u'\\', u'%', u'%') != nullptr;
}

// The pause after a batch; ends early on a stop request.
void PauseAfterBatch(double seconds) {
  if (!(seconds > 0)) return;
  seconds = std::min(seconds, 3600.0);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  while (g_EngineStopRequested.load() == 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    static const std::atomic<bool> neverSet{false};
    WaitForFlag(neverSet, std::min<int64_t>(left, 20));
  }
}

}  // namespace

void SetTranslationProgressHandler(TranslationProgressEvent::Handler handler) {
  g_progressHandler = handler;
}

TranslationProgressEvent::Handler TranslationProgressHandler() { return g_progressHandler.load(); }

bool IsTranslationFailure(const CWString& text) { return text.StartsWith(kFailurePrefix); }

int32_t EngineBatchLimit(int32_t engineIndex) { return kBatchLimits[ClampEngine(engineIndex)]; }
double EnginePricePerChar(int32_t engineIndex) { return kPrices[ClampEngine(engineIndex)]; }

rg_CorvaneFanYiLei::rg_CorvaneFanYiLei(const rg_CorvaneFanYiLei& o) : CObjectOf(o) {
  CopyFieldsFrom(o);
}

rg_CorvaneFanYiLei& rg_CorvaneFanYiLei::operator=(const rg_CorvaneFanYiLei& o) {
  if (this != &o) CopyFieldsFrom(o);
  return *this;
}

void rg_CorvaneFanYiLei::BindProgressEvent(const CObjectPointer& receiver) {
  ProgressEvent.Set(TranslationProgressHandler(), receiver, 0);
}

void rg_CorvaneFanYiLei::CallEngine(int32_t engineIndex, CWString& result, const CWString& batch,
                                    const CWString& sourceCode, const CWString& targetCode,
                                    rg_WenBenShuZuLei& sourceSegments,
                                    rg_WenBenShuZuLei& translationSegments) {
  sourceSegments.Clear();
  translationSegments.Clear();
  if (engineSeam_) {
    engineSeam_(*this, engineIndex, result, batch, sourceCode, targetCode, sourceSegments,
                translationSegments);
    return;
  }
  switch (engineIndex) {
    case 0:
      TranslateViaSogou(result, batch, sourceCode, targetCode, sourceSegments,
                        translationSegments);
      break;
    case 1:
      TranslateViaBaidu(result, batch, sourceCode, targetCode, sourceSegments,
                        translationSegments);
      break;
    case 2:
      TranslateViaYoudao(result, batch, sourceCode, targetCode, sourceSegments,
                         translationSegments);
      break;
    case 3:
      TranslateViaGoogleWeb(result, batch, sourceCode, targetCode, sourceSegments,
                            translationSegments);
      break;
    case 4: {
      // The Bing page values are shared by every worker: work on copies and
      // publish them together.
      CWString userAgent, cookie, ig, token, key;
      {
        rg_HuChiZiDongSuoLei g(BingLock);
        userAgent = BingUserAgent;
        cookie = BingCookie;
        ig = BingIG;
        token = BingToken;
        key = BingKey;
      }
      TranslateViaBingWeb(result, userAgent, cookie, ig, token, key, batch, sourceCode,
                          targetCode, sourceSegments, translationSegments);
      rg_HuChiZiDongSuoLei g(BingLock);
      BingIG = ig;
      BingToken = token;
      BingKey = key;
      break;
    }
    default:
      break;
  }
}

void rg_CorvaneFanYiLei::Translate(CWString& text, int32_t& charCount, double& fee, int32_t row) {
  int32_t failedBatches = 0;
  Translate(text, charCount, fee, row, failedBatches);
}

void rg_CorvaneFanYiLei::Translate(CWString& text, int32_t& charCount, double& fee, int32_t row,
                                   int32_t& failedBatches) {
  int32_t engineIndex, backTranslate, noHtmlEscape;
  double pause;
  CWString sourceName, targetName;
  {
    rg_HuChiZiDongSuoLei g(g_HandOverLock);
    engineIndex = TranslationSettings.engineIndex;
    pause = TranslationSettings.intervalSeconds;
    backTranslate = TranslationSettings.backTranslate;
    noHtmlEscape = TranslationSettings.noHtmlEscape;
    sourceName = g_SourceLanguageName;
    targetName = g_TargetLanguageName;
  }
  int32_t count = 0, failed = 0;
  double cost = 0;
  CWString result = TranslateDocument(text, sourceName, targetName, engineIndex, false,
                                      noHtmlEscape != 0, count, cost, row, pause, &failed);
  int32_t totalCount = count;
  double totalFee = cost;
  failedBatches = failed;
  if (!IsTranslationFailure(result) && backTranslate != 0 && g_EngineStopRequested.load() == 0) {
    result = TranslateDocument(result, sourceName, targetName, engineIndex, true,
                               noHtmlEscape != 0, count, cost, row, pause, &failed);
    totalCount += count;
    totalFee += cost;
    failedBatches += failed;
  } else if (g_EngineStopRequested.load() != 0 && !IsTranslationFailure(result)) {
    result = u"翻译失败：手动停止";
  }
  text = std::move(result);
  charCount = totalCount;
  fee = totalFee;
}

CWString rg_CorvaneFanYiLei::TranslateDocument(const CWString& document, CWString& sourceName,
                                               CWString& targetName, int32_t engineIndex,
                                               bool swapLanguages, bool noHtmlEscape,
                                               int32_t& charCount, double& fee, int32_t row,
                                               double pauseSeconds, int32_t* failedBatches) {
  charCount = 0;
  fee = 0;
  int32_t failed = 0;
  // Set on every way out.
  struct Report {
    int32_t* out;
    const int32_t& failed;
    ~Report() {
      if (out) *out = failed;
    }
  } report{failedBatches, failed};
  EnsureEngineTables(engineIndex);
  // The stop request is read here, never cleared: the end of a run clears it,
  // and clearing it here would wipe another worker's stop.
  if (swapLanguages) std::swap(sourceName, targetName);
  if (sourceName.IsEmpty()) sourceName = u"自动";
  const int32_t limit = EngineBatchLimit(engineIndex);
  const double price = EnginePricePerChar(engineIndex);

  // Double-quoted "alt" and "title" values: where each name and its value
  // stand, found in the one scan that also notes the angle brackets for the
  // masking and looks for "&nbsp;". The document with every "&nbsp;" as
  // U+3000 is a copy made only when it has one, and is then scanned again.
  struct AttributeAt {
    int start, valueEnd;  // valueEnd -1: no closing quote
  };
  std::vector<AttributeAt> namedAt[2];
  const CWString kNames[2] = {u"alt", u"title"};
  HtmlBrackets brackets;
  auto scan = [&](const CWString& text, bool stopAtNbsp) {
    namedAt[0].clear();
    namedAt[1].clear();
    brackets = HtmlBrackets(static_cast<size_t>(text.Length()) / 16);
    const char16_t* d = text.Data();
    const char16_t* e = d + text.Length();
    const char16_t units[] = {u'<', u'>', u'=', stopAtNbsp ? u'&' : u'='};
    bool nbsp = false;
    ForEachUnitOf(d, e, units, [&](const char16_t* q) {
      const int at = static_cast<int>(q - d);
      if (*q == u'<' || *q == u'>') {
        brackets.Note(text.Str(), at);
        return true;
      }
      if (*q == u'&') {
        nbsp = SameUnits(text.View().substr(static_cast<size_t>(at), 6), kNbsp);
        return !nbsp;
      }
      if (q + 1 == e || q[1] != u'"') return true;
      for (int k = 0; k < 2; ++k) {
        const int start = at - kNames[k].Length();
        if (start < 0) continue;
        bool same = true;
        for (int c = 0; c < kNames[k].Length() && same; ++c)
          same = AsciiLower(d[start + c]) == kNames[k][c];
        if (same) namedAt[k].push_back({start, text.FindChar(u'"', at + 2)});
      }
      return true;
    });
    return nbsp;
  };
  CWString replaced;
  const bool hasNbsp = scan(document, true);
  if (hasNbsp) {
    replaced = document;
    replaced.Replace(u"&nbsp;", u"\u3000");
    scan(replaced, false);
  }
  const CWString& work = hasNbsp ? replaced : document;

  DistinctTexts distinct(static_cast<size_t>(work.Length() / 64) + 16);
  std::vector<Place> attributePlaces;
  std::vector<int> attributeNumbers;
  AheadNumbering numbering(distinct);

  // Each value becomes its own place; the document text itself is not
  // touched until the end. All alt values come first, then the title values.
  for (int k = 0; k < 2; ++k) {
    const int patternLength = kNames[k].Length() + 2;
    int from = 0;
    size_t next = 0;
    std::vector<Place> found;
    for (;;) {
      // The next name at or after `from`.
      int m = -1, valueEnd = -1;
      for (; next < namedAt[k].size(); ++next) {
        if (namedAt[k][next].start >= from) {
          m = namedAt[k][next].start;
          valueEnd = namedAt[k][next].valueEnd;
          break;
        }
      }
      if (m < 0) break;
      const int valueStart = m + patternLength;
      if (valueEnd < 0) {
        from = valueStart + 1;
        continue;
      }
      int b = valueStart, e = valueEnd;
      TrimBlankRange(work.Data(), b, e);
      Place place{b, e - b, static_cast<int>(attributeNumbers.size()), 0, true};
      const std::u16string_view value(work.Data() + b, static_cast<size_t>(e - b));
      if (value.size() <= static_cast<size_t>(limit) &&
          value.find_first_of(u"\r\n") == std::u16string_view::npos) {
        // A short value on one line is one piece: the cutting would only trim it.
        if (numbering.Add(value, true, attributeNumbers)) ++place.count;
      } else {
        for (const CWString& piece :
             SplitText(SplitIntoSentenceLines(CWString(value), limit), u"\r\n", true, true)) {
          if (numbering.Add(piece.View(), false, attributeNumbers)) ++place.count;
        }
      }
      if (place.count > 0) found.push_back(place);
      from = valueEnd;
    }
    std::vector<Place> merged;
    merged.reserve(attributePlaces.size() + found.size());
    std::merge(attributePlaces.begin(), attributePlaces.end(), found.begin(), found.end(),
               std::back_inserter(merged),
               [](const Place& a, const Place& b) { return a.start < b.start; });
    attributePlaces = std::move(merged);
  }

  // Masking: tags, scripts, styles, objects and kept keywords drop out of the
  // lines, every other character keeps its position. Without kept keywords
  // the lines are found between the markup, with no masked copy.
  const char16_t* const elements = u"script,style,object";
  CWString masked;
  bool useMasked = false;
  {
    rg_HuChiZiDongSuoLei g(g_HandOverLock);
    useMasked = !g_KeywordFilter.WordList.IsEmpty();
    if (useMasked)
      masked = g_KeywordFilter.ReplaceWords(
          BlankHtmlMarkup(work, CWString(), CWString(), elements, u"\r\n"), u"\n");
  }

  // Body lines: the cut lines split at every CR and LF, each trimmed of codes
  // 0-32, empty ones dropped. Masking keeps every position, so a line's
  // translation goes where the line stands; an equal text elsewhere is never
  // touched. Each line is cleaned and hashed as it is found, and its table
  // slot fetched a few lines before it is looked up.
  std::vector<Place> bodyPlaces;
  std::vector<int> bodyNumbers;
  bodyPlaces.reserve(static_cast<size_t>(work.Length() / 32) + 16);
  bodyNumbers.reserve(bodyPlaces.capacity());
  numbering.Finish();
  const int attributeTexts = distinct.Count();
  {
    const std::u16string& m = useMasked ? masked.Str() : work.Str();
    auto addLine = [&](int b, int length) {
      const int index = static_cast<int>(bodyNumbers.size());
      if (numbering.Add(std::u16string_view(m.data() + b, static_cast<size_t>(length)), true,
                        bodyNumbers))
        bodyPlaces.push_back({b, length, index, 1, false});
    };
    auto splitLine = [&](int from, int length) {
      const int stop = from + length;
      for (int i = from; i <= stop;) {
        const char16_t* brk = FindAnyUnit(m.data() + i, m.data() + stop, u'\r', u'\n', u'\n');
        const int e = brk ? static_cast<int>(brk - m.data()) : stop;
        int b = i, f = e;
        TrimBlankRange(m.data(), b, f);
        if (f > b) addLine(b, f - b);
        i = e + 1;
      }
    };
    if (useMasked) {
      ForEachSentenceLine(masked, limit, splitLine);
    } else {
      ForEachSentenceLineOutsideMarkup(work, brackets, limit, elements, splitLine);
    }
    numbering.Finish();
  }
  // The batches send the body texts from the end of the document to its
  // start, after the attribute texts: number them in that order.
  {
    std::vector<int> order(static_cast<size_t>(distinct.Count()), -1);
    for (int t = 0; t < attributeTexts; ++t) order[static_cast<size_t>(t)] = t;
    int next = attributeTexts;
    for (auto it = bodyNumbers.rbegin(); it != bodyNumbers.rend(); ++it) {
      int& number = order[static_cast<size_t>(*it)];
      if (number < 0) number = next++;
      *it = number;
    }
    distinct.Renumber(std::move(order));
  }

  const int n = distinct.Count();
  // Nothing to translate: the document comes back as it is.
  if (n == 0) return work;

  // The translations end to end in one buffer, with where each lies: a
  // string per text would scatter hundreds of thousands of small blocks.
  std::u16string translationText;
  std::vector<std::pair<size_t, size_t>> translationAt(static_cast<size_t>(n));
  {
    size_t sourceLength = 0;
    for (int i = 0; i < n; ++i) sourceLength += distinct.Text(i).size();
    translationText.reserve(sourceLength * 2);
  }
  std::vector<char> translated(static_cast<size_t>(n), 0);
  bool anySucceeded = false;
  CWString lastFailure;
  CWString batch;
  batch.Reserve(limit + 2);
  std::vector<int> batchNumbers;
  for (int i = 0; i < n; ++i) {
    if (g_EngineStopRequested.load() != 0) return CWString(u"翻译失败：手动停止");
    if (!batch.IsEmpty()) batch += u"\r\n";
    batch.Str() += distinct.Text(i);
    batchNumbers.push_back(i);
    if (i + 1 < n && batch.Length() + 2 + static_cast<int>(distinct.Text(i + 1).size()) <= limit)
      continue;

    int32_t percent = static_cast<int32_t>(static_cast<double>(i + 1) / n * 100);
    ProgressEvent.Fire(this, percent, batch, sourceName, targetName, row);
    CWString targetCode = LookupLanguageCode(targetName, engineIndex);
    CWString sourceCode = LookupLanguageCode(sourceName, engineIndex);
    CWString result;
    rg_WenBenShuZuLei sources, translationsOut;
    if (engineIndex >= 0 && engineIndex <= 4)
      CallEngine(engineIndex, result, batch, sourceCode, targetCode, sources, translationsOut);
    PauseAfterBatch(pauseSeconds);

    const int s = sources.GetCount(), t = translationsOut.GetCount();
    if (s > 0 && s == t) {
      charCount += batch.Length();
      fee = RoundToDecimals(charCount * price, 3);
      anySucceeded = true;
      const bool byPosition = s == static_cast<int>(batchNumbers.size());
      for (int j = 0; j < s; ++j) {
        // Some clients hand back the batch's own lines, which hold no
        // escapes: a segment equal to the text at its position is that text,
        // before decoding could make it equal to another.
        const bool rawSamePlace =
            j < static_cast<int>(batchNumbers.size()) &&
            SameUnits(distinct.Text(batchNumbers[static_cast<size_t>(j)]), sources[j].View());
        CWString decoded;
        const CWString& source = !rawSamePlace && HasEscapes(sources[j])
                                     ? (decoded = DecodeCharEscapes(sources[j], 0))
                                     : sources[j];
        // A text takes one translation; an echo of a text already done
        // matches nothing. Engines mostly echo the batch in order, so the
        // text at the same position is tried before the table.
        const bool samePlace =
            rawSamePlace ||
            (j < static_cast<int>(batchNumbers.size()) &&
             SameUnits(distinct.Text(batchNumbers[static_cast<size_t>(j)]), source.View()));
        int number =
            samePlace ? batchNumbers[static_cast<size_t>(j)] : distinct.Find(source.View());
        if (number >= 0 && translated[static_cast<size_t>(number)]) number = -1;
        // An engine may normalise what it echoes (blanks, escapes): when it
        // returned one segment per text, the position tells which text it is.
        if (number < 0 && byPosition && !translated[static_cast<size_t>(batchNumbers[j])])
          number = batchNumbers[j];
        if (number < 0) {
          ShowMessageBox(source, u"信息:", kMbOk);
          continue;
        }
        const CWString& out = translationsOut[j];
        CWString decodedOut;
        const CWString& text = HasEscapes(out) ? (decodedOut = DecodeCharEscapes(out, 0)) : out;
        // Texts are never blank, so an empty translation is none: a reply item
        // without its text must not wipe the text out.
        if (TrimmedView(text.View()).empty()) continue;
        translationAt[static_cast<size_t>(number)] = {translationText.size(), text.Str().size()};
        translationText += text.Str();
        translated[static_cast<size_t>(number)] = 1;
      }
      if (!std::all_of(batchNumbers.begin(), batchNumbers.end(),
                       [&](int k) { return translated[static_cast<size_t>(k)] != 0; }))
        ++failed;
    } else if (t == 0) {
      ++failed;
      lastFailure = result.IsEmpty() || result == kFailurePrefix ? CWString(u"翻译失败：结果为空")
                                                                 : result;
    } else {
      ++failed;
      lastFailure = CWString(u"翻译失败：翻译前后语句数不对等。") + CWString::FromInt(s) + u"," +
                    CWString::FromInt(t);
    }
    batch.Clear();
    batchNumbers.clear();
  }
  if (!anySucceeded) return lastFailure;

  // Reassembly in one pass over the document. A place whose text came back
  // untranslated keeps its own original characters. Body lines never overlap
  // each other, nor attribute values each other; an attribute value that a
  // body line overlaps (its pattern stood outside any tag) is translated as
  // part of that line.
  {
    size_t b = 0, kept = 0;
    for (const Place& a : attributePlaces) {
      while (b < bodyPlaces.size() && bodyPlaces[b].start + bodyPlaces[b].length <= a.start) ++b;
      if (b == bodyPlaces.size() || bodyPlaces[b].start >= a.start + a.length)
        attributePlaces[kept++] = a;
    }
    attributePlaces.resize(kept);
  }

  CWString out;
  out.Reserve(work.Length() + work.Length() / 5);
  int copied = 0;
  // Both lists are in document order: take whichever place comes first.
  size_t nextBody = 0, nextAttribute = 0;
  while (nextBody < bodyPlaces.size() || nextAttribute < attributePlaces.size()) {
    const Place* p = nextAttribute == attributePlaces.size() ||
                             (nextBody < bodyPlaces.size() &&
                              bodyPlaces[nextBody].start < attributePlaces[nextAttribute].start)
                         ? &bodyPlaces[nextBody++]
                         : &attributePlaces[nextAttribute++];
    out.Str().append(work.Str(), static_cast<size_t>(copied),
                     static_cast<size_t>(p->start - copied));
    const int* numbers = (p->attribute ? attributeNumbers : bodyNumbers).data() + p->first;
    bool complete = std::all_of(numbers, numbers + p->count,
                                [&](int k) { return translated[static_cast<size_t>(k)] != 0; });
    if (!complete) {
      out.Str().append(work.Str(), static_cast<size_t>(p->start), static_cast<size_t>(p->length));
    } else {
      for (const int* k = numbers; k != numbers + p->count; ++k) {
        const auto [at, length] = translationAt[static_cast<size_t>(*k)];
        const std::u16string_view o(translationText.data() + at, length);
        // Attribute values are always escaped, so markup is never broken.
        if (p->attribute || !noHtmlEscape) {
          AppendHtmlEscaped(out, o);
        } else {
          out.Str() += o;
        }
      }
    }
    copied = p->start + p->length;
  }
  out.Str().append(work.Str(), static_cast<size_t>(copied), std::u16string::npos);
  return out;
}
