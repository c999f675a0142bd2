/*
 * Picks a colour by state and turns its sentinels into real colours.
 */
#include "components/state_colours.h"

#include "platform/ui/colours.h"

ColorRef& StateColourSet::Entry(int32_t state) {
  if (state <= 0) return normal;
  if (state == 1) return hover;
  if (state == 2) return pressed;
  return disabled;
}

ColorRef StateColourSet::Entry(int32_t state) const {
  // The cast is sound because the other overload only selects a member and writes nothing.
  return const_cast<StateColourSet*>(this)->Entry(state);
}

ColorRef ResolveStateColour(const StateColourSet& set, int32_t state, ColorRef setDefault,
                            ColorRef baseColour) {
  ColorRef c = set.Entry(state);
  if (c == UseNormalColour) c = set.normal;
  // Returning here leaves sentinels in setDefault untranslated.
  if (c == UseNormalColour) return setDefault;
  if (c == UseBaseColour) c = baseColour;
  if (c == SystemButtonFace) c = GetSysColor(kColorBtnFace);
  return c;
}
