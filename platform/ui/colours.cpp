/*
 * Looks up fixed colours with red in the lowest byte, so 0xD77800 is a blue; an index without a
 * case reads black.
 */
#include "platform/ui/colours.h"

ColorRef GetSysColor(int index) {
  switch (index) {
    case kColorBtnFace:
      return kButtonFaceColour;
    case kColorWindow:
      return 0xFFFFFF;
    case kColorWindowText:
    case kColorBtnText:
      return 0x000000;
    case kColorHighlight:
      return 0xD77800;
    case kColorHighlightText:
      return 0xFFFFFF;
    case kColorGrayText:
      return 0x6D6D6D;
    default:
      return 0x000000;
  }
}
