/*
 * Reads a font text piece by piece into a FontSpec; missing pieces read as empty and so keep the
 * defaults.
 */
#include "platform/ui/font_text.h"

#include <cstdlib>

#include "base/arrays.h"

int32_t FontPixelHeight(int64_t size, int32_t dpi) {
  if (size == 0 || dpi <= 0) return 0;
  // Negating after the cast to unsigned also works for the lowest 64-bit value.
  uint64_t magnitude = size < 0 ? 0 - static_cast<uint64_t>(size) : static_cast<uint64_t>(size);
  // Far beyond any height: stop before the product could overflow.
  if (magnitude > (uint64_t{1} << 32)) return kMaxFontPixelHeight;
  // Adding half the divisor rounds to nearest: size 10 at 96 dpi gives (960 + 36) / 72 = 13.
  uint64_t scaled = (magnitude * static_cast<uint64_t>(dpi) + 36) / 72;
  if (scaled > static_cast<uint64_t>(kMaxFontPixelHeight)) return kMaxFontPixelHeight;
  return static_cast<int32_t>(scaled);
}

FontSpec ParseFontText(const CWString& text, int32_t dpi) {
  FontSpec spec;
  rg_WenBenShuZuLei pieces = SplitText(text, u",", true, false);
  auto piece = [&](int i) { return i < pieces.GetCount() ? pieces[i] : CWString(); };
  CWString face = piece(0);
  if (!face.IsEmpty()) spec.face = face.Left(31);
  // ToInt clamps to the 32-bit range; the height is computed in 64 bits.
  spec.pixelHeight = FontPixelHeight(piece(1).ToInt(), dpi);
  spec.weight = piece(2) == u"1" ? 700 : 400;
  spec.italic = piece(3) == u"1";
  spec.underline = piece(4) == u"1";
  spec.strikeOut = piece(5) == u"1";
  CWString angle = piece(6);
  if (!angle.IsEmpty()) {
    int32_t a = angle.ToInt() % 3600;
    // The remainder keeps the sign, so -10 becomes 3590.
    if (a < 0) a += 3600;
    spec.angle = a;
  }
  return spec;
}
