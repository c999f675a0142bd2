/*
 * Cuts readText into lines by moving position past one separator for each line read. Begin
 * prepares the separator, its length and lastIndex, on which ReadLine and AtEnd rely.
 */
#include "base/line_reader.h"

CWString OwnLineBreak(const CWString& text) {
  if (text.Contains(u"\r\n")) return u"\r\n";
  return text.FindChar(u'\r') >= 0 ? u"\r" : u"\n";
}

void rg_CorvaneDouRuYiHangLei::Begin(const CWString& sep) {
  separator = sep.IsEmpty() || sep == u"\r\n" ? OwnLineBreak(readText) : sep;
  separatorLength = separator.Length();
  position = 0;
  lastIndex = readText.Length() - 1;
}

void rg_CorvaneDouRuYiHangLei::ReadLine(CWString& line) {
  if (position > lastIndex) {
    line.Clear();
    return;
  }
  int found = readText.Find(separator, position);
  lineEnd = found < 0 ? readText.Length() : found;
  line = readText.Mid(position, lineEnd - position);
  // A trailing break adds no empty line: for "a\nb\n" position ends at 4, beyond lastIndex 3.
  position = lineEnd + separatorLength;
}
