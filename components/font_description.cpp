/*
 * Writes a font's seven fields as one comma-separated text and reads them back; only the order of
 * the items ties the two directions together, so both must change alike.
 */
#include "components/font_description.h"

#include "base/arrays.h"

namespace {

const char16_t* Switch(int32_t v) { return v != 0 ? u"1" : u"0"; }

int32_t SwitchOf(const CWString& piece) {
  // Whatever else stands there, such as "2" or the empty piece of a short text, counts as off.
  return piece == u"真" || piece.EqualsNoCase(u"true") || piece == u"1" ? 1 : 0;
}

}  // namespace

CWString rg_CorvaneZiTiLei::ToText() const {
  CWString out = faceName;
  out += u", ";
  out += CWString::FromInt(size);
  for (int32_t v : {bold, italic, underline, strikeOut}) {
    out += u", ";
    out += Switch(v);
  }
  out += u", ";
  out += CWString::FromInt(angle);
  return out;
}

void rg_CorvaneZiTiLei::FromText(const CWString& text) {
  rg_WenBenShuZuLei pieces = SplitText(text, u",", true, false);
  // Exactly seven pieces: later ones are dropped, missing ones empty.
  pieces.Resize(7);
  faceName = pieces[0];
  // The conversion clamps to the 32-bit range.
  size = pieces[1].ToInt();
  bold = SwitchOf(pieces[2]);
  italic = SwitchOf(pieces[3]);
  underline = SwitchOf(pieces[4]);
  strikeOut = SwitchOf(pieces[5]);
  angle = pieces[6].ToInt();
}
