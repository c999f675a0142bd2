#include "base/line_reader.h"

void rg_CorvaneDouRuYiHangLei::Begin(const CWString& sep) {
  if (sep.IsEmpty() || sep == u"\r\n") {
    if (readText.Contains(u"\r\n")) {
      separator = u"\r\n";
    } else if (readText.FindChar(u'\r') >= 0) {
      separator = u"\r";
    } else {
      separator = u"\n";
    }
  } else {
    separator = sep;
  }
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
  position = lineEnd + separatorLength;
}
