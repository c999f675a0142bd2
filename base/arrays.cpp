/*
 * Cuts a text into an array of pieces, either at a whole delimiter string or at single characters
 * from a set. Both splitters pass their pieces through AddPiece, which trims and filters them.
 */
#include "base/arrays.h"

namespace {

void AddPiece(rg_WenBenShuZuLei& out, CWString piece, bool trim, bool skipEmpty) {
  // Trimming comes first, so with both options on a piece of blanks counts as empty and is
  // dropped.
  if (trim) piece.Trim();
  if (skipEmpty && piece.IsEmpty()) return;
  out.Add(std::move(piece));
}

}  // namespace

rg_WenBenShuZuLei SplitText(const CWString& text, const CWString& delimiter, bool trim,
                            bool skipEmpty) {
  rg_WenBenShuZuLei out;
  if (text.IsEmpty()) return out;
  if (delimiter.IsEmpty()) {
    AddPiece(out, text, trim, skipEmpty);
    return out;
  }
  int start = 0;
  for (;;) {
    int at = text.Find(delimiter, start);
    if (at < 0) {
      AddPiece(out, text.Mid(start), trim, skipEmpty);
      break;
    }
    AddPiece(out, text.Mid(start, at - start), trim, skipEmpty);
    // Skips the whole delimiter, so matches never overlap: "aaa" cut at "aa" gives "" and "a".
    start = at + delimiter.Length();
  }
  return out;
}

rg_WenBenShuZuLei SplitTextByChars(const CWString& text, const CWString& delimiters, bool trim,
                                   bool skipEmpty) {
  rg_WenBenShuZuLei out;
  if (text.IsEmpty()) return out;
  int start = 0;
  for (int i = 0; i < text.Length(); ++i) {
    if (delimiters.FindChar(text[i]) >= 0) {
      AddPiece(out, text.Mid(start, i - start), trim, skipEmpty);
      start = i + 1;
    }
  }
  AddPiece(out, text.Mid(start), trim, skipEmpty);
  return out;
}
