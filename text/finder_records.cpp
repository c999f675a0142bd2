/*
 * Copies a text's code units into an array with their count.
 */
#include "text/finder_records.h"

void rg_CorvaneWenBenQuChanZiLei::SetText(const CWString& text) {
  Chars.Items().assign(text.Str().begin(), text.Str().end());
  Count = text.Length();
}
