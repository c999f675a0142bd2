#pragma once

#include <cstdint>

#include "base/object.h"
#include "platform/ui/window_types.h"

// Sentinels of a state colour set.
inline constexpr ColorRef UseNormalColour = 0xFFFFFFFEu;   // -2: the normal entry
inline constexpr ColorRef UseBaseColour = 0xFF000000u;     // the component's base colour
inline constexpr ColorRef SystemButtonFace = 0xFFFFFFFFu;  // -1: the system button face

// Four colours picked by a component's state: normal (0), hover (1),
// pressed (2), disabled (3).
class StateColourSet : public CObjectOf<StateColourSet> {
 public:
  static constexpr const char* kClassName = "rg_CorvaneMingLingJi_ChuangKouZuJian::StateColourSet";
  static constexpr auto Fields() {
    using T = StateColourSet;
    return std::make_tuple(fields::Deep(&T::normal), fields::Deep(&T::hover),
                           fields::Deep(&T::pressed), fields::Deep(&T::disabled));
  }

  StateColourSet() = default;
  StateColourSet(ColorRef n, ColorRef h, ColorRef p, ColorRef d)
      : normal(n), hover(h), pressed(p), disabled(d) {}

  // The entry of a state: a negative state takes normal, one above 3 disabled.
  ColorRef& Entry(int32_t state);
  ColorRef Entry(int32_t state) const;

  ColorRef normal = UseNormalColour;
  ColorRef hover = UseNormalColour;
  ColorRef pressed = UseNormalColour;
  ColorRef disabled = UseNormalColour;
};

// The colour of a state: the state's entry, else the normal entry, else the
// set's default (used as it stands); then the base-colour sentinel becomes
// the base colour and the button-face sentinel the system button face, in
// that order (so a base colour of -1 yields the button face).
ColorRef ResolveStateColour(const StateColourSet& set, int32_t state, ColorRef setDefault,
                            ColorRef baseColour);
