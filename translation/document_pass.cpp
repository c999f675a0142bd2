#include "translation/document_pass.h"

#include <algorithm>
#include <iterator>

#include "base/app_values.h"
#include "base/sync.h"
#include "text/text_helpers.h"
#include "text/url_html_text.h"
#include "translation/keyword_filter.h"

namespace document_pass {

namespace {

constexpr std::u16string_view kNbsp = u"&nbsp;";
// The elements whose content is never sent, besides the tags.
constexpr const char16_t* kHiddenElements = u"script,style,object";

std::u16string_view TrimmedView(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimBlank(s[b])) ++b;
  while (e > b && IsTrimBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Whether the reference r (from its "&" to its ";") stands for one blank of
// TrimBlank's set.
bool IsBlankReference(std::u16string_view r) {
  const CWString decoded = DecodeCharEscapes(CWString(r), 1);
  return decoded.Length() == 1 && IsTrimBlank(decoded[0]);
}

// The reference-shaped stretch at s[at] == "&": the letters, digits and "#"
// after it, and the ";" that ends them.
std::u16string_view ReferenceToken(std::u16string_view s, size_t at) {
  size_t j = at + 1;
  while (j < s.size() && IsReferenceUnit(s[j])) ++j;
  if (j < s.size() && s[j] == u';') ++j;
  return s.substr(at, j - at);
}

// What decoding makes of the reference-shaped stretch `token` at a "&" of a
// text (`atEnd`: it ends the text, where no ";" is needed): its characters,
// or nothing when decoding copies the "&" as it stands.
std::optional<CWString> DecodedReference(std::u16string_view token, bool atEnd) {
  if (token.size() == 1 || !(token.back() == u';' || atEnd)) return std::nullopt;
  CWString decoded = DecodeCharEscapes(CWString(token), 1);
  if (decoded.View() == token) return std::nullopt;
  return decoded;
}

bool IsLineBreak(const CWString& s) { return s.Length() == 1 && (s[0] == u'\r' || s[0] == u'\n'); }

// The text sent for `raw`: its references decoded, except one that stands
// for a line break, which is sent as it is written (a batch holds one text
// per line) and so comes back as it stood. `written`, when given, receives
// where each "&" of the result stood as it is in `raw`, that is, was not
// made by decoding.
CWString SentText(std::u16string_view raw, std::vector<size_t>* written) {
  std::u16string out;
  out.reserve(raw.size());
  size_t i = 0;
  for (size_t amp; (amp = raw.find(u'&', i)) != std::u16string_view::npos;) {
    out.append(raw.substr(i, amp - i));
    const std::u16string_view token = ReferenceToken(raw, amp);
    const std::optional<CWString> decoded =
        DecodedReference(token, amp + token.size() == raw.size());
    if (decoded && !IsLineBreak(*decoded)) {
      out += decoded->Str();
      i = amp + token.size();
      continue;
    }
    if (written) written->push_back(out.size());
    if (decoded) {
      out += token;
      i = amp + token.size();
    } else {
      out += u'&';
      i = amp + 1;
    }
  }
  out.append(raw.substr(i));
  return CWString(std::move(out));
}

// The references that the sent text of a source holds as they are written
// (the decoding leaves them as they stand: names outside the entity table,
// hexadecimal forms other than four digits, a missing ";" before the end;
// or they stand for a line break). A browser reads them, so a translation
// gives them back as they stood, not escaped. When the sent text also holds
// the same characters made by decoding an escaped "&" («&#x41; is written
// &amp;#x41;»), the translation's occurrences take the source's forms in
// the order the sent text held them.
class WrittenReferences {
 public:
  explicit WrittenReferences(std::u16string_view source) {
    bool escapedAmpersand = false;
    for (size_t i = source.find(u'&'); i != std::u16string_view::npos;
         i = source.find(u'&', i + 1)) {
      const std::u16string_view token = ReferenceToken(source, i);
      if (token.size() == 1) continue;
      const std::optional<CWString> decoded =
          DecodedReference(token, i + token.size() == source.size());
      if (decoded && !IsLineBreak(*decoded)) {
        escapedAmpersand = escapedAmpersand || decoded->Contains(u"&");
        continue;
      }
      if (!std::any_of(written_.begin(), written_.end(),
                       [&](const Written& w) { return w.token == token; }))
        written_.push_back({token, {}, 0});
    }
    if (!escapedAmpersand || written_.empty()) return;
    std::vector<size_t> asWritten;
    const CWString sent = SentText(source, &asWritten);
    size_t k = 0;
    for (int p = sent.FindChar(u'&'); p >= 0; p = sent.FindChar(u'&', p + 1)) {
      Written* w = LongestAt(sent.View().substr(static_cast<size_t>(p)));
      if (!w) continue;
      while (k < asWritten.size() && asWritten[k] < static_cast<size_t>(p)) ++k;
      w->forms.push_back(k < asWritten.size() && asWritten[k] == static_cast<size_t>(p));
    }
  }

  // The length of the written reference that `rest` (a translation from one
  // of its "&" on) begins with, to be written as it stands; 0 when the "&"
  // is a character of its own, to be escaped.
  size_t Take(std::u16string_view rest) {
    Written* w = LongestAt(rest);
    if (!w) return 0;
    const size_t k = w->taken++;
    return k < w->forms.size() && !w->forms[k] ? 0 : w->token.size();
  }

 private:
  struct Written {
    std::u16string_view token;
    // For each occurrence in the sent text: whether it stood as written.
    std::vector<char> forms;
    size_t taken;
  };
  // The longest written reference that `s` begins with.
  Written* LongestAt(std::u16string_view s) {
    Written* best = nullptr;
    for (Written& w : written_) {
      if ((!best || w.token.size() > best->token.size()) && s.substr(0, w.token.size()) == w.token)
        best = &w;
    }
    return best;
  }

  std::vector<Written> written_;
};

// Mode 0 escapes begin with a backslash or a percent sign.
bool HasEscapes(const CWString& s) {
  return FindAnyUnit(s.Data(), s.Data() + s.Length(), u'\\', u'%', u'%') != nullptr;
}

const CWString kNames[2] = {u"alt", u"title"};

// One scan of `text`: the brackets, the attribute names; with stopAtNbsp it
// ends at the first "&nbsp;" and says it found one.
bool ScanOnce(const CWString& text, bool stopAtNbsp, ScannedDocument& scan) {
  scan.namedAt[0].clear();
  scan.namedAt[1].clear();
  scan.brackets = HtmlBrackets(static_cast<size_t>(text.Length()) / 16);
  const char16_t* d = text.Data();
  const char16_t* e = d + text.Length();
  const char16_t units[] = {u'<', u'>', u'=', stopAtNbsp ? u'&' : u'='};
  bool nbsp = false;
  ForEachUnitOf(d, e, units, [&](const char16_t* q) {
    const int at = static_cast<int>(q - d);
    if (*q == u'<' || *q == u'>') {
      scan.brackets.Note(text.Str(), at);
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
      if (same) scan.namedAt[k].push_back({start, text.FindChar(u'"', at + 2)});
    }
    return true;
  });
  return nbsp;
}

// The values of the "alt" names and then of the "title" names: each value
// becomes its own place, its ends trimmed of blanks, its texts numbered in
// order. Places come out in document order.
void CollectAttributeValues(const ScannedDocument& scan, int limit, const CWString* maskedValues,
                            AheadNumbering& numbering, CollectedTexts& texts) {
  const CWString& work = scan.Work();
  // A kept keyword stands blanked here, so that it falls between the pieces.
  const CWString& cutFrom = maskedValues ? *maskedValues : work;
  for (int k = 0; k < 2; ++k) {
    std::vector<TextPlace> found;
    // A name inside a value taken already is part of that value.
    int from = 0;
    for (const ScannedDocument::AttributeAt& named : scan.namedAt[k]) {
      if (named.start < from) continue;
      const int valueStart = named.start + kNames[k].Length() + 2;
      if (named.valueEnd < 0) {
        from = valueStart + 1;
        continue;
      }
      from = named.valueEnd;
      int b = valueStart, e = named.valueEnd;
      TrimBlankRange(work.Data(), b, e);
      TextPlace place{b, e - b, static_cast<int>(texts.attributeNumbers.size()), 0, true};
      // Each piece keeps its range, so that what stands between the pieces
      // (line breaks, blanks) stays between their translations.
      auto addPiece = [&](int start, int end) {
        TrimBlankRange(work.Data(), start, end);
        if (end > start && numbering.Add(std::u16string_view(work.Data() + start,
                                                             static_cast<size_t>(end - start)),
                                         true, texts.attributeNumbers)) {
          texts.attributePieces.emplace_back(start, end - start);
          ++place.count;
        }
      };
      const std::u16string_view value(cutFrom.Data() + b, static_cast<size_t>(e - b));
      if (value.size() <= static_cast<size_t>(limit) &&
          value.find_first_of(u"\r\n") == std::u16string_view::npos) {
        // A short value on one line is one piece: the cutting would only trim it.
        addPiece(b, e);
      } else {
        for (const auto& [start, length] : SentenceLineRanges(CWString(value), limit))
          addPiece(b + start, b + start + length);
      }
      if (place.count > 0) found.push_back(place);
    }
    std::vector<TextPlace> merged;
    merged.reserve(texts.attributePlaces.size() + found.size());
    std::merge(texts.attributePlaces.begin(), texts.attributePlaces.end(), found.begin(),
               found.end(), std::back_inserter(merged),
               [](const TextPlace& a, const TextPlace& b) { return a.start < b.start; });
    texts.attributePlaces = std::move(merged);
  }
}

// The body lines: the cut lines split at every CR and LF, each trimmed of
// blanks, empty ones dropped. Masking keeps every position, so a line's
// translation goes where the line stands. Each line is cleaned and hashed as
// it is found, and its table slot fetched a few lines before it is looked up.
void CollectBodyLines(const ScannedDocument& scan, int limit, const CWString* masked,
                      AheadNumbering& numbering, CollectedTexts& texts) {
  const CWString& work = scan.Work();
  texts.bodyPlaces.reserve(static_cast<size_t>(work.Length() / 32) + 16);
  texts.bodyNumbers.reserve(texts.bodyPlaces.capacity());
  const std::u16string& m = masked ? masked->Str() : work.Str();
  auto addLine = [&](int b, int length) {
    const int index = static_cast<int>(texts.bodyNumbers.size());
    if (numbering.Add(std::u16string_view(m.data() + b, static_cast<size_t>(length)), true,
                      texts.bodyNumbers))
      texts.bodyPlaces.push_back({b, length, index, 1, false});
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
  if (masked) {
    ForEachSentenceLine(*masked, limit, splitLine);
  } else {
    ForEachSentenceLineOutsideMarkup(work, scan.brackets, limit, kHiddenElements, splitLine);
  }
  numbering.Finish();
}

// The batches send the body texts from the end of the document to its start,
// after the attribute texts: numbers them in that order.
void NumberInSendingOrder(int attributeTexts, CollectedTexts& texts) {
  std::vector<int> order(static_cast<size_t>(texts.distinct.Count()), -1);
  for (int t = 0; t < attributeTexts; ++t) order[static_cast<size_t>(t)] = t;
  int next = attributeTexts;
  for (auto it = texts.bodyNumbers.rbegin(); it != texts.bodyNumbers.rend(); ++it) {
    int& number = order[static_cast<size_t>(*it)];
    if (number < 0) number = next++;
    *it = number;
  }
  texts.distinct.Renumber(std::move(order));
}

// Body lines never overlap each other, nor attribute values each other; an
// attribute value that a body line overlaps is translated as part of that
// line, so its own place goes.
void DropCoveredAttributePlaces(CollectedTexts& texts) {
  const std::vector<TextPlace>& body = texts.bodyPlaces;
  size_t b = 0, kept = 0;
  for (const TextPlace& a : texts.attributePlaces) {
    while (b < body.size() && body[b].start + body[b].length <= a.start) ++b;
    if (b == body.size() || body[b].start >= a.start + a.length) texts.attributePlaces[kept++] = a;
  }
  texts.attributePlaces.resize(kept);
}

}  // namespace

std::u16string_view CleanText(std::u16string_view raw, CWString& scratch, bool& inScratch) {
  // Only a "&" can begin a reference; without one, trimming is all.
  inScratch = FindUnit(raw.data(), raw.data() + raw.size(), u'&') != nullptr;
  if (!inScratch) return TrimmedView(raw);
  scratch = DecodeCharEscapes(CWString(raw), 1);
  if (FindAnyUnit(scratch.Data(), scratch.Data() + scratch.Length(), u'\r', u'\n', u'\n'))
    scratch = SentText(raw, nullptr);
  return TrimmedView(scratch.View());
}

void TrimBlankRange(const char16_t* d, int& b, int& e) {
  // Most ranges hold no reference at all.
  if (!FindUnit(d + b, d + e, u'&')) {
    while (b < e && IsTrimBlank(d[b])) ++b;
    while (e > b && IsTrimBlank(d[e - 1])) --e;
    return;
  }
  // A reference may be any length ("&#0000000032;"), and may end without its
  // ";" at the range's end: the text is decoded from the range, and decoding
  // reads it there.
  while (b < e) {
    b = static_cast<int>(SkipSpaceRun(d + b, d + e) - d);
    if (b == e) break;
    if (IsTrimBlank(d[b])) {
      ++b;
      continue;
    }
    if (d[b] != u'&') break;
    int j = b + 1;
    while (j < e && IsReferenceUnit(d[j])) ++j;
    if (j == e || d[j] != u';' ||
        !IsBlankReference(std::u16string_view(d + b, static_cast<size_t>(j + 1 - b))))
      break;
    b = j + 1;
  }
  while (e > b) {
    if (IsTrimBlank(d[e - 1])) {
      --e;
      continue;
    }
    int a = d[e - 1] == u';' ? e - 2 : e - 1;
    while (a >= b && IsReferenceUnit(d[a])) --a;
    if (a < b || d[a] != u'&' ||
        !IsBlankReference(std::u16string_view(d + a, static_cast<size_t>(e - a))))
      break;
    e = a;
  }
}

namespace {

// Appends the "&" at q of a translation ending at e, and returns where the
// translation goes on: a reference written as it stood in `source` as it
// stood, any other "&" as "&amp;". `written` is made from the source once it
// is needed.
[[gnu::noinline]] const char16_t* AppendAmpersand(CWString& out, const char16_t* q,
                                                  const char16_t* e, std::u16string_view source,
                                                  std::optional<WrittenReferences>& written) {
  if (!written) written.emplace(source);
  // The text after a reference may run on from it ("&#9" then "c").
  const size_t length = written->Take(std::u16string_view(q, static_cast<size_t>(e - q)));
  if (length == 0) {
    out += u"&amp;";
    return q + 1;
  }
  out.Str().append(q, length);
  const char16_t* p = q + length;
  // A unit that would lengthen a reference without its ";" ("&#x" then "b")
  // is written as a reference of its own.
  if (q[length - 1] != u';' && p < e && (IsReferenceUnit(*p) || *p == u';')) {
    out += u"&#" + CWString::FromInt(*p) + u";";
    ++p;
  }
  return p;
}

}  // namespace

void AppendHtmlEscaped(CWString& out, std::u16string_view s, std::u16string_view source) {
  // The texts were sent decoded, so an "&" in a translation is a character:
  // written raw, "&lt;" would show as "<". A reference that the source's
  // sent text held as it is written ("&hellip;", "&#x41;", "&#10;") is
  // written back as it stood, though.
  const char16_t* p = s.data();
  const char16_t* e = p + s.size();
  std::optional<WrittenReferences> kept;
  static constexpr char16_t kSpecial[] = {u'&', u'"', u'<', u'>'};
  ForEachUnitOf(p, e, kSpecial, [&](const char16_t* q) {
    if (q < p) return true;  // inside a reference written as it stood
    out.Str().append(p, static_cast<size_t>(q - p));
    if (*q == u'&') {
      p = AppendAmpersand(out, q, e, source, kept);
      return true;
    }
    p = q + 1;
    out += *q == u'"' ? u"&quot;" : *q == u'<' ? u"&lt;" : u"&gt;";
    return true;
  });
  out.Str().append(p, static_cast<size_t>(e - p));
}

CWString DecodedSegment(const CWString& raw) {
  return HasEscapes(raw) ? DecodeCharEscapes(raw, 0) : raw;
}

ScannedDocument ScanDocument(const CWString& document) {
  ScannedDocument scan;
  scan.document = &document;
  if (ScanOnce(document, true, scan)) {
    scan.replaced = document;
    scan.replaced->Replace(u"&nbsp;", u"\u3000");
    ScanOnce(*scan.replaced, false, scan);
  }
  return scan;
}

KeywordMasks MaskKeptKeywords(const ScannedDocument& scan) {
  const CWString& work = scan.Work();
  KeywordMasks masks;
  rg_HuChiZiDongSuoLei g(g_HandOverLock);
  if (g_KeywordFilter.WordList.IsEmpty()) return masks;
  masks.body = g_KeywordFilter.ReplaceWords(
      BlankHtmlMarkup(work, CWString(), CWString(), kHiddenElements, u"\r\n"), u"\n");
  // Each value on its own, as the body's words are found in its visible
  // text; values never overlap (each ends at the first quote after it).
  for (int k = 0; k < 2; ++k) {
    for (const ScannedDocument::AttributeAt& named : scan.namedAt[k]) {
      const int start = named.start + kNames[k].Length() + 2;
      if (named.valueEnd <= start) continue;
      const CWString value = work.Mid(start, named.valueEnd - start);
      const CWString masked = g_KeywordFilter.ReplaceWords(value, u"\n");
      if (masked == value) continue;
      if (!masks.values) masks.values = work;
      // The replacement keeps every position.
      masks.values->Str().replace(static_cast<size_t>(start), masked.Str().size(), masked.Str());
    }
  }
  return masks;
}

CollectedTexts CollectTexts(const ScannedDocument& scan, int limit, const CWString* masked,
                            const CWString* maskedValues) {
  CollectedTexts texts(static_cast<size_t>(scan.Work().Length() / 64) + 16);
  AheadNumbering numbering(texts.distinct);
  CollectAttributeValues(scan, limit, maskedValues, numbering, texts);
  numbering.Finish();
  const int attributeTexts = texts.distinct.Count();
  CollectBodyLines(scan, limit, masked, numbering, texts);
  NumberInSendingOrder(attributeTexts, texts);
  DropCoveredAttributePlaces(texts);
  return texts;
}

PassTranslations::PassTranslations(const DistinctTexts& distinct)
    : at_(static_cast<size_t>(distinct.Count())),
      translated_(static_cast<size_t>(distinct.Count()), 0) {
  size_t sourceLength = 0;
  for (int i = 0; i < distinct.Count(); ++i) sourceLength += distinct.Text(i).size();
  text_.reserve(sourceLength * 2);
}

bool PassTranslations::Put(int number, const CWString& raw) {
  CWString decoded;
  const CWString& text = HasEscapes(raw) ? (decoded = DecodeCharEscapes(raw, 0)) : raw;
  // Texts are never blank, so an empty translation is none.
  if (TrimmedView(text.View()).empty()) return false;
  at_[static_cast<size_t>(number)] = {text_.size(), text.Str().size()};
  text_ += text.Str();
  translated_[static_cast<size_t>(number)] = 1;
  return true;
}

int MatchSegment(const DistinctTexts& distinct, const std::vector<int>& batch,
                 const PassTranslations& translations, const rg_WenBenShuZuLei& sources, int j) {
  // The rule: the text at the segment's own position, then the table, then
  // the position again.
  // - Engines mostly echo the batch in order, and some clients hand back the
  //   batch's own lines, which hold no escapes: a segment equal to the text
  //   at its position is that text, before decoding could make it equal to
  //   another ("\0" decodes to "0").
  // - An engine that dropped or merged a line shifts the positions: the
  //   decoded segment is looked up among all texts.
  // - An engine may normalise what it echoes (blanks, escapes): when it
  //   returned one segment per text, the position still tells which it is.
  const bool inBatch = j < static_cast<int>(batch.size());
  const int atPosition = inBatch ? batch[static_cast<size_t>(j)] : -1;
  const CWString& raw = sources[j];
  int number = -1;
  if (inBatch && SameUnits(distinct.Text(atPosition), raw.View())) {
    number = atPosition;
  } else {
    const CWString source = DecodedSegment(raw);
    number = inBatch && SameUnits(distinct.Text(atPosition), source.View())
                 ? atPosition
                 : distinct.Find(source.View());
  }
  if (number >= 0 && translations.Has(number)) number = -1;
  const bool onePerText = sources.GetCount() == static_cast<int>(batch.size());
  if (number < 0 && onePerText && !translations.Has(atPosition)) number = atPosition;
  return number;
}

CWString Reassemble(const CWString& work, const CollectedTexts& texts,
                    const PassTranslations& translations, bool noHtmlEscape) {
  const std::vector<TextPlace>& body = texts.bodyPlaces;
  const std::vector<TextPlace>& attributes = texts.attributePlaces;
  CWString out;
  out.Reserve(work.Length() + work.Length() / 5);
  int copied = 0;
  // Both lists are in document order: take whichever place comes first.
  size_t nextBody = 0, nextAttribute = 0;
  while (nextBody < body.size() || nextAttribute < attributes.size()) {
    const TextPlace* p =
        nextAttribute == attributes.size() ||
                (nextBody < body.size() && body[nextBody].start < attributes[nextAttribute].start)
            ? &body[nextBody++]
            : &attributes[nextAttribute++];
    out.Str().append(work.Str(), static_cast<size_t>(copied),
                     static_cast<size_t>(p->start - copied));
    const int* numbers =
        (p->attribute ? texts.attributeNumbers : texts.bodyNumbers).data() + p->first;
    const bool complete =
        std::all_of(numbers, numbers + p->count, [&](int k) { return translations.Has(k); });
    if (!complete) {
      // A place whose text came back untranslated keeps its own characters.
      out.Str().append(work.Str(), static_cast<size_t>(p->start), static_cast<size_t>(p->length));
    } else {
      int at = p->start;
      for (const int* k = numbers; k != numbers + p->count; ++k) {
        // The stretch of the work text that this text was sent for.
        std::u16string_view source(work.Data() + p->start, static_cast<size_t>(p->length));
        if (p->attribute) {
          // What stood between the pieces of a value stays between them.
          const auto [start, length] =
              texts.attributePieces[static_cast<size_t>(k - numbers + p->first)];
          out.Str().append(work.Str(), static_cast<size_t>(at), static_cast<size_t>(start - at));
          at = start + length;
          source = std::u16string_view(work.Data() + start, static_cast<size_t>(length));
        }
        // Attribute values are always escaped, so markup is never broken.
        if (p->attribute || !noHtmlEscape) {
          AppendHtmlEscaped(out, translations.Of(*k), source);
        } else {
          out.Str() += translations.Of(*k);
        }
      }
      if (p->attribute)
        out.Str().append(work.Str(), static_cast<size_t>(at),
                         static_cast<size_t>(p->start + p->length - at));
    }
    copied = p->start + p->length;
  }
  out.Str().append(work.Str(), static_cast<size_t>(copied), std::u16string::npos);
  return out;
}

}  // namespace document_pass
