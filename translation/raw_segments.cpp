/*
 * Takes a text out of a JSON reply and splits it while its escapes are still undecoded, so a line
 * break is matched as a backslash and letters.
 */
#include "translation/raw_segments.h"

#include "base/unit_search.h"

CWString ReplyText(const rg_CorvaneJSONLei& reply, const CWString& path) {
  const rg_CorvaneJSONJieDian* node = nullptr;
  CWString text = reply.GetText(path, &node);
  // A quoted "null" stays a text, since only a bare value is compared with it.
  if (node == nullptr || node->type == kJsonObject || node->type == kJsonArray ||
      (node->type == kJsonBareValue && text == u"null"))
    return CWString();
  return text;
}

rg_WenBenShuZuLei SplitAtEscapedBreaks(const CWString& raw, std::u16string_view separator,
                                       bool trim, bool skipEmpty) {
  rg_WenBenShuZuLei pieces;
  const std::u16string_view s = raw.View();
  // An empty text gives no piece at all, not one empty piece.
  if (s.empty()) return pieces;
  auto add = [&](size_t from, size_t to) {
    if (trim) {
      while (from < to && s[from] <= 0x20) ++from;
      while (to > from && s[to - 1] <= 0x20) --to;
    }
    if (!skipEmpty || to > from) pieces.Add(CWString(s.substr(from, to - from)));
  };
  size_t start = 0;
  // Backslashes right before position i, counted as the scan goes.
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // An odd run means this backslash is itself escaped: a\\nb\nc splits only at position 5, into
    // a\\nb and c.
    if (run % 2 == 0 && s.compare(i, separator.size(), separator) == 0) {
      add(start, i);
      i += separator.size() - 1;
      start = i + 1;
      run = 0;
      continue;
    }
    run = s[i] == u'\\' ? run + 1 : 0;
  }
  add(start, s.size());
  return pieces;
}
