/*
 * Reads a tag text once from left to right and turns its name=value pairs into trimmed,
 * lower-cased records. The scan is a small state machine: an empty `name` means a name is being
 * looked for, otherwise its value is. A finished pair either ends the scan as the wanted one or
 * goes through AddAttributeRecords, after which the search for a name resumes.
 */
#include "text/attribute_scanner.h"

#include "base/arrays.h"

namespace {

constexpr char16_t kBlank = u' ';

}  // namespace

rg_CorvaneJianZhiLei MakeKeyValue(const CWString& key, const CWString& value) {
  rg_CorvaneJianZhiLei record;
  record.Key = key.Trimmed();
  record.Value = value.Trimmed();
  return record;
}

void AddAttributeRecords(const CWString& name, const CWString& value,
                         CObjectArray<rg_CorvaneJianZhiLei>& records) {
  const CWString key = name.Trimmed().LowerAscii();
  const rg_WenBenShuZuLei words = SplitText(value.LowerAscii().Trimmed(), u" ", true, true);
  for (const CWString& word : words) records.Add(MakeKeyValue(key, word));
  if (words.IsEmpty() && !key.IsEmpty()) records.Add(MakeKeyValue(key, value.LowerAscii()));
}

CWString ScanTagAttributes(const CWString& text, CObjectArray<rg_CorvaneJianZhiLei>& records,
                           const CWString& wantedName, rg_CorvaneWeiZhiLei& position) {
  records.Clear();
  rg_CorvaneWenBenQuChanZiLei buffer;
  buffer.SetText(text);
  auto& chars = buffer.Chars;
  // One code unit replaces one, so indexes into the buffer stay valid as indexes into `text`,
  // which is what `position` reports.
  for (char16_t& c : chars) {
    if (c == u'\r' || c == u'\n') c = kBlank;
  }
  const int32_t count = buffer.Count;
  auto between = [&](int32_t from, int32_t to) {  // characters from..to-1
    return from < to ? CWString(chars.Items().data() + from, to - from) : CWString();
  };

  // Index just before the piece being read, or -1 while no piece has begun.
  int32_t mark = -1;
  CWString name;
  bool inQuote = false;
  char16_t quote = 0;
  int32_t nameStart = 0;
  CWString found;
  bool done = false;
  // Closes the pair; true when it was the wanted one.
  auto closePair = [&](const CWString& value, int32_t end) {
    if (!wantedName.IsEmpty() && name.EqualsNoCase(wantedName)) {
      position.StartOffset = nameStart;
      position.EndOffset = end;
      found = value;
      return true;
    }
    AddAttributeRecords(name, value, records);
    name.Clear();
    return false;
  };

  // In <a href="x"> the blank at 2 sets the mark, "=" at 7 gives the name href with nameStart 3,
  // the quotes stand at 8 and 10, and the value is x with the span 3 to 10.
  for (int32_t i = 0; i < count && !done; ++i) {
    const char16_t c = chars[i];
    if (name.IsEmpty()) {
      if (mark == -1) {
        if (c == kBlank || c == u'>') mark = i;
      } else if (c == u'<' || c == u'>') {
        mark = -1;
      } else if (c == u'=') {
        const CWString words = between(mark + 1, i);
        const rg_WenBenShuZuLei pieces = SplitText(words.Trimmed(), u" ", true, true);
        name = pieces.IsEmpty() ? CWString() : pieces[pieces.GetCount() - 1];
        // The span starts at the name itself, not at an earlier valueless
        // attribute, so rewriting the span never drops that attribute.
        nameStart = mark + 1 + (name.IsEmpty() ? 0 : words.ReverseFind(name));
        mark = -1;
      }
    } else if (mark == -1) {
      if (c == u'"' || c == u'\'') {
        inQuote = true;
        quote = c;
        mark = i;
      } else if (c != kBlank && c != u'>') {
        // One before the value's first character, so that between(mark + 1, ...) includes it, just
        // as it skips an opening quote.
        mark = i - 1;
      }
    } else if (!inQuote) {
      if (c == kBlank || c == u'>' || c == u'<') {
        int32_t last = i - 1;
        // The "/" of "/>" is not part of an unquoted value: <a b=/> gives an empty value whose
        // span ends at the "=".
        if (c == u'>' && last > mark && chars[last] == u'/') --last;
        done = closePair(between(mark + 1, last + 1), last);
        // The character that ended the value also serves as the start mark of the next name.
        mark = i;
      }
    } else if (c == quote) {
      done = closePair(between(mark + 1, i), i);
      mark = -1;
      inQuote = false;
    }
  }
  if (done) return found;
  // A value cut off by the end of the text still counts and runs to the last character; a name
  // with nothing after its "=" gives no pair.
  if (mark != -1 && !name.IsEmpty() && closePair(between(mark + 1, count), count - 1)) {
    return found;
  }
  return CWString();
}
