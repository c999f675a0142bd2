/*
 * Tests how a set of four state colours yields the one to paint, and how such a set is streamed.
 * The table runs from plain entries to sentinels that refer to the normal entry, the base colour
 * or the system's button face, including chains of two.
 */
#include "components/state_colours.h"

#include <gtest/gtest.h>

#include "platform/ui/colours.h"

TEST(StateColourTest, ResolvesEntriesSentinelsAndDefaultsInOrder) {
  // The button face is a system setting, so it is asked for rather than written down.
  const ColorRef face = GetSysColor(kColorBtnFace);
  struct Case {
    StateColourSet set;
    int32_t state;
    ColorRef def, base, expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 0, 9, 8, 1},
      {{1, 2, 3, 4}, 2, 9, 8, 3},
      {{1, 2, 3, 4}, -5, 9, 8, 1},  // a negative state takes normal
      {{1, 2, 3, 4}, 7, 9, 8, 4},   // a state above 3 takes disabled
      {{1, UseNormalColour, 3, 4}, 1, 9, 8, 1},
      // Normal is -2 too: the set's default, used as it stands.
      {{UseNormalColour, UseNormalColour, 3, 4}, 1, 9, 8, 9},
      {{UseNormalColour, 2, 3, 4}, 0, SystemButtonFace, 8, SystemButtonFace},
      {{UseBaseColour, 2, 3, 4}, 0, 9, 0x123456, 0x123456},
      // A base colour of -1 is the button face.
      {{1, UseBaseColour, 3, 4}, 1, 9, SystemButtonFace, face},
      {{SystemButtonFace, 2, 3, 4}, 0, 9, 8, face},
      {{1, 2, 3, UseNormalColour}, 3, 9, 8, 1},
      {{UseBaseColour, 2, UseNormalColour, 4}, 2, 9, 0x00FF00, 0x00FF00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveStateColour(c.set, c.state, c.def, c.base), c.expected)
        << c.state << " " << c.set.normal;
  }
}

TEST(StateColourTest, SetsStreamAsFourColours) {
  StateColourSet a(0x010203, UseNormalColour, UseBaseColour, SystemButtonFace);
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    a.WriteToStream(&out);
  }
  // Four colours of four bytes, with no header; the sentinels are stored unresolved, so the set
  // read back still equals the first.
  EXPECT_EQ(dev.Bytes().size(), 16u);
  StateColourSet b;
  CMemoryStreamDevice in(dev.Bytes());
  CDataStream s(&in);
  b.ReadFromStream(&s);
  EXPECT_TRUE(a.IsEqual(b));
}
